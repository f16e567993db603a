#pragma once

#include "platform/ui/ActivityIndicator.h"
#include "shell/LoginInfoDownloadDelegate.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace kestrova {

// The last step the two log-in screens share: a LoginInfoDownload result
// applied to the stored session tokens, and what the user is told of it.
class LoginConfirmation {
 public:
  static constexpr const char* kLoggedInMessage = "Logged in successfully!";
  static constexpr const char* kNotLoggedInMessage = "Error Logging in to Quillary!";
  static constexpr const char* kStatusFailedMessage = "Error Getting Login Status!";

  // A failed result is only logged (the token as SessionToken describes it)
  // and changes nothing; otherwise the confirmed token is stored or removed
  // and the analytics "LoginStatus" follows. Answers the message for the
  // alert.
  static std::string apply(const nlohmann::json& result);

  // Asks the account service for the status of the submitted token, the
  // spinner turning in the middle of `bounds` meanwhile. False when no token
  // was submitted, so nothing was asked.
  static bool requestStatus(const std::shared_ptr<LoginInfoDownloadDelegate>& delegate, ActivityIndicator& spinner,
                            const Rect& bounds);
  // Applies the status result, stops the spinner, and when `alertAndExit`
  // tells the user the outcome. Answers `alertAndExit`: whether the screen
  // now closes.
  static bool finishStatus(const nlohmann::json& result, bool alertAndExit, ActivityIndicator& spinner);
};

}  // namespace kestrova
