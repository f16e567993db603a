/*
 * Tests for the notification strip page builder, the home screen time gates, and the list of
 * displayed notification message ids. The id tests run under the platform fixture because storing
 * and loading go through the standard user defaults.
 */
#include "shell/DisplayedNotificationMessageIds.h"
#include "shell/HomeTimeGates.h"
#include "shell/NotificationStripPage.h"
#include "shell/UserDefaultsKeys.h"
#include "testkit/PlatformTest.h"

#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

using Ids = DisplayedNotificationMessageIds;

// Height 50 shows up as 40 in the page and 100 as 90 further down, so the page uses the given
// height less 10.
TEST(NotificationStripTest, PageTakesHeightTitleAndTextInOnePass) {
  const std::string page = NotificationStripPage::html("Fair <today>", "Line Two & more", 50);
  EXPECT_NE(page.find("height: 40.000000px;"), std::string::npos);
  EXPECT_NE(page.find("line-height: 40.000000px;"), std::string::npos);
  // The raw height value must not appear anywhere in the page.
  EXPECT_EQ(page.find("50px"), std::string::npos);
  EXPECT_NE(page.find("width=100%%, initial-scale=1"), std::string::npos);  // stays literal
  // Escaped, and the inserted "Line Two" is not replaced again.
  EXPECT_NE(page.find("<p>Fair &lt;today&gt;<br>Line Two &amp; more</p>"), std::string::npos);
  EXPECT_NE(NotificationStripPage::html("a", "b", 100).find("height: 90.000000px;"), std::string::npos);
}

// Each gate is tested one unit short of its threshold and then exactly on it: header download at 5
// hours, section download at 13, notification read at 15 minutes, and update check at 13 hours.
// For example, 4h59m is not yet due.
TEST(NotificationStripTest, TimeGatesTruncateToWholeUnits) {
  const TimeInterval now = 1'700'000'000;
  const double h = 3600, m = 60;
  struct Row {
    bool (*gate)(std::optional<TimeInterval>, TimeInterval);
    double ago;
    bool due;
  };
  const Row rows[] = {
      {HomeTimeGates::headerDownloadDue, 4 * h + 59 * m, false},   {HomeTimeGates::headerDownloadDue, 5 * h, true},
      {HomeTimeGates::sectionDownloadDue, 12 * h + 30 * m, false}, {HomeTimeGates::sectionDownloadDue, 13 * h, true},
      {HomeTimeGates::notificationReadDue, 14 * m + 59, false},    {HomeTimeGates::notificationReadDue, 15 * m, true},
      {HomeTimeGates::updateCheckDue, 12 * h + 59 * m, false},     {HomeTimeGates::updateCheckDue, 13 * h, true},
      {HomeTimeGates::sectionDownloadDue, -30 * h, false},  // a date in the future
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ago);
    EXPECT_EQ(row.gate(now - row.ago, now), row.due);
    // A gate with no previous time is always due.
    EXPECT_TRUE(row.gate(std::nullopt, now));
  }
}

class MessageIdsTest : public test::PlatformTest {};

TEST_F(MessageIdsTest, EntriesCompareByIntegerValue) {
  // The string "42" and the float 3.0 match integer ids, while "x" and null match nothing.
  const nlohmann::json ids = {"42", 7, "x", 3.0, nullptr};
  EXPECT_TRUE(Ids::contains(ids, 42));
  EXPECT_TRUE(Ids::contains(ids, 7));
  EXPECT_TRUE(Ids::contains(ids, 3));
  EXPECT_FALSE(Ids::contains(ids, 8));
  EXPECT_FALSE(Ids::contains(nlohmann::json::object(), 42));
}

TEST_F(MessageIdsTest, ListKeepsNewestFiftyOncePastAHundred) {
  nlohmann::json ids = nlohmann::json::array();
  for (int i = 1; i <= 100; ++i) {
    ids = Ids::withFirst(ids, std::to_string(i));
    Ids::cap(ids);
  }
  EXPECT_EQ(ids.size(), 100u);
  ids = Ids::withFirst(ids, "101");
  Ids::cap(ids);
  // Once the list passes 100 entries it drops to the 50 newest. Ids 101 down to 52 make exactly 50
  // entries.
  ASSERT_EQ(ids.size(), 50u);
  EXPECT_EQ(ids.front(), "101");
  EXPECT_EQ(ids.back(), "52");

  Ids::store(ids);
  EXPECT_EQ(Ids::load(), ids);
  // A stored value that is not a list loads as an empty array.
  UserDefaults::standard().setString(UserDefaultsKeys::kDisplayedNotificationMessageIds, "not a list");
  EXPECT_EQ(Ids::load(), nlohmann::json::array());
}

}  // namespace
}  // namespace kestrova
