/*
 * Tests the browser's paging: what it draws as text, which photos keep their pictures and which
 * pages are reused while it scrolls, the page range for a visible rect, the start index, titles,
 * the toolbar and action button, control hiding, rotation, memory warnings, reuse after a pop,
 * Done and swipe-to-dismiss, and serving from a fixed photo list. Most tests open the browser with
 * programOptions and drive it through the ScreenDriver, the paging scroll view or the fake loader,
 * then read its state or the TextScreen rendering.
 */
#include "viewer/QVPhotoBrowser.h"

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TextScreen.h"
#include "tests/viewer/ViewerTest.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

using test::PhotoSource;
using test::picture;

class QVPhotoBrowserTest : public test::ViewerTest {
 protected:
  // Sets every option explicitly, so no default matters: the action button sits in the bar, the
  // controls always show, and there are no arrows, grid, selection buttons, auto-play or
  // swipe-to-dismiss.
  static void programOptions(QVPhotoBrowser& b) {
    b.setDisplayActionButton(true);
    b.setAlwaysShowControls(true);
    b.setDisplayNavArrows(false);
    b.setDisplaySelectionButtons(false);
    b.setZoomPhotosToFill(false);
    b.setEnableGrid(false);
    b.setStartOnGrid(false);
    b.setAutoPlayOnAppear(false);
    b.setEnableSwipeToDismiss(false);
  }
  // Renders the window as text again on each call.
  std::string screen() { return TextScreen(window()).render(); }
};

TEST_F(QVPhotoBrowserTest, ShowsTheTitleCaptionAndPictureAsText) {
  auto source = std::make_shared<PhotoSource>(5);
  auto browser = open(source, 1, programOptions);
  deliverAll();
  const std::string text = screen();
  // The bar shows the back title, the page counted from 1 (index 1 is "2 of 5") and the action
  // button.
  EXPECT_NE(text.find("[< List] == 2 of 5 == [Actions]"), std::string::npos) << text;
  EXPECT_NE(text.find("(picture 1.jpg 750x1000)"), std::string::npos) << text;
  EXPECT_NE(text.find("Caption 1"), std::string::npos) << text;
}

TEST_F(QVPhotoBrowserTest, SwipingFromPage3To4Of10ReleasesTheFarPhotosAndLoadsTheNeighbours) {
  auto source = std::make_shared<PhotoSource>(10);
  auto browser = open(source, 3, programOptions);
  deliverAll();
  // Slots far away that something asked for meanwhile.
  for (size_t far : {0u, 1u, 2u, 6u, 7u, 8u, 9u}) ASSERT_TRUE(browser->photoAtIndex(far));
  std::vector<QVPhotoPtr> farPhotos;
  for (size_t far : {0u, 1u, 2u, 6u, 7u, 8u, 9u}) {
    browser->photoAtIndex(far)->setUnderlyingImage(picture("far.jpg", 10, 10));
    farPhotos.push_back(browser->photoAtIndex(far));
  }
  auto page3 = browser->photoAtIndex(3);
  // A left swipe moves forward, from page 3 to page 4.
  ASSERT_TRUE(ScreenDriver(window()).swipe(SwipeGestureRecognizer::Direction::Left, nullptr));
  EXPECT_EQ(browser->currentIndex(), 4u);
  // Only the current page and its two neighbours keep filled slots.
  EXPECT_EQ(browser->filledPhotoSlots(), (std::vector<size_t>{3, 4, 5}));
  // The far photos lose their pictures even though the test still holds the photo objects.
  for (const auto& photo : farPhotos) EXPECT_FALSE(photo->underlyingImage());
  // The photo object for page 3 is kept as it was, not made again.
  EXPECT_EQ(browser->photoAtIndex(3), page3);
  // Page 4 had its picture (preloaded from page 3), so page 5's is fetched now.
  EXPECT_TRUE(browser->photoAtIndex(4)->underlyingImage());
  EXPECT_TRUE(loader->pending(PhotoSource::url(5)));
  EXPECT_NE(screen().find("== 5 of 10 =="), std::string::npos);
  // The source is told the page that now shows.
  EXPECT_EQ(source->displayed.back(), 4u);
}

