/*
 * Tests the Tips screen. Its table holds a heading row for each tip, plus a detail row right after
 * the one tip that is expanded. Tapping a heading toggles its detail row. On appearing, the screen
 * reports analytics and attaches the menu's pan gesture. It lays out clear of the bottom safe
 * inset, uses larger fonts on a pad, and pushes a detail screen made by the recording services for
 * listing links.
 */
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "shell/TipsViewController.h"
#include "testkit/RecordingShellServices.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

class TipsViewControllerTest : public test::ShellScreenTest {
 protected:
  // The rows as "h:<heading>" and "d:<heading>".
  static std::vector<std::string> rows(const TipsViewController& screen) {
    std::vector<std::string> out;
    // rowTypes and rowTips are parallel, so one index gives both the row's type character and its
    // tip.
    for (size_t i = 0; i < screen.rowTypes().size(); ++i) {
      out.push_back(std::string(1, screen.rowTypes()[i]) + ":" + screen.rowTips()[i].tipHeading);
    }
    return out;
  }
  // Returns the indices of the detail rows, whichever tips they belong to.
  static std::vector<size_t> detailRows(const TipsViewController& screen) {
    std::vector<size_t> at;
    for (size_t i = 0; i < screen.rowTypes().size(); ++i) {
      if (screen.rowTypes()[i] == TipsViewController::kDetailRow) at.push_back(i);
    }
    return at;
  }
};

TEST_F(TipsViewControllerTest, FromTheMenuTheFirstTipIsExpanded) {
  auto tips = std::make_shared<TipsViewController>();
  show(tips);
  EXPECT_EQ(tips->title(), "Tips");
  // 15 tip headings plus one detail row for the expanded first tip make 16 rows.
  ASSERT_EQ(tips->rowTypes().size(), 16u);
  EXPECT_EQ(rows(*tips)[0], "h:Smart Replace");
  EXPECT_EQ(rows(*tips)[1], "d:Smart Replace");
  EXPECT_EQ(rows(*tips)[2], "h:Popup Ads");
  EXPECT_EQ(detailRows(*tips), std::vector<size_t>{1});
  EXPECT_EQ(tips->tipsTableView()->numberOfRows(0), 16);
  auto detail = tips->tipsTableView()->cellForRow({0, 1});
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->reuseIdentifier(), "tipDetailCell");
  // Detail rows use the regular face and heading rows the semibold face, both at 13 points.
  EXPECT_EQ(detail->textLabel().font(), (Font{"SourceSansPro-Regular", 13}));
  EXPECT_EQ(tips->tipsTableView()->cellForRow({0, 0})->textLabel().font(), (Font{"SourceSansPro-Semibold", 13}));
}

TEST_F(TipsViewControllerTest, OpenedWithANumberOnlyThatTipIsExpanded) {
  // The argument is a tip number, not a row index; tip 5 is "Share Listing", and its detail row
  // comes right after its heading.
  auto tips = std::make_shared<TipsViewController>(5);
  show(tips);
  ASSERT_EQ(detailRows(*tips).size(), 1u);
  const size_t at = detailRows(*tips)[0];
  EXPECT_EQ(rows(*tips)[at], "d:Share Listing");
  EXPECT_EQ(rows(*tips)[at - 1], "h:Share Listing");

  auto none = std::make_shared<TipsViewController>(99);
  // loadViewIfNeeded builds the rows without showing the screen. Tip 99 matches nothing, so only
  // the 15 headings remain.
  none->loadViewIfNeeded();
  EXPECT_TRUE(detailRows(*none).empty());
  EXPECT_EQ(none->rowTypes().size(), 15u);
}

