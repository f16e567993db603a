#include "platform/ui/ScriptRunner.h"

#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

#include <sstream>

namespace kestrova {
namespace {

using test::ContactsScreen;

class ScriptRunnerTest : public test::UiTest {
 protected:
  std::shared_ptr<ContactsScreen> contacts =
      std::make_shared<ContactsScreen>(std::vector<std::string>{"Adams", "Smith", "Smyth"});
  std::shared_ptr<ContactsScreen> menu = std::make_shared<ContactsScreen>(std::vector<std::string>{"Home"});
  std::ostringstream out;

  void SetUp() override {
    UiTest::SetUp();
    menu->setTitle("Menu");
    show(SlideOutContainer::make(NavigationController::make(menu), NavigationController::make(contacts)));
  }

  bool run(const std::string& script, Error* error = nullptr) {
    ScriptRunner runner(window(), out, [this](double seconds) { advance(seconds); });
    std::istringstream in(script);
    return runner.run(in, error);
  }
};

TEST_F(ScriptRunnerTest, ARunPrintsEachStepAndTheScreenAfterIt) {
  Timer::scheduled(1.5, false, [this](Timer&) { contacts->setTitle("People"); });
  const std::string script =
      "# search, open and call\n"
      "type \"Sm\"\n"
      "row 1\n"
      "tap \"Call\"\n"
      "press 2\n"
      "\n"
      "back\n"
      "wait 2\n"
      "menu\n";
  ASSERT_TRUE(run(script));
  EXPECT_EQ(out.str(),
            "$ type \"Sm\"\n"
            "  == Contacts == [Sort]\n"
            "  / Sm_\n"
            "  #0 Smith\n"
            "  #1 Smyth\n"
            "$ row 1\n"
            "  [< Contacts] == Smyth ==\n"
            "  Smyth\n"
            "  [Call]\n"
            "$ tap \"Call\"\n"
            "  [< Contacts] == Smyth ==\n"
            "  Smyth\n"
            "  [Call]\n"
            "  +-- Call Smyth? --\n"
            "  | The number will be dialled.\n"
            "  | 1) Cancel\n"
            "  | 2) Call\n"
            "  +--\n"
            "$ press 2\n"
            "  [< Contacts] == Smyth ==\n"
            "  Smyth\n"
            "  [Call]\n"
            "$ back\n"
            "  == Contacts == [Sort]\n"
            "  / Sm\n"
            "  #0 Smith\n"
            "  #1 Smyth\n"
            "$ wait 2\n"
            "  == People == [Sort]\n"
            "  / Sm\n"
            "  #0 Smith\n"
            "  #1 Smyth\n"
            "$ menu\n"
            "  == Menu == [Sort]\n"
            "  / (Search)\n"
            "  #0 Home\n"
            "  --------\n"
            "  == People == [Sort]\n"
            "  / Sm\n"
            "  #0 Smith\n"
            "  #1 Smyth\n");
}

TEST_F(ScriptRunnerTest, TheRunStopsAtAStepThatCannotRun) {
  struct Case {
    std::string script;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"screen\ntap \"Nope\"\nback\n", "line 2: No \"Nope\" on the screen"},
      {"row 9\n", "line 1: No row 9"},
      {"type \"open\n", "line 1: The text has no closing quote"},
      {"jump 3\n", "line 1: Cannot understand \"jump 3\""},
      {"wait -1\n", "line 1: Cannot understand \"wait -1\""},
      {"press 1\n", "line 1: No alert is shown"},
      {"back\n", "line 1: No back button on the screen"},
      {"link \"https://example.test/x\"\n", "line 1: The application does not open \"https://example.test/x\""},
  };
  for (const auto& c : cases) {
    out.str({});
    Error error;
    EXPECT_FALSE(run(c.script, &error)) << c.script;
    EXPECT_EQ(error.message, c.message);
    EXPECT_NE(out.str().find("! " + c.message), std::string::npos) << out.str();
  }
}

TEST_F(ScriptRunnerTest, ALinkIsHandedToTheApplicationAsAWebPageToContinue) {
  class Delegate : public ApplicationDelegate {
   public:
    bool willContinueUserActivity(Application&, const std::string& type) override { return true; }
    bool continueUserActivity(Application&, const UserActivity& activity) override {
      activities.push_back(activity.activityType + " " + activity.webpageURL);
      return true;
    }
    bool openURL(Application&, const std::string& url, const nlohmann::json&) override {
      activities.push_back("open " + url);
      return url.rfind("quillary://", 0) == 0;
    }
    std::vector<std::string> activities;
  };
  auto delegate = std::make_shared<Delegate>();
  Application::shared().setDelegate(delegate);
  ASSERT_TRUE(run("link \"https://example.test/listing/ABC\"\n"
                  "link \"quillary://magazine_details?sectionName=News&sectionType=1\"\n"));
  EXPECT_EQ(delegate->activities,
            (std::vector<std::string>{"NSUserActivityTypeBrowsingWeb https://example.test/listing/ABC",
                                      "open quillary://magazine_details?sectionName=News&sectionType=1"}));
  Error error;
  EXPECT_FALSE(run("link \"other://x\"\n", &error));  // the application does not open it
  Application::shared().setDelegate(nullptr);
}

TEST_F(ScriptRunnerTest, AMissingScriptFileIsAnError) {
  ScriptRunner runner(window(), out);
  Error error;
  EXPECT_FALSE(runner.runFile((root() / "none.txt").string(), &error));
  EXPECT_NE(error.message.find("Cannot open the script"), std::string::npos);
}

TEST_F(ScriptRunnerTest, TerminalKeysBecomeActions) {
  using Key = TerminalDriver::Key;
  EXPECT_EQ(TerminalDriver::parseKeys("\x1b[A\x1b[Bx\r\x7f\x1bé"),
            (std::vector<TerminalDriver::KeyPress>{{Key::Up, ""}, {Key::Down, ""}, {Key::Character, "x"},
                                                   {Key::Enter, ""}, {Key::Backspace, ""}, {Key::Escape, ""},
                                                   {Key::Character, "é"}}));

  TerminalDriver driver(window(), out);
  for (const auto& key : TerminalDriver::parseKeys("/Sm")) ASSERT_TRUE(driver.handle(key));
  EXPECT_EQ(contacts->searchEvents, (std::vector<std::string>{"S", "Sm"}));
  driver.handle({Key::Escape, ""});  // ends editing
  // Targets: Sort, the search bar, row 0, row 1.
  driver.handle({Key::Down, ""});
  driver.handle({Key::Down, ""});
  driver.handle({Key::Down, ""});
  EXPECT_NE(driver.frame().find("> #1 Smyth"), std::string::npos);
  driver.handle({Key::Enter, ""});
  EXPECT_EQ(contacts->navigationController()->topViewController()->title(), "Smyth");
  driver.handle({Key::Escape, ""});
  EXPECT_EQ(contacts->navigationController()->topViewController(), contacts);
  driver.handle({Key::Character, "m"});
  EXPECT_TRUE(contacts->slideOutContainer()->isRevealed());
  EXPECT_FALSE(driver.handle({Key::Character, "q"}));
}

// Rows below the screen are reached by scrolling: the Down key past the last
// target in the terminal, "scroll down" in a script; the screen says there is more.
TEST_F(ScriptRunnerTest, LongListsScrollToRowsBelowTheScreen) {
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back("Name " + std::to_string(i));
  auto longList = std::make_shared<ContactsScreen>(names);
  contacts->navigationController()->push(longList, false);

  TerminalDriver driver(window(), out);
  const std::string first = driver.frame();
  EXPECT_NE(first.find("... more below"), std::string::npos);
  EXPECT_EQ(first.find("... more above"), std::string::npos);
  EXPECT_EQ(first.find("#59 Name 59"), std::string::npos);
  for (int i = 0; i < 200; ++i) driver.handle({TerminalDriver::Key::Down, ""});
  const std::string last = driver.frame();
  EXPECT_NE(last.find("> #59 Name 59"), std::string::npos);
  EXPECT_NE(last.find("... more above"), std::string::npos);
  EXPECT_EQ(last.find("... more below"), std::string::npos);

  Error error;
  ASSERT_TRUE(run("scroll up\n", &error)) << error.message;
  EXPECT_FALSE(run("scroll down\nscroll down\nscroll down\nscroll down\nscroll down\nscroll down\n", &error));
  EXPECT_EQ(error.message, "line 2: The list cannot scroll down");  // one page back to the end, then no further
}

TEST_F(ScriptRunnerTest, WaitingForATextLetsTimePassUntilTheScreenShowsIt) {
  Timer::scheduled(1.5, false, [this](Timer&) { contacts->setTitle("People"); });
  const TimeInterval start = clock().now();
  Error error;
  ASSERT_TRUE(run("wait \"== People ==\"\n", &error)) << error.message;
  EXPECT_GE(clock().now() - start, 1.5);
  EXPECT_LT(clock().now() - start, 1.7);
  EXPECT_FALSE(run("wait \"Nobody\"\n", &error));
  EXPECT_EQ(error.message, "line 1: \"Nobody\" did not appear");
}

TEST_F(ScriptRunnerTest, DigitsPressAlertButtons) {
  TerminalDriver driver(window(), out);
  ASSERT_TRUE(contacts->navigationItem().rightBarButtonItem()->tap());
  EXPECT_NE(driver.frame().find("| 2) Last name"), std::string::npos);
  driver.handle({TerminalDriver::Key::Character, "2"});
  EXPECT_EQ(contacts->sheetPresses, std::vector<int>{1});
}

// A list whose rows after the first can be deleted, with the Edit button.
class DeletableNames : public ViewController, public TableViewDataSource {
 public:
  std::vector<std::string> names{"Keep", "Adams", "Smith"};
  std::shared_ptr<TableView> table;

