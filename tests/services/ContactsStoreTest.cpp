/*
 * Tests a contacts store whose access answer and saved people are kept in a JSON file under the
 * test root, plus the new-contact screen that hands its person to a delegate. requestAccess shows
 * an alert only while the status is NotDetermined, and it delivers the answer on another thread,
 * which waitForAccessAnswers waits for. open fails with kAccessDenied unless access was granted.
 * People added to an opened store reach the file only on save, which checks access again. reset
 * reloads the file as a new process would.
 */
#include "platform/services/ContactsStore.h"

#include "platform/foundation/FileLocations.h"
#include "platform/services/NewContactViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "tests/ui/UiTest.h"

#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace kestrova {
namespace {

using Status = ContactsStore::AuthorizationStatus;

// A person with a phone, a home address and a spouse name, so the new-contact screen has a line of
// each kind to draw.
ContactPerson ann() {
  ContactPerson p;
  p.firstName = "Ann";
  p.lastName = "Adams";
  p.phones = {{"Office", "(217) 555-0101"}};
  p.addresses = {{ContactsStore::kHomeLabel, {"12 Main St", "Springfield", "IL", "62701", "US"}}};
  p.relatedNames = {{ContactsStore::kSpouseLabel, "Al"}};
  return p;
}

class ContactsStoreTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    show(NavigationController::make(std::make_shared<ViewController>("Root")));
  }

  // Asks for access and records the answer and the thread it came on.
  void request() {
    // The answer is written from another thread, hence the atomic field; tests call
    // waitForAccessAnswers before reading it.
    ContactsStore::requestAccess([this](bool granted) {
      answerThread = std::this_thread::get_id();
      answer = granted ? 1 : 0;
    });
  }

  // -1 means no answer has come yet, 1 means granted and 0 means refused.
  std::atomic<int> answer{-1};
  std::thread::id answerThread;
};

TEST_F(ContactsStoreTest, TheFirstRequestAsksThePersonAndTheAnswerArrivesOnAnotherThread) {
  EXPECT_EQ(ContactsStore::authorizationStatus(), Status::NotDetermined);
  Error error;
  EXPECT_FALSE(ContactsStore::open(&error));
  EXPECT_EQ(error.code, ContactsStore::kAccessDenied);

  request();
  ScreenDriver driver(window());
  const std::string screen = driver.draw();
  EXPECT_NE(screen.find("Would Like to Access Your Contacts"), std::string::npos) << screen;
  // The callback must not run while the alert is still showing.
  EXPECT_EQ(answer, -1);  // nothing until the person answers
  ASSERT_TRUE(driver.pressAlertButton(2, &error)) << error.message;  // "OK"
  ContactsStore::waitForAccessAnswers();
  EXPECT_EQ(answer, 1);
  // The answer must arrive on a thread other than the test's own.
  EXPECT_NE(answerThread, std::this_thread::get_id());
  EXPECT_EQ(ContactsStore::authorizationStatus(), Status::Authorized);

  // Decided: no prompt again.
  const size_t presented = Application::shared().presentedLog().size();
  answer = -1;
  request();
  ContactsStore::waitForAccessAnswers();
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(Application::shared().presentedLog().size(), presented);
}

TEST_F(ContactsStoreTest, RefusedRestrictedAndDeniedAnswerNo) {
  request();
  Error error;
  ASSERT_TRUE(ScreenDriver(window()).pressAlertButton(1, &error)) << error.message;  // "Don't Allow"
  ContactsStore::waitForAccessAnswers();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(ContactsStore::authorizationStatus(), Status::Denied);
  // Once access is Restricted or Denied, a request answers no without asking, and open fails.
  for (const auto status : {Status::Restricted, Status::Denied}) {
    ContactsStore::setAuthorizationStatus(status);
    answer = -1;
    request();
    ContactsStore::waitForAccessAnswers();
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(ContactsStore::open());
  }
}

TEST_F(ContactsStoreTest, SavedPeopleAndTheAnswerOutliveTheProcessAndStayPrivate) {
  ContactsStore::setAuthorizationStatus(Status::Authorized);
  auto store = ContactsStore::open();
  ASSERT_TRUE(store);
  store->addPerson(ann());
  // people() reads only what was saved, so a person who was added but not yet saved does not
  // appear.
  EXPECT_TRUE(ContactsStore::people().empty());  // nothing is kept before the save
  Error error;
  ASSERT_TRUE(store->save(&error)) << error.message;
  // reset rereads the file, so both the access answer and the person must have been written by the
  // save.
  ContactsStore::reset();  // as a new process would start
  EXPECT_EQ(ContactsStore::authorizationStatus(), Status::Authorized);
  ASSERT_EQ(ContactsStore::people().size(), 1u);
  EXPECT_EQ(ContactsStore::people()[0], ann());
  struct stat info {};
  ASSERT_EQ(::stat((root() / "Library/Contacts/contacts.json").c_str(), &info), 0);
  // The file is readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Access withdrawn in the settings: a store opened before cannot save.
  ContactsStore::setAuthorizationStatus(Status::Denied);
  store->addPerson(ann());
  // save checks access again when it runs, not only at open, and the saved list stays at one
  // person.
  EXPECT_FALSE(store->save(&error));
  EXPECT_EQ(error.code, ContactsStore::kAccessDenied);
  EXPECT_EQ(ContactsStore::people().size(), 1u);
}

