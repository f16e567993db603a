/*
 * Provides typed reads of the user-defaults store, each checked against its key-table entry, along
 * with writes that go straight through to the store. Every read looks up the entry, which logs
 * unknown keys, and then fetches the raw object. It falls back to the entry's absent value when
 * the object is missing, of the wrong kind or out of range. The helpers below turn number objects
 * and decimal texts into integers for the integer and list readers.
 */
#include "shell/AppSettings.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/UserDefaultsKeys.h"
#include "shell/UserDefaultsKeysEntry.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace kestrova {
namespace {

using Type = UserDefaultsKeys::Type;

// A number object's integer value (toward zero); none for anything else.
std::optional<int64_t> integerValue(const nlohmann::json& value) {
  // A boolean counts as 1 or 0, so an integer key accepts a stored boolean.
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // Casting a double outside the int64_t range is undefined, so NaN, infinities and anything
    // beyond about ±9.2e18 give none. Otherwise the value truncates toward zero: 3.9 gives 3 and
    // -3.9 gives -3.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

// A whole decimal text, as message ids are stored by the notification strip.
std::optional<int64_t> decimalText(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed. "12x", "+5", " 7" and "" give none, as does a number beyond
  // int64_t (from_chars reports result_out_of_range).
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

const UserDefaultsKeys::Entry* entry(std::string_view key) {
  const auto* found = UserDefaultsKeys::entryFor(key);
  // The read still goes to the store, but the caller falls back to false, 0 or none and checks no
  // range.
  if (!found) Log::warning("Settings: the key {} is not in the key table", key);
  return found;
}

}  // namespace

// A plainly made object looks up the standard store again on every call.
UserDefaults& AppSettings::store() const { return defaults_ ? *defaults_ : UserDefaults::standard(); }

bool AppSettings::contains(std::string_view key) const { return store().contains(std::string(key)); }

int32_t AppSettings::recentMax() const { return static_cast<int32_t>(integer(UserDefaultsKeys::kRecentMax)); }

bool AppSettings::isLoggedIn() const { return text(UserDefaultsKeys::kConfirmedSessionLoginToken).has_value(); }

bool AppSettings::boolean(std::string_view key) const {
  const auto* e = entry(key);
  // The absent value is true only when the entry's absent value is the boolean true. An unknown
  // key or any other kind of absent value gives false.
  const bool absent = e && e->absent.is_boolean() && e->absent.get<bool>();
  const auto value = store().object(std::string(key));
  if (!value) return absent;
  if (value->is_boolean()) return value->get<bool>();
  // Any nonzero number reads as true, so a stored 0.5 gives true.
  if (value->is_number()) return value->get<double>() != 0;
  return absent;
}

int64_t AppSettings::integer(std::string_view key) const {
  const auto* e = entry(key);
  const int64_t absent = e && e->absent.is_number_integer() ? e->absent.get<int64_t>() : 0;
  const auto value = store().object(std::string(key));
  if (!value) return absent;
  const auto number = integerValue(*value);
  if (!number) return absent;
  // Out-of-range values are not clamped. With a range of 1 to 10, a stored 12 reads as the absent
  // value.
  if (e && e->range && (*number < e->range->first || *number > e->range->second)) return absent;
  return *number;
}

std::optional<std::string> AppSettings::text(std::string_view key) const {
  const auto* e = entry(key);
  const auto value = store().object(std::string(key));
  if (value && value->is_string()) return value->get<std::string>();
  // A stored value of another kind, such as a number, is not converted to text; the entry's absent
  // text is used instead.
  if (e && e->absent.is_string()) return e->absent.get<std::string>();
  return std::nullopt;
}

std::optional<TimeInterval> AppSettings::date(std::string_view key) const {
  // Called only for its warning on an unknown key.
  entry(key);
  const auto value = store().object(std::string(key));
  if (!value) return std::nullopt;
  return PropertyList::dateValue(*value);
}

nlohmann::json AppSettings::list(std::string_view key) const {
  entry(key);
  const auto value = store().object(std::string(key));
  if (value && value->is_array()) return *value;
  return nlohmann::json::array();
}

bool AppSettings::recentTypeIsActions() const {
  // An absent text is an empty optional, which never equals the string, so the result is false.
  return text(UserDefaultsKeys::kRecentType) == std::string(UserDefaultsKeys::kRecentTypeActions);
}

int32_t AppSettings::disclosureAgreed() const {
  const int64_t value = integer(UserDefaultsKeys::kDisclosureAgreed);
  // The value is clamped rather than truncated, so 5000000000 gives INT32_MAX.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::vector<int32_t> AppSettings::displayedTips() const {
  std::vector<int32_t> tips;
  for (const auto& item : list(UserDefaultsKeys::kDisplayedTips)) {
    const auto number = integerValue(item);
    // Entries outside int32_t are dropped, not clamped. The remaining entries keep their stored
    // order.
    if (number && *number >= INT32_MIN && *number <= INT32_MAX) tips.push_back(static_cast<int32_t>(*number));
  }
  return tips;
}

std::vector<int64_t> AppSettings::displayedNotificationMessageIds() const {
  std::vector<int64_t> ids;
  for (const auto& item : list(UserDefaultsKeys::kDisplayedNotificationMessageIds)) {
    // Texts must be whole decimals ("42" gives 42, " 42" is skipped). Numbers and booleans go
    // through integerValue, so true gives 1.
    auto number = item.is_string() ? decimalText(item.get<std::string>()) : integerValue(item);
    if (number) ids.push_back(*number);
  }
  return ids;
}

void AppSettings::setBoolean(std::string_view key, bool value) { store().setBool(std::string(key), value); }
void AppSettings::setInteger(std::string_view key, int64_t value) { store().setInteger(std::string(key), value); }
void AppSettings::setText(std::string_view key, const std::string& value) {
  store().setString(std::string(key), value);
}
void AppSettings::setDate(std::string_view key, TimeInterval value) { store().setDate(std::string(key), value); }
void AppSettings::setList(std::string_view key, nlohmann::json list) {
  store().setObject(std::string(key), std::move(list));
}
void AppSettings::remove(std::string_view key) { store().remove(std::string(key)); }

bool AppSettings::synchronize() {
  Error error;
  // A failed save is logged with the store's error and reported as false. The writes above already
  // reached the store either way.
  if (store().synchronize(&error)) return true;
  Log::error("Cannot save the settings: {}", error.message);
  return false;
}

}  // namespace kestrova
