/*
 * Turns loosely typed JSON members into 32-bit integers, texts and lists of texts. member is the
 * way in for every lookup: it returns a reference to the found value or to one static null, so
 * each reader needs only a type check and no presence check. integer dispatches on the JSON type
 * and clamps through the two clampToInt32 overloads, handing texts to integerFromText.
 */
#include "ads/SmartBannerFields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kestrova {
namespace {

constexpr int64_t kMinInt32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();

int32_t clampToInt32(int64_t value) { return static_cast<int32_t>(std::clamp(value, kMinInt32, kMaxInt32)); }

int32_t clampToInt32(double value) {
  if (std::isnan(value)) return 0;
  // Comparing before the cast keeps out-of-range and infinite values away from an undefined
  // conversion; e.g. 3e10 gives INT32_MAX and -2.7 gives -2.
  if (value <= static_cast<double>(kMinInt32)) return static_cast<int32_t>(kMinInt32);
  if (value >= static_cast<double>(kMaxInt32)) return static_cast<int32_t>(kMaxInt32);
  return static_cast<int32_t>(value);  // truncates toward zero
}

const nlohmann::json& nullValue() {
  // One static null, so member can return a reference that outlives the call.
  static const nlohmann::json value;
  return value;
}

}  // namespace

int32_t SmartBannerFields::integer(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
      return clampToInt32(value.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      // Capping the unsigned value at INT32_MAX before the signed cast keeps values above
      // INT64_MAX from turning negative.
      return clampToInt32(static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), kMaxInt32)));
    case nlohmann::json::value_t::number_float:
      return clampToInt32(value.get<double>());
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::string:
      return integerFromText(value.get_ref<const std::string&>());
    default:
      return 0;
  }
}

int32_t SmartBannerFields::integer(const nlohmann::json& object, std::string_view key) {
  return integer(member(object, key));
}

std::string SmartBannerFields::text(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json& value = member(object, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

bool SmartBannerFields::hasText(const nlohmann::json& object, std::string_view key) {
  return member(object, key).is_string();
}

const nlohmann::json& SmartBannerFields::member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullValue();
  auto found = object.find(key);
  return found == object.end() ? nullValue() : *found;
}

std::vector<std::string> SmartBannerFields::texts(const nlohmann::json& object, std::string_view key) {
  std::vector<std::string> result;
  const nlohmann::json& array = member(object, key);
  if (!array.is_array()) return result;
  for (const nlohmann::json& entry : array) {
    if (entry.is_string()) result.push_back(entry.get<std::string>());
  }
  return result;
}

int32_t SmartBannerFields::integerFromText(std::string_view text) {
  // Leading white space, an optional sign, then digits up to the first other
  // character, as a decimal text is read everywhere else in the program.
  size_t position = text.find_first_not_of(" \t\n\r\f\v");
  if (position == std::string_view::npos) return 0;
  bool negative = false;
  // The sign is taken here because from_chars on an unsigned type accepts none; a text like "+-5"
  // therefore has no digits and reads 0.
  if (text[position] == '+' || text[position] == '-') {
    negative = text[position] == '-';
    ++position;
  }
  const char* begin = text.data() + position;
  const char* end = text.data() + text.size();
  uint64_t magnitude = 0;
  auto [stop, error] = std::from_chars(begin, end, magnitude);
  if (stop == begin) return 0;  // no digits
  // A magnitude of exactly 2^31 is let through for "-2147483648"; positive it clamps to INT32_MAX,
  // and anything larger reads as the bound of its sign.
  if (error == std::errc::result_out_of_range || magnitude > static_cast<uint64_t>(kMaxInt32) + 1) {
    return static_cast<int32_t>(negative ? kMinInt32 : kMaxInt32);
  }
  int64_t value = static_cast<int64_t>(magnitude);
  return clampToInt32(negative ? -value : value);
}

}  // namespace kestrova
