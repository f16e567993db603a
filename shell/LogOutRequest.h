#pragma once

#include <string>

namespace kestrova {

// Tells the account service that the device logged out: a form POST to
// "devicelogout" at the account service's root (its test host on the
// simulator) with the confirmed session token. Nothing waits for the reply;
// a failure is only logged, without the token.
class LogOutRequest {
 public:
  static constexpr const char* kPath = "/devicelogout";
  static constexpr const char* kFailureMessage = "Failed to post log out info to server!";

  static void post(const std::string& confirmedToken);
};

}  // namespace kestrova
