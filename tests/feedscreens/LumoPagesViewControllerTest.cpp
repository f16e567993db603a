#include "feedscreens/LumoPagesViewController.h"
#include "testkit/RecordingShellServices.h"

#include "feed/LumoPagesDatabase.h"
#include "feedscreens/LumoPagesFilterRangeTableViewCell.h"
#include "feedscreens/LumoPagesPremiumTableViewCell.h"
#include "feedscreens/LumoPagesViewLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/Toolbar.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkClickController.h"
#include "tests/feedscreens/FeedScreenTest.h"
#include "testkit/TerminalCursor.h"

#include <sstream>
#include <string>

namespace kestrova {
namespace {

using test::LumoPagesFeedServer;
using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;

constexpr const char* kTown = "Town News";

// A magazine list that notes what it would open instead of opening the photo viewer.
class RecordingListScreen : public LumoPagesViewController {
 public:
  using LumoPagesViewController::LumoPagesViewController;
  std::vector<std::pair<int64_t, bool>> opened;
  void displayDetailForLumoPagesInfoAtIndex(int64_t index, bool inAppNotif) override {
    opened.emplace_back(index, inAppNotif);
  }
  // Whether the spinner still turned once each download report was taken.
  std::vector<bool> spinningAtDownloadReports;
  void lumoPagesDownloadComplete(const std::optional<std::string>& sectionName) override {
    LumoPagesViewController::lumoPagesDownloadComplete(sectionName);
    spinningAtDownloadReports.push_back(activityIndicator()->isAnimating());
  }
};

class LumoPagesViewControllerTest : public test::FeedScreenTest {
 protected:
  // Eight items at LSPRING or everywhere, one premium, one elsewhere, one
  // ended; filters "Topic" (Events, Food), the range "Price" (0, 5, 25) and
  // the single "Free".
  LumoPagesSectionBuilder townNews() {
    auto news = section(kTown);
    news.filter(300, "Topic", "choice", 1, {{301, "Events", 1}, {302, "Food", 2}})
        .rangeFilter(400, "Price", 2, {{401, "0", 1}, {402, "5", 2}, {403, "25", 3}}, 5, 0)
        .filter(500, "Free", "choice", 3, {});
    const auto item = [&](int32_t id, const std::string& title, int32_t order, std::initializer_list<int32_t> tags,
                          std::initializer_list<std::string> images, const std::string& where = "LSPRING") {
      LumoPagesItemBuilder built(id);
      built.title(title).info("About " + title).set("defaultOrder", order).tags(tags).images(images).at(where);
      return built;
    };
    news.item(item(1, "Harbour lights", 1, {301, 402}, {"lanterns"}, kEverywhere)
                  .set("premiumLevel", 2)
                  .set("premiumFooter", "Sponsored"))
        .item(item(2, "Market day", 2, {302, 401, 500}, {"market"}))
        .item(item(3, "Chess club", 3, {301, 401}, {"chess"}))
        .item(item(4, "Swimming", 4, {301, 402}, {}))
        .item(item(5, "Jazz night", 5, {301, 403}, {"jazz"}))
        .item(item(6, "Bakery sale", 6, {302, 402, 500}, {""}))
        .item(item(7, "Chess final", 7, {301, 403}, {"final"}, kEverywhere))
        .item(item(8, "Elsewhere fair", 8, {301}, {"fair"}, "LOTHER"))
        .item(item(9, "Old concert", 9, {301}, {"old"}).dates(1'600'000'000, 1'699'999'000));
    return news;
  }

  std::shared_ptr<RecordingListScreen> openTownNews(std::shared_ptr<ListingDB> db = nullptr) {
    if (!db) db = location("LSPRING", "Spring Town");
    return open(std::make_shared<RecordingListScreen>(kTown, db));
  }

