#include "feedscreens/LumoPagesPhotoBrowser.h"

#include "feedscreens/LumoPagesViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/Toolbar.h"
#include "tests/feedscreens/FeedScreenTest.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "viewer/QVCaptionView.h"
#include "viewer/QVImageCacheLoader.h"
#include "viewer/QVPhoto.h"
#include "viewer/QVZoomingScrollView.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kestrova {
namespace {

using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;

constexpr const char* kHarbour = "Harbour News";

class LumoPagesPhotoBrowserTest : public test::FeedScreenTest {
 protected:
  void SetUp() override {
    FeedScreenTest::SetUp();
    QVImageLoader::install(std::make_shared<QVImageCacheLoader>());
  }
  void TearDown() override {
    QVImageLoader::install(nullptr);
    FeedScreenTest::TearDown();
  }

  // Three items: one with three pictures and a phone link, one with a
  // single picture, one with none.
  LumoPagesSectionBuilder harbour() {
    auto news = section(kHarbour);
    news.filter(300, "Topic", "choice", 1, {{301, "Boats", 1}});
    LumoPagesItemBuilder ferry(11);
    ferry.title("Ferry days").info("Three sailings").tags({301}).images({"deck", "bow", "wake"}).at(kEverywhere);
    ferry.link2("phone", "7095550142", "Office");
    LumoPagesItemBuilder market(12);
    market.title("Fish market").info("Fresh cod").images({"cod"}).at(kEverywhere);
    LumoPagesItemBuilder notice(13);
    notice.title("Notice").info("").images({}).at(kEverywhere);
    news.item(ferry.set("defaultOrder", 1)).item(market.set("defaultOrder", 2)).item(notice.set("defaultOrder", 3));
    return news;
  }

  std::shared_ptr<LumoPagesPhotoBrowser> openItem(int row) {
    storeFeed({harbour()});
    list_ = open(std::make_shared<LumoPagesViewController>(kHarbour, location("LSPRING", "Spring Town")));
    list_->didSelectRow(*list_->lumoPagesTableView(), IndexPath{0, row});
    drain();
    auto browser = std::dynamic_pointer_cast<LumoPagesPhotoBrowser>(stack_->topViewController());
    EXPECT_TRUE(browser);
    loaded();
    return browser;
  }
  // Waits until the pictures asked for are in and their notices were handled.
  void loaded() {
    EXPECT_TRUE(waitFor([] { return ImageCache::shared()->downloadsInProgress() == 0; }));
    drain();
  }
  static std::shared_ptr<QVPhoto> photo(LumoPagesPhotoBrowser& browser, size_t index) {
    return std::dynamic_pointer_cast<QVPhoto>(browser.photoAtIndex(index));
  }
  static std::string pictureName(const std::shared_ptr<QVPhoto>& shown) {
    const std::string& url = shown->photoURL();
    return url.substr(url.find_last_of('/') + 1);
  }
  std::vector<std::string> views() { return trackerRows("LUMOPAGES_TRACKER"); }
  static std::vector<std::string> actions(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.substr(0, row.rfind('|')));
    return out;
  }

  std::shared_ptr<LumoPagesViewController> list_;
};

TEST(LumoPagesViewerImageSize, ThePictureFitsThePageLessToolbarAndCaptionInPixels) {
  struct Case {
    float scale;
    Size page;
    float toolbar, caption;
    Size pixels;
  };
  const std::vector<Case> cases = {
      {2, {375, 600}, 44, 60, {750, 992}},
      {2, {375, 600}, 44, 0, {750, 1112}},  // no caption bar
      {3, {414.5f, 700.3f}, 44, 33.4f, {1243, 1868}},
      {2, {768, 1024}, 88, 0, {1536, 1872}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LumoPagesViewController::viewerImagePixelSize(c.scale, c.page, c.toolbar, c.caption), c.pixels)
        << c.page.width << "x" << c.page.height;
  }
}

