#pragma once

#include "ads/BeaconInfo.h"
#include "ads/BeaconRegionInfo.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrova {

// The beacon rules read from a rules file: the regions to monitor, one per
// proximity UUID, and the rules in file order, each indexed for look-up. A
// plain value: built on the parse queue, then handed to the beacon manager.
class BeaconRules {
 public:
  // Hashes texts and text views alike, so look-ups need not build a string.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  template <typename Value>
  using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

  // A rules document that is a JSON object with "VERSION" 1 (a number or text).
  static bool isUsable(const nlohmann::json& document);
  // The rules of a usable document; none for anything else.
  static BeaconRules fromDocument(const nlohmann::json& document);
  // The rules in `file`: none when it is missing, does not parse or is not usable.
  static BeaconRules fromFile(const std::filesystem::path& file);

  // Adds one group's region (or widens the region of its UUID) and its rules.
  void addGroup(const nlohmann::json& group);
  // The first rule that matches the beacon (an index into rules), or -1.
  // `upperCaseUUID` is the beacon's UUID in upper case.
  int64_t find(std::string_view upperCaseUUID, int32_t major, int32_t minor) const;

  std::vector<BeaconRegionInfo> regions;
  std::vector<BeaconInfo> rules;

 private:
  // The position of each UUID's region, so merging a group costs the same
  // however many regions there are.
  TextMap<size_t> regionByUUID_;
  // Rules by upper-case UUID, each list in file order.
  TextMap<std::vector<size_t>> rulesByUUID_;
};

}  // namespace kestrova
