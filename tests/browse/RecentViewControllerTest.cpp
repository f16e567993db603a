/*
 * Drives the recent-listings screen through its fixture. Each test stores recent rows of the
 * Viewed or Clicked kind with a timestamp, then opens the screen on a navigation stack with US
 * English dates in UTC. It then reads the table rows, the caption label, the presented alerts and
 * the stored lists. The static helpers getRecentType, caption, accessoryText, dateText and
 * timeText are checked directly. Taps and alert presses are followed by drain() before the results
 * are checked.
 */
#include "browse/RecentDatabase.h"
#include "browse/RecentViewController.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "shell/AppSettings.h"
#include "shell/UserDefaultsKeys.h"
#include "testkit/ListingIdsScreenTest.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/RecordingShellServices.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using test::PresentedAlerts;

// 2024-01-02 20:04:05 UTC.
constexpr TimeInterval kJan2 = 1704225845;

// Fixture for the recent screen. Tests store rows with record() before open(), because the rows a
// test checks right after open() come from the screen's first load.
class RecentViewControllerTest : public test::ListingIdsScreenTest {
 protected:
  // Each call writes through a fresh RecentDatabase and stored() reads back through another. The
  // screen's deletions show up there too, so all of them reach the same store.
  void record(int32_t id, const char* action, TimeInterval date) {
    RecentDatabase().insertListingIntoRecent(id, action, date);
  }
  std::shared_ptr<RecentViewController> open() {
    openRegistry();
    screen = std::make_shared<RecentViewController>();
    // A fixed locale and time zone make the date and time in each row predictable: kJan2 reads as
    // Jan 2, 2024 and 8:04:05 PM.
    screen->setDateFormatting("en_US", "UTC");
    // The stack is kept so a test can push a cover screen and pop it, making this screen appear
    // again, or pop back to it from the detail screen.
    stack = showPushed(screen);
    return screen;
  }
  std::vector<std::string> rows() { return rowTexts(*screen->tableView()); }
  // Returns the ids of the given kind as stored, whatever the screen shows or hides.
  std::vector<int32_t> stored(const char* action) { return RecentDatabase().getRecentList(action).listingIds; }

  std::shared_ptr<RecentViewController> screen;
  std::shared_ptr<NavigationController> stack;
};

// Only the exact text "Actions" selects Clicked. An absent key, "Views" and the lower-case
// "actions" all fall back to Viewed.
TEST_F(RecentViewControllerTest, RecentTypeChoosesTheActionShown) {
  struct Case {
    std::optional<std::string> stored;
    const char* action;
  } cases[] = {{std::nullopt, "Viewed"}, {"Views", "Viewed"}, {"Actions", "Clicked"}, {"actions", "Viewed"}};
  for (const auto& c : cases) {
    AppSettings settings;
    if (c.stored) {
      settings.setText(UserDefaultsKeys::kRecentType, *c.stored);
    } else {
      settings.remove(UserDefaultsKeys::kRecentType);
    }
    // The stored text, or "(absent)", names the failing case in the message.
    EXPECT_EQ(RecentViewController::getRecentType(settings), c.action) << c.stored.value_or("(absent)");
  }
}

// The buttons' titles wrap over as many lines as they need, centred; the
// screen reports its name.
TEST_F(RecentViewControllerTest, TheButtonTitlesWrapCentredAndTheScreenIsNamed) {
  open();
  for (const auto& button : {screen->clearRecentListButton(), screen->adjustRecentSettingsButton()}) {
    SCOPED_TRACE(button->title(Button::State::Normal));
    EXPECT_EQ(button->titleNumberOfLines(), 0);
    EXPECT_EQ(button->titleAlignment(), Label::Alignment::Center);
    // 15-point text, 7.5 points a character and 18 a line: "Adjust Recent
    // Settings" and "Clear Recent List" take three lines 60 points wide.
    EXPECT_FLOAT_EQ(button->sizeThatFits(Size{60 + 12, 0}).height, 3 * 18 + 12);
  }
  // The last screen reported to analytics gives this screen's name and class.
  const auto screens = AnalyticsClient::shared().screens();
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back().screenName, "Recents");
  EXPECT_EQ(screens.back().screenClass, "RecentViewController");
}

