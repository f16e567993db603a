#pragma once

#include "shell/GoogleLoginAccessDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

// Hands the one-time code of a Google sign-in to the account service with
// the device's session token, so that the service ties the token to the
// Google account: a form POST to "/google" (the account service's test host
// on the simulator) whose JSON object reply says "successMessage":
// "success". One object per request, kept alive by the pending request
// until it has reported. Main thread only. Neither the code nor the token
// reaches the log.
class GoogleLoginAccess : public std::enable_shared_from_this<GoogleLoginAccess> {
 public:
  static constexpr const char* kPath = "/google";
  static constexpr const char* kMissingArgumentMessage =
      "GoogleAccessToken or SessionLoginToken not specified, did not post request";
  static constexpr const char* kUnsuccessfulMessage = "Google access unsuccessful!";
  static constexpr const char* kPostFailedMessage = "Post failed!";

  static std::shared_ptr<GoogleLoginAccess> make() {
    return std::shared_ptr<GoogleLoginAccess>(new GoogleLoginAccess());
  }

  void setDelegate(std::shared_ptr<GoogleLoginAccessDelegate> delegate) { delegate_ = std::move(delegate); }
  // Posts the code and the token. Without either (or with an empty one)
  // nothing is sent and the delegate hears of it before this returns.
  void submitGoogleAccessToken(const std::optional<std::string>& code, const std::optional<std::string>& token);

  bool failed() const { return failed_; }
  const std::string& failedMessage() const { return failedMessage_; }

  // True only for a JSON object whose "successMessage" is the text "success".
  static bool isSuccessReply(const std::string& body);

 private:
  GoogleLoginAccess() = default;

  void finished(bool failed, std::string message);
  void report(const nlohmann::json& result);

  std::shared_ptr<GoogleLoginAccessDelegate> delegate_;
  bool failed_ = false;
  std::string failedMessage_;
};

}  // namespace kestrova
