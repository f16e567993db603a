/*
 * Implements the lenient readers. Integer, unsigned and float numbers, booleans, texts and null
 * are coerced into a saturated int32 or a clamped float, while any other kind throws a
 * LumoPagesFormatError naming the member. parseFile is the entry point for whole files: it parses,
 * rejects lists and scalars, and turns member nulls into empty texts so that later text reads do
 * not throw on them. The header and section readers then walk the result with member, object, list
 * and text.
 */
#include "feed/LumoPagesJSONValue.h"

#include "feed/LumoPagesFilter.h"
#include "platform/foundation/AsciiText.h"
#include "platform/foundation/JsonText.h"

#include <fmt/core.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace kestrova {
namespace {

using json = nlohmann::json;

// These are 64-bit copies of the int32 limits, so clamping and the `kMax + 1` cap in
// leadingInteger cannot overflow.
constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

[[noreturn]] void wrongKind(const json& value, std::string_view key, std::string_view expected) {
  throw LumoPagesFormatError(
      fmt::format("The member \"{}\" is {} where {} was expected", key, value.type_name(), expected));
}

// For example, 3000000000 becomes 2147483647 and -3000000000 becomes -2147483648.
int32_t saturate(int64_t value) { return static_cast<int32_t>(std::clamp(value, kMin, kMax)); }

// The range is checked as a double before the cast, because converting an out-of-range double to
// int32 is undefined. 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
int32_t truncateToInt32(double value) {
  if (value >= static_cast<double>(kMax)) return static_cast<int32_t>(kMax);
  if (value <= static_cast<double>(kMin)) return static_cast<int32_t>(kMin);
  return static_cast<int32_t>(value);
}

float toFloat(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  // Clamping keeps a large double at the largest finite float instead of letting it become
  // infinity.
  return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

}  // namespace

const json* LumoPagesJSONValue::member(const json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

int32_t LumoPagesJSONValue::integer(const json& value, std::string_view key) {
  switch (value.type()) {
    case json::value_t::number_integer: return saturate(value.get<int64_t>());
    case json::value_t::number_unsigned:
      // The value is capped at the int32 maximum before the int64 cast, so 18446744073709551615
      // cannot wrap to a negative number.
      return saturate(static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), kMax)));
    case json::value_t::number_float: return truncateToInt32(value.get<double>());
    case json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    // A text reads its leading integer, so "42 km" gives 42 and "km" gives 0.
    case json::value_t::string: return leadingInteger(value.get_ref<const std::string&>());
    // After cleanNulls, member nulls are already "" and also read 0. This case covers nulls that
    // were left in place, such as those inside lists.
    case json::value_t::null: return 0;
    // wrongKind is [[noreturn]], so no return is needed after the default.
    default: wrongKind(value, key, "a number");
  }
}

float LumoPagesJSONValue::decimal(const json& value, std::string_view key) {
  switch (value.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return toFloat(value.get<double>());
    case json::value_t::boolean: return value.get<bool>() ? 1.0f : 0.0f;
    // Decimal texts go through the same parser as range filter names, so "2.5 km" gives 2.5.
    case json::value_t::string: return LumoPagesFilter::leadingNumber(value.get_ref<const std::string&>());
    case json::value_t::null: return 0;
    default: wrongKind(value, key, "a number");
  }
}

const std::string& LumoPagesJSONValue::text(const json& value, std::string_view key) {
  if (!value.is_string()) wrongKind(value, key, "a text");
  return value.get_ref<const std::string&>();
}

const json::array_t& LumoPagesJSONValue::list(const json& value, std::string_view key) {
  if (!value.is_array()) wrongKind(value, key, "a list");
  return value.get_ref<const json::array_t&>();
}

const json& LumoPagesJSONValue::object(const json& value, std::string_view key) {
  if (!value.is_object()) wrongKind(value, key, "an object");
  return value;
}

std::string LumoPagesJSONValue::linkData(const json& value, std::string_view key) {
  switch (value.type()) {
    case json::value_t::string: return value.get<std::string>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    // dump writes the number in its JSON form: 5 gives "5" and 2.5 gives "2.5".
    case json::value_t::number_float: return value.dump();
    case json::value_t::boolean: return value.get<bool>() ? "1" : "0";
    default: wrongKind(value, key, "a text or a number");
  }
}

int32_t LumoPagesJSONValue::integerMember(const json& object, std::string_view key, int32_t absent) {
  const json* value = member(object, key);
  return value ? integer(*value, key) : absent;
}

std::optional<std::string> LumoPagesJSONValue::textMember(const json& object, std::string_view key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  // An absent member gives none. A present member of any other kind, a number included, throws.
  return text(*value, key);
}

int32_t LumoPagesJSONValue::leadingInteger(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && isAsciiSpace(text[at])) ++at;
  bool negative = false;
  // The sign is consumed along with the test, and a '+' leaves `negative` false.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // The cap at 2147483648 stops long digit runs from overflowing the int64 and lets
    // "-2147483648" land exactly on the int32 minimum. "99999999999" is capped and then saturates
    // to 2147483647.
    magnitude = std::min<int64_t>(magnitude * 10 + (text[at] - '0'), kMax + 1);
  }
  return saturate(negative ? -magnitude : magnitude);
}

void LumoPagesJSONValue::cleanNulls(json& object) {
  if (!object.is_object()) return;
  // An explicit stack: a deeply nested file must not exhaust the call stack.
  std::vector<json*> pending{&object};
  while (!pending.empty()) {
    json* current = pending.back();
    pending.pop_back();
    // The stored pointers stay valid because the loop only assigns values in place and never adds
    // or removes a member or element.
    for (auto& [key, value] : current->get_ref<json::object_t&>()) {
      if (value.is_null()) {
        value = "";
      } else if (value.is_object()) {
        pending.push_back(&value);
      } else if (value.is_array()) {
        for (auto& element : value) {
          // Only objects standing directly in the list are queued. Null elements, and lists inside
          // lists, are left as they are.
          if (element.is_object()) pending.push_back(&element);
        }
      }
    }
  }
}

std::optional<json> LumoPagesJSONValue::parseFile(std::string_view bytes, std::string_view syntaxMessage,
                                                  std::string_view listMessage, std::string* failure) {
  std::string reason;
  // A discarded value marks a failed parse, and `reason` carries the parser's description for the
  // log line.
  json parsed = JsonText::parse(bytes, &reason);
  if (parsed.is_discarded()) {
    if (failure) *failure = fmt::format("{}, {}", syntaxMessage, reason);
    return std::nullopt;
  }
  // A list at the top gets its own message, with no parser text appended.
  if (parsed.is_array()) {
    if (failure) *failure = std::string(listMessage);
    return std::nullopt;
  }
  // Scalars are reported as syntax errors, naming their JSON type.
  if (!parsed.is_object()) {
    if (failure) *failure = fmt::format("{}, the top level is {}, not an object", syntaxMessage, parsed.type_name());
    return std::nullopt;
  }
  cleanNulls(parsed);
  return parsed;
}

bool LumoPagesJSONValue::isSupportedVersion(const json& data) {
  // An absent version reads 0 and is rejected. The text "1150" reads 1150, and 1150.7 truncates to
  // 1150.
  const int32_t version = integerMember(data, "version");
  return version >= 1100 && version <= 1199;
}

json LumoPagesJSONValue::checkJSONDictForNulls(const json& object) {
  // The cleaning works on a copy, so the caller's value is left unchanged.
  json copy = object;
  cleanNulls(copy);
  return copy;
}

}  // namespace kestrova
