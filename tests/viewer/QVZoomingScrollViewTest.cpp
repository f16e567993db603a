/*
 * Tests the geometry and gestures of QVZoomingScrollView, the page that shows one photo, in a
 * browser sized like a phone. pageShowing opens a fresh browser over a three-photo source with the
 * grid off, answers the first photo's address with a picture of the given size, drains, and
 * returns page 0. The tests then check the zoom limits and starting scale, centring, tap handling
 * with its delayed toggle of the controls, the state while loading, placeholders, video pages,
 * reuse and caption sizing.
 */
#include "viewer/QVZoomingScrollView.h"

#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/NotificationCenter.h"
#include "tests/viewer/ViewerTest.h"
#include "viewer/QVCaptionView.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

using test::PhotoSource;
using test::picture;

// Pages of a viewer on a phone (its view 375 x 603 below the navigation bar,
// and so its pages), with pictures the test gives.
class QVZoomingScrollViewTest : public test::ViewerTest {
 protected:
  // Replaces source and browser on each call, so a table test can open one page per case; the page
  // is read only after the drain has stored the picture.
  std::shared_ptr<QVZoomingScrollView> pageShowing(Size pictureSize, bool fill = false) {
    source = std::make_shared<PhotoSource>(3);
    browser = open(source, 0, [fill](QVPhotoBrowser& b) {
      b.setEnableGrid(false);
      b.setZoomPhotosToFill(fill);
    });
    loader->answer(PhotoSource::url(0), picture("0.jpg", pictureSize.width, pictureSize.height));
    drain();
    return browser->pageDisplayedAtIndex(0);
  }

  std::shared_ptr<PhotoSource> source;
  std::shared_ptr<QVPhotoBrowser> browser;
};

// The minimum is the smaller of 375 / width and 603 / height, capped at 1. For example, 300 x 1206
// gives min(1.25, 0.5) = 0.5, and 3000 x 300 gives min(0.125, 2.01) = 0.125.
TEST_F(QVZoomingScrollViewTest, ZoomLimitsAndTheStartingScale) {
  // The page is 375 x 603 points on a phone.
  struct Case {
    Size picture;
    bool fill;
    float minimum, start;
  } cases[] = {
      {{100, 100}, false, 1, 1},                          // smaller than the page: never enlarged
      {{750, 300}, false, 375.0f / 750, 375.0f / 750},    // wide: fits the width
      {{300, 1206}, false, 0.5f, 0.5f},                   // tall: fits the height
      {{750, 1206}, true, 375.0f / 750, 0.5f},            // nearly the page's shape, filling: the larger fit
      {{3000, 300}, true, 375.0f / 3000, 375.0f / 3000},  // another shape: not filled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{}x{}", c.picture.width, c.picture.height));
    auto page = pageShowing(c.picture, c.fill);
    ASSERT_EQ(page->bounds().size, (Size{375, 603}));
    EXPECT_FLOAT_EQ(page->minimumZoomScale(), c.minimum);
    EXPECT_FLOAT_EQ(page->maximumZoomScale(), 3);
    EXPECT_FLOAT_EQ(page->zoomScale(), c.start);
    // At the starting scale the page does not scroll.
    EXPECT_FALSE(page->isScrollEnabled());
    if (c.start != c.minimum) {
      // Started above the minimum: the content is centred.
      EXPECT_FLOAT_EQ(page->contentOffset().x, (c.picture.width * c.start - 375) / 2);
    }
  }
  useIPad();
  // The maximum rises from 3 on a phone to 4 on an iPad.
  EXPECT_FLOAT_EQ(pageShowing(Size{100, 100})->maximumZoomScale(), 4);
}

TEST_F(QVZoomingScrollViewTest, APictureSmallerThanThePageIsCentredAtScaleOne) {
  auto page = pageShowing(Size{100, 80});
  window()->layoutNow();
  EXPECT_FLOAT_EQ(page->zoomScale(), 1);
  // Half of the leftover space on each side: (375 − 100) / 2 = 137.5 and (603 − 80) / 2 = 261.5,
  // expected as 137 and 261.
  EXPECT_EQ(page->photoImageView()->frame(), Rect(137, 261, 100, 80));
  EXPECT_FALSE(page->loadingIndicator()->isVisibleInWindow());
}