TEST_F(LumoPagesPhotoBrowserTest, TappingAnItemOpensTheViewerOverTheListsItems) {
  auto browser = openItem(1);
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->currentIndex(), 1u);
  EXPECT_EQ(browser->dbDisplayName(), "Spring Town");
  ASSERT_EQ(list_->numberOfPhotosInPhotoBrowser(*browser), 3u);
  EXPECT_EQ(list_->titleForPhotoAtIndex(*browser, 0), "Ferry days");
  EXPECT_EQ(list_->titleForPhotoAtIndex(*browser, 3), std::nullopt);
  EXPECT_EQ(list_->photoAtIndexWithImageIndex(*browser, 3, 0), QVPhotoPtr{});

  // Each page asks for its picture at the page's size in pixels, less the
  // action toolbar and the caption bar.
  auto first = std::dynamic_pointer_cast<QVPhoto>(*list_->photoAtIndexWithImageIndex(*browser, 0, -1));
  ASSERT_TRUE(first);
  EXPECT_EQ(pictureName(first), "deck.jpg");
  const Rect page = browser->frameForPageAtIndex(0);
  auto bar = QVCaptionView::make(first);
  const float caption = browser->frameForCaptionView(*bar, 0).height();
  EXPECT_GT(caption, 0);
  EXPECT_NE(first->photoURL().find("/" + std::to_string(int(page.width() * 2)) + "x" +
                                   std::to_string(int((page.height() - 44 - caption) * 2)) + "/"),
            std::string::npos)
      << first->photoURL();
  EXPECT_EQ(first->caption(), "Three sailings\nTopic: Boats");
  EXPECT_EQ(first->lumoPagesInfo()->lumoPagesId, 11);
  EXPECT_EQ(first->lumoPagesSectionInfo(), list_->getCurrentSectionInfo());
  // The list drew the item's thumbnail, so the page starts from it.
  ASSERT_TRUE(first->placeholder());
  EXPECT_EQ(first->placeholder()->size.width, list_->urlImageWidth());

  // An item without pictures still carries its caption and item.
  auto bare = std::dynamic_pointer_cast<QVPhoto>(*list_->photoAtIndexWithImageIndex(*browser, 2, 0));
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->photoURL().empty());
  EXPECT_EQ(bare->lumoPagesInfo()->lumoPagesId, 13);
  // A second image was never drawn in the list, so it has no placeholder.
  auto second = std::dynamic_pointer_cast<QVPhoto>(*list_->photoAtIndexWithImageIndex(*browser, 0, 1));
  EXPECT_EQ(pictureName(second), "bow.jpg");
  EXPECT_FALSE(second->placeholder());
}

// Each page asks for its picture at the size it is laid out at, the first
// ones too, so going away and coming back fetches nothing at another size.
TEST_F(LumoPagesPhotoBrowserTest, EveryPictureIsAskedForAtItsLaidOutSizeOnly) {
  auto browser = openItem(0);
  ASSERT_TRUE(browser);
  const auto askedNow = [&](size_t index) {
    return std::dynamic_pointer_cast<QVPhoto>(*list_->photoAtIndexWithImageIndex(*browser, index, 0))->photoURL();
  };
  EXPECT_EQ(photo(*browser, 0)->photoURL(), askedNow(0));
  EXPECT_EQ(photo(*browser, 1)->photoURL(), askedNow(1));
  for (const int dx : {1, 1, -1, -1}) {
    ASSERT_TRUE(browser->pagingScrollView()->swipePage(dx, 0));
    loaded();
  }
  ASSERT_EQ(browser->currentIndex(), 0u);
  EXPECT_EQ(photo(*browser, 0)->photoURL(), askedNow(0));
  // The pictures fetched besides the list's thumbnails: one size each.
  std::map<std::string, std::set<std::string>> sizes;
  const std::string listSize = std::to_string(list_->urlImageWidth()) + "x" + std::to_string(list_->urlImageHeight());
  for (const auto& request : server_.server().requests()) {
    if (!request.path.starts_with(test::ImageRoute::kPrefix)) continue;
    const std::string rest = request.path.substr(std::string(test::ImageRoute::kPrefix).size());
    const std::string size = rest.substr(0, rest.find('/'));
    if (size != listSize) sizes[rest.substr(rest.find('/') + 1)].insert(size);
  }
  EXPECT_EQ(sizes.size(), 2u) << "deck.jpg and cod.jpg";
  for (const auto& [name, asked] : sizes) EXPECT_EQ(asked.size(), 1u) << name;
}

// A premium item's page starts from the thumbnail the list fetched for its
// premium row, at the premium row's size.
TEST_F(LumoPagesPhotoBrowserTest, APremiumItemsPageStartsFromThePremiumRowsThumbnail) {
  auto news = harbour();
  LumoPagesItemBuilder gala(14);
  gala.title("Harbour gala").info("Fireworks").images({"gala"}).at(kEverywhere);
  news.item(gala.set("premiumLevel", 2).set("defaultOrder", 4));
  storeFeed({news});
  list_ = open(std::make_shared<LumoPagesViewController>(kHarbour, location("LSPRING", "Spring Town")));
  loaded();
  ASSERT_GT(list_->premiumURLImageWidth(), 0);
  ASSERT_NE(list_->premiumURLImageWidth(), list_->urlImageWidth());
  list_->didSelectRow(*list_->lumoPagesTableView(), IndexPath{0, 0});
  drain();
  auto browser = std::dynamic_pointer_cast<LumoPagesPhotoBrowser>(stack_->topViewController());
  ASSERT_TRUE(browser);
  loaded();
  auto page = std::dynamic_pointer_cast<QVPhoto>(*list_->photoAtIndexWithImageIndex(*browser, 0, 0));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->lumoPagesInfo()->lumoPagesId, 14);  // premium items come first
  ASSERT_TRUE(page->placeholder());
  EXPECT_EQ(page->placeholder()->size.width, list_->premiumURLImageWidth());
}

