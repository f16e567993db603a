/*
 * Keeps contacts and the access status in one process-wide state guarded by a mutex and mirrored
 * in a JSON file. Every entry point locks the state and loads the file at most once per reset, and
 * every change of status or of saved people rewrites the whole file. Access requests either answer
 * at once from a decided status or show an alert whose buttons record the answer; either way the
 * completion is queued on a serial operation queue. A store object only collects added people
 * until save appends them to the shared list.
 */
#include "platform/services/ContactsStore.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"

#include <nlohmann/json.hpp>

#include <array>
#include <mutex>
#include <optional>

namespace kestrova {
namespace {

using ContactsAuthorization = ContactsStore::AuthorizationStatus;

// Each name's index is the enum's value, so this order must match AuthorizationStatus: loading
// maps a name back by its position and writing indexes by the status.
constexpr std::array<const char*, 4> kContactsStatusNames = {"notDetermined", "restricted", "denied", "authorized"};

struct ContactsState {
  std::mutex mutex;
  bool loaded = false;
  ContactsAuthorization status = ContactsAuthorization::NotDetermined;
  std::vector<ContactPerson> people;
};

ContactsState& contactsState() {
  static ContactsState shared;
  return shared;
}

// The platform answers access requests on a thread of its own.
SerialOperationQueue& contactsAnswers() {
  static SerialOperationQueue queue("contacts access");
  return queue;
}

// REQUIRES: s.mutex held.
void loadContactsLocked(ContactsState& s) {
  if (s.loaded) return;
  s.loaded = true;
  // Status and people are reset before reading, so a missing or unreadable file leaves an
  // undecided status and nobody stored.
  s.status = ContactsAuthorization::NotDetermined;
  s.people.clear();
  std::string bytes;
  if (!FileLocations::readFile(ContactsStore::storeFile(), bytes)) return;
  const auto json = JsonText::parse(bytes);
  if (!json.is_object()) {
    Log::error("The contacts store file is not readable; starting empty");
    return;
  }
  const auto stored = json.find("authorization");
  const std::string status = stored != json.end() && stored->is_string() ? stored->get<std::string>() : std::string();
  // An unknown or missing name leaves the status undecided.
  for (size_t i = 0; i < kContactsStatusNames.size(); ++i) {
    if (status == kContactsStatusNames[i]) s.status = static_cast<ContactsAuthorization>(i);
  }
  if (const auto people = json.find("people"); people != json.end() && people->is_array()) {
    for (const auto& person : *people) s.people.push_back(ContactPerson::fromJson(person));
  }
}

// REQUIRES: s.mutex held.
bool writeContactsLocked(const ContactsState& s, Error* error) {
  nlohmann::json people = nlohmann::json::array();
  for (const auto& person : s.people) people.push_back(person.toJson());
  const nlohmann::json json = {{"authorization", kContactsStatusNames[static_cast<size_t>(s.status)]},
                               {"people", std::move(people)}};
  Error failure;
  // The folder is created first so the atomic write has a place to go; the message of whichever
  // step failed becomes part of the save error.
  if (FileLocations::createFolder(ContactsStore::storeFile().parent_path(), &failure) &&
      FileLocations::writeAtomically(ContactsStore::storeFile(), JsonText::dump(json, 1), 0600, &failure)) {
    return true;
  }
  setError(error, Error(ContactsStore::kSaveFailed, "Cannot save the contacts: " + failure.message,
                        ContactsStore::kErrorDomain));
  return false;
}

void deliverAccessAnswer(ContactsStore::AccessCompletion completion, bool granted) {
  // Queuing the answer instead of calling it makes the completion run from the queue rather than
  // inside requestAccess or the button handler.
  contactsAnswers().addOperation([completion = std::move(completion), granted](const Operation&) { completion(granted); });
}

void answerPrompt(ContactsStore::AccessCompletion completion, bool granted) {
  // The answer is stored before the completion is queued, so a completion that reads the status
  // sees the new one.
  ContactsStore::setAuthorizationStatus(granted ? ContactsAuthorization::Authorized : ContactsAuthorization::Denied);
  deliverAccessAnswer(std::move(completion), granted);
}

}  // namespace

ContactsStore::AuthorizationStatus ContactsStore::authorizationStatus() {
  ContactsState& s = contactsState();
  std::lock_guard lock(s.mutex);
  loadContactsLocked(s);
  return s.status;
}

void ContactsStore::setAuthorizationStatus(AuthorizationStatus status) {
  ContactsState& s = contactsState();
  std::lock_guard lock(s.mutex);
  loadContactsLocked(s);
  s.status = status;
  Error error;
  if (!writeContactsLocked(s, &error)) Log::error("{}", error.message);
}

void ContactsStore::requestAccess(AccessCompletion completion) {
  const ContactsAuthorization status = authorizationStatus();
  if (status != ContactsAuthorization::NotDetermined) {
    deliverAccessAnswer(std::move(completion), status == ContactsAuthorization::Authorized);
    return;
  }
  auto prompt = AlertController::make("\u201c" + Device::current().displayName + "\u201d Would Like to Access Your Contacts",
                                      "Contacts are used to save listings you export.");
  // The prompt holds the completion until one of its buttons answers.
  auto shared = std::make_shared<AccessCompletion>(std::move(completion));
  // The two button handlers share one completion, and the first answer moves it out.
  prompt->addButton(kDenyTitle, AlertController::ButtonStyle::Cancel,
                    [shared](AlertController&, int) { answerPrompt(std::move(*shared), false); });
  prompt->addButton(kAllowTitle, AlertController::ButtonStyle::Default,
                    [shared](AlertController&, int) { answerPrompt(std::move(*shared), true); });
  prompt->show();
}

void ContactsStore::waitForAccessAnswers() { contactsAnswers().waitUntilAllOperationsAreFinished(); }

std::filesystem::path ContactsStore::storeFile() {
  return FileLocations::root() / "Library" / "Contacts" / "contacts.json";
}

std::shared_ptr<ContactsStore> ContactsStore::open(Error* error) {
  if (authorizationStatus() != ContactsAuthorization::Authorized) {
    setError(error, Error(kAccessDenied, "The application has no access to the contacts", kErrorDomain));
    return nullptr;
  }
  return std::make_shared<ContactsStore>();
}

bool ContactsStore::save(Error* error) {
  {
    ContactsState& s = contactsState();
    std::lock_guard lock(s.mutex);
    loadContactsLocked(s);
    if (s.status != ContactsAuthorization::Authorized) {
      setError(error, Error(kAccessDenied, "The application has no access to the contacts", kErrorDomain));
      return false;
    }
    // If writing fails, the shared list is cut back to its earlier size so memory matches the
    // file, and added_ is kept for another save.
    const size_t before = s.people.size();
    s.people.insert(s.people.end(), added_.begin(), added_.end());
    if (!writeContactsLocked(s, error)) {
      s.people.resize(before);
      return false;
    }
  }
  // Hand-over notes come after the lock is released, one per saved person, e.g. "saved contact Ann
  // Lee", or "saved a contact" when the name is empty.
  for (const auto& person : added_) {
    const std::string name = person.displayName();
    Application::shared().noteHandedOver(name.empty() ? "saved a contact" : "saved contact " + name);
  }
  added_.clear();
  return true;
}

std::vector<ContactPerson> ContactsStore::people() {
  ContactsState& s = contactsState();
  std::lock_guard lock(s.mutex);
  loadContactsLocked(s);
  return s.people;
}

void ContactsStore::reset() {
  // Queued answers are delivered before the state is forgotten, so no completion from before the
  // reset runs after it.
  contactsAnswers().waitUntilAllOperationsAreFinished();
  ContactsState& s = contactsState();
  std::lock_guard lock(s.mutex);
  s.loaded = false;
  s.people.clear();
  s.status = ContactsAuthorization::NotDetermined;
}

}  // namespace kestrova
