/*
 * Holds the status-check steps both log-in screens share. requestStatus starts a LoginInfoDownload
 * for the submitted token and shows the spinner. The caller's loginInfoRequestDone then passes the
 * result to finishStatus, which runs apply to update SessionTokenStore and pick the alert message.
 */
#include "shell/LoginConfirmation.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "shell/LoginInfoDownload.h"
#include "shell/SessionToken.h"
#include "shell/SessionTokenStore.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

std::optional<std::string> textOf(const nlohmann::json& result, const char* key) {
  // Anything that is not an object, such as null or an array, yields nullopt, and so does a key
  // whose value is not a string.
  const auto value = result.is_object() ? result.find(key) : result.end();
  if (value == result.end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

std::string LoginConfirmation::apply(const nlohmann::json& result) {
  // An empty answer means the result was a failure. Otherwise true picks kLoggedInMessage and
  // false picks kNotLoggedInMessage.
  const auto status = SessionTokenStore().applyConfirmation(result);
  if (!status) {
    Log::error("Failed to get login info for session token {}, {}",
               SessionToken::describe(textOf(result, "SessionLoginToken")), textOf(result, "Message").value_or(""));
    return kStatusFailedMessage;
  }
  return *status ? kLoggedInMessage : kNotLoggedInMessage;
}

bool LoginConfirmation::requestStatus(const std::shared_ptr<LoginInfoDownloadDelegate>& delegate,
                                      ActivityIndicator& spinner, const Rect& bounds) {
  const auto token = SessionTokenStore().submitted();
  if (!token) return false;
  spinner.setHidden(false);
  auto request = LoginInfoDownload::make();
  request->setDelegate(delegate);
  request->downloadLoginInfo(token);
  spinner.centerIn(bounds);
  spinner.startAnimating();
  return true;
}

bool LoginConfirmation::finishStatus(const nlohmann::json& result, bool alertAndExit, ActivityIndicator& spinner) {
  const std::string message = apply(result);
  if (alertAndExit) AlertController::okAlert("", message)->show();
  // Stops whether or not an alert was shown.
  spinner.stopAnimating();
  return alertAndExit;
}

}  // namespace kestrova
