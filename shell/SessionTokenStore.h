#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace kestrova {

class UserDefaults;

// The life cycle of the two stored session tokens, shared by the home
// screen, the log-in screens, the menu's log-out and the periodic update
// check. "SubmittedSessionLoginToken" is the device's current token;
// "ConfirmedSessionLoginToken", present exactly while logged in, is the one
// the account service confirmed. Every change is saved at once. The results
// handled are those of LoginInfoDownload. Main thread only.
class SessionTokenStore {
 public:
  // Over the store installed at the time of each call, or over one store.
  SessionTokenStore() = default;
  explicit SessionTokenStore(UserDefaults& defaults) : defaults_(&defaults) {}

  std::optional<std::string> submitted() const;
  std::optional<std::string> confirmed() const;
  bool isLoggedIn() const { return confirmed().has_value(); }

  // The home screen's start-up: with a confirmed token the submitted one
  // becomes equal to it; without one a new token replaces the submitted one.
  void reconcileAtStartup();
  // A log-in screen loading: stores a new token when none is stored. Returns
  // the stored token.
  std::optional<std::string> ensureSubmitted();
  // A log-in screen's confirmation: "LoginStatus" true stores the token asked
  // about as confirmed, false removes the confirmed token; either way the
  // analytics "LoginStatus" follows. A failed result changes nothing and
  // answers none; otherwise answers the status.
  std::optional<bool> applyConfirmation(const nlohmann::json& result);
  // The periodic check's refresh: as applyConfirmation, except that a true
  // status is stored only while the token asked about is still the submitted
  // one, and a false status removes the confirmed token only when it is the
  // token asked about. A failure is only logged.
  std::optional<bool> applyBackgroundRefresh(const nlohmann::json& result);
  // Log-out: both tokens go and a new submitted token is stored; the
  // analytics "LoginStatus" becomes "Logged Out".
  void replaceAfterLogOut();

  // Sets the analytics user property "LoginStatus" from the stored state.
  void reportLoginStatus() const;

 private:
  UserDefaults& store() const;
  void storeNewSubmitted();
  void save();

  UserDefaults* defaults_ = nullptr;
};

}  // namespace kestrova
