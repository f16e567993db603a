/*
 * Builds beacon rules documents as nlohmann json values. Every sample goes through file(), which
 * wraps a group array with the version and a fixed base URL. action() builds the action objects
 * that the groups list.
 */
#include "testkit/BeaconRuleSamples.h"

namespace kestrova::test {

using nlohmann::json;

json BeaconRuleSamples::file(json groups, json version) {
  return {{"VERSION", std::move(version)},
          {"BASE_URL", "https://www.example.test/beacons/"},
          {"beacon_groups", std::move(groups)}};
}

json BeaconRuleSamples::action(const std::string& type, int frequency, json proximity) {
  json object = {{"type", type}, {"frequency", frequency}};
  // Without a proximity the key is left out entirely, so the default proximities apply.
  if (!proximity.is_null()) object["proximity"] = std::move(proximity);
  return object;
}

json BeaconRuleSamples::valid() {
  // Major and minor are strings: "-1" for any major and "[1-5]" for the minor range. The one empty
  // beacon object takes everything from the group.
  json group = {{"uuid", kUuid},
                {"major", "-1"},
                {"minor", "[1-5]"},
                {"categories", {"shul"}},
                {"actions", {action("message", 600), action("notify_server", 60)}},
                {"message", {{"title", "Hello"}, {"body", "Welcome"}, {"dismiss", 300}}},
                {"beacons", json::array({json::object()})}};
  return file(json::array({group}));
}

json BeaconRuleSamples::withVersion(json version) {
  json rules = valid();
  // Only VERSION changes, and it can be set to any json value.
  rules["VERSION"] = std::move(version);
  return rules;
}

json BeaconRuleSamples::groupWithOverrides() {
  json group = {{"uuid", kUuid},
                {"categories", {"store"}},
                {"actions", {action("message", 0)}},
                {"message",
                 {{"title", "Group title"},
                  {"summary", "Group summary"},
                  {"body", "Group body"},
                  {"alert", "banner"},
                  {"dismiss", 120},
                  {"buttons", {{{"text", "Open"}, {"action", "open"}}, {{"action", "later"}}}}}},
                {"beacons",
                 {{{"major", "7"}, {"message", {{"body", "Beacon body"}}}},
                  {{"uuid", kOtherUuid}, {"minor", "-1"}, {"actions", {action("notify_server", 30, {3})}}}}}};
  return file(json::array({group}));
}

json BeaconRuleSamples::repeatedUuid() {
  json first = {{"uuid", kUuid}, {"categories", {"a"}}, {"start_date", 1000}, {"end_date", 2000}};
  // The same UUID appears twice: here the start date is the text "500", and there is no end date.
  json second = {{"uuid", kUuid}, {"categories", {"a", "b"}}, {"start_date", "500"}};
  return file(json::array({first, second}));
}

}  // namespace kestrova::test
