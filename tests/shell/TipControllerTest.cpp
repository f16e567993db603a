/*
 * Tests TipController against the standard UserDefaults. It covers the fixed tip list, the day
 * count measured from the last displayed date, which unshown tip is chosen next, and how a shown
 * tip is recorded. Each test writes stored keys directly, then asks getTipToDisplay with a day
 * threshold. The fixture's clock supplies "now".
 */
#include "platform/foundation/UserDefaults.h"
#include "shell/AppSettings.h"
#include "shell/TipController.h"
#include "shell/UserDefaultsKeys.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace kestrova {
namespace {

using K = UserDefaultsKeys;

// Durations are in seconds, matching the offsets subtracted from clock().now().
constexpr double kHour = 3600;
constexpr double kDay = 24 * kHour;

class TipControllerTest : public test::PlatformTest {
 protected:
  UserDefaults& store() { return UserDefaults::standard(); }
  // Returns only the heading of the tip that is due, or nullopt; the threshold defaults to 10
  // days.
  std::optional<std::string> dueHeading(int32_t days = 10) {
    const auto tip = controller.getTipToDisplay(days);
    return tip ? std::optional<std::string>(tip->tipHeading) : std::nullopt;
  }
  TipController controller;
};

TEST_F(TipControllerTest, ListIsInDisplayOrderWithUniqueNumbers) {
  const auto& tips = controller.getTips();
  ASSERT_EQ(tips.size(), 15u);
  // Numbers are compared by position: 14 down to 1, with the image-zooming tip at index 6.
  const std::vector<int32_t> numbers = {14, 13, 12, 11, 10, 9, TipController::kImageZoomingTipNum,
                                        8,  7,  6,  5,  4,  3, 2, 1};
  std::set<int32_t> unique;
  for (size_t i = 0; i < tips.size(); ++i) {
    EXPECT_EQ(tips[i].tipNum, numbers[i]) << i;
    EXPECT_GE(tips[i].tipNum, 0);
    EXPECT_FALSE(tips[i].tipDetail.empty()) << i;
    unique.insert(tips[i].tipNum);
  }
  EXPECT_EQ(unique.size(), tips.size());
  EXPECT_EQ(tips[0].tipHeading, "Smart Replace");
  EXPECT_EQ(tips[6].tipHeading, "Lumo Pages Image Zooming");
  EXPECT_EQ(tips[13].tipDetail,
            "You can adjust how many listings appear in your Recent list and also whether the list should show viewed "
            "listings or listings which you did an action on.\nChoose 'Settings' from the slide-out menu to update "
            "your Recent preferences.");
}

// Whole hours since the last tip, divided by 24 and truncated, against N = 10.
TEST_F(TipControllerTest, TimingCountsWholeDaysFromWholeHours) {
  struct Case {
    double ago;
    bool due;
  };
  // 9 days 23 hours is 239 whole hours, and 239 / 24 = 9 days, so it is not due. Adding 3599 s
  // still gives 239 whole hours. 10 days is 240 / 24 = 10, so it is due. Zero and negative ages
  // are never due.
  const Case cases[] = {
      {9 * kDay + 23 * kHour, false},
      {9 * kDay + 23 * kHour + 3599, false},
      {10 * kDay, true},
      {10 * kDay + 1, true},
      {40 * kDay, true},
      {0, false},
      {-2 * kDay, false},  // a date ahead of the clock
  };
  for (const auto& c : cases) {
    store().setDate(K::kDateTipDisplayed, clock().now() - c.ago);
    EXPECT_EQ(dueHeading().has_value(), c.due) << "shown " << c.ago << " s ago";
  }
  store().setDate(K::kDateTipDisplayed, clock().now() - 3 * kDay);
  // Three days ago is due with a threshold of 3 but not 4, so a tip is due once the whole days
  // reach N.
  EXPECT_EQ(dueHeading(3), "Smart Replace");
  EXPECT_EQ(dueHeading(4), std::nullopt);
}

TEST_F(TipControllerTest, ChoiceTable) {
  EXPECT_EQ(dueHeading(), "Smart Replace");  // first run

  // With tips 14 and 13 shown, the next in list order (12, the third tip) is chosen.
  store().setObject(K::kDisplayedTips, nlohmann::json::array({14, 13}));
  EXPECT_EQ(dueHeading(), "Notifications");

  store().setBool(K::kDisplayTips, false);
  EXPECT_EQ(dueHeading(), std::nullopt);
  store().setBool(K::kDisplayTips, true);

  nlohmann::json all = nlohmann::json::array();
  for (const auto& tip : controller.getTips()) all.push_back(tip.tipNum);
  // Once every number is recorded nothing is offered, so the choice does not wrap around to the
  // start.
  store().setObject(K::kDisplayedTips, all);
  EXPECT_EQ(dueHeading(), std::nullopt);
}

TEST_F(TipControllerTest, ShowingATipRecordsItNewestFirst) {
  // Each pass records the tip at now, which blocks another within 10 days, then moves the clock 10
  // days on.
  for (int shown = 0; shown < 3; ++shown) {
    const auto tip = controller.getTipToDisplay(10);
    ASSERT_TRUE(tip);
    controller.updateLastDisplayedTipInfo(*tip, clock().now());
    EXPECT_EQ(dueHeading(), std::nullopt);  // not again within 10 days
    clock().advance(10 * kDay);
  }
  // The three tips shown were 14, 13 and 12, stored newest first. The date stored is from the last
  // pass, 10 days before the clock now reads.
  EXPECT_EQ(AppSettings().displayedTips(), (std::vector<int32_t>{12, 13, 14}));
  EXPECT_EQ(AppSettings().date(K::kDateTipDisplayed), clock().now() - 10 * kDay);
  EXPECT_EQ(dueHeading(), "Smart Search");

  controller.updateDisplayTipsPreference(false);
  EXPECT_FALSE(AppSettings().boolean(K::kDisplayTips));
  // Turning tips off stores false under the key rather than removing it.
  EXPECT_TRUE(store().contains(K::kDisplayTips));
}

TEST(TipControllerSharedTest, OneControllerForTheProcess) {
  EXPECT_EQ(TipController::sharedTipController(), TipController::sharedTipController());
}

}  // namespace
}  // namespace kestrova