TEST_F(QVPhotoBrowserTest, ThePageRangeOfTheBoundsLeavesTheMarginsOut) {
  struct Case {
    float x;
    size_t count, first, last;
  } cases[] = {
      {0, 10, 0, 0},        {374, 10, 0, 1},  // page 1 shows 1 point past its margin
      {375, 10, 1, 1},      {197.5f, 10, 0, 1},
      {3555, 10, 9, 9},     {-100, 10, 0, 0},  // bounced past the first page
      {5000, 10, 9, 9},                        // past the last: clamped to it
      {5000, 0, 12, 13},                       // no pages: not clamped above
      {1975000, 5001, 5000, 5000},             // single precision holds far out
  };
  // Each rect is 395 points wide, one page step. Page ranges follow the start offset: x 375 covers
  // page 1 alone, and with count 0 nothing caps the top, so x 5000 gives pages 12 to 13. Offsets
  // that bounce before 0 stay at page 0.
  for (const auto& c : cases) {
    const auto [first, last] = QVPhotoBrowser::pageRange(Rect(c.x, 0, 395, 603), c.count);
    EXPECT_EQ(first, c.first) << c.x << " of " << c.count;
    EXPECT_EQ(last, c.last) << c.x << " of " << c.count;
  }
  // A zero-size rect at the origin gives page 0 at both ends.
  EXPECT_EQ(QVPhotoBrowser::pageRange(Rect(0, 0, 0, 0), 5), (std::pair<size_t, size_t>{0, 0}));
}

TEST_F(QVPhotoBrowserTest, AJumpAcrossManyPagesKeepsAtMostThreePicturesAndTwoSparePages) {
  auto source = std::make_shared<PhotoSource>(40);
  auto browser = open(source, 0, programOptions);
  // Thirty-nine swipes walk from page 0 to page 39, checking the limits after each step.
  for (int step = 0; step < 39; ++step) {
    // Pictures are delivered before each swipe, so they would pile up if far ones were not
    // released.
    deliverAll();
    ASSERT_TRUE(browser->pagingScrollView()->swipePage(1, 0));
    size_t withPictures = 0;
    for (size_t slot : browser->filledPhotoSlots()) withPictures += browser->photoAtIndex(slot)->underlyingImage().has_value();
    EXPECT_LE(withPictures, 3u);
    EXPECT_LE(browser->recycledPageCount(), 2u);
    EXPECT_LE(browser->visiblePages().size(), 2u);
  }
  EXPECT_EQ(browser->currentIndex(), 39u);
  // From the last page a further swipe fails.
  EXPECT_FALSE(browser->pagingScrollView()->swipePage(1, 0));
}

TEST_F(QVPhotoBrowserTest, TheStartPageIsClampedAndKeptAtTheFirstAppearance) {
  struct Case {
    size_t count, requested, shown;
  } cases[] = {{5, 7, 4}, {5, 2, 2}, {0, 3, 0}, {1, 0, 0}};
  for (const auto& c : cases) {
    auto source = std::make_shared<PhotoSource>(c.count);
    auto browser = open(source, c.requested, programOptions);
    EXPECT_EQ(browser->currentIndex(), c.shown) << c.count << " pages, asked for " << c.requested;
    // With no pages, the front page check is skipped; the empty-viewer test covers that case.
    if (c.count > 0) {
      EXPECT_EQ(browser->visiblePages().front()->index(), c.shown);
    }
  }
}

TEST_F(QVPhotoBrowserTest, WithoutPagesOneEmptyPageNoTitleAndControlsStay) {
  auto source = std::make_shared<PhotoSource>(0);
  auto browser = open(source, 0, [](QVPhotoBrowser& b) { b.setEnableGrid(false); });
  // With no pages, one empty page shows at index 0, with no photo and no title, and the controls
  // stay after 30 seconds.
  ASSERT_EQ(browser->visiblePages().size(), 1u);
  EXPECT_EQ(browser->visiblePages().front()->index(), 0u);
  EXPECT_FALSE(browser->visiblePages().front()->photo());
  EXPECT_EQ(browser->title(), "");
  advance(30);
  EXPECT_FALSE(browser->areControlsHidden());
}

