/*
 * Parses the location header. Each tagged item read by init reaches handleData, which routes
 * texts, category lists and integers to their fields; open then sets the page-support flags and
 * unregistered-listing bits whose items never appeared. Texts stop at the first zero byte and are
 * emptied when they are not UTF-8, and a bad name or mismatched category list is recorded as a
 * format violation instead of being stored. Stored day numbers become seconds since 1970 by
 * multiplying by 86400.
 */
#include "engine/HeaderReader.h"

#include "platform/foundation/Log.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace kestrova {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// A long-style date without time, formatted in GMT.
std::string formatLongDateInGmt(double secondsSince1970, std::string_view localeName) {
  const icu::Locale locale =
      localeName.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(localeName).c_str());
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kLong, locale));
  if (!format) return {};
  // Formatting in GMT keeps the printed day equal to the stored day; in the device's zone, a
  // midnight-GMT instant would print as the previous day west of GMT.
  format->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
  icu::UnicodeString text;
  // ICU counts milliseconds: day 19000 is 1,641,600,000 seconds, formatted as 1,641,600,000,000
  // ms.
  format->format(secondsSince1970 * 1000.0, text);
  std::string utf8;
  return text.toUTF8String(utf8);
}

// The device's offset from GMT now, in seconds.
int64_t deviceGmtOffsetSeconds() {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  int32_t raw = 0;
  int32_t dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // Raw and daylight offsets come in milliseconds for the current instant, so 3,600,000 +
  // 3,600,000 gives 7200 seconds; a failing lookup counts as GMT, giving 0.
  zone->getOffset(Clock::current() * 1000.0, false, raw, dst, status);
  return U_SUCCESS(status) ? (static_cast<int64_t>(raw) + dst) / 1000 : 0;
}

bool isUtf8(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // Preflight with no buffer: valid text that would not fit reports U_BUFFER_OVERFLOW_ERROR, so
  // that code also means valid, while ill-formed bytes report a different error.
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING || U_SUCCESS(status);
}

}  // namespace

std::unique_ptr<HeaderReader> HeaderReader::open(const std::string& path,
                                                 std::shared_ptr<const StringManager> stringManager, Error* error) {
  std::unique_ptr<HeaderReader> reader(new HeaderReader());
  if (!reader->init(path, std::move(stringManager), error)) return nullptr;
  // Must follow init, since only then do the *Set_ flags show which items the file carried.
  reader->applyDefaults();
  return reader;
}

std::unique_ptr<HeaderReader> HeaderReader::open(const std::string& path, Error* error) {
  return open(path, nullptr, error);
}

void HeaderReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  switch (tag) {
    case 0x0102: handleName(data); break;
    case 0x0103: dbSplashScreen_ = readUtf8String(data); break;
    case 0x0201: displayNameEnglish_ = readUtf8String(data); break;
    case 0x0202: displayNameLocal_ = readUtf8String(data); break;
    case 0x0501: dbCountryCode_ = readUtf8String(data); break;
    case 0x0502: dbCountryName_ = readUtf8String(data); break;
    case 0x0802: handleCategoryCodes(data); break;
    case 0x0901: handleCategoryLabels(data, categoryLabelsEnglish_); break;
    case 0x0902: handleCategoryLabels(data, categoryLabelsLocal_); break;
    case 0x0101: case 0x0301: case 0x0302: case 0x0401: case 0x0402: case 0x0503: case 0x0601:
    case 0x0602: case 0x0603: case 0x0604: case 0x0701: case 0x0801: case 0x0A01:
      // Every integer item is read the same way, and handleNumber then picks its field by tag.
      handleNumber(tag, static_cast<int32_t>(readInteger(data.data(), data.size())));
      break;
    default: break;
  }
}

void HeaderReader::handleNumber(uint16_t tag, int32_t value) {
  switch (tag) {
    case 0x0101: structVersion_ = value; break;
    case 0x0301: versionCode_ = value; break;
    case 0x0302: versionYear_ = value; break;
    case 0x0401: releaseDate_ = value; break;
    case 0x0402: expirationDate_ = value; break;
    case 0x0503: dbCountryDialingCode_ = value; break;
    // The flag records that the file stated a value, even 0, so applyDefaults will not switch it
    // on.
    case 0x0601: dbSupportWhitePages_ = value; whitePageSupportFlagSet_ = true; break;
    case 0x0602: dbSupportYellowPages_ = value; yellowPageSupportFlagSet_ = true; break;
    case 0x0603: unregisteredListingsIndicator_ = value; unregisteredIndicatorSet_ = true; break;
    case 0x0604: dbSupportBluePages_ = value; bluePagesSupportFlagSet_ = true; break;
    case 0x0701: numRecords_ = value; break;
    case 0x0801: categoryCount_ = value; break;
    // Byte 2 must be 1 for the low byte to count: 0x00010003 gives 3 levels, while 0x00020003
    // gives 0.
    case 0x0A01: numSmartReplaceLevels_ = ((value >> 16) & 0xFF) == 1 ? (value & 0xFF) : 0; break;
    default: break;
  }
}

