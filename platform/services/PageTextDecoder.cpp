#include "platform/services/PageTextDecoder.h"

#include "platform/foundation/AsciiText.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kestrova {
namespace {

constexpr size_t kMetaScanBytes = 1024;
constexpr const char* kWebDefault = "windows-1252";

std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), asciiLower);
  return out;
}

bool isLabelCharacter(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == '.' || c == ':';
}

// The label after the first "charset=" in `lowered` (lower-case text), as a
// Content-Type parameter or a <meta> attribute gives it, quotes removed.
std::optional<std::string> charsetIn(const std::string& lowered) {
  for (size_t at = lowered.find("charset"); at != std::string::npos; at = lowered.find("charset", at + 1)) {
    size_t i = at + 7;
    while (i < lowered.size() && isAsciiSpace(lowered[i])) ++i;
    if (i >= lowered.size() || lowered[i] != '=') continue;
    ++i;
    while (i < lowered.size() && (isAsciiSpace(lowered[i]) || lowered[i] == '"' || lowered[i] == '\'')) ++i;
    const size_t start = i;
    while (i < lowered.size() && isLabelCharacter(lowered[i])) ++i;
    if (i > start) return lowered.substr(start, i - start);
  }
  return std::nullopt;
}

// The charset a <meta> tag in the page's first bytes declares.
std::optional<std::string> metaCharset(std::string_view bytes) {
  const std::string head = asciiLowercased(bytes.substr(0, kMetaScanBytes));
  for (size_t at = head.find("<meta"); at != std::string::npos; at = head.find("<meta", at + 5)) {
    const size_t end = head.find('>', at);
    if (auto label = charsetIn(head.substr(at, end == std::string::npos ? std::string::npos : end - at))) {
      // A page whose <meta> can be read as ASCII is not UTF-16, whatever it says.
      if (label->rfind("utf-16", 0) == 0) return "utf-8";
      return label;
    }
  }
  return std::nullopt;
}

// The web's meaning of the labels whose ICU converters decode otherwise.
std::string webLabel(std::string label) {
  static const char* const latin[] = {"us-ascii", "ascii", "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "l1"};
  if (std::find(std::begin(latin), std::end(latin), label) != std::end(latin)) return kWebDefault;
  return label;
}

bool isUtf8(std::string_view bytes) {
  if (bytes.size() > INT32_MAX) return false;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// Every byte sequence the converter cannot decode becomes one U+FFFD (ICU's
// own substitute is U+001A for some unassigned bytes, a control character).
void replaceUndecodable(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                        UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close or clone: nothing to write
  *error = U_ZERO_ERROR;
  static const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const std::string& label) {
  if (label.empty()) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(label.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(converter.get(), replaceUndecodable, nullptr, nullptr, nullptr, &status);
  return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

std::optional<std::string> decode(std::string_view bytes, const std::string& label) {
  Converter converter = openConverter(label);
  if (!converter || bytes.size() > INT32_MAX) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(), status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The encoding a byte-order mark names, and the mark's length.
std::optional<std::pair<std::string, size_t>> byteOrderMark(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::pair<std::string, size_t>{"utf-8", 3};
  if (bytes.substr(0, 2) == "\xFF\xFE") return std::pair<std::string, size_t>{"utf-16le", 2};
  if (bytes.substr(0, 2) == "\xFE\xFF") return std::pair<std::string, size_t>{"utf-16be", 2};
  return std::nullopt;
}

}  // namespace

std::string PageTextDecoder::toUtf8(std::string_view bytes, std::string_view contentType) {
  if (const auto mark = byteOrderMark(bytes)) {
    if (auto text = decode(bytes.substr(mark->second), mark->first)) return *text;
  }
  for (const auto& declared : {charsetIn(asciiLowercased(contentType)), metaCharset(bytes)}) {
    if (!declared) continue;
    if (auto text = decode(bytes, webLabel(*declared))) return *text;
  }
  if (isUtf8(bytes)) return std::string(bytes);
  return decode(bytes, kWebDefault).value_or(std::string());
}

}  // namespace kestrova
