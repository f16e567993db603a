/*
 * Turns loosely typed reply values into ints, floats and texts. find rejects a dictionary that is
 * not an object and any absent key, and the typed accessors then branch on the JSON kind of the
 * value. Texts go through hand-written parsers that read only a leading decimal number. The
 * application version is read the same way, from the bundle's short version through floatFromText.
 */
#include "install/ReplyValues.h"

#include "platform/foundation/Device.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kestrova {
namespace {

using json = nlohmann::json;

// Returns the index of the first non-blank character; the unsigned char cast keeps isspace defined
// for bytes above 127.
size_t skipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

size_t skipDigits(std::string_view text, size_t i) {
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// Truncates toward zero, then keeps the low 32 bits of the 64-bit value: 4294967297.9 reads 1 and
// -1.5 reads -1. NaN has no integer value and reads 0.
int32_t truncatedToInt32(double value) {
  if (std::isnan(value)) return 0;
  const double whole = std::trunc(value);
  // Out of the 64-bit range the low 32 bits are meaningless; clamp instead.
  if (whole >= 9.2e18) return std::numeric_limits<int32_t>::max();
  if (whole <= -9.2e18) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(whole)));
}

}  // namespace

const json* ReplyValues::find(const json& dictionary, std::string_view key) {
  if (!dictionary.is_object()) return nullptr;
  const auto it = dictionary.find(key);
  return it == dictionary.end() ? nullptr : &*it;
}

int32_t ReplyValues::intFromText(std::string_view text) {
  size_t i = skipBlanks(text);
  bool negative = false;
  // Only one sign is read: "+-5" stops at the '-' and reads 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Stopping just past 2^32 keeps the value below about 4.3e10, so the int64 never overflows,
    // however many digits follow.
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{1} << 32) break;  // already beyond the range; clamped below
  }
  // Example: "-3000000000" passes the minimum after negation and reads INT32_MIN.
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

float ReplyValues::floatFromText(std::string_view text) {
  // Only the leading decimal number is taken, so "nan", "inf" and hexadecimal
  // forms read 0 as they do on the phone.
  const size_t start = skipBlanks(text);
  size_t i = start;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t integerEnd = skipDigits(text, i);
  size_t end = integerEnd;
  // A number needs a digit before or after the point: ".5" and "5." are read, while a lone "." or
  // "-" reads 0.
  bool digits = integerEnd > i;
  if (end < text.size() && text[end] == '.') {
    const size_t fractionEnd = skipDigits(text, end + 1);
    digits = digits || fractionEnd > end + 1;
    end = fractionEnd;
  }
  if (!digits) return 0;
  // An exponent is taken only when digits follow it, so "2e" and "2e+" both read 2.
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    const size_t exponentEnd = skipDigits(text, e);
    if (exponentEnd > e) end = exponentEnd;
  }
  // strtof sees only the checked slice, so text after the number, as in "2.23 beta", is ignored.
  const std::string number(text.substr(start, end - start));
  return std::strtof(number.c_str(), nullptr);
}

int32_t ReplyValues::intValue(const json& dictionary, std::string_view key) {
  const json* value = find(dictionary, key);
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  // Integers keep their low 32 bits: 4294967297 reads 1, and 2147483648 reads INT32_MIN.
  if (value->is_number_unsigned()) return static_cast<int32_t>(static_cast<uint32_t>(value->get<uint64_t>()));
  if (value->is_number_integer()) return static_cast<int32_t>(static_cast<uint32_t>(value->get<int64_t>()));
  if (value->is_number_float()) return truncatedToInt32(value->get<double>());
  if (value->is_string()) return intFromText(value->get_ref<const std::string&>());
  return 0;
}

float ReplyValues::floatValue(const json& dictionary, std::string_view key) {
  const json* value = find(dictionary, key);
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1.0f : 0.0f;
  // Integer and real numbers alike are read as double and then narrowed to float.
  if (value->is_number()) return static_cast<float>(value->get<double>());
  if (value->is_string()) return floatFromText(value->get_ref<const std::string&>());
  return 0;
}

std::optional<std::string> ReplyValues::optionalText(const json& dictionary, std::string_view key) {
  const json* value = find(dictionary, key);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  // Booleans become "1" or "0"; numbers use their JSON text, so 2.5 gives "2.5".
  if (value->is_boolean()) return std::string(value->get<bool>() ? "1" : "0");
  if (value->is_number()) return value->dump();
  // Objects, arrays and null have no text.
  return std::nullopt;
}

std::string ReplyValues::textValue(const json& dictionary, std::string_view key) {
  return optionalText(dictionary, key).value_or(std::string());
}

float ReplyValues::applicationVersionNumber() { return floatFromText(Device::current().shortVersion); }

}  // namespace kestrova
