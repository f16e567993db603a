#pragma once

#include <nlohmann/json.hpp>

namespace kestrova {

// Told once, on the main loop, how a GoogleLoginAccess went. The result:
//   "Failed"   true when nothing was sent, the post failed or the account
//              service did not answer "success"
//   "Message"  on failure the reason; on success ""
// A request refused for a missing argument also carries "GoogleAccessToken"
// and "SessionLoginToken" for whichever of the two was given.
class GoogleLoginAccessDelegate {
 public:
  virtual ~GoogleLoginAccessDelegate() = default;
  virtual void requestComplete(const nlohmann::json& result) {}
};

}  // namespace kestrova