  static LumoPagesSectionInfoPtr townSection(LumoPagesViewController& screen) { return screen.getCurrentSectionInfo(); }
};

TEST_F(LumoPagesViewControllerTest, TheSpinnerTurnsUntilTheSectionsDownloadReportsThenTheItemsShow) {
  storeFeed({townNews()});
  holdSectionReplies(kTown, townNews());
  auto screen = std::make_shared<RecordingListScreen>(kTown, location("LSPRING", "Spring Town"));
  stack_->push(screen, false);
  drain();
  EXPECT_TRUE(screen->activityIndicator()->isAnimating());
  EXPECT_NE(text().find("(working...)"), std::string::npos);
  EXPECT_EQ(screen->title(), "Spring Town Lumo Pages");
  EXPECT_EQ(screen->lumoPagesTableView()->numberOfRows(0), 0);  // nothing read before the report
  EXPECT_EQ(screen->urlImageWidth(), 0);                           // no row drawn yet
  EXPECT_EQ(trackerRows("QUILLARY_TRACKER"), (Texts{"open_LumoPages_TownNews|LSPRING"}));

  releaseHeldReplies();
  settle(*screen);
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
  EXPECT_EQ(server_.sectionRequests(kTown).size(), 1u);
  // At the location and today, premium first, then the default order.
  EXPECT_EQ(screen->lumoPagesController()->getLumoPagesCount(), 7);
  EXPECT_EQ(shownTitles(*screen), (Texts{"Harbour lights", "Market day", "Chess club", "Swimming"}));
  EXPECT_TRUE(screen->comingSoonSubView()->isHidden());
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), "Options");
}

// Without section information (no header yet, or one that does not list the
// section) the download reports with no name; that report ends the spinner
// and the screen shows its empty state.
TEST_F(LumoPagesViewControllerTest, ANamelessReportEndsTheSpinnerAndShowsTheEmptyState) {
  for (const bool headerStored : {false, true}) {
    SCOPED_TRACE(headerStored ? "a header without the section" : "no header, its download failing");
    if (headerStored) {
      test::LumoPagesStoredFeed::storeHeader(test::LumoPagesHeaderBuilder().magazine("Other", server_.sectionURL("Other")));
    } else {
      server_.answerHeader(LumoPagesFeedServer::serverError());
    }
    auto screen = open(std::make_shared<RecordingListScreen>(kTown, nullptr));
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_FALSE(screen->comingSoonSubView()->isHidden());
    EXPECT_EQ(screen->title(), "Lumo Pages");
    EXPECT_EQ(text().find("(working...)"), std::string::npos);
    EXPECT_NE(text().find("Coming Soon!"), std::string::npos);
    EXPECT_TRUE(trackerRows("QUILLARY_TRACKER").empty());
    stack_->pop(false);
    drain();
  }
}