TEST_F(QVZoomingScrollViewTest, AWidePictureFitsItsWidthAndIsCentredAboveTheActionToolbar) {
  // The subclass adds a 44-point toolbar at the bottom of its view and registers it as the action
  // toolbar, so the page must leave that strip free.
  struct WithToolbar : QVPhotoBrowser {
    void loadItemViews() override {
      auto bar = std::make_shared<Toolbar>(Rect(0, 559, 375, 44));
      view()->addSubview(bar);
      setActionToolbar(bar);
    }
  };
  source = std::make_shared<PhotoSource>(1);
  auto viewer = std::make_shared<WithToolbar>();
  viewer->setDelegate(source);
  viewer->setZoomPhotosToFill(false);
  viewer->setEnableGrid(false);
  auto list = std::make_shared<ViewController>();
  // The subclass is pushed onto a navigation controller by hand because open() is not used for it.
  nav = NavigationController::make(list);
  show(nav);
  nav->push(viewer, false);
  drain();
  loader->answer(PhotoSource::url(0), picture("0.jpg", 750, 400));
  drain();
  window()->layoutNow();
  auto page = viewer->pageDisplayedAtIndex(0);
  // 375 / 750 = 0.5; the area is 603 - 44 high: the picture (375 x 200) sits in its middle.
  EXPECT_FLOAT_EQ(page->zoomScale(), 0.5f);
  // The free area is 559 high: (559 − 200) / 2 = 179.5, expected as 179, and the tap view covers
  // only that area.
  EXPECT_EQ(page->photoImageView()->frame(), Rect(0, 179, 375, 200));
  EXPECT_EQ(page->tapView()->frame(), Rect(0, 0, 375, 559));
}

TEST_F(QVZoomingScrollViewTest, DoubleTapZoomsToTheMiddleScaleAboutThePointAndBackWithoutAToggle) {
  auto page = pageShowing(Size{750, 1206});  // minimum 0.5, maximum 3
  window()->layoutNow();
  ASSERT_FLOAT_EQ(page->minimumZoomScale(), 0.5f);
  const bool hiddenBefore = browser->areControlsHidden();
  // A double tap ends as a single tap, then a double: the toggle that the first scheduled is withdrawn.
  page->photoImageView()->tapAt(Point{100, 150}, 2);
  // The middle scale is halfway between maximum and minimum: (3 + 0.5) / 2 = 1.75.
  const float s = (3 + 0.5f) / 2;
  ASSERT_TRUE(page->lastZoomRect());
  // The tap at (100, 150) in the view is (200, 300) in the picture at scale 0.5. The zoom rect is
  // the page divided by 1.75 (about 214 x 345), centred on that point.
  const Rect expected(200 - 375 / s / 2, 300 - 603 / s / 2, 375 / s, 603 / s);  // about the picture's point (200, 300)
  EXPECT_NEAR(page->lastZoomRect()->minX(), expected.minX(), 1e-3);
  EXPECT_NEAR(page->lastZoomRect()->minY(), expected.minY(), 1e-3);
  EXPECT_NEAR(page->lastZoomRect()->width(), expected.width(), 1e-3);
  EXPECT_NEAR(page->lastZoomRect()->height(), expected.height(), 1e-3);
  EXPECT_FLOAT_EQ(page->zoomScale(), s);
  // No delayed call is left for the browser, so the single-tap toggle was withdrawn; the check one
  // second later confirms the controls did not change.
  EXPECT_EQ(DelayedCalls::pendingCount(browser.get()), 0u);
  advance(1);
  EXPECT_EQ(browser->areControlsHidden(), hiddenBefore);
  // A second double tap returns to the minimum.
  page->photoImageView()->tapAt(Point{10, 10}, 2);
  // A double tap while zoomed above the minimum returns to the minimum, wherever it lands.
  EXPECT_FLOAT_EQ(page->zoomScale(), 0.5f);
  advance(1);
  EXPECT_EQ(browser->areControlsHidden(), hiddenBefore);
}

