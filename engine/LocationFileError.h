#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova {

// The errors that location file readers report. Every error carries its
// formatted message as its domain as well, as the phone's error objects did.
class LocationFileError {
 public:
  static constexpr int64_t kCannotOpen = 1001;
  static constexpr int64_t kBigEndian = 1002;
  static constexpr int64_t kUnsupportedVersion = 1003;
  // The file ends inside its 16-byte prologue or before its header size.
  static constexpr int64_t kTruncated = 1004;
  // A body that breaks its reader's format; the message is the reason text.
  static constexpr int64_t kFormatViolation = 1005;

  static Error cannotOpen(std::string_view path);
  static Error bigEndian(std::string_view path);
  static Error unsupportedVersion(uint16_t version, std::string_view path);
  static Error truncated(std::string_view path);
  static Error formatViolation(std::string_view reason);
};

}  // namespace kestrova