TEST_F(LumoPagesPhotoBrowserTest, AThreePictureItemStepsThroughItsPicturesAndStartsOverWhenLeft) {
  auto browser = openItem(0);
  ASSERT_TRUE(browser);
  const auto buttons = [&] {
    return std::pair{!browser->prevImageButton()->isHidden(), !browser->nextImageButton()->isHidden()};
  };
  EXPECT_EQ(pictureName(photo(*browser, 0)), "deck.jpg");
  EXPECT_EQ(buttons(), (std::pair{false, true}));

  browser->nextImageButtonPressed();
  loaded();
  EXPECT_EQ(browser->currentPageImageNum(), 1);
  EXPECT_EQ(pictureName(photo(*browser, 0)), "bow.jpg");
  EXPECT_EQ(buttons(), (std::pair{true, true}));
  ASSERT_TRUE(driver().tap("Next image", nullptr));  // the terminal reaches the same button
  loaded();
  EXPECT_EQ(browser->currentPageImageNum(), 2);
  auto shown = photo(*browser, 0);
  EXPECT_EQ(pictureName(shown), "wake.jpg");
  EXPECT_TRUE(shown->underlyingImage());
  EXPECT_EQ(browser->pageDisplayedAtIndex(0)->photo(), shown);
  EXPECT_EQ(buttons(), (std::pair{true, false}));
  browser->nextImageButtonPressed();  // already at the last picture
  EXPECT_EQ(browser->currentPageImageNum(), 2);

  // Leaving the item puts it back to its first picture; coming back shows that.
  ASSERT_TRUE(browser->pagingScrollView()->swipePage(1, 0));
  loaded();
  EXPECT_EQ(browser->currentIndex(), 1u);
  EXPECT_EQ(browser->currentPageImageNum(), 0);
  EXPECT_EQ(pictureName(photo(*browser, 0)), "deck.jpg");
  EXPECT_EQ(buttons(), (std::pair{false, false}));  // one picture: no buttons
  ASSERT_TRUE(browser->pagingScrollView()->swipePage(-1, 0));
  loaded();
  EXPECT_EQ(browser->currentIndex(), 0u);
  EXPECT_EQ(buttons(), (std::pair{false, true}));
  auto back = photo(*browser, 0);
  EXPECT_TRUE(back->underlyingImage());
  EXPECT_EQ(browser->pageDisplayedAtIndex(0)->photo(), back);

  // Back and forth at once, with the first picture still on its way.
  browser->nextImageButtonPressed();
  loaded();
  ASSERT_TRUE(browser->pagingScrollView()->swipePage(1, 0));
  ASSERT_TRUE(browser->pagingScrollView()->swipePage(-1, 0));
  loaded();
  back = photo(*browser, 0);
  EXPECT_EQ(pictureName(back), "deck.jpg");
  EXPECT_TRUE(back->underlyingImage());
  EXPECT_EQ(browser->pageDisplayedAtIndex(0)->photo(), back);
  EXPECT_NE(text().find("(picture deck.jpg 750x"), std::string::npos) << text();
}

TEST_F(LumoPagesPhotoBrowserTest, OneViewIsRecordedAtOpeningAndOnePerPageChange) {
  auto browser = openItem(0);
  ASSERT_TRUE(browser);
  EXPECT_EQ(actions(views()), (std::vector<std::string>{"11|view"}));
  EXPECT_TRUE(browser->lumoPagesDatabase().checkIfListingIsInLumoPagesDatabase(11, list_->getCurrentSectionInfo().get()));
  browser->nextImageButtonPressed();  // a picture step is no page change
  loaded();
  for (int dx : {1, 1, -1, 1}) {
    ASSERT_TRUE(browser->pagingScrollView()->swipePage(dx, 0));
    loaded();
  }
  EXPECT_EQ(actions(views()), (std::vector<std::string>{"11|view", "12|view", "13|view", "12|view", "13|view"}));
  // The page without pictures still has its toolbar: Share alone for an item without links.
  std::vector<std::string> titles;
  for (const auto& item : browser->actionToolbar()->items()) {
    if (!item->isSpace()) titles.push_back(item->title());
  }
  EXPECT_EQ(titles, std::vector<std::string>{"Share"});
}