TEST_F(LumoPagesViewControllerTest, RowsShowTheTitleCaptionPictureAndUnreadMark) {
  storeFeed({townNews()});
  {
    LumoPagesDatabase store;
    LumoPagesSectionInfo section(kTown, "", LumoPagesSectionInfo::kMagazine);
    ASSERT_TRUE(store.insertListingIntoLumoPagesDatabase(3, 1'699'000'000, &section));
  }
  auto screen = openTownNews();
  auto& table = *screen->lumoPagesTableView();
  auto premium = std::dynamic_pointer_cast<LumoPagesPremiumTableViewCell>(table.cellForRow({0, 0}));
  ASSERT_TRUE(premium);
  EXPECT_EQ(premium->footerLabel()->text(), "Sponsored");
  EXPECT_EQ(premium->infoLabel()->text(), "About Harbour lights\n\nTopic: Events\nPrice: 5");
  EXPECT_EQ(premium->lumoPagesImageView()->image().name, "lanterns.jpg");
  EXPECT_EQ(premium->lumoPagesImageView()->image().size.width, 260);  // 130 points at scale 2
  EXPECT_EQ(screen->premiumURLImageWidth(), 260);
  EXPECT_EQ(screen->urlImageWidth(), 268);
  EXPECT_EQ(screen->getCaptionForLumoPagesInfo(*screen->lumoPagesController()->getLumoPagesInfoAtIndex(0), false),
            "About Harbour lights\nTopic: Events, Price: 5");
  const auto cell = [&](int row) { return std::dynamic_pointer_cast<LumoPagesTableViewCell>(table.cellForRow({0, row})); };
  EXPECT_FALSE(cell(1)->unreadIconImageView()->isHidden());
  EXPECT_TRUE(cell(2)->unreadIconImageView()->isHidden());  // item 3 was viewed
  EXPECT_TRUE(cell(3)->lumoPagesImageView()->image().isEmpty());  // Swimming has no picture

  const std::string shown = text();
  EXPECT_NE(shown.find("#0 (picture lanterns.jpg) | Harbour lights | (New) | (Premium) | About Harbour lights"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("#2 (picture chess.jpg) | Chess club | About Chess club"), std::string::npos) << shown;

  // Rows further down reuse cells: one without a picture (an empty first
  // name) shows none, not the picture its cell showed before.
  ASSERT_TRUE(driver().scroll(1));
  ASSERT_TRUE(settle(*screen));
  for (const auto& row : table.indexPathsForVisibleRows()) {
    const auto shownCell = cell(row.row);
    if (shownCell && shownCell->titleLabel()->text() == "Bakery sale") {
      EXPECT_TRUE(shownCell->lumoPagesImageView()->image().isEmpty());
      EXPECT_TRUE(shownCell->lumoPagesImageView()->accessibilityLabel().empty());
    }
  }
}

TEST_F(LumoPagesViewControllerTest, ItemsSeenWhollyAreWrittenAsViewedOnlyWhenTheListIsPopped) {
  storeFeed({townNews()});
  auto screen = openTownNews();
  const auto ids = [&] {
    std::vector<int32_t> seen;
    for (const auto& info : screen->viewedLumoPagesInfoList()) seen.push_back(info->lumoPagesId);
    return seen;
  };
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3}));  // Swimming is only partly in sight
  ASSERT_TRUE(driver().scroll(1));
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));

  // Covered by another screen: nothing is written.
  stack_->push(std::make_shared<ViewController>(), false);
  drain();
  LumoPagesDatabase store;
  const auto section = screen->getCurrentSectionInfo();
  EXPECT_EQ(store.getDateLumoPageListingViewed(1, section.get()), LumoPagesDatabase::kNeverViewed);
  stack_->pop(false);
  drain();

  clock().set(1'700'000'500);
  stack_->pop(false);
  drain();
  for (const int32_t id : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(store.getDateLumoPageListingViewed(id, section.get()), 1'700'000'500) << id;
  EXPECT_EQ(store.getDateLumoPageListingViewed(7, section.get()), LumoPagesDatabase::kNeverViewed);
  EXPECT_EQ(trackerRows("LUMOPAGES_TRACKER"),
            (Texts{"1|display|1700000500", "2|display|1700000500", "3|display|1700000500", "4|display|1700000500",
                   "5|display|1700000500", "6|display|1700000500"}));
  EXPECT_TRUE(screen->viewedLumoPagesInfoList().empty());
}

// A row cut off at the top of the list is as unseen as one cut off at its bottom.
TEST_F(LumoPagesViewControllerTest, ARowCutOffAtTheTopIsNotMarkedViewed) {
  storeFeed({townNews()});
  auto screen = openTownNews();
  auto& table = *screen->lumoPagesTableView();
  const float end = table.contentSize().height - table.bounds().height();
  table.setContentOffset(Point{0, end});
  screen->scrollViewDidEndDecelerating(table);
  const Rect swimming = *table.rectForRow({0, 3});
  ASSERT_LT(swimming.minY(), end);  // Swimming starts above the top of the list
  ASSERT_GT(swimming.maxY(), end);
  std::vector<int32_t> seen;
  for (const auto& info : screen->viewedLumoPagesInfoList()) seen.push_back(info->lumoPagesId);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 5, 6, 7}));
}

