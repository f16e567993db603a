/*
 * Tests the browser's thumbnail grid: its columns, margins and gutters for each device and
 * orientation, the square cell size that follows from them, picking, selecting and touching cells,
 * the scroll position kept between showings, and the cancelling of thumbnail loads once cells
 * leave sight or the grid loses its browser. Most tests build the browser through openGrid, which
 * keeps the PhotoSource in the fixture so a test can later change its answers or read the
 * selection changes it recorded. The fake loader from the ViewerTest base shows which loads are
 * open or cancelled.
 */
#include "viewer/QVGridViewController.h"

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TextScreen.h"
#include "tests/viewer/ViewerTest.h"
#include "viewer/QVGridCell.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

using test::PhotoSource;
using test::picture;

class QVGridViewControllerTest : public test::ViewerTest {
 protected:
  // The grid options are set first and the test's own options afterwards, so a test can turn the
  // grid back off, as the action-button test does.
  std::shared_ptr<QVPhotoBrowser> openGrid(size_t count, size_t start = 0,
                                           const std::function<void(QVPhotoBrowser&)>& more = {}) {
    // Each call replaces the stored source, so a test sees the source of the browser it opened
    // last.
    source = std::make_shared<PhotoSource>(count);
    source->withThumbs = true;
    auto browser = open(source, start, [&](QVPhotoBrowser& b) {
      b.setEnableGrid(true);
      b.setStartOnGrid(true);
      if (more) more(b);
    });
    return browser;
  }
  std::shared_ptr<PhotoSource> source;
};

// Every case builds a fresh controller after its device, screen and orientation are set. For
// example, a pad in portrait expects 6 columns, margin 1 and gutter 2, and a phone in portrait
// expects 3, 0 and 1.
TEST_F(QVGridViewControllerTest, ColumnsMarginsAndGuttersByDeviceAndOrientation) {
  struct Case {
    bool pad;
    float screenHeight;
    Application::Orientation orientation;
    float columns, margin, gutter;
  } cases[] = {
      {true, 1024, Application::Orientation::Portrait, 6, 1, 2},
      {true, 1024, Application::Orientation::LandscapeLeft, 8, 1, 2},
      {false, 480, Application::Orientation::Portrait, 3, 0, 1},
      {false, 480, Application::Orientation::LandscapeRight, 4, 1, 2},
      {false, 667, Application::Orientation::PortraitUpsideDown, 3, 0, 1},
      {false, 667, Application::Orientation::LandscapeLeft, 5, 0, 2},
  };
  for (const auto& c : cases) {
    // A default DeviceInfo undoes an earlier case's useIPad, so a phone case does not inherit the
    // pad.
    if (c.pad) useIPad(); else Device::set(DeviceInfo{});
    // The width tells the pad (768) from the phone (320); the height alone separates the 480 and
    // 667 phone cases, which differ in landscape (4 against 5 columns).
    Application::shared().setScreen(Size{c.pad ? 768.0f : 320.0f, c.screenHeight});
    Application::shared().setOrientation(c.orientation);
    QVGridViewController grid;
    // Tags any failure with the case that produced it.
    SCOPED_TRACE(fmt::format("pad {} height {} orientation {}", c.pad, c.screenHeight, static_cast<int>(c.orientation)));
    EXPECT_EQ(grid.getColumns(), c.columns);
    EXPECT_EQ(grid.getMargin(), c.margin);
    EXPECT_EQ(grid.getGutter(), c.gutter);
  }
}

TEST_F(QVGridViewControllerTest, ThumbnailsAreSquaresOfWholePoints) {
  auto browser = openGrid(20);
  auto grid = browser->gridController();
  ASSERT_TRUE(grid);
  // A phone in portrait: (375 - 1 x 2 - 0) / 3 = 124.33, down to 124.
  EXPECT_EQ(grid->itemSize(), 124);
  // The layout uses the whole-point size in both directions, and its line spacing of 1 equals the
  // phone-portrait gutter in the table above. On the grid the title gives the photo count instead
  // of a page position.
  EXPECT_EQ(grid->collectionView()->flowLayout().itemSize, (Size{124, 124}));
  EXPECT_EQ(grid->collectionView()->flowLayout().minimumLineSpacing, 1);
  EXPECT_EQ(browser->title(), "20 photos");
}

