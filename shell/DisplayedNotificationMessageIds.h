#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace kestrova {

// The stored list "DisplayedNotificationMessageIds": ids of the notification
// messages already shown, newest first. The application delegate puts pushed
// ids first as they arrived (number or text); the strip puts the decimal text
// of the ids it shows first and caps the list. Entries compare by integer
// value; an entry that is neither a number nor a decimal text matches nothing.
class DisplayedNotificationMessageIds {
 public:
  static constexpr size_t kMaxEntries = 100;
  static constexpr size_t kKeptEntries = 50;

  // The stored list (an empty list when absent or not a list).
  static nlohmann::json load();
  static bool contains(const nlohmann::json& ids, int64_t messageId);
  // The list with `messageId` first, as stored: a pushed id as it arrived.
  static nlohmann::json withFirst(const nlohmann::json& ids, nlohmann::json messageId);
  // More than kMaxEntries entries are cut to the newest kKeptEntries.
  static void cap(nlohmann::json& ids);
  // Stores the list and saves the store at once.
  static void store(const nlohmann::json& ids);

  // The integer value of one entry, none when it has none.
  static std::optional<int64_t> integerValue(const nlohmann::json& entry);
};

}  // namespace kestrova
