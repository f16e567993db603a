#include "feedscreens/LumoPagesClassifiedsDetailViewController.h"

#include "feedscreens/LumoPagesClassifiedsViewController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "shell/LinkClickController.h"
#include "tests/feedscreens/FeedScreenTest.h"

namespace kestrova {
namespace {

using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;

constexpr const char* kSaleSection = "For Sale";
using DetailPage = LumoPagesClassifiedsDetailViewController;

class LumoPagesClassifiedsDetailViewControllerTest : public test::FeedScreenTest {
 protected:
  // In the list's order: a bike with two tagged filters, text and three
  // pictures; a table with text only; a lamp whose first picture name is
  // empty; a sofa with two pictures; a piano with four.
  LumoPagesSectionBuilder forSale() {
    auto sale = section(kSaleSection);
    sale.filter(500, "Condition", "choice", 1, {{501, "New", 1}, {502, "Used", 2}})
        .filter(700, "Delivery", "choice", 2, {{701, "Post", 1}, {702, "Pick-up", 2}});
    int order = 1;
    const auto item = [&order](int32_t id, const std::string& title) {
      LumoPagesItemBuilder built(id);
      built.title(title).set("defaultOrder", order++).at(kEverywhere);
      return built;
    };
    sale.item(item(1, "Mountain bike")
                  .info("Serviced last month")
                  .images({"bike1", "bike2", "bike3"})
                  .tags({502, 701, 702})
                  .link2("phone", "+353 1 234 5678", "Shop"))
        .item(item(2, "Oak dining table").info("Seats six"))
        .item(item(3, "Lamp").images({"", "lamp2"}))
        .item(item(4, "Sofa").images({"sofa1", "sofa2"}))
        .item(item(5, "Piano").images({"piano1", "piano2", "piano3", "piano4"}));
    return sale;
  }

  // The list, and its pages opened at `index` as a tap on the list opens them.
  std::shared_ptr<DetailPage> openPages(int64_t index) {
    storeFeed({}, {forSale()});
    list_ = open(std::make_shared<LumoPagesClassifiedsViewController>(kSaleSection, nullptr));
    list_->displayDetailForLumoPagesInfoAtIndex(index, false);
    drain();
    auto page = std::dynamic_pointer_cast<DetailPage>(stack_->topViewController());
    if (page) settleImages();
    return page;
  }
  void settleImages() {
    waitFor([] { return ImageCache::shared()->downloadsInProgress() == 0; });
    drain();
  }
  // The step buttons the picture row shows: "<" previous, ">" next.
  static std::string stepButtons(DetailPage& page) {
    auto& table = *page.tableView();
    table.layoutIfNeeded();
    const int last = table.numberOfRows(0) - 1;
    auto cell = table.cellForRow({0, last});
    std::string shown;
    if (!cell) return shown;
    for (const auto& view : cell->contentView()->subviews()) {
      if (view->accessibilityLabel() == DetailPage::kPreviousImageLabel) shown += "<";
      if (view->accessibilityLabel() == DetailPage::kNextImageLabel) shown += ">";
    }
    return shown;
  }

  std::shared_ptr<LumoPagesClassifiedsViewController> list_;
};

TEST_F(LumoPagesClassifiedsDetailViewControllerTest, RowsFollowWhatTheItemHas) {
  auto page = openPages(0);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "For Sale Detail");
  EXPECT_EQ(page->rowTypes(), "tffdi");
  EXPECT_EQ(page->rowFilterNums(), (std::vector<int32_t>{-1, 0, 1, -1, -1}));
  auto filter = page->tableView()->cellForRow({0, 2});
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->textLabel().text(), "Delivery:");
  EXPECT_EQ(filter->detailTextLabel().text(), "Post, Pick-up");
  page->swipedLeft();
  EXPECT_EQ(page->rowTypes(), "td");
  page->swipedLeft();
  EXPECT_EQ(page->rowTypes(), "t");  // an empty first picture name: no picture row
}

// The rows only show the item, and Enter on one would do nothing: they are
// read without their numbers and are not pressed; the picture's step
// button, the bar and the toolbar are.
TEST_F(LumoPagesClassifiedsDetailViewControllerTest, TheRowsAreReadButNotPressed) {
  auto page = openPages(0);
  ASSERT_TRUE(page);
  auto screen = driver();
  const std::string drawn = screen.draw();
  for (const char* line : {"\n  Mountain bike\n", "\n  Condition: | Used\n", "\n  Delivery: | Post, Pick-up\n",
                           "\n  Serviced last month\n"}) {
    EXPECT_NE(drawn.find(line), std::string::npos) << line << drawn;
  }
  for (const auto& target : screen.targets()) EXPECT_NE(target.kind, TextScreen::TargetKind::Row) << target.label;
  Error error;
  for (const char* name : {"Condition:", "Used", "Serviced last month", "Mountain bike"}) {
    EXPECT_FALSE(screen.tap(name, &error)) << name;
  }
  ASSERT_TRUE(screen.tap(DetailPage::kNextImageLabel, &error)) << error.message << drawn;
  EXPECT_EQ(page->currentImageNum(), 1);
}

