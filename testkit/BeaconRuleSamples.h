#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace kestrova::test {

// Beacon rules files as the product web host sends them:
//   {"VERSION": 1, "BASE_URL": ..., "beacon_groups": [group...]}
// written from the format, for the beacon tests.
class BeaconRuleSamples {
 public:
  static constexpr const char* kUuid = "E2C56DB5-DFFB-48D2-B060-D0F5A71096E0";
  static constexpr const char* kOtherUuid = "F7826DA6-4FA2-4E98-8024-BC5B71E0893E";

  // One group of kUuid, any major, minors 1 to 5, category "shul": a
  // "message" action every 600 seconds at the default proximities and a
  // "notify_server" action every 60 seconds; message body "Welcome", dismiss
  // 300; one beacon that takes everything from the group.
  static nlohmann::json valid();
  static nlohmann::json withVersion(nlohmann::json version);  // valid() with another "VERSION"
  static std::string notJson() { return "{\"VERSION\": 1, \"beacon_groups\": ["; }
  // A group with a title, body, dismiss and two buttons, and two beacons: one
  // of its own major and a message that replaces only the body; one of
  // another UUID and actions of its own.
  static nlohmann::json groupWithOverrides();
  // Two groups of the same UUID without beacons: window [1000, 2000] with
  // category "a", then [500 (as text), open] with categories "a" and "b".
  static nlohmann::json repeatedUuid();

  static nlohmann::json file(nlohmann::json groups, nlohmann::json version = 1);
  static nlohmann::json action(const std::string& type, int frequency, nlohmann::json proximity = nlohmann::json());
};

}  // namespace kestrova::test