TEST_F(QVZoomingScrollViewTest, ASingleTapTogglesTheControlsOnlyAfterAFifthOfASecond) {
  auto page = pageShowing(Size{750, 1206});
  ASSERT_FALSE(browser->areControlsHidden());
  page->tapView()->tapAt(Point{5, 5}, 1);
  // The toggle is delayed by 0.2 s: nothing happens at 0.19 s, and it fires by 0.21 s.
  advance(0.19);
  EXPECT_FALSE(browser->areControlsHidden());
  advance(0.02);
  EXPECT_TRUE(browser->areControlsHidden());
}

TEST_F(QVZoomingScrollViewTest, WhileLoadingTheScalesRestAtATenthAndOnlyItsOwnProgressCounts) {
  source = std::make_shared<PhotoSource>(3);
  browser = open(source, 0, [](QVPhotoBrowser& b) { b.setEnableGrid(false); });
  // Page 1 comes into sight while its photo loads.
  browser->pagingScrollView()->swipePage(1, 0);
  auto page = browser->pageDisplayedAtIndex(1);
  ASSERT_TRUE(page);
  // While the photo loads, the current, minimum and maximum scales are all 0.1, so the page cannot
  // be zoomed.
  EXPECT_FLOAT_EQ(page->zoomScale(), 0.1f);
  EXPECT_FLOAT_EQ(page->minimumZoomScale(), 0.1f);
  EXPECT_FLOAT_EQ(page->maximumZoomScale(), 0.1f);
  EXPECT_FALSE(page->loadingIndicator()->isHidden());
  auto other = browser->photoAtIndex(2);
  // A progress notice from another photo is ignored; the indicator shows only 30 / 100 = 0.3 from
  // its own request.
  NotificationCenter::defaultCenter().post(QVPhoto::ProgressNotification, other.get(),
                                           nlohmann::json{{QVPhoto::ProgressKey, 0.9}});
  auto own = loader->pending(PhotoSource::url(1));
  ASSERT_TRUE(own);
  own->progress(30, 100);
  drain();
  EXPECT_FLOAT_EQ(page->loadingIndicator()->progress(), 0.3f);
  NotificationCenter::defaultCenter().post(QVPhoto::ProgressNotification, page->photo().get(),
                                           nlohmann::json{{QVPhoto::ProgressKey, 1.5}});
  drain();
  EXPECT_FLOAT_EQ(page->loadingIndicator()->progress(), 1.0f);
}

TEST_F(QVZoomingScrollViewTest, APlaceholderShowsAtOnceStaysOnFailureAndTheEmptyPhotoStaysBlack) {
  struct Placeholders : PhotoSource {
    using PhotoSource::PhotoSource;
    PhotoAnswer photoAtIndex(QVPhotoBrowser&, size_t index) override {
      // Index 0 gives an empty photo; every other index gives a photo with an address and a 120 x
      // 160 thumbnail.
      if (index == 0) return QVPhotoPtr(QVPhoto::make());
      return QVPhotoPtr(QVPhoto::photoWithURL(url(index), picture("thumb.jpg", 120, 160)));
    }
  };
  source = std::make_shared<Placeholders>(2);
  browser = open(source, 0, [](QVPhotoBrowser& b) { b.setEnableGrid(false); });
  auto empty = browser->pageDisplayedAtIndex(0);
  EXPECT_TRUE(empty->photoImageView()->image().isEmpty());
  EXPECT_FALSE(empty->loadingError());
  EXPECT_TRUE(empty->loadingIndicator()->isHidden());

  browser->pagingScrollView()->swipePage(1, 0);
  auto page = browser->pageDisplayedAtIndex(1);
  ASSERT_TRUE(page);
  // The placeholder is on the page, and the page still waits with its scales at a tenth.
  EXPECT_EQ(page->photoImageView()->image().name, "thumb.jpg");
  EXPECT_FLOAT_EQ(page->zoomScale(), 0.1f);
  EXPECT_FALSE(page->loadingIndicator()->isHidden());
  loader->answer(PhotoSource::url(1), std::nullopt);
  drain();
  // After the failed download the thumbnail stays on the page, no loading error is flagged, and
  // the indicator is hidden.
  EXPECT_EQ(page->photoImageView()->image().name, "thumb.jpg");
  EXPECT_FALSE(page->loadingError());
  EXPECT_TRUE(page->loadingIndicator()->isHidden());
}

