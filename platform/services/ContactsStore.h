#pragma once

#include "platform/foundation/Error.h"
#include "platform/services/ContactPerson.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace kestrova {

// Stand-in for the platform's contacts store. Access is the person's to
// give: the authorisation status starts undecided, the first access request
// shows the system's prompt (an alert over the key window) and remembers the
// answer, and the privacy settings (setAuthorizationStatus) may change it
// later. The store opens only with access; people added to it are kept
// when it is saved, in "Library/Contacts/contacts.json" under the root
// (mode 0600), with the status. Main thread, but for the access answer,
// which arrives on another thread as the platform's does.
class ContactsStore {
 public:
  enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };
  using AccessCompletion = std::function<void(bool granted)>;

  static constexpr const char* kErrorDomain = "ContactsStore";
  static constexpr int64_t kAccessDenied = 1;
  static constexpr int64_t kSaveFailed = 2;
  // The store's own labels.
  static constexpr const char* kHomeLabel = "Home";
  static constexpr const char* kSpouseLabel = "Spouse";
  // The prompt's buttons.
  static constexpr const char* kDenyTitle = "Don't Allow";
  static constexpr const char* kAllowTitle = "OK";

  static AuthorizationStatus authorizationStatus();
  // What the device's privacy settings do.
  static void setAuthorizationStatus(AuthorizationStatus status);
  // Asks for access: undecided, through the system's prompt; otherwise the
  // status decides at once. The completion runs once, on another thread.
  static void requestAccess(AccessCompletion completion);
  // Blocks until every access answer given so far has been delivered (tests).
  static void waitForAccessAnswers();

  // The store, or none (and the error) without access.
  static std::shared_ptr<ContactsStore> open(Error* error = nullptr);
  // Adds a person; kept only when the store is saved.
  void addPerson(ContactPerson person) { added_.push_back(std::move(person)); }
  bool save(Error* error = nullptr);

  // Everyone the store keeps, in the order saved.
  static std::vector<ContactPerson> people();
  // Forgets what was read (tests, after changing the root).
  static void reset();
  // Where the store keeps what it holds (Library/Contacts/contacts.json).
  static std::filesystem::path storeFile();

 private:
  std::vector<ContactPerson> added_;
};

}  // namespace kestrova