TEST_F(RecentViewControllerTest, TheCaptionNamesTheLimitAndTheKindShown) {
  // The limit is printed as given, zero included, and the kind picks one of two wordings.
  EXPECT_EQ(RecentViewController::caption(20, "Viewed"), "Recents list currently showing up to 20 most recently viewed listings");
  EXPECT_EQ(RecentViewController::caption(0, "Clicked"),
            "Recents list currently showing up to 0 listings for which you most recently did an action");
}

// Medium date and medium time, in the locale and time zone given: the same
// instant is another day in Tokyo.
TEST_F(RecentViewControllerTest, DatesAndTimesFollowTheLocaleAndTimeZone) {
  // The accessory text puts the location on its first line, then the medium date and the medium
  // time on lines of their own.
  const std::string utc = RecentViewController::accessoryText("North Bay", kJan2, "en_US", "UTC");
  EXPECT_EQ(utc.substr(0, utc.find('\n')), "North Bay");
  EXPECT_NE(utc.find("\nJan 2, 2024\n8:04:05"), std::string::npos) << utc;
  EXPECT_NE(utc.find("PM"), std::string::npos) << utc;
  EXPECT_EQ(RecentViewController::dateText(kJan2, "en_US", "Asia/Tokyo"), "Jan 3, 2024");
  EXPECT_EQ(RecentViewController::timeText(kJan2, "de_DE", "UTC"), "20:04:05");
  EXPECT_EQ(RecentViewController::dateText(kJan2, "de_DE", "UTC"), "02.01.2024");
}

// Newest first, no sorting by name; listings that cannot be named are
// hidden, so fewer rows than the limit show while their rows stay stored.
TEST_F(RecentViewControllerTest, ShowsTheKindChosenNewestFirstWithLocationDateAndTime) {
  // Sets a limit of four, with four Viewed rows and one Clicked row. kNowhere cannot be named, so
  // three rows show while all four Viewed ids stay stored.
  UserDefaults::standard().setInteger("RecentMax", 4);
  record(kZimmerAnna, RecentDatabase::kViewed, kJan2 - 3600);
  record(kAdamsBea, RecentDatabase::kViewed, kJan2 - 1800);
  record(kNowhere, RecentDatabase::kViewed, kJan2 - 60);
  record(kHarborLaw, RecentDatabase::kViewed, kJan2);
  record(kYoungZed, RecentDatabase::kClicked, kJan2);
  open();
  const auto shown = rows();
  ASSERT_EQ(shown.size(), 3u);
  // Harbor Law was recorded at kJan2 itself, so it comes first and carries 8:04:05 PM.
  EXPECT_EQ(shown[0].substr(0, shown[0].find('\n')), "Harbor Law | South Hill");
  EXPECT_NE(shown[0].find("Jan 2, 2024\n8:04:05"), std::string::npos) << shown[0];
  // Adams at kJan2 - 1800 is newer than Zimmer at kJan2 - 3600, so it comes ahead despite its
  // lower-case name.
  EXPECT_EQ(shown[1].substr(0, shown[1].find(" |")), "adams, bea");
  EXPECT_EQ(shown[2].substr(0, shown[2].find(" |")), "Zimmer, Anna");
  EXPECT_EQ(screen->recentTypeLabel()->text(), RecentViewController::caption(4, "Viewed"));
  EXPECT_EQ(stored(RecentDatabase::kViewed).size(), 4u);

  // The new kind takes effect only once the screen appears again, hence the push and pop of a
  // cover screen.
  UserDefaults::standard().setString("RecentType", "Actions");
  stack->push(std::make_shared<ViewController>("Cover"), false);
  stack->pop(false);
  drain();
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].substr(0, rows()[0].find(" |")), "Young, Zed");
  EXPECT_EQ(screen->recentTypeLabel()->text(), RecentViewController::caption(4, "Clicked"));
}

TEST_F(RecentViewControllerTest, ALimitOfZeroShowsNothingAndSaysSo) {
  UserDefaults::standard().setInteger("RecentMax", 0);
  record(kZimmerAnna, RecentDatabase::kViewed, kJan2);
  open();
  // Even with a Viewed row stored, a zero limit gives an empty table.
  EXPECT_EQ(screen->tableView()->numberOfRows(0), 0);
  EXPECT_EQ(screen->recentTypeLabel()->text(), RecentViewController::caption(0, "Viewed"));
}