TEST_F(QVZoomingScrollViewTest, AVideoPageLocksItsZoomAndIgnoresDoubleTaps) {
  struct Videos : PhotoSource {
    using PhotoSource::PhotoSource;
    PhotoAnswer photoAtIndex(QVPhotoBrowser&, size_t) override {
      auto video = QVPhoto::photoWithImage(picture("poster.jpg", 750, 1206));
      video->setIsVideo(true);
      return QVPhotoPtr(video);
    }
  };
  source = std::make_shared<Videos>(1);
  browser = open(source, 0, [](QVPhotoBrowser& b) { b.setEnableGrid(false); });
  drain();
  auto page = browser->pageDisplayedAtIndex(0);
  ASSERT_TRUE(page->displayingVideo());
  // A video page has equal minimum and maximum scales, so a double tap makes no zoom rect, and the
  // page shows a play button.
  EXPECT_FLOAT_EQ(page->minimumZoomScale(), page->maximumZoomScale());
  page->photoImageView()->tapAt(Point{10, 10}, 2);
  EXPECT_FALSE(page->lastZoomRect());
  EXPECT_TRUE(page->playButton());
}

TEST_F(QVZoomingScrollViewTest, ThePageIsResetForReuse) {
  auto page = pageShowing(Size{750, 1206});
  auto photo = page->photo();
  // Reuse clears the photo, the index (to kNoIndex), the image and the caption view.
  page->prepareForReuse();
  EXPECT_FALSE(page->photo());
  EXPECT_EQ(page->index(), QVZoomingScrollView::kNoIndex);
  EXPECT_TRUE(page->photoImageView()->image().isEmpty());
  EXPECT_FALSE(page->captionView());
}

TEST_F(QVZoomingScrollViewTest, TheCaptionBarGrowsWithItsText) {
  auto make = [](std::optional<std::string> caption) {
    auto photo = QVPhoto::make();
    photo->setCaption(std::move(caption));
    return QVCaptionView::make(photo);
  };
  // 13-point font: a character 6.5 wide, a line 15.6 high; text width 300 - 20.
  auto none = make(std::nullopt);
  // With no caption the label holds a single space, so the bar still takes one line: ceil(15.6) =
  // 16 plus 20 of padding.
  EXPECT_EQ(none->label()->text(), " ");
  EXPECT_EQ(none->sizeThatFits(Size{300, 0}), (Size{300, 16 + 20}));
  EXPECT_EQ(make("A short caption")->sizeThatFits(Size{300, 0}), (Size{300, 36}));
  const std::string longCaption = "Harbour festival with music, boats and food stalls along the quay all weekend long";
  // About 43 characters fit in the 280-point text width, so this caption takes two lines:
  // ceil(31.2) = 32 plus 20 gives 52.
  EXPECT_EQ(make(longCaption)->sizeThatFits(Size{300, 0}), (Size{300, std::ceil(2 * 15.6f) + 20}));
  EXPECT_EQ(make(longCaption)->label()->font().name, "SourceSansPro-Regular");
  EXPECT_EQ(make(longCaption)->label()->font().size, 13);
  useIPad();
  // On an iPad the caption font doubles to 26 points.
  EXPECT_EQ(make("x")->label()->font().size, 26);
}

}  // namespace
}  // namespace kestrova