TEST_F(TipsViewControllerTest, TappingAHeadingExpandsAndCollapsesIt) {
  auto tips = std::make_shared<TipsViewController>();
  show(tips);
  auto& table = *tips->tipsTableView();
  // With the first tip expanded, the last row (15) is the last heading, "Global Search". Tapping
  // it adds a detail row at 16, giving 17.
  const int last = table.numberOfRows(0) - 1;
  ASSERT_TRUE(table.tapRow({0, last}));
  EXPECT_EQ(table.numberOfRows(0), 17);
  EXPECT_EQ(rows(*tips)[static_cast<size_t>(last) + 1], "d:Global Search");
  // The tap leaves no row selected.
  EXPECT_FALSE(table.indexPathForSelectedRow());
  ASSERT_TRUE(table.tapRow({0, last}));
  EXPECT_EQ(table.numberOfRows(0), 16);

  table.tapRow({0, 1});  // a detail row
  EXPECT_EQ(table.numberOfRows(0), 16);
  table.tapRow({0, 0});  // the first heading, expanded: collapses
  EXPECT_TRUE(detailRows(*tips).empty());
  // With no detail rows left, row 2 is the third tip's heading.
  table.tapRow({0, 2});  // two headings in a row: expands the second
  EXPECT_EQ(rows(*tips)[3], "d:Notifications");
}

TEST_F(TipsViewControllerTest, AppearingReportsTheScreenAndLetsTheMenuBeDragged) {
  auto tips = std::make_shared<TipsViewController>();
  show(tips);
  const auto screens = AnalyticsClient::shared().screens();
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back().screenName, "Tips");
  EXPECT_EQ(screens.back().screenClass, "TipsViewController");
  // The SectionName user property is set to "None" on this screen.
  EXPECT_EQ(AnalyticsClient::shared().userProperty("SectionName"), "None");
  const auto& gestures = tips->view()->gestureRecognizers();
  // The container's pan recognizer is attached to this view, so a drag can open the menu from
  // here.
  EXPECT_NE(std::find(gestures.begin(), gestures.end(), delegate().viewController()->panGestureRecognizer()),
            gestures.end());

  ASSERT_TRUE(tips->menuButton()->tap());
  EXPECT_TRUE(delegate().viewController()->isRevealed());
  // revealSideMenu toggles, so after the button's reveal it hides the menu again.
  tips->revealSideMenu();
  EXPECT_FALSE(delegate().viewController()->isRevealed());
}

TEST_F(TipsViewControllerTest, TableFillsTheViewUnderTheHeadingClearOfTheBottomInset) {
  // Top inset 20 and bottom inset 34.
  Application::shared().setSafeAreaInsets({20, 0, 34, 0});
  auto tips = std::make_shared<TipsViewController>();
  auto front = show(tips);
  window()->layoutNow();
  const Rect content = tips->view()->frame();
  const Rect table = tips->tipsTableView()->frame();
  EXPECT_EQ(table.minY(), tips->headingLabel()->frame().maxY());
  EXPECT_EQ(table.maxY(), content.height());
  // The content view ends 34 points above the front screen's bottom, matching the bottom inset set
  // above.
  EXPECT_EQ(content.maxY(), front->view()->bounds().height() - 34);
}

TEST_F(TipsViewControllerTest, OnAPadTheHeadingAndRowsAreLarger) {
  // A 768 by 1024 screen with the pad idiom selects the larger heading, menu image and row fonts.
  Application::shared().setScreen(Size{768, 1024});
  auto info = Device::current();
  info.idiom = DeviceIdiom::Pad;
  Device::set(info);
  auto tips = std::make_shared<TipsViewController>();
  show(tips);
  EXPECT_EQ(tips->headingLabel()->font(), (Font{"SourceSansPro-Bold", 36}));
  EXPECT_EQ(tips->menuButton()->currentImage().name, "114-menu.png");
  EXPECT_EQ(tips->tipsTableView()->cellForRow({0, 0})->textLabel().font().size, 26);
}

TEST_F(TipsViewControllerTest, AListingLinkPushesTheDetailScreen) {
  auto tips = std::make_shared<TipsViewController>();
  auto front = show(tips);
  EXPECT_TRUE(tips->viewListingForBanner(4242));
  drain();
  ASSERT_EQ(services().made.size(), 1u);
  // The recording services made one screen with the listing id list and a current index of 0, and
  // it became the front stack's top.
  EXPECT_EQ(services().made[0].arguments, (nlohmann::json{{"listingIds", {4242}}, {"currentIndex", 0}}));
  EXPECT_EQ(front->topViewController(), services().made[0].made);
}

}  // namespace
}  // namespace kestrova
