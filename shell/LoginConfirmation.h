#pragma once

#include <nlohmann/json.hpp>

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
};

}  // namespace kestrova
