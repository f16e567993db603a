/*
 * Reads beacon rules from a JSON document or file into one region per UUID, used for monitoring,
 * and a flat rule list used to match beacons. Each object in "beacon_groups" creates or widens its
 * UUID's region. Each beacon in a group becomes a rule that copies the group's fields, with the
 * beacon's own fields applied over them. find searches only the rules of one upper-case UUID, in
 * file order.
 */
#include "ads/BeaconRules.h"

#include "ads/SmartBannerFields.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

std::string upperCaseKey(std::string text) {
  // Each byte goes through unsigned char, so bytes above 127 are valid input to toupper.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

bool BeaconRules::isUsable(const nlohmann::json& document) {
  return document.is_object() && SmartBannerFields::integer(document, "VERSION") == 1;
}

BeaconRules BeaconRules::fromDocument(const nlohmann::json& document) {
  BeaconRules read;
  if (!isUsable(document)) return read;
  const nlohmann::json& groups = SmartBannerFields::member(document, "beacon_groups");
  if (groups.is_array()) {
    for (const nlohmann::json& group : groups) read.addGroup(group);
  }
  return read;
}

BeaconRules BeaconRules::fromFile(const std::filesystem::path& file) {
  std::string bytes;
  std::error_code error;
  // A missing or unreadable file gives empty rules without a log line.
  if (!std::filesystem::is_regular_file(file, error) || !FileLocations::readFile(file, bytes)) return {};
  const nlohmann::json document = JsonText::parse(bytes);
  if (!isUsable(document)) {
    Log::warning("The beacon rules file holds no usable rules");
    return {};
  }
  return fromDocument(document);
}

void BeaconRules::addGroup(const nlohmann::json& group) {
  if (!group.is_object()) return;
  BeaconInfo groupRule;
  groupRule.apply(group);

  // The index is regions.size() before the emplace below, so it names the region about to be
  // added. Regions are keyed on the UUID as given, while rules are keyed on its upper-case form.
  const auto [region, isNew] = regionByUUID_.try_emplace(groupRule.UUIDString, regions.size());
  if (isNew) {
    regions.emplace_back(groupRule.UUIDString, groupRule.startTime, groupRule.endTime, groupRule.categories);
  } else {
    regions[region->second].merge(groupRule.startTime, groupRule.endTime, groupRule.categories);
  }

  const nlohmann::json& beacons = SmartBannerFields::member(group, "beacons");
  if (!beacons.is_array()) return;
  for (const nlohmann::json& beacon : beacons) {
    BeaconInfo rule = groupRule;
    rule.apply(beacon);
    rulesByUUID_[upperCaseKey(rule.UUIDString)].push_back(rules.size());
    rules.push_back(std::move(rule));
  }
}

int64_t BeaconRules::find(std::string_view upperCaseUUID, int32_t major, int32_t minor) const {
  auto found = rulesByUUID_.find(upperCaseUUID);
  if (found == rulesByUUID_.end()) return -1;
  for (size_t index : found->second) {
    const BeaconInfo& rule = rules[index];
    // The first rule in file order whose ranges hold both values wins.
    if (rule.majorValues.inRange(major) && rule.minorValues.inRange(minor)) return static_cast<int64_t>(index);
  }
  return -1;
}

}  // namespace kestrova
