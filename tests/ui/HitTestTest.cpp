/*
 * Tests that a tap or hit test at a point in the window reaches the right view. A full-width cover
 * added over a button takes the point until it is hidden, made transparent or made
 * non-interactive. Content inside a scroll view is found where its offset shows it. Before each
 * test the fixture shows a screen holding a button that counts TouchUpInside taps.
 */
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/ui/UiTest.h"

namespace kestrova {
namespace {

// A touch goes to the deepest view under it that takes touches, the last
// added first; hidden, transparent and non-interactive views let it through.
class HitTestTest : public test::UiTest {
 protected:
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  // The frame spans y 100 to 140, so the test point (20, 110) lands inside it.
  std::shared_ptr<Button> below = Button::make(Button::Type::System, Rect(10, 100, 200, 40));
  int taps = 0;

  void SetUp() override {
    UiTest::SetUp();
    show(screen);
    below->setTitle("Below");
    below->addTarget(Control::Event::TouchUpInside, [this](Control&) { ++taps; });
    screen->view()->addSubview(below);
  }
};

TEST_F(HitTestTest, TheTopmostViewThatTakesTouchesIsHit) {
  auto cover = std::make_shared<View>(Rect(0, 80, 375, 100));
  screen->view()->addSubview(cover);
  // The cover spans y 80 to 180 and is added after the button, so it is checked first and wins at
  // (20, 110).
  EXPECT_EQ(window()->hitTest(Point{20, 110}), cover);
  // A plain View is hit but does nothing with the tap, so tap reports false and the button's count
  // stays 0.
  EXPECT_FALSE(window()->tap(Point{20, 110}));
  EXPECT_EQ(taps, 0);

  for (auto passThrough : std::vector<std::function<void()>>{[&] { cover->setHidden(true); },
                                                              [&] { cover->setAlpha(0); },
                                                              [&] { cover->setUserInteractionEnabled(false); }}) {
    // All three properties are reset on each pass so each case is tested alone; otherwise an
    // earlier case would still be letting the touch through.
    cover->setHidden(false);
    cover->setAlpha(1);
    cover->setUserInteractionEnabled(true);
    passThrough();
    EXPECT_EQ(window()->hitTest(Point{20, 110}), below);
  }
  // The last case left the cover non-interactive, so the tap reaches the button.
  EXPECT_TRUE(window()->tap(Point{20, 110}));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(window()->hitTest(Point{400, 110}), nullptr);  // outside the window
}

// Points are taken through each view's frame and its scrolled bounds.
TEST_F(HitTestTest, ScrolledContentAndTapGesturesAreFoundWhereTheyAreShown) {
  auto scroll = std::make_shared<ScrollView>(Rect(0, 200, 375, 100));
  scroll->setContentSize(Size{375, 1000});
  auto label = std::make_shared<View>(Rect(0, 500, 375, 40));
  std::vector<Point> tapped;
  auto gesture = std::make_shared<TapGestureRecognizer>([&tapped](GestureRecognizer& g) { tapped.push_back(g.location()); });
  label->addGestureRecognizer(gesture);
  scroll->addSubview(label);
  screen->view()->addSubview(scroll);
  // The label sits at content y 500, far below the scroll view's 100-point visible height.
  EXPECT_NE(window()->hitTest(Point{5, 210}), label);
  // With offset 490, window y 210 maps to scroll-local y 10, which is content y 500, the label's
  // top.
  scroll->setContentOffset(Point{0, 490});
  EXPECT_EQ(window()->hitTest(Point{5, 210}), label);
  EXPECT_TRUE(window()->tap(Point{5, 215}));
  ASSERT_EQ(tapped.size(), 1u);
  // Window y 215 maps to content y 505, which is y 5 inside the label. The reported location is
  // therefore in the label's own coordinates.
  EXPECT_EQ(tapped[0].y, 5);
}

}  // namespace
}  // namespace kestrova
