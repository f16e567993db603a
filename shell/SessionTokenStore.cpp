/*
 * Keeps the submitted and confirmed session tokens in user defaults and reports the login state to
 * analytics. The helper functions read a LoginInfoDownload result. The apply methods turn such a
 * result into stored changes. Each write goes through save, which synchronizes the store at once.
 */
#include "shell/SessionTokenStore.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/AppSettings.h"
#include "shell/SessionToken.h"
#include "shell/UserDefaultsKeys.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

// Sets the analytics login status user property to "Logged In" or "Logged Out".
void reportStatus(bool loggedIn) {
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kLoginStatusProperty,
                                               loggedIn ? "Logged In" : "Logged Out");
}

// Only an object whose "Failed" is the boolean false counts as a success. A missing or non-boolean
// "Failed" is a failure.
bool isFailure(const nlohmann::json& result) {
  if (!result.is_object()) return true;
  const auto failed = result.find("Failed");
  return failed == result.end() || !failed->is_boolean() || failed->get<bool>();
}

std::optional<std::string> askedToken(const nlohmann::json& result) {
  const auto token = result.find("SessionLoginToken");
  if (token == result.end() || !token->is_string()) return std::nullopt;
  return token->get<std::string>();
}

// Only a boolean true counts as logged in. A missing or non-boolean "LoginStatus" reads as false.
bool loginStatus(const nlohmann::json& result) {
  const auto status = result.find("LoginStatus");
  return status != result.end() && status->is_boolean() && status->get<bool>();
}

std::string message(const nlohmann::json& result) {
  const auto text = result.is_object() ? result.find("Message") : result.end();
  return text != result.end() && text->is_string() ? text->get<std::string>() : std::string();
}

}  // namespace

// Without a store given at construction, the standard defaults are looked up again on each call.
UserDefaults& SessionTokenStore::store() const { return defaults_ ? *defaults_ : UserDefaults::standard(); }

std::optional<std::string> SessionTokenStore::submitted() const {
  return AppSettings(store()).text(UserDefaultsKeys::kSubmittedSessionLoginToken);
}

std::optional<std::string> SessionTokenStore::confirmed() const {
  return AppSettings(store()).text(UserDefaultsKeys::kConfirmedSessionLoginToken);
}

void SessionTokenStore::reconcileAtStartup() {
  if (const auto confirmedToken = confirmed()) {
    // A missing submitted token also differs from the confirmed one, so it is rewritten from it.
    if (submitted() != confirmedToken) {
      store().setString(UserDefaultsKeys::kSubmittedSessionLoginToken, *confirmedToken);
      save();
    }
    return;
  }
  storeNewSubmitted();
}

std::optional<std::string> SessionTokenStore::ensureSubmitted() {
  if (!submitted()) storeNewSubmitted();
  return submitted();
}

std::optional<bool> SessionTokenStore::applyConfirmation(const nlohmann::json& result) {
  if (isFailure(result)) return std::nullopt;
  const bool status = loginStatus(result);
  const auto token = askedToken(result);
  // A true status with no "SessionLoginToken" is treated as logged out. The confirmed token is
  // removed and false is answered.
  if (status && token) {
    store().setString(UserDefaultsKeys::kConfirmedSessionLoginToken, *token);
  } else {
    store().remove(UserDefaultsKeys::kConfirmedSessionLoginToken);
  }
  save();
  reportStatus(status && token);
  return status && token;
}

std::optional<bool> SessionTokenStore::applyBackgroundRefresh(const nlohmann::json& result) {
  // The token is read before the failure check so the error log can describe it.
  const auto token = result.is_object() ? askedToken(result) : std::nullopt;
  if (isFailure(result)) {
    Log::error("Failed to get login info for session token {}, {}", SessionToken::describe(token), message(result));
    return std::nullopt;
  }
  const bool status = loginStatus(result);
  if (status) {
    // A true status for a token that is no longer the submitted one stores nothing, yet true is
    // still answered.
    if (token && submitted() == token) store().setString(UserDefaultsKeys::kConfirmedSessionLoginToken, *token);
  } else if (token && confirmed() == token) {
    store().remove(UserDefaultsKeys::kConfirmedSessionLoginToken);
  }
  save();
  // Unlike applyConfirmation, the analytics status is taken from what is stored after the change,
  // not from the result.
  reportLoginStatus();
  return status;
}

void SessionTokenStore::replaceAfterLogOut() {
  store().remove(UserDefaultsKeys::kConfirmedSessionLoginToken);
  store().remove(UserDefaultsKeys::kSubmittedSessionLoginToken);
  storeNewSubmitted();
  reportStatus(false);
}

void SessionTokenStore::reportLoginStatus() const { reportStatus(isLoggedIn()); }

void SessionTokenStore::storeNewSubmitted() {
  const auto token = SessionToken::make();
  // When the generator fails, nothing is stored, so ensureSubmitted can answer none.
  if (!token) return;
  store().setString(UserDefaultsKeys::kSubmittedSessionLoginToken, *token);
  save();
}

void SessionTokenStore::save() {
  Error error;
  // A failed save is only logged; the in-memory values stay as set.
  if (!store().synchronize(&error)) Log::error("Cannot save the session tokens: {}", error.message);
}

}  // namespace kestrova
