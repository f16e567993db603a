// Paging and zooming scroll views, touches with tap counts, delayed calls,
// and the swipes that scripts and the terminal send.
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TextScreen.h"
#include "platform/ui/Toolbar.h"
#include "tests/ui/UiTest.h"

#include <sstream>

namespace kestrova {
namespace {

// Records what a scroll view tells its delegate.
class ScrollLog : public ScrollViewDelegate {
 public:
  // The view the scroll view scales, handed over through viewForZooming; the test sets it before
  // any zoom.
  std::shared_ptr<View> zoomed;
  std::vector<std::string> calls;
  // Only the horizontal offset is kept, since the pages lie side by side.
  std::vector<float> offsets;
  void scrollViewDidScroll(ScrollView& v) override { offsets.push_back(v.contentOffset().x); }
  void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
  void scrollViewDidEndDragging(ScrollView&, bool) override { calls.push_back("didEndDragging"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
  std::shared_ptr<View> viewForZooming(ScrollView&) override { return zoomed; }
  void scrollViewWillBeginZooming(ScrollView&, View*) override { calls.push_back("willBeginZooming"); }
  void scrollViewDidZoom(ScrollView&) override { calls.push_back("didZoom"); }
};

// Three pages side by side, each with its label; a swipe up is counted.
class PagesScreen : public ViewController {
 public:
  std::shared_ptr<ScrollView> pages;
  std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
  int swipesUp = 0;
  void viewDidLoad() override {
    // A 300-wide view over 900 of content gives three pages at offsets 0, 300 and 600.
    pages = std::make_shared<ScrollView>(Rect(0, 0, 300, 400));
    pages->setPagingEnabled(true);
    pages->setContentSize(Size{900, 400});
    pages->setScrollDelegate(log);
    for (int i = 0; i < 3; ++i) pages->addSubview(std::make_shared<Label>(Rect(i * 300.0f, 10, 300, 20), "Page " + std::to_string(i + 1)));
    view()->addSubview(pages);
    // The swipe recognizer is on the screen's view, not the scroll view, so an upward swipe goes
    // there while left and right turn the pages.
    auto swipe = std::make_shared<SwipeGestureRecognizer>([this](GestureRecognizer&) { ++swipesUp; });
    swipe->setDirection(SwipeGestureRecognizer::Direction::Up);
    view()->addGestureRecognizer(swipe);
  }
};

class PagingAndZoomTest : public test::UiTest {};

TEST_F(PagingAndZoomTest, ASwipeTurnsOnePageInDragStepsAndSettles) {
  auto screen = std::make_shared<PagesScreen>();
  show(screen);
  EXPECT_TRUE(screen->pages->swipePage(1, 0));
  EXPECT_EQ(screen->pages->contentOffset().x, 300);
  // One page of 300 is crossed in four drag steps of 75, each reported to scrollViewDidScroll,
  // before the dragging and decelerating calls end the turn.
  EXPECT_EQ(screen->log->offsets, (std::vector<float>{75, 150, 225, 300}));
  EXPECT_EQ(screen->log->calls, (std::vector<std::string>{"willBeginDragging", "didEndDragging", "didEndDecelerating"}));
  EXPECT_TRUE(screen->pages->swipePage(1, 0));
  // At offset 600 there is no further page, so the swipe reports false and nothing moves. With
  // paging turned off, swipePage refuses even a possible turn.
  EXPECT_FALSE(screen->pages->swipePage(1, 0));  // the last page
  EXPECT_TRUE(screen->pages->swipePage(-1, 0));
  EXPECT_EQ(screen->pages->contentOffset().x, 300);
  screen->pages->setPagingEnabled(false);
  EXPECT_FALSE(screen->pages->swipePage(-1, 0));
}

TEST_F(PagingAndZoomTest, ScriptsAndArrowKeysSwipe) {
  auto screen = std::make_shared<PagesScreen>();
  show(screen);
  std::ostringstream out;
  ScriptRunner runner(window(), out, [this](double s) { advance(s); });
  // Swipe left shows the next page (+300) and swipe right the previous one: 0 → 300 → 600 → 300.
  // Swipe up reaches the screen's recognizer, and after each command the runner prints the text
  // now on screen.
  std::istringstream script("swipe left\nswipe left\nswipe right\nswipe up\n");
  Error error;
  ASSERT_TRUE(runner.run(script, &error)) << error.message;
  EXPECT_EQ(screen->pages->contentOffset().x, 300);
  EXPECT_EQ(screen->swipesUp, 1);
  EXPECT_NE(out.str().find("$ swipe left\n  Page 2\n"), std::string::npos) << out.str();
  Error stuck;
  std::istringstream down("swipe down\n");
  // Nothing takes a downward swipe, so run fails, and the error message says so.
  EXPECT_FALSE(runner.run(down, &stuck));
  EXPECT_NE(stuck.message.find("Nothing moves for that swipe"), std::string::npos);

  using Key = TerminalDriver::Key;
  // "\x1b[C" and "\x1b[D" are the ANSI cursor-right and cursor-left sequences, parsed into key
  // presses with no text.
  EXPECT_EQ(TerminalDriver::parseKeys("\x1b[C\x1b[D"),
            (std::vector<TerminalDriver::KeyPress>{{Key::Right, ""}, {Key::Left, ""}}));
  TerminalDriver terminal(window(), out);
  // Right turns to the next page like a left swipe: 300 → 600. Two Lefts return to 0, and a third
  // Left has nowhere to go, so the frame shows the failure after "!".
  terminal.handle({Key::Right, ""});
  EXPECT_EQ(screen->pages->contentOffset().x, 600);
  terminal.handle({Key::Left, ""});
  terminal.handle({Key::Left, ""});
  EXPECT_EQ(screen->pages->contentOffset().x, 0);
  terminal.handle({Key::Left, ""});
  EXPECT_NE(terminal.frame().find("! Nothing moves for that swipe"), std::string::npos);
}

// Only pages a person sees take a swipe: not under a child screen laid over
// them (a grid), not out of the window.
TEST_F(PagingAndZoomTest, PagesUnderAChildScreenOrOutOfTheWindowTakeNoSwipe) {
  auto screen = std::make_shared<PagesScreen>();
  show(screen);
  auto grid = std::make_shared<ViewController>();
  // The grid covers the whole screen in opaque white, so the pages beneath are hidden and refuse
  // the left swipe, while the upward swipe still reaches the screen's own recognizer.
  grid->view()->setFrame(screen->view()->bounds());
  grid->view()->setBackgroundColor(Color::white());
  screen->addChild(grid);
  screen->view()->addSubview(grid->view());
  ScreenDriver driver(window());
  Error error;
  EXPECT_FALSE(driver.swipe(SwipeGestureRecognizer::Direction::Left, &error));
  EXPECT_EQ(screen->pages->contentOffset().x, 0);
  EXPECT_TRUE(driver.swipe(SwipeGestureRecognizer::Direction::Up, &error)) << error.message;  // the screen's own swipe

  grid->view()->setBackgroundColor(Color::clear());  // the pages show through
  EXPECT_TRUE(driver.swipe(SwipeGestureRecognizer::Direction::Left, &error)) << error.message;
  EXPECT_EQ(screen->pages->contentOffset().x, 300);
  grid->view()->removeFromSuperview();

  // Moved to y −1000, the pages lie entirely above the window, so a swipe cannot reach them and
  // the offset stays at 300.
  screen->pages->setFrame(Rect(0, -1000, 300, 400));  // moved off the window
  EXPECT_FALSE(driver.swipe(SwipeGestureRecognizer::Direction::Left, &error));
  EXPECT_EQ(screen->pages->contentOffset().x, 300);
}

// What was handed to the system shows until the next action: a page turned
// by Right (or a script's swipe) is one.
TEST_F(PagingAndZoomTest, TurningAPageClearsWhatWasHandedOverBefore) {
  auto screen = std::make_shared<PagesScreen>();
  show(screen);
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  terminal.handle({TerminalDriver::Key::Backspace, ""});  // an action that does nothing
  Application::shared().noteHandedOver("sent mail: Notice 1");
  // The handed-over note shows in the frame until the next action; a page turned by Right counts
  // as one and clears it.
  ASSERT_NE(terminal.frame().find("(sent mail: Notice 1)"), std::string::npos) << terminal.frame();
  terminal.handle({TerminalDriver::Key::Right, ""});
  ASSERT_EQ(screen->pages->contentOffset().x, 300);
  EXPECT_EQ(terminal.frame().find("(sent mail"), std::string::npos) << terminal.frame();

  Application::shared().noteHandedOver("sent mail: Notice 2");
  ScreenDriver driver(window());
  // A swipe sent through ScreenDriver clears the note in the same way.
  ASSERT_TRUE(driver.swipe(SwipeGestureRecognizer::Direction::Left, nullptr));
  EXPECT_EQ(driver.draw().find("(sent mail"), std::string::npos) << driver.draw();
}

TEST_F(PagingAndZoomTest, ZoomScalesTheZoomingViewAndZoomToRectCentresTheRectangle) {
  auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 300, 400));
  auto log = std::make_shared<ScrollLog>();
  log->zoomed = std::make_shared<View>(Rect(0, 0, 600, 800));
  scroll->addSubview(log->zoomed);
  scroll->setScrollDelegate(log);
  // Set in code, a scale is taken as it is, outside the limits too.
  scroll->setZoomLimits(1, 3);
  // 0.1 is below the lower limit of 1 but is kept as given, and the zooming view is scaled to 600
  // × 0.1 by 800 × 0.1 = 60 × 80.
  scroll->setZoomScale(0.1f);
  EXPECT_FLOAT_EQ(scroll->zoomScale(), 0.1f);
  EXPECT_EQ(log->zoomed->frame().size, (Size{60, 80}));
  scroll->setZoomScale(1);
  EXPECT_EQ(scroll->contentSize(), (Size{600, 800}));
  // A person's pinch stays within the limits.
  log->calls.clear();
  // A pinch by 10 would pass the upper limit, so it stops at 3, and zooming begins with
  // willBeginZooming.
  scroll->pinch(10);
  EXPECT_FLOAT_EQ(scroll->zoomScale(), 3);
  EXPECT_EQ(log->calls.front(), "willBeginZooming");
  scroll->setZoomScale(1);
  // Zoom to a 100 x 100 square about (250, 350): scale 3 (the limit), the square's centre in the middle.
  scroll->zoomToRect(Rect(200, 300, 100, 100), true);
  EXPECT_FLOAT_EQ(scroll->zoomScale(), 3);
  // The centre (250, 350) at scale 3 is (750, 1050). Subtracting half the 300 × 400 view gives the
  // offset (600, 850).
  EXPECT_EQ(scroll->contentOffset(), (Point{250 * 3 - 150, 350 * 3 - 200}));
  EXPECT_EQ(scroll->lastZoomRect(), Rect(200, 300, 100, 100));
  // Near the content's edge the offset stays within the content.
  scroll->setZoomScale(1);
  scroll->zoomToRect(Rect(0, 0, 150, 200), false);
  // The expected scale 2 equals 300 / 150 and 400 / 200. The rectangle's centre (75, 100) at scale
  // 2 is (150, 200), and minus half the view that gives offset (0, 0), the content's corner.
  EXPECT_FLOAT_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

// Counts the touches that reach it, by tap count.
class TouchCounter : public View {
 public:
  using View::View;
  // Each ended touch as its tap count and its location in this view's own coordinates.
  std::vector<std::pair<int, Point>> ended;
  void touchEnded(const Touch& touch) override {
    ended.emplace_back(touch.tapCount, touch.locationIn(*this));
    // Passing the touch on to View sends it up the responder chain, which is how outer records it
    // too.
    View::touchEnded(touch);
  }
};

TEST_F(PagingAndZoomTest, TapsEndWithRisingCountsAndReachTheNextResponder) {
  auto outer = std::make_shared<TouchCounter>(Rect(0, 0, 300, 400));
  auto scroll = std::make_shared<ScrollView>(Rect(10, 20, 200, 200));
  scroll->setContentSize(Size{400, 400});
  auto inner = std::make_shared<TouchCounter>(Rect(50, 60, 100, 100));
  outer->addSubview(scroll);
  scroll->addSubview(inner);
  scroll->setContentOffset(Point{30, 40});
  // A double tap ends two touches, with tap counts 1 and then 2, both at the same point.
  inner->tapAt(Point{5, 6}, 2);
  ASSERT_EQ(inner->ended.size(), 2u);
  EXPECT_EQ(inner->ended[0], std::make_pair(1, Point{5, 6}));
  EXPECT_EQ(inner->ended[1], std::make_pair(2, Point{5, 6}));
  // The superview chain gets them too, in its own coordinates.
  ASSERT_EQ(outer->ended.size(), 2u);
  // 10 + 50 − 30 + 5 = 35 and 20 + 60 − 40 + 6 = 46: the scroll view's origin, plus inner's
  // origin, minus the content offset, plus the tap point.
  EXPECT_EQ(outer->ended[1], std::make_pair(2, Point{10 + 50 - 30 + 5, 20 + 60 - 40 + 6}));
}

TEST_F(PagingAndZoomTest, DelayedCallsRunLaterUnlessTheirTargetWithdrawsThem) {
  int a = 0, b = 0;
  // Calls are kept per target pointer, so the two calls for &a and the one for &b are counted and
  // withdrawn separately.
  DelayedCalls::perform(&a, 0.2, [&] { ++a; });
  DelayedCalls::perform(&a, 0.5, [&] { ++a; });
  DelayedCalls::perform(&b, 0.2, [&] { ++b; });
  EXPECT_EQ(DelayedCalls::pendingCount(&a), 2u);
  advance(0.1);
  // At 0.1 seconds neither of a's calls is due yet, so cancelAll drops both and a stays 0. b's
  // call runs at 0.2 seconds and then leaves the pending list.
  DelayedCalls::cancelAll(&a);
  EXPECT_EQ(DelayedCalls::pendingCount(&a), 0u);
  advance(1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(DelayedCalls::pendingCount(&b), 0u);
}

TEST_F(PagingAndZoomTest, PicturesAreReadByTheirLabelAndABarWithoutItemsShowsWhatLiesOnIt) {
  auto screen = std::make_shared<ViewController>();
  show(screen);
  screen->view()->addSubview(std::make_shared<ImageView>(Rect(0, 0, 100, 100), Image::named("plain.png")));
  auto labelled = std::make_shared<ImageView>(Rect(0, 110, 100, 100), Image::named("harbour.jpg", Size{750, 500}));
  labelled->setAccessibilityLabel("picture harbour.jpg 750x500");
  screen->view()->addSubview(labelled);
  auto bar = std::make_shared<Toolbar>(Rect(0, 300, 375, 44));
  bar->addSubview(std::make_shared<Label>(Rect(10, 0, 355, 44), "Boats on the quay"));
  screen->view()->addSubview(bar);
  // The unlabelled picture adds no line, the labelled one shows its label in parentheses, and the
  // toolbar, having no items, shows the label lying on it; each line is indented by two spaces.
  EXPECT_EQ(TextScreen(window()).render(), "  (picture harbour.jpg 750x500)\n  Boats on the quay\n");
}

}  // namespace
}  // namespace kestrova