TEST_F(ContactsStoreTest, AnUnreadableStoreFileStartsEmptyAndUndecided) {
  ASSERT_TRUE(FileLocations::createFolder(root() / "Library/Contacts"));
  // 100,000 nested arrays as the people value give a document the store must refuse.
  const std::string deep = "{\"people\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  // An empty file, a top-level array, wrong types for both fields, invalid bytes and excessive
  // nesting must each leave access undecided and no people.
  for (const std::string& bytes :
       {std::string(), std::string("[1,2]"), std::string("{\"authorization\": 7, \"people\": {\"a\": 1}}"),
        std::string("\x01\xff{"), deep}) {
    ASSERT_TRUE(FileLocations::writeAtomically(root() / "Library/Contacts/contacts.json", bytes));
    ContactsStore::reset();
    EXPECT_EQ(ContactsStore::authorizationStatus(), Status::NotDetermined) << bytes.substr(0, 40);
    EXPECT_TRUE(ContactsStore::people().empty()) << bytes.substr(0, 40);
  }
}

TEST_F(ContactsStoreTest, APersonWhoseNameIsNotUtf8IsSavedWithReplacementCharacters) {
  ContactsStore::setAuthorizationStatus(Status::Authorized);
  auto store = ContactsStore::open();
  ASSERT_TRUE(store);
  ContactPerson person = ann();
  // The lone 0xE9 byte is not valid UTF-8, so the save writes U+FFFD in its place.
  person.organization = "Caf\xe9 Ann";  // Latin-1 text from a location file
  store->addPerson(person);
  Error error;
  ASSERT_TRUE(store->save(&error)) << error.message;
  ContactsStore::reset();
  ASSERT_EQ(ContactsStore::people().size(), 1u);
  EXPECT_EQ(ContactsStore::people()[0].organization, "Caf\uFFFD Ann");
}

class Completion : public NewContactViewControllerDelegate {
 public:
  void newContactDidComplete(NewContactViewController&, const std::optional<ContactPerson>& person) override {
    answers.push_back(person);
  }
  std::vector<std::optional<ContactPerson>> answers;
};

TEST_F(ContactsStoreTest, TheNewContactScreenShowsThePersonAndNeverSavesByItself) {
  ContactsStore::setAuthorizationStatus(Status::Authorized);
  auto completion = std::make_shared<Completion>();
  auto screen = std::make_shared<NewContactViewController>(ann());
  screen->setNewPersonViewDelegate(completion);
  // SetUp made the root a navigation stack, so this cast finds it.
  auto stack = std::dynamic_pointer_cast<NavigationController>(window()->rootViewController());
  stack->push(screen, false);
  drain();
  ScreenDriver driver(window());
  const std::string text = driver.draw();
  for (const char* line : {"[Cancel] == New Contact == [Done]", "First name: Ann", "Phone (Office): (217) 555-0101",
                           "Address (Home): 12 Main St, Springfield, IL 62701 US", "Related name (Spouse): Al"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  Error error;
  // Done hands over the person and Cancel hands over nullopt; neither tap pops the screen or saves
  // anything.
  ASSERT_TRUE(driver.tap("Done", &error)) << error.message;
  ASSERT_TRUE(driver.tap("Cancel", &error)) << error.message;
  ASSERT_EQ(completion->answers.size(), 2u);
  EXPECT_EQ(completion->answers[0], ann());
  EXPECT_FALSE(completion->answers[1]);
  EXPECT_TRUE(ContactsStore::people().empty());
  EXPECT_EQ(stack->topViewController(), screen);  // leaving is the delegate's to do
}

// Saves the person Done hands over, as the detail screen's export does.
class SavingCompletion : public NewContactViewControllerDelegate {
 public:
  // The screen never saves by itself, so this delegate opens a store and saves. When access is
  // denied, open fails and nothing is added.
  void newContactDidComplete(NewContactViewController&, const std::optional<ContactPerson>& person) override {
    auto store = ContactsStore::open();
    if (!person || !store) return;
    store->addPerson(*person);
    store->save();
  }
};

// A contact saved in the store shows below the screen by its name, as an
// opened address does; a contact that could not be saved shows nothing.
TEST_F(ContactsStoreTest, ASavedContactShowsBelowTheScreenByItsName) {
  ContactPerson company;
  company.organization = "Harbor Insurance";
  ContactPerson nameless;
  const struct {
    ContactPerson person;
    Status access;
    const char* shown;  // empty: nothing is shown
  } cases[] = {
      {ann(), Status::Authorized, "(saved contact Ann Adams)"},
      {company, Status::Authorized, "(saved contact Harbor Insurance)"},
      {nameless, Status::Authorized, "(saved a contact)"},
      {ann(), Status::Denied, ""},
  };
  // The shown name falls back from the person's name to the organization, and then to a general
  // phrase when the person has neither.
  auto completion = std::make_shared<SavingCompletion>();
  auto stack = std::dynamic_pointer_cast<NavigationController>(window()->rootViewController());
  for (const auto& c : cases) {
    ContactsStore::setAuthorizationStatus(c.access);
    auto screen = std::make_shared<NewContactViewController>(c.person);
    screen->setNewPersonViewDelegate(completion);
    stack->push(screen, false);
    drain();
    ScreenDriver driver(window());
    Error error;
    ASSERT_TRUE(driver.tap("Done", &error)) << error.message;
    const std::string text = driver.draw();
    if (*c.shown) {
      // The text must stand alone as its own line, indented by two spaces, below the screen.
      EXPECT_NE(text.find(std::string("\n  ") + c.shown + "\n"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("saved"), std::string::npos) << text;
    }
    // Each screen is popped so the next case pushes onto the root again.
    stack->pop(false);
    drain();
  }
  // The three authorized cases saved one person each, and the denied case added none.
  EXPECT_EQ(ContactsStore::people().size(), 3u);
}

}  // namespace
}  // namespace kestrova