  void loadView() override {
    ViewController::loadView();
    table = std::make_shared<TableView>(Rect(0, 0, 375, 440));
    view()->addSubview(table);
  }
  void viewDidLoad() override {
    setTitle("Names");
    table->setDataSource(sharedAs<TableViewDataSource>());
    navigationItem().setRightBarButtonItem(editButtonItem());
  }
  void setEditing(bool editing, bool animated) override {
    ViewController::setEditing(editing, animated);
    table->setEditing(editing, animated);
  }
  int numberOfRows(TableView&, int) override { return static_cast<int>(names.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
    auto cell = TableViewCell::make(TableViewCell::Style::Default, "name");
    cell->textLabel().setText(names[static_cast<size_t>(ip.row)]);
    return cell;
  }
  bool canEditRow(TableView&, IndexPath ip) override { return ip.row > 0; }
  void commitEditing(TableView&, EditingStyle, IndexPath ip) override {
    names.erase(names.begin() + ip.row);
    table->reloadData();
  }
};

// Rows go by a swipe in a script, or by their [Delete] while the Edit
// button reads Done; a row that cannot go says so.
TEST_F(ScriptRunnerTest, RowsAreDeletedBySwipeOrInEditMode) {
  auto names = std::make_shared<DeletableNames>();
  contacts->navigationController()->push(names, false);
  ASSERT_TRUE(run("swipe 2\ntap \"Edit\"\n"));
  EXPECT_EQ(names->names, (std::vector<std::string>{"Keep", "Adams"}));
  EXPECT_NE(out.str().find("== Names == [Done]\n  #0 Keep\n  #1 Adams [Delete]\n"), std::string::npos) << out.str();
  ASSERT_TRUE(run("tap \"Delete\"\ntap \"Done\"\n"));
  EXPECT_EQ(names->names, std::vector<std::string>{"Keep"});
  EXPECT_FALSE(names->isEditing());
  Error error;
  EXPECT_FALSE(run("swipe 0\n", &error));
  EXPECT_EQ(error.message, "line 1: Row 0 cannot be deleted");
  EXPECT_FALSE(run("swipe 4\n", &error));
  EXPECT_EQ(error.message, "line 1: No row 4");
}

}  // namespace
}  // namespace kestrova
