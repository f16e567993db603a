#pragma once

#include "platform/foundation/Clock.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class UserDefaults;

// Typed reads and writes of the program's settings over the user-defaults
// store, with the absent values of UserDefaultsKeys. A stored value of the
// wrong kind for its key (a text under a boolean key, a list under an
// integer key, an integer outside the key's range) reads as if the key were
// absent, so a damaged store gives the defaults rather than surprises.
// Reads accept what the phone stores for a kind: booleans and integers are
// both number objects, so each accepts the other.
//
// Cheap to make. Made plainly it reads the store installed at the time of
// each call; made over a store it keeps to that one. Main thread, as the
// store's callers are; the store itself may be used from any thread.
class AppSettings {
 public:
  AppSettings() = default;
  explicit AppSettings(UserDefaults& defaults) : defaults_(&defaults) {}

  // Reads by the key table. REQUIRES: the key (or the pattern it fills in)
  // is in UserDefaultsKeys; an unknown key reads false, 0, none or empty.
  bool boolean(std::string_view key) const;
  int64_t integer(std::string_view key) const;
  std::optional<std::string> text(std::string_view key) const;
  std::optional<TimeInterval> date(std::string_view key) const;
  // An array; empty when absent or not a list.
  nlohmann::json list(std::string_view key) const;
  bool contains(std::string_view key) const;

  // Rules of particular keys.
  int32_t recentMax() const;
  // The "Clicked" recents are listed exactly when "RecentType" is "Actions".
  bool recentTypeIsActions() const;
  int32_t disclosureAgreed() const;
  // "DisplayedTips": the integer entries, newest first; other entries are skipped.
  std::vector<int32_t> displayedTips() const;
  // "DisplayedNotificationMessageIds": entries are numbers or decimal texts and
  // compare by integer value; anything else is skipped.
  std::vector<int64_t> displayedNotificationMessageIds() const;
  // Present "ConfirmedSessionLoginToken" = logged in.
  bool isLoggedIn() const;

  // Writes. Every write reaches the store at once; synchronize() reports
  // whether the store is on disk.
  void setBoolean(std::string_view key, bool value);
  void setInteger(std::string_view key, int64_t value);
  void setText(std::string_view key, const std::string& value);
  void setDate(std::string_view key, TimeInterval value);
  void setList(std::string_view key, nlohmann::json list);
  void remove(std::string_view key);
  bool synchronize();

  UserDefaults& store() const;

 private:
  UserDefaults* defaults_ = nullptr;
};

}  // namespace kestrova
