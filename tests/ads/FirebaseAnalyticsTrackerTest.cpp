/*
 * Checks that FirebaseAnalyticsTracker forwards user properties and screen views to the shared
 * AnalyticsClient, reading each result back through that client. Property numbers 0 to 2 select
 * fixed property names; any other number returns false and sets nothing. A screen is recorded when
 * at least one of its two names is given.
 */
#include "ads/FirebaseAnalyticsTracker.h"

#include "platform/foundation/AnalyticsClient.h"
#include "testkit/PlatformTest.h"

namespace kestrova {
namespace {

class FirebaseAnalyticsTrackerTest : public test::PlatformTest {};

TEST_F(FirebaseAnalyticsTrackerTest, UserPropertyNumbersNameTheirProperty) {
  struct Case {
    int32_t number;
    const char* name;
  };
  // Each number selects one name: 0 is "Database", 1 is "SectionName", 2 is "LoginStatus".
  for (Case c : {Case{0, "Database"}, Case{1, "SectionName"}, Case{2, "LoginStatus"}}) {
    EXPECT_TRUE(FirebaseAnalyticsTracker::updateUserProperty(c.number, "value")) << c.number;
    EXPECT_EQ(AnalyticsClient::shared().userProperty(c.name), "value") << c.name;
  }
}

TEST_F(FirebaseAnalyticsTrackerTest, UnknownPropertyNumberSetsNothing) {
  // 3 lies just past the highest known number and -1 just below the lowest. Both are refused.
  for (int32_t number : {3, -1}) {
    EXPECT_FALSE(FirebaseAnalyticsTracker::updateUserProperty(number, "x")) << number;
  }
  for (const char* name : {"Database", "SectionName", "LoginStatus"}) {
    EXPECT_FALSE(AnalyticsClient::shared().userProperty(name).has_value());
  }
}

TEST_F(FirebaseAnalyticsTrackerTest, ScreenIsReportedWhenEitherNameIsGiven) {
  EXPECT_TRUE(FirebaseAnalyticsTracker::updateScreenName("Home", "HomeViewController"));
  EXPECT_TRUE(FirebaseAnalyticsTracker::updateScreenName("Settings", std::nullopt));
  // With both names absent the call returns false and records nothing, so only two screens are
  // listed below.
  EXPECT_FALSE(FirebaseAnalyticsTracker::updateScreenName(std::nullopt, std::nullopt));
  auto screens = AnalyticsClient::shared().screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].screenName, "Home");
  EXPECT_EQ(screens[0].screenClass, "HomeViewController");
  EXPECT_EQ(screens[1].screenName, "Settings");
  // A screen sent without a class name is stored with empty class text.
  EXPECT_EQ(screens[1].screenClass, "");
}

}  // namespace
}  // namespace kestrova
