#include "feed/LumoPagesNarrowing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

LumoPagesInfoPtr item(int32_t id, std::string location, int32_t start, int32_t end) {
  auto info = std::make_shared<LumoPagesInfo>();
  info->lumoPagesId = id;
  info->title = "Item " + std::to_string(id);
  info->location = std::move(location);
  info->startDate = start;
  info->endDate = end;
  return info;
}

std::vector<int32_t> ids(const LumoPagesNarrowing& narrowing) {
  std::vector<int32_t> out;
  for (const auto& info : narrowing.items()) out.push_back(info->lumoPagesId);
  return out;
}

// A narrowing holds from the second it was made at until an item at its
// location starts or ends: wherever it says it holds, narrowing again gives
// the same items.
TEST(LumoPagesNarrowingTest, HoldsWhileNoItemAtItsLocationStartsOrEnds) {
  const std::optional<std::string> here = std::string("L00000042");
  const std::vector<LumoPagesInfoPtr> items = {
      item(1, *here, 100, 199),                                  // active 100 to 199
      item(2, LumoPagesInfo::kEveryLocation, 0, 300),            // everywhere, until 300
      item(3, "L00000007", 150, 0),                              // elsewhere: never counts here
      item(4, *here, 0, std::numeric_limits<int32_t>::max()),  // never ends
  };
  const auto narrowing = LumoPagesNarrowing::of(items, here, 120);
  EXPECT_EQ(ids(narrowing), (std::vector<int32_t>{1, 2, 4}));
  const struct {
    std::optional<std::string> location;
    int64_t second;
    bool holds;
  } cases[] = {
      {here, 120, true}, {here, 199, true}, {here, 200, false}, {here, 301, false},
      {here, 119, false},  // an earlier second is narrowed again
      {std::string("L00000007"), 120, false}, {std::nullopt, 120, false},
  };
  for (const auto& c : cases) EXPECT_EQ(narrowing.holdsAt(c.location, c.second), c.holds) << c.second;
  for (int64_t second = 0; second < 400; ++second) {
    if (narrowing.holdsAt(here, second)) {
      EXPECT_EQ(ids(LumoPagesNarrowing::of(items, here, second)), ids(narrowing)) << second;
    }
  }
  const auto later = LumoPagesNarrowing::of(items, here, 250);
  EXPECT_TRUE(later.holdsAt(here, 300));
  EXPECT_FALSE(later.holdsAt(here, 301));
  EXPECT_TRUE(LumoPagesNarrowing::of(items, here, 400).holdsAt(here, 1'000'000'000));  // nothing ends after 301
}

}  // namespace
}  // namespace kestrova
