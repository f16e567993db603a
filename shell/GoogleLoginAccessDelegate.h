#pragma once

#include <nlohmann/json.hpp>

#include <string>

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

  // A result whose "Failed" is missing or not a boolean counts as failed.
  static bool failedIn(const nlohmann::json& result) {
    const auto failed = result.is_object() ? result.find("Failed") : result.end();
    return failed == result.end() || !failed->is_boolean() || failed->get<bool>();
  }
  // The result's "Message"; "" when it has none.
  static std::string messageIn(const nlohmann::json& result) {
    const auto message = result.is_object() ? result.find("Message") : result.end();
    return message != result.end() && message->is_string() ? message->get<std::string>() : std::string();
  }
};

}  // namespace kestrova
