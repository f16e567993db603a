/*
 * Fills a BeaconInfo from the JSON of the rules file and answers the manager's questions about it.
 * apply copies only the keys an object holds, so applying a group and then a beacon object layers
 * the two. The action lists and the button lists, though, are rebuilt whole whenever their key is
 * present.
 */
#include "ads/BeaconInfo.h"

#include "ads/SmartBannerFields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

// A range text: a text as it stands, a number as its decimal text.
std::optional<std::string> rangeText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  // A number becomes the decimal text of its integer reading, so 7 gives "7", and
  // RangeIntSetBeacon gets text either way; any other type gives no range.
  if (value.is_number()) return std::to_string(SmartBannerFields::integer(value));
  return std::nullopt;
}

// Proximities an action gets when it lists none: a "notify_server" action runs at immediate, near
// and far, any other type only at immediate and near.
std::vector<int32_t> defaultProximities(const std::string& type) {
  if (type == "notify_server") return {BeaconInfo::kImmediate, BeaconInfo::kNear, BeaconInfo::kFar};
  return {BeaconInfo::kImmediate, BeaconInfo::kNear};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // The four-iterator form of std::equal is false when the lengths differ, so "ab" never matches
  // "abc"; letters compare by their upper-case form.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

void BeaconInfo::apply(const nlohmann::json& object) {
  if (!object.is_object()) return;
  if (object.contains("uuid")) UUIDString = SmartBannerFields::text(object, "uuid");
  if (object.contains("major")) majorValues = RangeIntSetBeacon(rangeText(object["major"]));
  if (object.contains("minor")) minorValues = RangeIntSetBeacon(rangeText(object["minor"]));
  if (object.contains("categories")) categories = SmartBannerFields::texts(object, "categories");
  if (object.contains("start_date")) startTime = SmartBannerFields::integer(object, "start_date");
  if (object.contains("end_date")) endTime = SmartBannerFields::integer(object, "end_date");
  if (object.contains("actions")) applyActions(object["actions"]);
  if (object.contains("message")) applyMessage(object["message"]);
}

// Clearing first makes a beacon's "actions" replace the group's instead of adding to them; a value
// that is not an array leaves the rule with no actions.
void BeaconInfo::applyActions(const nlohmann::json& list) {
  actions.clear();
  actionFrequencies.clear();
  actionProximities.clear();
  if (!list.is_array()) return;
  for (const nlohmann::json& action : list) {
    std::string type = SmartBannerFields::text(action, "type");
    std::vector<int32_t> proximities;
    const nlohmann::json& given = SmartBannerFields::member(action, "proximity");
    if (given.is_array()) {
      for (const nlohmann::json& value : given) proximities.push_back(SmartBannerFields::integer(value));
    } else {
      proximities = defaultProximities(type);
    }
    // All three lists grow in the same pass, so index i names the same action in each of them.
    actionFrequencies.push_back(SmartBannerFields::integer(action, "frequency"));
    actionProximities.push_back(std::move(proximities));
    actions.push_back(std::move(type));
  }
}

void BeaconInfo::applyMessage(const nlohmann::json& message) {
  if (!message.is_object()) return;
  if (message.contains("title")) messageTitle = SmartBannerFields::text(message, "title");
  if (message.contains("summary")) messageSummary = SmartBannerFields::text(message, "summary");
  if (message.contains("body")) messageBody = SmartBannerFields::text(message, "body");
  if (message.contains("alert")) messageAlertType = SmartBannerFields::text(message, "alert");
  if (message.contains("dismiss")) messageDismissTime = SmartBannerFields::integer(message, "dismiss");
  // Buttons, like actions, are replaced as a whole when the key is present; a value that is not an
  // array leaves both button lists empty.
  if (message.contains("buttons")) {
    messageButtonTexts.clear();
    messageButtonActions.clear();
    const nlohmann::json& buttons = message["buttons"];
    if (!buttons.is_array()) return;
    for (const nlohmann::json& button : buttons) {
      messageButtonTexts.push_back(SmartBannerFields::text(button, "text"));
      messageButtonActions.push_back(SmartBannerFields::text(button, "action"));
    }
  }
}

bool BeaconInfo::isActiveAt(int64_t now) const {
  // Both ends are inclusive: with start 100 and end 200, now 200 is active and now 201 is not.
  return (startTime == 0 || startTime <= now) && (endTime == 0 || endTime >= now);
}

bool BeaconInfo::hasCategory(std::string_view category) const {
  return std::find(categories.begin(), categories.end(), category) != categories.end();
}

bool BeaconInfo::matches(std::string_view uuid, int32_t major, int32_t minor) const {
  return equalsIgnoringCase(UUIDString, uuid) && majorValues.inRange(major) && minorValues.inRange(minor);
}

}  // namespace kestrova