TEST_F(QVPhotoBrowserTest, TheDataSourceTitleWinsOverTheCount) {
  struct Titled : PhotoSource {
    using PhotoSource::PhotoSource;
    std::optional<std::string> titleForPhotoAtIndex(QVPhotoBrowser&, size_t index) override {
      return fmt::format("Item {}", index);
    }
  };
  auto source = std::make_shared<Titled>(3);
  // The index is set before the browser is put in a stack, so the first title already uses it.
  auto browser = QVPhotoBrowser::make(source);
  browser->setCurrentPhotoIndex(2);
  nav = NavigationController::make(browser);
  show(nav);
  EXPECT_EQ(browser->title(), "Item 2");
}

TEST_F(QVPhotoBrowserTest, ToolbarAndActionButtonFollowTheOptions) {
  // The program's options: the action button in the bar, no bottom toolbar.
  auto browser = open(std::make_shared<PhotoSource>(3), 0, programOptions);
  EXPECT_EQ(browser->navigationItem().rightBarButtonItem(), browser->actionButton());
  // The toolbar is not in the view.
  EXPECT_FALSE(browser->toolbar()->superview());
  // Arrows with two or more pages: the toolbar holds them and the action button at its right.
  auto arrows = open(std::make_shared<PhotoSource>(3), 0, [](QVPhotoBrowser& b) {
    b.setDisplayNavArrows(true);
    b.setEnableGrid(false);
  });
  ASSERT_TRUE(arrows->toolbar()->superview());
  std::vector<std::string> titles;
  for (const auto& item : arrows->toolbar()->items()) {
    // Flexible spaces are skipped, so only the buttons' titles are compared.
    if (!item->isSpace()) titles.push_back(item->displayTitle());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Previous", "Next", "Actions"}));
  // On the first page Previous is off and Next is on.
  EXPECT_FALSE(arrows->previousButton()->isEnabled());
  EXPECT_TRUE(arrows->nextButton()->isEnabled());
  ASSERT_TRUE(ScreenDriver(window()).tap("Next", nullptr));
  EXPECT_EQ(arrows->currentIndex(), 1u);
  EXPECT_EQ(arrows->title(), "2 of 3");
  // One page: no arrows even when asked for.
  auto single = open(std::make_shared<PhotoSource>(1), 0, [](QVPhotoBrowser& b) {
    b.setDisplayNavArrows(true);
    b.setEnableGrid(false);
  });
  EXPECT_FALSE(single->toolbar()->superview());
  EXPECT_EQ(single->navigationItem().rightBarButtonItem(), single->actionButton());
}

TEST_F(QVPhotoBrowserTest, TheActionButtonWaitsForThePicture) {
  auto source = std::make_shared<PhotoSource>(2);
  auto browser = open(source, 0, programOptions);
  EXPECT_FALSE(browser->actionButton()->isEnabled());
  // Answering with no picture makes the load fail.
  loader->answer(PhotoSource::url(0), std::nullopt);
  drain();
  // A failed load shows the error mark and leaves the button off.
  auto page = browser->pageDisplayedAtIndex(0);
  ASSERT_TRUE(page->loadingError());
  EXPECT_FALSE(browser->actionButton()->isEnabled());
  EXPECT_NE(screen().find("(Image not available)"), std::string::npos);
  // The next page's picture arrives, and with it the button turns on.
  browser->pagingScrollView()->swipePage(1, 0);
  loader->answer(PhotoSource::url(1), picture("1.jpg", 100, 100));
  drain();
  EXPECT_TRUE(browser->actionButton()->isEnabled());
}

TEST_F(QVPhotoBrowserTest, ControlsHideAfterTheDelayUnlessAlwaysShown) {
  auto browser = open(std::make_shared<PhotoSource>(3), 0, [](QVPhotoBrowser& b) { b.setEnableGrid(false); });
  EXPECT_FALSE(browser->areControlsHidden());
  // Controls hide after five seconds: still shown at 4.9, hidden by 5.1.
  advance(4.9);
  EXPECT_FALSE(browser->areControlsHidden());
  advance(0.2);
  // Hidden controls: the toolbar's alpha is 0 even though it is not in the view.
  EXPECT_TRUE(browser->areControlsHidden());
  EXPECT_FALSE(browser->toolbar()->superview());
  // The navigation bar fades to alpha 0 with the controls.
  EXPECT_EQ(nav->navigationBar().alpha(), 0);
  browser->toggleControls();
  EXPECT_FALSE(browser->areControlsHidden());

  // With controls always shown, twenty seconds pass without a hide.
  auto always = open(std::make_shared<PhotoSource>(3), 0, programOptions);
  for (int i = 0; i < 4; ++i) {
    advance(5);
    EXPECT_FALSE(always->areControlsHidden());
  }
  // The show request re-arms the timer each time.
  always->hideControls();
  EXPECT_FALSE(always->areControlsHidden());
  EXPECT_TRUE(loop().nextTimerDue().has_value());
}

// The neighbours' pictures, loaded while the current page shows, outlive a
// layout pass: they are neither dropped nor fetched again.
TEST_F(QVPhotoBrowserTest, ALayoutPassKeepsTheNeighboursPictures) {
  // The first and last pages have one neighbour; a middle page has two.
  struct Case {
    size_t start;
    std::vector<size_t> neighbours;
  } cases[] = {{0, {1}}, {2, {1, 3}}, {4, {3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    auto source = std::make_shared<PhotoSource>(5);
    auto browser = open(source, c.start, programOptions);
    deliverAll();
    for (size_t n : c.neighbours) ASSERT_TRUE(browser->photoAtIndex(n)->underlyingImage()) << n;
    // Fetch counts are taken before the layout pass, so a load started again by the pass would
    // show up as a larger count.
    std::map<size_t, size_t> fetched;
    for (size_t n : c.neighbours) fetched[n] = loader->count(PhotoSource::url(n));
    browser->view()->setNeedsLayout();
    browser->view()->layoutIfNeeded();
    deliverAll();
    for (size_t n : c.neighbours) {
      EXPECT_TRUE(browser->photoAtIndex(n)->underlyingImage()) << n;
      EXPECT_EQ(loader->count(PhotoSource::url(n)), fetched[n]) << n;
    }
  }
}

// Between two pages both stay as they are at every step of the scroll: the
// later one is not rebuilt (its caption bar is the same one).
TEST_F(QVPhotoBrowserTest, AScrollWithinTheSamePagesKeepsThemAsTheyAre) {
  auto source = std::make_shared<PhotoSource>(3);
  auto browser = open(source, 0, programOptions);
  auto& paging = *browser->pagingScrollView();
  // At offset 100 both page 0 and page 1 are in sight. Every later offset up to 300 still shows
  // only those two pages.
  paging.setContentOffset(Point{100, 0});
  ASSERT_EQ(browser->visiblePages().size(), 2u);
  const auto first = browser->pageDisplayedAtIndex(0);
  const auto second = browser->pageDisplayedAtIndex(1);
  ASSERT_TRUE(second && second->captionView());
  const auto caption = second->captionView();
  for (float x : {120.0f, 200.0f, 300.0f}) {
    paging.setContentOffset(Point{x, 0});
    EXPECT_EQ(browser->pageDisplayedAtIndex(0), first) << x;
    EXPECT_EQ(browser->pageDisplayedAtIndex(1), second) << x;
    EXPECT_EQ(second->captionView(), caption) << x;
  }
}

// From the last page a jump further (or to any index past the last) goes nowhere.
TEST_F(QVPhotoBrowserTest, AJumpPastTheLastPageLeavesThePagesWhereTheyAre) {
  auto source = std::make_shared<PhotoSource>(3);
  auto browser = open(source, 2, programOptions);
  const Point at = browser->pagingScrollView()->contentOffset();
  // Page 2 is the last page, so a next step, a jump to 3 and a jump to 4 all ask for a page that
  // does not exist.
  browser->showNextPhotoAnimated(false);
  browser->jumpToPageAtIndex(3, false);
  browser->jumpToPageAtIndex(4, false);
  EXPECT_EQ(browser->pagingScrollView()->contentOffset(), at);
  EXPECT_EQ(browser->currentIndex(), 2u);
}

// Shown for good, the controls stay: the hide the appearance scheduled is off.
TEST_F(QVPhotoBrowserTest, ShowingTheControlsForGoodCancelsAPendingHide) {
  auto source = std::make_shared<PhotoSource>(3);
  auto browser = open(source, 0, [](QVPhotoBrowser& b) { b.setEnableGrid(false); });
  advance(2);
  ASSERT_FALSE(browser->areControlsHidden());
  browser->setControlsHidden(false, false, true);
  advance(10);
  EXPECT_FALSE(browser->areControlsHidden());
}

TEST_F(QVPhotoBrowserTest, ALoadingNoticeForAPhotoNotOnAVisiblePageChangesNothing) {
  auto source = std::make_shared<PhotoSource>(10);
  auto browser = open(source, 0, programOptions);
  // This photo belongs to no page of the browser, so its notices must leave the rendering
  // unchanged.
  auto stray = QVPhoto::photoWithURL("https://img.test/stray.jpg");
  stray->setUnderlyingImage(picture("stray.jpg", 10, 10));
  const std::string before = screen();
  stray->postCompleteNotification();
  stray->imagePlaceholderComplete();
  EXPECT_EQ(screen(), before);
}

TEST_F(QVPhotoBrowserTest, APoppedViewerCannotBePushedAgainAndGivesBackTheBackButton) {
  auto source = std::make_shared<PhotoSource>(3);
  auto browser = open(source, 0, programOptions);
  auto list = nav->viewControllers().front();
  ASSERT_TRUE(list->navigationItem().backBarButtonItem());
  // The stack's root shows the back title "List" while the browser is pushed, and loses it once
  // the browser is popped.
  EXPECT_EQ(list->navigationItem().backBarButtonItem()->title(), "List");
  nav->pop(false);
  drain();
  EXPECT_FALSE(list->navigationItem().backBarButtonItem());
  // FAIL runs only if the second push does not throw.
  try {
    nav->push(browser, false);
    FAIL() << "pushed a second time";
  } catch (const QVPhotoBrowserReuseError& e) {
    EXPECT_STREQ(e.name(), "QVPhotoBrowser Instance Reuse");
    EXPECT_STREQ(e.what(), "QVPhotoBrowser instances cannot be reused.");
  }
  // The failed push left the stack as it was.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // The stack still works.
  nav->push(std::make_shared<ViewController>(), false);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(QVPhotoBrowserTest, DoneExistsOnlyAtTheRootOfItsStack) {
  auto source = std::make_shared<PhotoSource>(3);
  auto pushed = open(source, 0, [](QVPhotoBrowser& b) { b.setEnableGrid(false); });
  // Pushed onto an existing stack, the browser has no Done button, and an up swipe does not
  // dismiss it.
  EXPECT_FALSE(pushed->doneButton());
  ScreenDriver(window()).swipe(SwipeGestureRecognizer::Direction::Up, nullptr);
  EXPECT_EQ(nav->viewControllers().back(), pushed);

  // Presented in a stack of its own: Done and the vertical swipe end the presentation.
  auto host = std::make_shared<ViewController>();
  show(host);
  // Presented in a stack of its own, the browser shows Done in the right bar, and a down swipe
  // ends the presentation.
  auto modal = QVPhotoBrowser::make(source);
  modal->setEnableGrid(false);
  host->present(NavigationController::make(modal), false);
  drain();
  ASSERT_TRUE(modal->doneButton());
  EXPECT_EQ(modal->navigationItem().rightBarButtonItem(), modal->doneButton());
  ASSERT_TRUE(ScreenDriver(window()).swipe(SwipeGestureRecognizer::Direction::Down, nullptr));
  EXPECT_FALSE(host->presentedViewController());
}

TEST_F(QVPhotoBrowserTest, ARotationKeepsThePageAndRefitsThePictures) {
  auto source = std::make_shared<PhotoSource>(5);
  auto browser = open(source, 2, programOptions);
  // A wide 2000 by 1000 picture fits at a different zoom in each orientation, so a rotation must
  // change the minimum scale.
  deliverAll(Size{2000, 1000});
  auto page = browser->pageDisplayedAtIndex(2);
  const float portraitMinimum = page->minimumZoomScale();
  // The calls follow a rotation's order: the warning, the new orientation and frame, a layout,
  // then the animation and completion callbacks.
  browser->willRotate();
  Application::shared().setOrientation(Application::Orientation::LandscapeLeft);
  nav->view()->setFrame(Rect(0, 0, 667, 375));
  window()->layoutNow();
  browser->willAnimateRotation();
  browser->didRotate();
  EXPECT_EQ(browser->currentIndex(), 2u);
  EXPECT_EQ(browser->pageDisplayedAtIndex(2), page);
  EXPECT_NE(page->minimumZoomScale(), portraitMinimum);
  // The toolbar is 32 points high in landscape.
  EXPECT_EQ(browser->toolbar()->frame().height(), 32);
}

TEST_F(QVPhotoBrowserTest, AMemoryWarningKeepsOnlyTheCurrentPicture) {
  auto source = std::make_shared<PhotoSource>(5);
  auto browser = open(source, 2, programOptions);
  deliverAll();
  // After a memory warning only the current slot, 2, keeps its picture, and no recycled pages
  // remain.
  browser->didReceiveMemoryWarning();
  for (size_t slot : browser->filledPhotoSlots()) {
    EXPECT_EQ(browser->photoAtIndex(slot)->underlyingImage().has_value(), slot == 2) << slot;
  }
  EXPECT_EQ(browser->recycledPageCount(), 0u);
}

TEST_F(QVPhotoBrowserTest, AFixedListServesWithoutADataSourceAndAMissingPhotoIsAskedAgain) {
  auto browser = QVPhotoBrowser::makeWithPhotos({QVPhoto::photoWithImage(picture("a.png", 10, 10)),
                                                  QVPhoto::photoWithImage(picture("b.png", 10, 10))});
  // The fixed list has two photos, so index 2 is past its end and yields nothing.
  EXPECT_EQ(browser->numberOfPhotos(), 2u);
  EXPECT_FALSE(browser->photoAtIndex(2));

  struct Gappy : PhotoSource {
    using PhotoSource::PhotoSource;
    // Counts every request, and answers no photo for index 1.
    PhotoAnswer photoAtIndex(QVPhotoBrowser& b, size_t index) override {
      ++asked[index];
      return index == 1 ? QVPhotoPtr() : PhotoSource::photoAtIndex(b, index).value();
    }
  };
  auto gappy = std::make_shared<Gappy>(3);
  auto viewer = QVPhotoBrowser::make(gappy);
  // Loading the view asks for photos; clearing the counts afterwards leaves only the test's own
  // calls.
  viewer->loadViewIfNeeded();
  gappy->asked.clear();
  EXPECT_FALSE(viewer->photoAtIndex(1));
  EXPECT_FALSE(viewer->photoAtIndex(1));
  // A missing photo is not stored, so each call asks the source again.
  EXPECT_EQ(gappy->asked[1], 2);
  EXPECT_FALSE(viewer->photoAtIndex(3));
  // An index past the count is never passed to the source.
  EXPECT_EQ(gappy->asked.count(3), 0u);
}

}  // namespace
}  // namespace kestrova