TEST_F(LumoPagesClassifiedsDetailViewControllerTest, HeightsAreMeasuredFromTheTextsAndThePictureWidth) {
  auto page = openPages(0);
  ASSERT_TRUE(page);
  auto& table = *page->tableView();
  const auto height = [&](int row) { return table.rectForRow({0, row})->height(); };
  const float width = table.frame().width();  // 375
  // 0.5 x the font size a character, 1.2 x the size a line.
  EXPECT_EQ(height(0), 44 + 15);  // a short title is below the icon
  EXPECT_EQ(height(1), 22 + 15);  // "Condition:" | "Used" at 18 pt: one line of 21.6, up to 22
  EXPECT_EQ(height(3), 20 + 25);  // "Serviced last month" at 16 pt: 19.2 up to 20
  EXPECT_EQ(page->imageWidth(), static_cast<int32_t>(width - 50));
  EXPECT_EQ(height(4), 25 + std::floor(1.33f * page->imageWidth()));
}

TEST_F(LumoPagesClassifiedsDetailViewControllerTest, PictureButtonsStepAndThePictureNumberCarriesOverPages) {
  auto page = openPages(0);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->currentImageNum(), 0);
  EXPECT_EQ(stepButtons(*page), ">");
  EXPECT_EQ(page->imageView()->image().name, "bike1.jpg");
  page->nextImageButtonPressed();
  settleImages();
  EXPECT_EQ(stepButtons(*page), "><");
  page->nextImageButtonPressed();
  settleImages();
  EXPECT_EQ(stepButtons(*page), "<");
  EXPECT_EQ(page->imageView()->image().name, "bike3.jpg");
  page->nextImageButtonPressed();  // the last picture: nothing changes
  EXPECT_EQ(page->currentImageNum(), 2);

  // The sofa has two pictures: its first; the piano has four: its third.
  page->swipedLeft();
  page->swipedLeft();
  page->swipedLeft();
  page->tableView()->layoutIfNeeded();
  settleImages();
  EXPECT_EQ(page->currentImageNum(), 0);
  EXPECT_EQ(page->imageView()->image().name, "sofa1.jpg");
  page->nextImageButtonPressed();
  page->swipedLeft();
  page->tableView()->layoutIfNeeded();
  settleImages();
  EXPECT_EQ(page->currentImageNum(), 1);
  EXPECT_EQ(page->imageView()->image().name, "piano2.jpg");
  EXPECT_EQ(stepButtons(*page), "><");
}

TEST_F(LumoPagesClassifiedsDetailViewControllerTest, SwipesPageWithinTheListAndRecordOneViewEach) {
  auto page = openPages(0);
  ASSERT_TRUE(page);
  EXPECT_EQ(trackerRows("CLASSIFIEDS_TRACKER").size(), 1u);
  page->swipedRight();  // the first item: nothing
  EXPECT_EQ(page->currentPageIndex(), 0);
  for (int i = 0; i < 6; ++i) page->swipedLeft();  // stops at the last
  EXPECT_EQ(page->currentPageIndex(), 4);
  const auto rows = trackerRows("CLASSIFIEDS_TRACKER");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.back().substr(0, 7), "5|view|");
  // The list's viewed store has them all now.
  EXPECT_NE(list_->lumoPagesController()->getLumoPagesDatabase().getDateLumoPageListingViewed(
                3, list_->getCurrentSectionInfo().get()),
            LumoPagesDatabase::kNeverViewed);
}

TEST_F(LumoPagesClassifiedsDetailViewControllerTest, ALinkToTheItemShownIsAnsweredHereAndOthersGoToTheRouter) {
  auto page = openPages(0);
  ASSERT_TRUE(page);
  const auto section = list_->lumoPagesController()->getCurrentLumoPagesSectionInfo();
  std::vector<LinkClickController::LinkToSectionEvent> events;
  LinkClickController::setEventObserver([&events](const auto& event) { events.push_back(event); });
  EXPECT_TRUE(page->viewLumoPagesListing(section, 1, std::nullopt, false));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(stack_->topViewController(), page);
  // The same id in an equal section object that is not the shown one goes to the router.
  auto copy = std::make_shared<LumoPagesSectionInfo>(*section);
  page->viewLumoPagesListing(copy, 1, std::nullopt, false);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], LinkClickController::linkToSectionEvent(section->sectionName, "For Sale Detail", 1));
  LinkClickController::setEventObserver({});
}