// Each range row's value labels show as many fraction digits as its filter's
// precision; at precision 1 the row's own one-digit formatter stands, also in
// a cell that showed another filter before.
TEST_F(LumoPagesViewControllerTest, RangeRowsShowTheirFiltersPrecision) {
  auto news = section(kTown);
  news.rangeFilter(600, "Weight", 1, {{601, "0", 1}, {602, "10", 2}}, 0, 0)
      .rangeFilter(610, "Length", 2, {{611, "0", 1}, {612, "10", 2}}, 0, 1)
      .rangeFilter(620, "Depth", 3, {{621, "0", 1}, {622, "10", 2}}, 0, 2);
  news.item(LumoPagesItemBuilder(1).title("Boat").tags({601, 611, 621}).at(kEverywhere));
  storeFeed({news});
  auto screen = openTownNews();
  tap("Filter");
  auto& table = *screen->layout().filterTableView;
  const auto digits = [&](int row) {
    table.layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<LumoPagesFilterRangeTableViewCell>(table.cellForRow({0, row}));
    return cell ? cell->rangeSlider()->numberFormatter()->maximumFractionDigits() : -1;
  };
  EXPECT_EQ(digits(1), 0);
  EXPECT_EQ(digits(3), 1);
  EXPECT_EQ(digits(5), 2);
  tap("Weight");  // closed: the rows below move up into cells that showed others
  EXPECT_EQ(digits(2), 1);
  EXPECT_EQ(digits(4), 2);
}

// The screen holds its controller and the controller its delegate weakly: a
// popped screen goes, and a reply that comes later reaches nothing.
TEST_F(LumoPagesViewControllerTest, APoppedScreenIsFreedAndALateReplyReachesNothing) {
  storeFeed({townNews()});
  holdSectionReplies(kTown, townNews());
  auto screen = std::make_shared<RecordingListScreen>(kTown, nullptr);
  stack_->push(screen, false);
  drain();
  std::weak_ptr<RecordingListScreen> watched = screen;
  std::weak_ptr<LumoPagesController> controller = screen->lumoPagesController();
  screen.reset();
  stack_->pop(false);
  drain();
  EXPECT_TRUE(watched.expired());
  releaseHeldReplies();
  EXPECT_TRUE(waitFor([&] { return controller.expired(); }));  // it lived until its reply
}

