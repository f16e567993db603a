#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// A failure with a numeric code and a text, as the phone's error objects carry.
// Operations that can fail return an empty result and fill an Error* when given one.
struct Error {
  int64_t code = 0;
  std::string message;
  std::string domain;

  Error() = default;
  Error(int64_t code, std::string message, std::string domain = {})
      : code(code), message(std::move(message)), domain(std::move(domain)) {}

  bool operator==(const Error&) const = default;
};

// Fills *out when the caller asked for the error.
inline void setError(Error* out, Error error) {
  if (out) *out = std::move(error);
}

}  // namespace kestrova