TEST_F(LumoPagesClassifiedsDetailViewControllerTest, OnAPadEveryConstantButTheScaleDoubles) {
  DeviceInfo pad;
  pad.idiom = DeviceIdiom::Pad;
  Device::set(pad);
  stack_ = show(std::make_shared<ViewController>());
  auto page = openPages(0);
  ASSERT_TRUE(page);
  const auto& m = page->metrics();
  EXPECT_EQ(m.iconImageWidth, 88);
  EXPECT_EQ(m.imageMargin, 50);
  EXPECT_EQ(m.prevNextArrowSize, 88);
  EXPECT_EQ(m.prevNextArrowMargin, 4);
  EXPECT_FLOAT_EQ(m.imageScale, 1.33f);
  EXPECT_EQ(m.titleFont.size, 44);
  EXPECT_EQ(m.tagFont.size, 36);
  EXPECT_EQ(m.infoFont.size, 32);
  EXPECT_EQ(page->actionToolbar()->frame().height(), 88);
  // The doubled menu button stands directly on the doubled toolbar.
  const Rect menu = page->menuButton()->frame();
  EXPECT_EQ(menu.size, (Size{64, 64}));
  EXPECT_EQ(menu.maxY(), page->actionToolbar()->frame().minY());
}

TEST_F(LumoPagesClassifiedsDetailViewControllerTest, OnAPhoneTheMenuButtonKeepsEightPointsAboveTheToolbar) {
  auto page = openPages(0);
  ASSERT_TRUE(page);
  const Rect menu = page->menuButton()->frame();
  EXPECT_EQ(menu.size, (Size{32, 32}));
  EXPECT_EQ(menu.maxY(), page->actionToolbar()->frame().minY() - 8);
}

// The toolbar follows the item on screen; the same item's return rebuilds nothing.
TEST_F(LumoPagesClassifiedsDetailViewControllerTest, TheToolbarFollowsTheItemShown) {
  auto page = openPages(0);
  ASSERT_TRUE(page);
  const auto titles = [&] {
    std::vector<std::string> shown;
    for (const auto& item : page->actionToolbar()->items()) {
      if (!item->title().empty()) shown.push_back(item->title());
    }
    return shown;
  };
  EXPECT_EQ(titles(), (std::vector<std::string>{"Call", "Share"}));
  // The item at the same address with other links (a re-read section's new
  // item where the old one was): shown again, the toolbar follows it.
  auto shown = list_->lumoPagesController()->getLumoPagesInfoAtIndex(0);
  shown->phoneLinks.clear();
  shown->phoneLinkTypes.clear();
  shown->websiteLinks = {"bikes.example"};
  shown->websiteLinkTypes = {"Shop"};
  page->updatePage();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Web", "Share"}));
  EXPECT_EQ(trackerRows("CLASSIFIEDS_TRACKER").size(), 2u);
  page->swipedLeft();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Share"}));
}

// The list re-read its section under the page: no item at the index.
TEST_F(LumoPagesClassifiedsDetailViewControllerTest, WithNoItemAtTheIndexOnlyShareIsOfferedAndNothingIsRecorded) {
  auto page = openPages(4);
  ASSERT_TRUE(page);
  const size_t recorded = trackerRows("CLASSIFIEDS_TRACKER").size();
  list_->lumoPagesController()->filterLumoPagesToMatchString(std::string("Piano"));  // one item left
  page->updatePage();
  page->tableView()->layoutIfNeeded();
  EXPECT_EQ(page->rowTypes(), "t");
  EXPECT_EQ(page->tableView()->rectForRow({0, 0})->height(), 0);
  ASSERT_TRUE(page->cellForRow(*page->tableView(), {0, 0}));  // a zero-high row still gets its cell
  std::vector<std::string> titles;
  for (const auto& item : page->actionToolbar()->items()) {
    if (!item->title().empty()) titles.push_back(item->title());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Share"}));
  page->swipedLeft();
  EXPECT_EQ(trackerRows("CLASSIFIEDS_TRACKER").size(), recorded);
}

}  // namespace
}  // namespace kestrova
