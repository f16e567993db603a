#pragma once

#include "ads/RangeIntSetBeacon.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// One beacon rule of the rules file: which beacons it applies to (proximity
// UUID, major and minor value sets), when (its time window), and what runs
// when such a beacon is ranged (its actions: a "message" posts a local
// notification with the message body, "notify_server" tells the product web
// host), each action at given proximities and at most once per frequency.
class BeaconInfo {
 public:
  // Proximity numbers: Immediate 1, Near 2, Far 3, Unknown 4.
  static constexpr int32_t kImmediate = 1;
  static constexpr int32_t kNear = 2;
  static constexpr int32_t kFar = 3;
  static constexpr int32_t kUnknown = 4;

  // A rule of no group: major and minor 0 only, open window, no actions.
  BeaconInfo() = default;

  // Sets every value that `object` (a group or a beacon object of the file)
  // holds; values it lacks stay as they are. Inside "message", each message
  // value present replaces this rule's, the others stay. So a group applied
  // to a new rule, then a beacon applied to a copy of it, gives the beacon's
  // rule. Values of an unexpected JSON type read as absent or 0.
  void apply(const nlohmann::json& object);

  // True when (`startTime` is 0 or not after `now`) and (`endTime` is 0 or not before it).
  bool isActiveAt(int64_t now) const;
  bool hasCategory(std::string_view category) const;
  // UUID compared ignoring case, major and minor within their sets.
  bool matches(std::string_view uuid, int32_t major, int32_t minor) const;

  std::string UUIDString;
  RangeIntSetBeacon majorValues{std::nullopt};
  RangeIntSetBeacon minorValues{std::nullopt};
  int32_t startTime = 0;           // seconds since 1970; 0: open
  int32_t endTime = 0;             // seconds since 1970; 0: open
  int32_t messageDismissTime = 0;  // seconds; 0: the notice never expires
  std::string messageTitle;
  std::string messageSummary;
  std::string messageBody;
  std::string messageAlertType;
  std::vector<std::string> categories;
  // Three parallel lists, one entry per action in file order.
  std::vector<std::string> actions;
  std::vector<int32_t> actionFrequencies;
  std::vector<std::vector<int32_t>> actionProximities;
  // Two parallel lists, one entry per button.
  std::vector<std::string> messageButtonTexts;
  std::vector<std::string> messageButtonActions;

 private:
  void applyActions(const nlohmann::json& list);
  void applyMessage(const nlohmann::json& message);
};

}  // namespace kestrova
