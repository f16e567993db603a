#pragma once

#include "shell/LoginInfoDownloadDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class HttpTransport;

// Asks the account service whether a session token is logged in: a form
// POST to "/registration/gettoken" (the account service's test host on the
// simulator) whose JSON object reply holds "loginSessionStatus". One object
// per request: callers make it, set the delegate, call downloadLoginInfo()
// once and drop it; the pending request keeps it and its delegate alive
// until it has reported. Main thread only. The token never reaches the log.
class LoginInfoDownload : public std::enable_shared_from_this<LoginInfoDownload> {
 public:
  static constexpr const char* kPath = "/registration/gettoken";
  static constexpr const char* kNoTokenMessage = "No session token specified, did not post request";
  static constexpr const char* kConnectFailureMessage = "Error: failed to connect to server";
  static constexpr const char* kNotAnObjectMessage = "Error: the server's reply is not a JSON object";

  static std::shared_ptr<LoginInfoDownload> make() { return std::shared_ptr<LoginInfoDownload>(new LoginInfoDownload()); }

  void setDelegate(std::shared_ptr<LoginInfoDownloadDelegate> delegate) { delegate_ = std::move(delegate); }
  // Starts the request. Without a token nothing is sent and the delegate is
  // told of the failure before this returns.
  void downloadLoginInfo(const std::optional<std::string>& token);

  bool failed() const { return failed_; }
  const std::string& failedMessage() const { return failedMessage_; }

  // The truth value of a reply's "loginSessionStatus": JSON true or a
  // non-zero number; absent, null, false, 0, a text or anything else is false.
  static bool statusValue(const nlohmann::json& reply);

 private:
  LoginInfoDownload() = default;

  void succeeded(const std::string& token, const std::string& body);
  void failedWith(const std::string& token, std::string message);
  void report(const nlohmann::json& result);

  std::shared_ptr<LoginInfoDownloadDelegate> delegate_;
  bool failed_ = false;
  std::string failedMessage_;
};

}  // namespace kestrova