TEST_F(QVGridViewControllerTest, StartingOnTheGridPickingAThumbnailShowsItsPage) {
  auto browser = openGrid(5);
  ASSERT_TRUE(browser->gridController());
  // Answers every open thumbnail load with a 120 by 120 picture, so the cells have something to
  // draw.
  deliverAll(Size{120, 120});
  const std::string text = TextScreen(window()).render();
  EXPECT_NE(text.find("(picture thumb2.jpg)"), std::string::npos) << text;
  // Cell labels count from 1, so "Photo 3" is index 2. Picking it closes the grid and shows that
  // page as "3 of 5".
  ASSERT_TRUE(ScreenDriver(window()).tap("Photo 3", nullptr));
  EXPECT_FALSE(browser->gridController());
  EXPECT_EQ(browser->currentIndex(), 2u);
  EXPECT_EQ(browser->title(), "3 of 5");
}

TEST_F(QVGridViewControllerTest, TheActionButtonLeavesTheBarWhileTheGridShows) {
  // These options run after openGrid's, so the browser has no grid button and does not start on
  // the grid.
  auto browser = openGrid(5, 0, [](QVPhotoBrowser& b) {
    b.setEnableGrid(false);  // no grid button: the action button sits in the bar
    b.setStartOnGrid(false);
  });
  ASSERT_EQ(browser->navigationItem().rightBarButtonItem(), browser->actionButton());
  // Showing the grid empties the right bar item and keeps the controls shown.
  browser->showGrid(true);
  EXPECT_FALSE(browser->navigationItem().rightBarButtonItem());
  EXPECT_FALSE(browser->areControlsHidden());
  // Ten seconds is past the delay after which the controls hide when no grid is shown.
  advance(10);  // the controls cannot hide under the grid
  EXPECT_FALSE(browser->areControlsHidden());
  browser->hideGrid();
  // Lets the hide finish before the bar is checked again.
  drain();
  EXPECT_EQ(browser->navigationItem().rightBarButtonItem(), browser->actionButton());
  EXPECT_FALSE(browser->gridController());
}

// With three columns, index 15 sits in row 5 and index 0 in row 0. The test checks that the grid
// scrolls only when the current photo is out of sight at the kept offset.
TEST_F(QVGridViewControllerTest, AGridShownAgainRestoresItsScrollAndOnlyScrollsToAnUnseenCurrentPhoto) {
  auto browser = openGrid(60, 0, [](QVPhotoBrowser& b) { b.setStartOnGrid(false); });
  browser->showGrid(false);
  drain();
  auto grid = browser->gridController();
  // Sets the offset directly, as a scroll by the person would.
  grid->collectionView()->setContentOffset(Point{0, 500});
  browser->hideGrid();
  drain();
  // Page 0 is not in sight at offset 500: the grid goes back to it.
  browser->showGrid(false);
  drain();
  // Any offset below 500 means the grid moved back toward row 0, where page 0 sits.
  EXPECT_LT(browser->gridController()->collectionView()->contentOffset().y, 500);
  browser->hideGrid();
  drain();
  // Page 15 (row 5) is in sight at the kept offset: the offset stays.
  browser->setCurrentPhotoIndex(15);
  browser->gridController();
  browser->showGrid(false);
  drain();
  // Records the offset after the showing for index 15; the next showing must reproduce it exactly.
  const float kept = browser->gridController()->collectionView()->contentOffset().y;
  browser->hideGrid();
  drain();
  browser->showGrid(false);
  drain();
  EXPECT_EQ(browser->gridController()->collectionView()->contentOffset().y, kept);
}

