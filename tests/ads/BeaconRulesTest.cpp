/*
 * Checks how BeaconManager reads its stored rules file into beacon rules and monitored regions,
 * and how BeaconRegionInfo merges groups that share a UUID. The fixture writes a file where the
 * manager reads it and builds a manager with empty services. It then waits for the read on the
 * parse queue before any assertion, because the rules arrive only once that read is handed back.
 * The tests cover which files are accepted, how group values and defaults reach each beacon, how
 * beacon keys override group keys, and how regions merge their windows and categories.
 */
#include "ads/BeaconInfo.h"
#include "ads/BeaconManager.h"
#include "ads/BeaconRegionInfo.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/ParseQueue.h"
#include "testkit/BeaconRuleSamples.h"
#include "testkit/NestedJson.h"
#include "testkit/PlatformTest.h"

#include <fmt/core.h>

#include <future>

namespace kestrova {
namespace {

using nlohmann::json;
using test::BeaconRuleSamples;

class BeaconRulesTest : public test::PlatformTest {
 protected:
  std::shared_ptr<BeaconManager> managerReading(const std::string& rulesFile) {
    EXPECT_TRUE(FileLocations::createFolder(BeaconManager::getBeaconJSONDirectoryPath()));
    EXPECT_TRUE(FileLocations::writeAtomically(BeaconManager::getBeaconJSONFilePath(), rulesFile));
    return created();
  }
  // A manager whose reading of the rules file has been handed back.
  std::shared_ptr<BeaconManager> created() {
    // Empty services are enough, since only the reading of the file is checked.
    auto manager = BeaconManager::create(BeaconManager::Services{});
    settleParsing();
    return manager;
  }
};

TEST_F(BeaconRulesTest, OnlyAJsonObjectOfVersionOneGivesRules) {
  struct Case {
    const char* name;
    std::string file;
    size_t rules;
  };
  // Only an object whose version is 1, as a number or as text, is taken; nesting up to 512 levels
  // is accepted, and any rejected file gives neither rules nor regions.
  const Case cases[] = {
      {"valid", BeaconRuleSamples::valid().dump(), 1},
      {"version as text", BeaconRuleSamples::withVersion("1").dump(), 1},
      {"version 2", BeaconRuleSamples::withVersion(2).dump(), 0},
      {"version as other text", BeaconRuleSamples::withVersion("one").dump(), 0},
      {"not JSON", BeaconRuleSamples::notJson(), 0},
      {"an array", "[1]", 0},
      {"nested too deep", test::NestedJson::withNestedMember(BeaconRuleSamples::valid()), 0},
      {"nested to the bound", test::NestedJson::withNestedMember(BeaconRuleSamples::valid(), 512), 1},
  };
  for (const auto& c : cases) {
    auto manager = managerReading(c.file);
    EXPECT_EQ(manager->getBeaconList().size(), c.rules) << c.name;
    EXPECT_EQ(manager->getBeaconRegionList().size(), c.rules) << c.name;
  }
  // With no file at all, the manager starts with no rules.
  std::filesystem::remove(BeaconManager::getBeaconJSONFilePath());
  EXPECT_TRUE(created()->getBeaconList().empty());
}

// The stored rules are read on the parse queue: creating the manager (at
// launch) waits for no parse, and the rules come in once handed back.
TEST_F(BeaconRulesTest, TheRulesFileIsReadWithoutHoldingUpTheMainThread) {
  ASSERT_TRUE(FileLocations::createFolder(BeaconManager::getBeaconJSONDirectoryPath()));
  ASSERT_TRUE(FileLocations::writeAtomically(BeaconManager::getBeaconJSONFilePath(), BeaconRuleSamples::valid().dump()));
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // This operation holds the parse queue until the gate opens, so the manager's read, queued after
  // it, cannot have run when creation returns.
  ParseQueue::shared().addOperation([opened](const Operation&) { opened.wait(); });
  auto manager = BeaconManager::create(BeaconManager::Services{});
  EXPECT_TRUE(manager->getBeaconList().empty());
  gate.set_value();
  settleParsing();
  EXPECT_EQ(manager->getBeaconList().size(), 1u);
}

TEST_F(BeaconRulesTest, AGroupGivesItsValuesAndDefaultsToItsBeacons) {
  auto manager = managerReading(BeaconRuleSamples::valid().dump());
  const BeaconInfo& rule = manager->getBeaconList().at(0);
  EXPECT_EQ(rule.UUIDString, BeaconRuleSamples::kUuid);
  // A major of "-1" covers 0 to 32767, while this group's minor range does not include 0.
  EXPECT_TRUE(rule.majorValues.inRange(0));
  EXPECT_TRUE(rule.majorValues.inRange(32767));
  EXPECT_FALSE(rule.majorValues.inRange(40000));  // "-1" is 0 to 32767, not every value
  EXPECT_FALSE(rule.minorValues.inRange(0));
  EXPECT_TRUE(rule.minorValues.inRange(5));
  EXPECT_EQ(rule.actions, (std::vector<std::string>{"message", "notify_server"}));
  EXPECT_EQ(rule.actionFrequencies, (std::vector<int32_t>{600, 60}));
  // Absent proximities: Immediate and Near, and Far too for the server notice.
  EXPECT_EQ(rule.actionProximities, (std::vector<std::vector<int32_t>>{{1, 2}, {1, 2, 3}}));
  EXPECT_EQ(rule.messageBody, "Welcome");
  EXPECT_EQ(rule.messageDismissTime, 300);
  EXPECT_EQ(rule.categories, std::vector<std::string>{"shul"});
}

TEST_F(BeaconRulesTest, BeaconKeysReplaceTheGroupsAndAPartialMessageKeepsTheRest) {
  auto manager = managerReading(BeaconRuleSamples::groupWithOverrides().dump());
  ASSERT_EQ(manager->getBeaconList().size(), 2u);
  const BeaconInfo& own = manager->getBeaconList()[0];
  EXPECT_TRUE(own.majorValues.inRange(7));
  EXPECT_FALSE(own.majorValues.inRange(0));
  EXPECT_TRUE(own.minorValues.inRange(0));  // an absent minor is 0 only
  EXPECT_FALSE(own.minorValues.inRange(1));
  // The beacon's own body replaces the group's, while the message keys it leaves out, such as
  // title and summary, keep the group's values.
  EXPECT_EQ(own.messageBody, "Beacon body");
  EXPECT_EQ(own.messageTitle, "Group title");
  EXPECT_EQ(own.messageSummary, "Group summary");
  EXPECT_EQ(own.messageAlertType, "banner");
  EXPECT_EQ(own.messageDismissTime, 120);
  EXPECT_EQ(own.messageButtonTexts, (std::vector<std::string>{"Open", ""}));
  EXPECT_EQ(own.messageButtonActions, (std::vector<std::string>{"open", "later"}));
  EXPECT_EQ(own.actions, std::vector<std::string>{"message"});

  const BeaconInfo& other = manager->getBeaconList()[1];
  EXPECT_EQ(other.UUIDString, BeaconRuleSamples::kOtherUuid);
  EXPECT_TRUE(other.majorValues.inRange(0));
  EXPECT_FALSE(other.majorValues.inRange(7));
  EXPECT_TRUE(other.minorValues.inRange(32767));
  // This rule keeps only the server notice, with its own frequency of 30 s and its own proximity
  // list.
  EXPECT_EQ(other.actions, std::vector<std::string>{"notify_server"});
  EXPECT_EQ(other.actionFrequencies, std::vector<int32_t>{30});
  EXPECT_EQ(other.actionProximities, (std::vector<std::vector<int32_t>>{{3}}));
  EXPECT_EQ(other.messageBody, "Group body");
  EXPECT_EQ(other.categories, std::vector<std::string>{"store"});

  // Regions come from groups only.
  ASSERT_EQ(manager->getBeaconRegionList().size(), 1u);
  EXPECT_EQ(manager->getBeaconRegionList()[0].UUIDString, BeaconRuleSamples::kUuid);
}

TEST_F(BeaconRulesTest, RepeatedUuidGivesOneRegionCoveringEveryGroup) {
  auto manager = managerReading(BeaconRuleSamples::repeatedUuid().dump());
  EXPECT_TRUE(manager->getBeaconList().empty());  // groups without beacons make no rules
  ASSERT_EQ(manager->getBeaconRegionList().size(), 1u);
  const BeaconRegionInfo& region = manager->getBeaconRegionList()[0];
  EXPECT_EQ(region.startTime, 500);
  // Both groups merge into one region: start 500, an open end of 0, the categories of both groups,
  // and major and minor of -1.
  EXPECT_EQ(region.endTime, 0);
  EXPECT_EQ(region.categories, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(region.major, -1);
  EXPECT_EQ(region.minor, -1);
}

// Many groups, skewed as real rules are: one UUID shared by half of them
// (with 5,000 categories among them), and as many UUIDs of one group each.
// Every UUID gives one region, in the order first seen, with its categories
// once each and a window over all its groups.
TEST_F(BeaconRulesTest, ManyGroupsMergeIntoOneRegionPerUuid) {
  // Worked numbers: the 20,000 even groups share kUuid, with categories c0 to c4999 each appearing
  // four times and windows running from a start of 100'000 at i = 0 to an end of 239'998 at i =
  // 39'998. The 20,000 odd groups each have their own UUID, which gives 20,001 regions.
  constexpr int kGroups = 40'000;
  constexpr int kCategories = 5'000;
  // Zero-pads i to twelve digits, so each odd group gets its own UUID.
  const auto singleUuid = [](int i) { return fmt::format("00000000-0000-4000-8000-{:012}", i); };
  json groups = json::array();
  for (int i = 0; i < kGroups; ++i) {
    if (i % 2 == 0) {
      groups.push_back({{"uuid", BeaconRuleSamples::kUuid},
                        {"categories", {"c" + std::to_string(i / 2 % kCategories)}},
                        {"start_date", 100'000 + i},
                        {"end_date", 200'000 + i}});
    } else {
      groups.push_back({{"uuid", singleUuid(i)}, {"categories", {"single"}}});
    }
  }
  auto manager = managerReading(BeaconRuleSamples::file(groups).dump());
  const auto& regions = manager->getBeaconRegionList();
  ASSERT_EQ(regions.size(), 1u + kGroups / 2);
  EXPECT_EQ(regions[0].UUIDString, BeaconRuleSamples::kUuid);
  EXPECT_EQ(regions[0].categories.size(), static_cast<size_t>(kCategories));
  // Categories keep first-seen order: c4999 is first seen at i = 9998, and no new category follows
  // it.
  EXPECT_EQ(regions[0].categories.back(), "c" + std::to_string(kCategories - 1));
  EXPECT_EQ(regions[0].startTime, 100'000);
  EXPECT_EQ(regions[0].endTime, 200'000 + kGroups - 2);
  // Regions follow the order in which each UUID is first seen: kUuid at group 0, then group 1's
  // own UUID.
  EXPECT_EQ(regions[1].UUIDString, singleUuid(1));
  EXPECT_EQ(regions.back().UUIDString, singleUuid(kGroups - 1));
  EXPECT_EQ(regions.back().categories, std::vector<std::string>{"single"});
}

TEST(BeaconRegionInfoTest, MergingOnlyWidensTheWindowAndKeepsOpenEndsOpen) {
  struct Case {
    int32_t start, end;            // the region's window
    int32_t groupStart, groupEnd;  // the merged group's
    int32_t mergedStart, mergedEnd;
  };
  // A start or end of 0 means open; the merged window is the union of both, and an open side on
  // either input stays open.
  const Case cases[] = {
      {1000, 2000, 1500, 1800, 1000, 2000},  // inside: unchanged
      {1000, 2000, 500, 3000, 500, 3000},    // wider on both sides
      {1000, 0, 500, 3000, 500, 0},          // an open end is not narrowed by a finite one
      {0, 2000, 500, 1000, 0, 2000},         // nor an open start
      {1000, 2000, 0, 0, 0, 0},              // an open group opens the region
  };
  for (const auto& c : cases) {
    // Categories already present are not repeated: merging a and b into a gives a and b.
    BeaconRegionInfo region("U", c.start, c.end, {"a"});
    region.merge(c.groupStart, c.groupEnd, {"a", "b"});
    EXPECT_EQ(region.startTime, c.mergedStart)
        << c.start << ".." << c.end << " + " << c.groupStart << ".." << c.groupEnd;
    EXPECT_EQ(region.endTime, c.mergedEnd) << c.start << ".." << c.end << " + " << c.groupStart << ".." << c.groupEnd;
    EXPECT_EQ(region.categories, (std::vector<std::string>{"a", "b"}));
  }
}

}  // namespace
}  // namespace kestrova