TEST_F(LumoPagesViewControllerTest, TypingSortingAndTheViewedChoiceNarrowAndOrderTheList) {
  storeFeed({townNews()});
  auto screen = openTownNews();
  tap("Find");
  Error error;
  ASSERT_TRUE(driver().type("ches", &error)) << error.message;
  EXPECT_EQ(shownTitles(*screen), (Texts{"Chess club", "Chess final"}));
  ASSERT_TRUE(driver().endEditing());

  tap("Sort");
  tap("Sort by Descending Title");
  EXPECT_EQ(shownTitles(*screen), (Texts{"Chess final", "Chess club"}));
  EXPECT_NE(text().find("#4 Sort by Descending Title (v)"), std::string::npos);
  EXPECT_FALSE(screen->layout().sortTableView->isHidden());  // it stays open

  {
    LumoPagesDatabase store;
    ASSERT_TRUE(store.insertListingIntoLumoPagesDatabase(7, 1'699'000'000, screen->getCurrentSectionInfo().get()));
  }
  tap("Show");
  EXPECT_TRUE(screen->layout().sortTableView->isHidden());
  tap("New");
  EXPECT_EQ(shownTitles(*screen), (Texts{"Chess club"}));
  EXPECT_EQ(screen->lumoPagesController()->getCurrentViewedFilter(), 1);
  EXPECT_EQ(screen->lumoPagesController()->getCurrentSearchString(), "ches");
  tap("Show");
  EXPECT_TRUE(screen->dismissButton()->isHidden());
}

TEST_F(LumoPagesViewControllerTest, OptionPanelsOpenOneAtATimeAndTheListTapClosesThem) {
  storeFeed({townNews()});
  auto screen = openTownNews();
  const auto& l = screen->layout();
  const auto open = [&] {
    std::string shown;
    if (!l.filterSubView->isHidden()) shown += "filter ";
    if (!l.sortTableView->isHidden()) shown += "sort ";
    if (!l.unreadFilterTableView->isHidden()) shown += "viewed ";
    if (!l.lumoPagesSearchBar->isHidden()) shown += "search ";
    if (!screen->dismissButton()->isHidden()) shown += "close";
    return shown;
  };
  EXPECT_EQ(open(), "");
  tap("Filter");
  EXPECT_EQ(open(), "filter close");
  tap("Sort");
  EXPECT_EQ(open(), "sort close");
  tap("Find");
  EXPECT_EQ(open(), "search close");  // the search button leaves the close button
  tap("Sort");
  tap("Close");
  EXPECT_EQ(open(), "search ");
  tap("Sort");
  tap("Sort");
  EXPECT_EQ(open(), "search ");

  tap("Options");  // hides the toolbar and the search bar, keeping the search
  EXPECT_TRUE(l.optionsToolbar->isHidden());
  EXPECT_EQ(open(), "");
  EXPECT_EQ(driver().tap("Filter", nullptr), false);
  tap("Options");
  EXPECT_FALSE(l.optionsToolbar->isHidden());
}

// Escape (a script's `back`) over an open panel closes it, as a tap on the
// list beside it does; the list stays until the next Escape.
TEST_F(LumoPagesViewControllerTest, EscapeClosesAnOpenPanelBeforeLeavingTheList) {
  storeFeed({townNews()});
  auto screen = openTownNews();
  auto* stack = screen->navigationController();
  ASSERT_TRUE(stack);
  const auto& l = screen->layout();
  const struct {
    const char* button;
    std::shared_ptr<View> panel;
  } cases[] = {{"Sort", l.sortTableView}, {"Show", l.unreadFilterTableView}, {"Filter", l.filterSubView}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    tap(c.button);
    ASSERT_FALSE(c.panel->isHidden());
    Error error;
    ASSERT_TRUE(driver().back(&error)) << error.message;
    EXPECT_TRUE(c.panel->isHidden());
    EXPECT_TRUE(screen->dismissButton()->isHidden());
    EXPECT_EQ(stack->topViewController(), screen);
  }
  ASSERT_TRUE(driver().back(nullptr));
  EXPECT_NE(stack->topViewController(), screen);
}

TEST_F(LumoPagesViewControllerTest, TheFilterPanelShowsItsRowsTicksAndSliderAndAppliesTheSelection) {
  storeFeed({townNews()});
  auto screen = openTownNews();
  tap("Filter");
  const auto panel = [&] {
    const std::string shown = text();
    return shown.substr(shown.find("[Apply]"));
  };
  EXPECT_NE(panel().find("  #0 Topic | (-)\n"
                         "  #1 Events (5) | ( )\n"
                         "  #2 Food (2) | ( )\n"
                         "  #3 Price | (-)\n"
                         "  #4 <Price 0 [-] [+] to 25 [-] [+]>\n"
                         "  #5 Free (2) | ( )\n"),
            std::string::npos)
      << panel();
  tap("Food (2)");
  tap("Free (2)");
  EXPECT_NE(panel().find("#2 Food (2) | (x)"), std::string::npos);
  tap("Topic");  // closes; the ticks stay
  EXPECT_NE(panel().find("#0 Topic | (+)\n  #1 Price | (-)"), std::string::npos) << panel();
  tap("Topic");
  EXPECT_NE(panel().find("#2 Food (2) | (x)"), std::string::npos);

  // Closing with the filter button drops what was ticked since it opened.
  tap("Filter");
  tap("Filter");
  EXPECT_NE(panel().find("#2 Food (2) | ( )"), std::string::npos);

  tap("All");  // every child and single filter
  EXPECT_NE(panel().find("#1 Events (5) | (x)\n  #2 Food (2) | (x)"), std::string::npos) << panel();
  tap("None");
  EXPECT_EQ(panel().find("(x)"), std::string::npos);

  tap("Food (2)");
  Error error;
  ASSERT_TRUE(driver().slide("Price", 0, 2.4f, &error)) << error.message;  // snapped to the step of 5
  tap("Apply");
  EXPECT_EQ(shownTitles(*screen), (Texts{"Market day"}));  // Food, at a price of 0
  EXPECT_TRUE(screen->layout().filterSubView->isHidden());
  EXPECT_FALSE(screen->dismissButton()->isHidden());  // Apply leaves it

  // The next opening shows what the controller applied.
  tap("Filter");
  EXPECT_NE(panel().find("#2 Food (2) | (x)"), std::string::npos);
  EXPECT_NE(panel().find("<Price 0 [-] [+] to 0 [-] [+]>"), std::string::npos);
  ASSERT_TRUE(driver().slide("Price", 0, 25, &error));  // both ends: out of the selection
  tap("Apply");
  EXPECT_EQ(shownTitles(*screen), (Texts{"Market day", "Bakery sale"}));
}

// In the terminal, Enter on the low handle's [+] of the price steps it, and
// the cursor stays on that [+] (not on the row's start, where Enter does
// nothing): the next Enter steps it again.
TEST_F(LumoPagesViewControllerTest, TheCursorStaysOnTheSlidersPressedButton) {
  storeFeed({townNews()});
  openTownNews();
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  const auto moveTo = [&](const std::string& label, TerminalDriver::Key key) {
    for (int i = 0; i < 40 && test::TerminalCursor::label(terminal) != label; ++i) terminal.handle({key, ""});
    ASSERT_EQ(test::TerminalCursor::label(terminal), label) << terminal.frame();
  };
  moveTo("Filter", TerminalDriver::Key::Down);
  terminal.handle({TerminalDriver::Key::Enter, ""});
  moveTo("Price from +", TerminalDriver::Key::Up);
  for (const char* shown : {"<Price 5 [-]>[+] to 25", "<Price 10 [-]>[+] to 25"}) {
    terminal.handle({TerminalDriver::Key::Enter, ""});
    EXPECT_NE(test::TerminalCursor::line(terminal.frame()).find(shown), std::string::npos) << terminal.frame();
  }
}

TEST_F(LumoPagesViewControllerTest, AfterApplyTheSearchBarReturnsWhileASearchIsInForce) {
  storeFeed({townNews()});
  auto screen = openTownNews();
  tap("Find");
  Error error;
  ASSERT_TRUE(driver().type("c", &error));
  driver().endEditing();
  tap("Find");
  EXPECT_TRUE(screen->layout().lumoPagesSearchBar->isHidden());
  tap("Filter");
  tap("Apply");
  EXPECT_FALSE(screen->layout().lumoPagesSearchBar->isHidden());
}

TEST_F(LumoPagesViewControllerTest, ASectionWithoutFiltersHasNoFilterButtonAndEveryRebuildResetsTheOptions) {
  auto plain = section(kTown);
  plain.item(LumoPagesItemBuilder(1).title("Only item").at(kEverywhere));
  storeFeed({plain});
  auto screen = openTownNews();
  Texts items;
  for (const auto& item : screen->optionsToolbar()->items()) {
    if (!item->isSpace()) items.push_back(item->title());
  }
  EXPECT_EQ(items, (Texts{"Sort", "Show", "Find"}));
  EXPECT_FALSE(screen->optionsToolbar()->items().front()->isSpace());  // the space after Filter went too

  tap("Sort");
  tap("Sort by Ascending Title");
  screen->lumoPagesFileRead(std::string(kTown));  // a rebuild, as after a read
  EXPECT_EQ(screen->lumoPagesController()->getCurrentSortType(), 0);
}

TEST_F(LumoPagesViewControllerTest, AScreenMadeForAnItemReadsTheStoredFileAndOpensItOnce) {
  storeFeed({townNews()});
  auto screen = open(std::make_shared<RecordingListScreen>(kTown, nullptr, 7, true));
  EXPECT_TRUE(server_.sectionRequests(kTown).empty());
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
  ASSERT_EQ(screen->opened.size(), 1u);
  EXPECT_EQ(screen->lumoPagesController()->getLumoPagesInfoAtIndex(screen->opened[0].first)->lumoPagesId, 7);
  EXPECT_TRUE(screen->opened[0].second);
  EXPECT_EQ(screen->lumoPagesIdToView(), -1);
  EXPECT_FALSE(screen->inAppNotification());
  screen->reloadLumoPagesData();
  EXPECT_EQ(screen->opened.size(), 1u);

  // An id not in the list stays pending and is opened by a rebuild that finds it.
  auto waiting = open(std::make_shared<RecordingListScreen>("Other", nullptr, 7, false));
  EXPECT_TRUE(waiting->opened.empty());
  EXPECT_EQ(waiting->lumoPagesIdToView(), 7);
}

// The section's file is read off the main thread: the spinner turns until it
// is in, whether the screen reads the stored file or the file its download stored.
TEST_F(LumoPagesViewControllerTest, TheSpinnerTurnsUntilTheSectionsFileIsRead) {
  storeFeed({townNews()});
  holdParsing();
  auto forItem = std::make_shared<RecordingListScreen>(kTown, nullptr, 7, true);
  stack_->push(forItem, false);
  drain();
  EXPECT_TRUE(forItem->activityIndicator()->isAnimating());
  EXPECT_TRUE(forItem->opened.empty());
  releaseParsing();
  settle(*forItem);
  EXPECT_FALSE(forItem->activityIndicator()->isAnimating());
  EXPECT_EQ(forItem->opened.size(), 1u);

  auto downloading = open(std::make_shared<RecordingListScreen>(kTown, nullptr));
  EXPECT_EQ(downloading->spinningAtDownloadReports, std::vector<bool>{true});  // reported, not yet read
  EXPECT_FALSE(downloading->activityIndicator()->isAnimating());
  EXPECT_EQ(downloading->lumoPagesController()->getLumoPagesCount(), 8);  // no location: all but the ended one
}

TEST_F(LumoPagesViewControllerTest, TappingAnItemOpensItAndLinksGoToTheRouter) {
  storeFeed({townNews()});
  auto screen = openTownNews();
  ASSERT_TRUE(driver().row(2, nullptr));
  EXPECT_EQ(screen->opened, (std::vector<std::pair<int64_t, bool>>{{2, false}}));

  std::vector<LinkClickController::LinkToSectionEvent> events;
  LinkClickController::setEventObserver([&](const auto& event) { events.push_back(event); });
  auto linked = std::make_shared<LumoPagesSectionInfo>("For Sale", "", LumoPagesSectionInfo::kClassifieds);
  EXPECT_TRUE(screen->viewLumoPagesListing(linked, 12, std::nullopt, false));
  LinkClickController::setEventObserver({});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].sourceScreenName, kTown);
  const auto made = services().madeOf("LumoPagesClassifiedsViewController");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].arguments["sectionName"], "For Sale");
  EXPECT_EQ(made[0].arguments["lumoPagesId"], 12);
  EXPECT_EQ(stack_->topViewController(), made[0].made);
  EXPECT_TRUE(screen->viewListingForBanner(4321));
  EXPECT_EQ(services().madeOf("DetailViewController").size(), 1u);
}

