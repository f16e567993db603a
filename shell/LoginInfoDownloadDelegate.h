#pragma once

#include <nlohmann/json_fwd.hpp>

namespace kestrova {

// Told once, on the main loop, how a LoginInfoDownload went. The result:
//   "Failed"            true when no request was sent or it failed
//   "Message"           on failure the reason; on success ""
//   "SessionLoginToken" the token asked about (absent when none was given)
//   "LoginStatus"       on success only: true when the token is logged in
class LoginInfoDownloadDelegate {
 public:
  virtual ~LoginInfoDownloadDelegate() = default;
  virtual void loginInfoRequestDone(const nlohmann::json& result) {}
};

}  // namespace kestrova