TEST_F(LumoPagesPhotoBrowserTest, TheToolbarFollowsThePageAndTheActionButtonHidesItWithTheCaptions) {
  auto browser = openItem(0);
  ASSERT_TRUE(browser);
  const auto& bar = browser->actionToolbar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->tag(), LumoPagesPhotoBrowser::kActionToolbarTag);
  EXPECT_EQ(bar->frame().maxY(), browser->view()->frame().height());
  std::vector<std::string> titles;
  for (const auto& item : bar->items()) {
    if (!item->isSpace()) titles.push_back(item->title());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Call", "Share"}));
  // The same page object keeps the same toolbar items.
  const auto before = bar->items();
  browser->nextImageButtonPressed();
  loaded();
  EXPECT_NE(bar->items(), before);  // a new page object for the next picture rebuilds it
  const auto rebuilt = bar->items();
  browser->setCurrentPhotoIndex(0);
  drain();
  EXPECT_EQ(bar->items(), rebuilt);

  const Rect menu = browser->menuButton()->frame();
  EXPECT_EQ(menu, Rect(-5, bar->frame().minY() - 33, 38, 36));
  ASSERT_TRUE(browser->actionButton()->tap());
  drain();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(browser->menuButton()->frame(), Rect(-5, browser->view()->frame().height() - 33, 38, 36));
  auto caption = browser->pageDisplayedAtIndex(0)->captionView();
  ASSERT_TRUE(caption);
  EXPECT_TRUE(caption->isHidden());
  ASSERT_TRUE(browser->actionButton()->tap());
  drain();
  EXPECT_FALSE(bar->isHidden());
  EXPECT_FALSE(browser->pageDisplayedAtIndex(0)->captionView()->isHidden());

  // The toolbar acts on the page shown: the call chooser names this item.
  ASSERT_TRUE(driver().tap("Call", nullptr));
  EXPECT_NE(text().find("Call Ferry days"), std::string::npos) << text();
}

// Opened as the list opens it, the viewer keeps its action button in the
// navigation bar and has no bottom toolbar, so nothing lies over the item's
// toolbar: a touch anywhere along it, each button's place among them,
// reaches it.
TEST_F(LumoPagesPhotoBrowserTest, NothingCoversTheItemToolbarOfTheListsViewer) {
  auto browser = openItem(0);
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->navigationItem().rightBarButtonItem(), browser->actionButton());
  const auto& bar = browser->actionToolbar();
  size_t buttons = 0;
  for (const auto& item : bar->items()) buttons += !item->isSpace();
  ASSERT_EQ(buttons, 2u);  // Call and Share
  const Rect frame = bar->frameInWindow();
  for (size_t i = 0; i < buttons; ++i) {
    const Point centre{frame.minX() + frame.width() * float(i + 1) / float(buttons + 1), frame.minY() + frame.height() / 2};
    const auto hit = window()->hitTest(centre);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit == bar || hit->isDescendantOf(*bar)) << "button " << i;
  }
  ASSERT_TRUE(driver().tap("Share", nullptr));
  EXPECT_EQ(actions(views()).back(), "11|share");
}

// The list's viewer shows one item at a time: the list answers no
// thumbnails, so the viewer offers no grid, neither in its navigation bar
// (the action button alone) nor anywhere on the screen.
TEST_F(LumoPagesPhotoBrowserTest, TheListsViewerOffersNoGrid) {
  auto browser = openItem(0);
  ASSERT_TRUE(browser);
  EXPECT_FALSE(list_->answersThumbPhotos());
  EXPECT_EQ(list_->thumbPhotoAtIndex(*browser, 0), std::nullopt);
  EXPECT_FALSE(browser->enableGrid());
  EXPECT_FALSE(browser->thumbPhotoAtIndex(0));
  EXPECT_EQ(browser->navigationItem().rightBarButtonItems(),
            std::vector<std::shared_ptr<BarButtonItem>>{browser->actionButton()});
  const std::string shown = text();
  EXPECT_NE(shown.find("== Ferry days == [Actions]\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Grid"), std::string::npos) << shown;
  EXPECT_FALSE(driver().tap("Grid", nullptr));
  EXPECT_FALSE(browser->gridController());
}

}  // namespace
}  // namespace kestrova
