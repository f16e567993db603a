/*
 * Checks AdClientAdvertTimer against the fixture's clock and user defaults. The first request gets
 * a yes, and after that a yes comes once the request limit is reached or the interval has passed.
 * The timer's state is kept under keys built from its type word.
 */
#include "ads/AdClientAdvertTimer.h"

#include "platform/foundation/UserDefaults.h"
#include "testkit/PlatformTest.h"

namespace kestrova {
namespace {

class AdClientAdvertTimerTest : public test::PlatformTest {
 protected:
  std::vector<bool> ask(AdClientAdvertTimer& timer, int times) {
    std::vector<bool> answers;
    for (int i = 0; i < times; ++i) answers.push_back(timer.showAd());
    return answers;
  }
};

TEST_F(AdClientAdvertTimerTest, YesTheFirstTimeThenEveryLimitOfRequestsOrAfterTheInterval) {
  AdClientAdvertTimer timer(21600, 4, "ListPopup");
  // With limit 4, the fifth request is the fourth after the first yes; that yes resets the counter
  // to 1 and the sixth request makes it 2.
  EXPECT_EQ(ask(timer, 6), (std::vector<bool>{true, false, false, false, true, false}));
  EXPECT_EQ(UserDefaults::standard().integerForKey("ListPopupAdRequestCounter"), 2);

  AdClientAdvertTimer restarted(21600, 4, "ListPopup");  // the state is in the user defaults
  // 21599.9 seconds stays under the 21600 interval, and the next 0.1 reaches it exactly.
  clock().advance(21599.9);
  EXPECT_FALSE(restarted.showAd());
  clock().advance(0.1);
  EXPECT_TRUE(restarted.showAd());
  EXPECT_EQ(UserDefaults::standard().integerForKey("ListPopupAdRequestCounter"), 1);  // a yes leaves 1
  EXPECT_EQ(UserDefaults::standard().dateForKey("DateListPopupLastShown"), clock().now());
}

TEST_F(AdClientAdvertTimerTest, WithoutALimitOnlyTheIntervalGivesAYes) {
  AdClientAdvertTimer timer(3600, 0, "Other");
  // With limit 0, none of the nineteen requests after the first yes counts toward another yes.
  EXPECT_EQ(ask(timer, 20), std::vector<bool>([] {
              std::vector<bool> expected(20, false);
              expected[0] = true;
              return expected;
            }()));
  clock().advance(3600);
  EXPECT_TRUE(timer.showAd());
  // Another type word keeps its own state.
  AdClientAdvertTimer other(3600, 0, "ListPopup");
  EXPECT_TRUE(other.showAd());
}

TEST_F(AdClientAdvertTimerTest, TheDefaultTimerUsesTheAdvertKeys) {
  AdClientAdvertTimer timer;
  EXPECT_EQ(timer.getStoredKeyForLastDateShown(), "DateAdvertLastShown");
  EXPECT_EQ(timer.getStoredKeyForAdRequestCounter(), "AdvertAdRequestCounter");
  std::vector<bool> expected(11, false);
  expected.front() = expected.back() = true;  // the eleventh request is the tenth after the yes
  EXPECT_EQ(ask(timer, 11), expected);
  // 8640 seconds is enough to pass the default interval, because the request right after a yes
  // would otherwise be a no.
  clock().advance(8640);
  EXPECT_TRUE(timer.showAd());
}

}  // namespace
}  // namespace kestrova