// The name becomes a folder name and the registry's key for the location.
void HeaderReader::handleName(std::span<const uint8_t> data) {
  if (!isSafeDatabaseName(data)) {
    setFormatViolation("Invalid database name!");
    return;
  }
  name_ = readUtf8String(data);
}

void HeaderReader::handleCategoryCodes(std::span<const uint8_t> data) {
  // Compared with categoryCount_ as it stands now, so the count item must come earlier in the
  // file, or the count is still 0. Integer division means that with a count of 3, 12 or 13 bytes
  // pass and 8 fail.
  if (categoryCount_ < 0 || static_cast<size_t>(categoryCount_) != data.size() / 4) {
    setFormatViolation("Error, category code count doesn't match!");
    return;
  }
  categoryCodes_ = readIntegerArray(data.data(), data.size());
}

void HeaderReader::handleCategoryLabels(std::span<const uint8_t> data, std::vector<std::string>& labels) {
  if (!readStringArray(data, categoryCount_, labels)) setFormatViolation("Invalid category string array!");
}

void HeaderReader::applyDefaults() {
  if (!whitePageSupportFlagSet_) dbSupportWhitePages_ = 1;
  if (!yellowPageSupportFlagSet_) dbSupportYellowPages_ = 1;
  if (!bluePagesSupportFlagSet_) dbSupportBluePages_ = 1;
  if (!unregisteredIndicatorSet_) unregisteredListingsIndicator_ = kDefaultUnregisteredIndicator;
}

std::string HeaderReader::readUtf8String(std::span<const uint8_t> data) {
  // Bytes after the first zero are ignored; with no zero, the whole item is the text.
  const auto end = std::find(data.begin(), data.end(), uint8_t{0});
  std::string text(data.begin(), end);
  if (!isUtf8(text)) {
    Log::warning("Header text is not UTF-8");
    return {};
  }
  return text;
}

bool HeaderReader::readStringArray(std::span<const uint8_t> data, int32_t count, std::vector<std::string>& texts) {
  texts.clear();
  if (count < 0) return false;
  size_t position = 0;
  // Never sized from the count: each text needs at least its terminator.
  while (texts.size() < static_cast<size_t>(count) && position < data.size()) {
    const auto rest = data.subspan(position);
    const size_t length = std::find(rest.begin(), rest.end(), uint8_t{0}) - rest.begin();
    texts.push_back(readUtf8String(rest.first(length)));
    // Steps over the terminator; a last text without one moves position past the end and ends the
    // loop. For example, "a\0b\0" with count 2 gives {"a","b"}, while with count 3 the list is
    // cleared. A non-UTF-8 text still counts, as an empty entry.
    position += length + 1;
  }
  if (texts.size() == static_cast<size_t>(count)) return true;
  texts.clear();
  return false;
}

bool HeaderReader::isSafeDatabaseName(std::span<const uint8_t> item) {
  // Trailing zero bytes are the terminator and padding; a zero byte before
  // other bytes would hide part of the name.
  size_t length = item.size();
  while (length > 0 && item[length - 1] == 0) --length;
  // The name without trailing zeros, so "ab\0\0" is checked as "ab".
  const std::string_view name(reinterpret_cast<const char*>(item.data()), length);
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length of 3 puts the zero byte among the searched characters, so "a\0b" is
  // rejected.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string HeaderReader::getReleaseDateString(std::string_view localeName) const {
  return formatLongDateInGmt(static_cast<double>(releaseDate_) * kSecondsPerDay, localeName);
}

TimeInterval HeaderReader::getExpirationDate() const {
  // The last second of the day: day 20000 gives 1,728,086,399, and one hour east of GMT adds 3600.
  const int64_t endOfDay = static_cast<int64_t>(expirationDate_) * kSecondsPerDay + kSecondsPerDay - 1;
  return static_cast<TimeInterval>(endOfDay + deviceGmtOffsetSeconds());
}

std::string HeaderReader::getExpirationDateString(std::string_view localeName) const {
  // The day itself: adding the device's offset, as the instant does, would
  // name the following day east of GMT.
  return formatLongDateInGmt(static_cast<double>(expirationDate_) * kSecondsPerDay, localeName);
}

int32_t HeaderReader::getCategoryCodes(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= categoryCodes_.size()) return -1;
  return static_cast<int32_t>(categoryCodes_[index]);
}

std::string HeaderReader::getCategoryLabelsEnglish(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= categoryLabelsEnglish_.size()) return {};
  return categoryLabelsEnglish_[index];
}

std::string HeaderReader::getCategoryLabelsLocal(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= categoryLabelsLocal_.size()) return {};
  return categoryLabelsLocal_[index];
}

}  // namespace kestrova
