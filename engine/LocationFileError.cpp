/*
 * Builds the Error for each failure a location file reader reports. Four of them put the file's
 * path, as PinnedFolder::shownPath shows it, into a fixed message, and formatViolation passes its
 * reason text through unchanged. All of them go through makeError.
 */
#include "engine/LocationFileError.h"

#include "engine/PinnedFolder.h"

#include <fmt/core.h>

namespace kestrova {

namespace {

Error makeError(int64_t code, std::string message) {
  // The copy is taken before the message is moved into the Error, so the domain keeps the
  // message's text rather than a moved-from string.
  std::string domain = message;
  return Error(code, std::move(message), std::move(domain));
}

}  // namespace

Error LocationFileError::cannotOpen(std::string_view path) {
  return makeError(kCannotOpen, fmt::format("Cannot open {} file for reading", PinnedFolder::shownPath(path)));
}

Error LocationFileError::bigEndian(std::string_view path) {
  return makeError(kBigEndian, fmt::format("Big Endian not supported in {} file", PinnedFolder::shownPath(path)));
}

Error LocationFileError::unsupportedVersion(uint16_t version, std::string_view path) {
  return makeError(kUnsupportedVersion, fmt::format("Unsupported version {} in {} file", version, PinnedFolder::shownPath(path)));
}

Error LocationFileError::truncated(std::string_view path) {
  return makeError(kTruncated, fmt::format("Truncated {} file", PinnedFolder::shownPath(path)));
}

Error LocationFileError::formatViolation(std::string_view reason) {
  return makeError(kFormatViolation, std::string(reason));
}

}  // namespace kestrova