TEST_F(RecentViewControllerTest, DeletingARowRemovesOnlyThatKindOfThatListing) {
  record(kZimmerAnna, RecentDatabase::kViewed, kJan2);
  record(kZimmerAnna, RecentDatabase::kClicked, kJan2);
  record(kYoungZed, RecentDatabase::kViewed, kJan2 - 10);
  open();
  // Row 0 is Zimmer, recorded at kJan2 and so newer than Young at kJan2 - 10. Deleting it drops
  // its Viewed entry but keeps its Clicked one.
  ASSERT_TRUE(screen->tableView()->swipeToDelete({0, 0}));
  EXPECT_EQ(screen->listingIds(), std::vector<int32_t>{kYoungZed});
  EXPECT_EQ(stored(RecentDatabase::kViewed), std::vector<int32_t>{kYoungZed});
  EXPECT_EQ(stored(RecentDatabase::kClicked), std::vector<int32_t>{kZimmerAnna});
}

// Clearing asks first, and "Yes" empties the store of both kinds; with
// nothing shown there is nothing to clear, whatever the other kind holds.
TEST_F(RecentViewControllerTest, ClearingAsksAndEmptiesBothKinds) {
  record(kZimmerAnna, RecentDatabase::kViewed, kJan2);
  record(kYoungZed, RecentDatabase::kClicked, kJan2);
  open();
  screen->clearRecentListButton()->tap();
  auto alert = PresentedAlerts::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(PresentedAlerts::textOf(alert),
            "Clear Recent List|Are you sure you want to clear all listings from your Recent list?");
  ASSERT_EQ(alert->buttons().size(), 2u);
  EXPECT_EQ(alert->buttons()[0].title, "Yes");
  // Cancel leaves the store as it was.
  alert->press("Cancel");
  drain();
  EXPECT_EQ(stored(RecentDatabase::kViewed).size(), 1u);

  screen->clearRecentListButton()->tap();
  // Yes clears the Clicked kind too, although only Viewed rows were shown.
  ASSERT_TRUE(PresentedAlerts::press("Yes"));
  drain();
  EXPECT_EQ(screen->tableView()->numberOfRows(0), 0);
  EXPECT_TRUE(stored(RecentDatabase::kViewed).empty());
  EXPECT_TRUE(stored(RecentDatabase::kClicked).empty());
}

TEST_F(RecentViewControllerTest, NothingShownMeansNothingToClear) {
  // Only a Clicked row is stored, so the Viewed screen shows nothing and a notice with OK replaces
  // the question.
  record(kYoungZed, RecentDatabase::kClicked, kJan2);
  open();
  screen->clearRecentListButton()->tap();
  auto alert = PresentedAlerts::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(PresentedAlerts::textOf(alert), "Clear Recent List|No listings in recent list, nothing to clear");
  alert->press("OK");
  drain();
  // The Clicked row survives because nothing was cleared.
  EXPECT_EQ(stored(RecentDatabase::kClicked), std::vector<int32_t>{kYoungZed});
}

TEST_F(RecentViewControllerTest, TheSettingsButtonOpensTheSettingsAndARowTheDetailScreen) {
  record(kZimmerAnna, RecentDatabase::kViewed, kJan2 - 5);
  record(kSmithJane, RecentDatabase::kViewed, kJan2);
  open();
  // Smith at kJan2 is newer than Zimmer at kJan2 - 5, so row 1 is Zimmer. The detail screen gets
  // both ids newest first, with index 1.
  screen->tableView()->tapRow({0, 1});
  drain();
  const auto made = services().madeOf("DetailViewController");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].arguments["listingIds"], nlohmann::json({kSmithJane, kZimmerAnna}));
  EXPECT_EQ(made[0].arguments["currentIndex"], 1);
  stack->pop(false);
  drain();
  // After popping back from the detail screen, the settings button pushes the settings screen onto
  // the same stack.
  screen->adjustRecentSettingsButton()->tap();
  drain();
  EXPECT_EQ(stack->topViewController()->nibName(), "SettingsViewController");
}

}  // namespace
}  // namespace kestrova