// The source is switched to keeping selections only after the browser is open. From then on each
// tap on a cell's button reports the opposite of the state the source holds for that index.
TEST_F(QVGridViewControllerTest, SelectionButtonsReportTheFlippedStateForTheirIndex) {
  auto browser = openGrid(4, 0, [](QVPhotoBrowser& b) { b.setDisplaySelectionButtons(true); });
  source->withSelection = true;
  // With selection buttons on, the grid's title asks for a choice instead of counting photos.
  EXPECT_EQ(browser->title(), "Select Photos");
  deliverAll(Size{120, 120});
  // Item 1 of section 0 is the second thumbnail.
  auto cell = std::dynamic_pointer_cast<QVGridCell>(browser->gridController()->collectionView()->cellForItem({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->selectedButton()->isHidden());
  cell->selectedButton()->tap();
  cell->selectedButton()->tap();
  // Two taps on index 1 report true and then false, because the source remembered the first
  // change.
  EXPECT_EQ(source->changes, (std::vector<std::pair<size_t, bool>>{{1, true}, {1, false}}));
}

TEST_F(QVGridViewControllerTest, CellsShowVideoMarksAndNeverASelectionButtonOutOfSelectionMode) {
  struct Mixed : PhotoSource {
    using PhotoSource::PhotoSource;
    // Each thumbnail is a local picture named after its index, so no load goes through the loader.
    // Only index 1 is marked as a video.
    PhotoAnswer thumbPhotoAtIndex(QVPhotoBrowser&, size_t index) override {
      auto photo = QVPhoto::photoWithImage(picture(fmt::format("t{}.jpg", index), 100, 100));
      photo->setIsVideo(index == 1);
      return QVPhotoPtr(photo);
    }
  };
  auto mixed = std::make_shared<Mixed>(3);
  mixed->withThumbs = true;
  // Opened directly rather than through openGrid, because this test needs its own source.
  auto browser = open(mixed, 0, [](QVPhotoBrowser& b) { b.setStartOnGrid(true); });
  drain();
  auto view = browser->gridController()->collectionView();
  auto still = std::dynamic_pointer_cast<QVGridCell>(view->cellForItem({0, 0}));
  auto video = std::dynamic_pointer_cast<QVGridCell>(view->cellForItem({0, 1}));
  ASSERT_TRUE(still && video);
  EXPECT_TRUE(still->videoIndicator()->isHidden());
  EXPECT_FALSE(video->videoIndicator()->isHidden());
  // Without the selection-buttons option a cell's button stays hidden.
  EXPECT_TRUE(still->selectedButton()->isHidden());
  // The cell shows the thumbnail photo's own picture.
  EXPECT_EQ(still->imageView()->image().name, "t0.jpg");
}

TEST_F(QVGridViewControllerTest, ATouchDimsTheThumbnailUntilItEndsOrIsTakenBack) {
  auto browser = openGrid(3);
  drain();
  auto cell = std::dynamic_pointer_cast<QVGridCell>(browser->gridController()->collectionView()->cellForItem({0, 0}));
  ASSERT_TRUE(cell);
  const Touch touch{cell->frameInWindow().origin, 1};
  // Both ways a touch can end are tried on the same cell, so the second pass also shows the first
  // pass left the alpha at 1.
  for (const bool takenBack : {false, true}) {
    SCOPED_TRACE(takenBack ? "cancelled" : "ended");
    cell->touchBegan(touch);
    EXPECT_EQ(cell->imageView()->alpha(), QVGridCell::kTouchedAlpha);
    if (takenBack) {
      cell->touchCancelled(touch);
    } else {
      cell->touchEnded(touch);
    }
    EXPECT_EQ(cell->imageView()->alpha(), 1);
  }
}

// With 124-point cells and 1-point line spacing, a row takes 125 points. Scrolling 2000 points
// moves 16 rows, to index 48, which puts index 60 in row 20 within sight, while row 0 leaves it.
TEST_F(QVGridViewControllerTest, AThumbnailScrolledOutOfSightStopsLoading) {
  auto browser = openGrid(90);
  // Thumbnail addresses are made from the photo's index.
  auto first = loader->pending("https://img.test/thumb0.jpg");
  ASSERT_TRUE(first);
  browser->gridController()->collectionView()->scrollBy(0, 2000);
  drain();
  EXPECT_TRUE(first->cancelled);
  EXPECT_TRUE(loader->pending("https://img.test/thumb60.jpg"));
}

// The test keeps its own pointer to the grid, so the grid outlives the navigation stack and the
// browser.
TEST_F(QVGridViewControllerTest, TheGridLetsGoOfItsViewerAndCancelsLoadsItNoLongerShows) {
  auto browser = openGrid(3);
  auto grid = browser->gridController();
  // Copies the request list while the grid is still showing its thumbnails.
  auto thumbs = loader->requests();
  ASSERT_FALSE(thumbs.empty());
  // Leaving: every visible thumbnail's load is cancelled.
  nav->pop(false);
  drain();
  nav.reset();
  browser.reset();
  // Only thumbnail loads are checked; any other load in the list is not covered by this
  // expectation.
  for (const auto& request : thumbs) {
    if (request->url.find("thumb") != std::string::npos) {
      EXPECT_TRUE(request->cancelled) << request->url;
    }
  }
  // A grid that outlived its viewer shows nothing and ignores a pick.
  EXPECT_FALSE(grid->browser());
  EXPECT_EQ(grid->numberOfItems(*grid->collectionView(), 0), 0);
  // A pick with no browser must return without effect; no further check follows.
  grid->didSelectItem(*grid->collectionView(), {0, 0});
}

}  // namespace
}  // namespace kestrova
