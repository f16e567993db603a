/*
 * Handles the stored list of notification message ids as a JSON array. Callers load it, test an id
 * with contains, build a new array with withFirst, trim it with cap and save it with store. Until
 * store runs, none of these steps changes what is stored. Entries are matched by integer value, so
 * the numeric and text forms of the same id both match.
 */
#include "shell/DisplayedNotificationMessageIds.h"

#include "platform/foundation/NumericText.h"
#include "shell/AppSettings.h"
#include "shell/UserDefaultsKeys.h"

#include <nlohmann/json.hpp>

namespace kestrova {

nlohmann::json DisplayedNotificationMessageIds::load() {
  nlohmann::json ids = AppSettings().list(UserDefaultsKeys::kDisplayedNotificationMessageIds);
  return ids.is_array() ? ids : nlohmann::json::array();
}

std::optional<int64_t> DisplayedNotificationMessageIds::integerValue(const nlohmann::json& entry) {
  if (entry.is_number_integer()) return entry.get<int64_t>();
  if (entry.is_number_float()) {
    const double d = entry.get<double>();
    // Booleans are not numbers here, so they give none. NaN fails both comparisons and also gives
    // none.
    if (d >= -9.2e18 && d <= 9.2e18) return static_cast<int64_t>(d);
    return std::nullopt;
  }
  if (!entry.is_string()) return std::nullopt;
  // A text reads as the phone reads it: its leading number, 0 when none (an id
  // is 1 or more, so such an entry matches nothing).
  return NumericText::integerValue(entry.get_ref<const std::string&>());
}

bool DisplayedNotificationMessageIds::contains(const nlohmann::json& ids, int64_t messageId) {
  if (!ids.is_array()) return false;
  for (const auto& entry : ids) {
    // An entry without a value is an empty optional, which never equals an id.
    if (integerValue(entry) == messageId) return true;
  }
  return false;
}

nlohmann::json DisplayedNotificationMessageIds::withFirst(const nlohmann::json& ids, nlohmann::json messageId) {
  nlohmann::json out = nlohmann::json::array();
  out.push_back(std::move(messageId));
  if (ids.is_array()) {
    for (const auto& entry : ids) out.push_back(entry);
  }
  return out;
}

void DisplayedNotificationMessageIds::cap(nlohmann::json& ids) {
  if (!ids.is_array() || ids.size() <= kMaxEntries) return;
  // With 101 entries, the first 50 (the newest) are kept. A list of exactly 100 is left as it is.
  ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(kKeptEntries), ids.end());
}

void DisplayedNotificationMessageIds::store(const nlohmann::json& ids) {
  AppSettings settings;
  settings.setList(UserDefaultsKeys::kDisplayedNotificationMessageIds, ids);
  settings.synchronize();
}

}  // namespace kestrova