TEST_F(LumoPagesViewControllerTest, TheSideMenuOpensOverTheListAndTheListTapClosesIt) {
  storeFeed({townNews()});
  auto screen = openTownNews();
  auto container = delegate().viewController();
  container->toggle(false);
  drain();
  EXPECT_TRUE(screen->slideOutMenuOpen());
  EXPECT_FALSE(screen->dismissButton()->isHidden());
  screen->dismissButtonPressed();
  drain();
  EXPECT_FALSE(container->isRevealed());
  EXPECT_FALSE(screen->slideOutMenuOpen());
  EXPECT_TRUE(screen->dismissButton()->isHidden());
}

// The segments, the spinner and the options toolbar as the theme makes
// them; a pad doubles the sizes and keeps the toolbar's bottom edge. The
// menu button stands at the toolbar's left where the layout resource puts
// it; a pad doubles it, moves it 10 points left and raises it by its old
// height less 12 points, and it stays on the screen.
TEST_F(LumoPagesViewControllerTest, SegmentsSpinnerAndToolbarTakeTheirLookOnThePhoneAndThePad) {
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "pad" : "phone");
    DeviceInfo device;
    device.idiom = pad ? DeviceIdiom::Pad : DeviceIdiom::Phone;
    Device::set(device);
    stack_ = show(std::make_shared<ViewController>());  // a window of the device's size
    storeFeed({townNews()});
    auto screen = openTownNews();
    const FontsAndColors theme;
    auto& segments = *screen->sectionSegmentedControl();
    segments.insertSegment(kTown, 0);
    EXPECT_EQ(segments.titleFont(0), FontsAndColors::font(theme.semiBoldFontName(), pad ? 32 : 16));
    EXPECT_EQ(segments.titleColor(0), theme.darkBlueColor());
    EXPECT_EQ(segments.tintColor(), theme.mediumBlueColor());

    const Rect view = screen->view()->bounds();
    const auto& spinner = *screen->activityIndicator();
    EXPECT_EQ(spinner.style(), ActivityIndicator::Style::WhiteLarge);
    EXPECT_EQ(spinner.scale(), (Size{2, 2}));
    EXPECT_EQ(spinner.frame(), Rect((view.width() - 74) / 2, (view.height() - 74) / 2, 74, 74));

    const Rect toolbar = screen->optionsToolbar()->frame();
    EXPECT_EQ(toolbar.height(), pad ? 88 : 44);
    EXPECT_EQ(toolbar.maxY(), view.height());
    const float resourceHeight = 667;
    const Rect resource = LumoPagesViewLayout::build(Size{375, resourceHeight}).menuButton->frame();
    const float scale = pad ? 2 : 1;
    const auto expectMenuButtonPlaced = [&] {
      const Rect menu = screen->layout().menuButton->frame();
      const Rect bar = screen->optionsToolbar()->frame();
      const float bottom = screen->view()->bounds().height();
      EXPECT_EQ(menu.size, (Size{resource.width() * scale, resource.height() * scale}));
      EXPECT_EQ(menu.minX(), resource.minX() - (pad ? 10 : 0));
      // Raised by its old height less 12 points, while twice as high: its bottom edge 12 points lower.
      EXPECT_EQ(bottom - menu.maxY(), resourceHeight - resource.maxY() - (pad ? 12 : 0));
      EXPECT_GE(menu.minX(), 0);
      EXPECT_LE(menu.maxY(), bottom);
      EXPECT_GE(menu.minY(), bar.minY());
      EXPECT_LE(menu.maxX(), bar.minX());
    };
    expectMenuButtonPlaced();
    // Another layout, in a shorter view, keeps the button where it stands to the bottom edge.
    screen->view()->setFrame(Rect(0, 0, view.width(), view.height() - 100));
    screen->view()->layoutIfNeeded();
    EXPECT_EQ(screen->optionsToolbar()->frame().maxY(), view.height() - 100);
    expectMenuButtonPlaced();
    stack_->pop(false);
    drain();
  }
}

}  // namespace
}  // namespace kestrova
