#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The device's session tokens: a token is a version-4 UUID from OpenSSL's
// random generator in the platform's text form (36 characters, upper-case
// hexadecimal in groups of 8-4-4-4-12). Tokens are opaque and secret enough
// to keep out of logs and crash records: describe() gives what a log line may
// carry instead.
class SessionToken {
 public:
  // A fresh token; none only when the random generator fails.
  static std::optional<std::string> make();
  // "<length> characters, sha256 <first 8 hex digits>", or "none".
  static std::string describe(const std::optional<std::string>& token);
  // True for text in the form make() gives.
  static bool isWellFormed(std::string_view token);
};

}  // namespace kestrova
