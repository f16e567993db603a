/*
 * Exercises a range slider from three sides: direct calls to `slideTo` and `nudge`, a `TextScreen`
 * rendering with a `ScriptRunner` driving it, and a `TerminalDriver` moving its cursor through a
 * table row. The fixture builds each slider the same way and hands it one shared `Reports`
 * delegate, so each test can read back every (lower, upper) pair the slider announced, in order.
 * Several tests widen the range after `priceSlider` returns, which changes what one step or nudge
 * amounts to.
 */
#include "platform/ui/RangeSlider.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/TextScreen.h"
#include "tests/ui/UiTest.h"
#include "testkit/TerminalCursor.h"

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

class RangeSliderTest : public test::UiTest {
 protected:
  // Keeps every pair the slider reports, in arrival order, so a test can compare the whole history
  // in one expectation.
  struct Reports : RangeSliderDelegate {
    std::vector<std::pair<float, float>> pairs;
    void rangeSliderValueDidChange(RangeSlider&, float lower, float upper) override { pairs.emplace_back(lower, upper); }
  };

  // Range 5 to 25, both handles at the ends, steps of 5 with snapping on. The slider is not yet in
  // any view: the caller places it.
  std::shared_ptr<RangeSlider> priceSlider() {
    auto slider = std::make_shared<RangeSlider>(Rect(0, 10, 300, 40));
    slider->setAccessibilityLabel("Price");
    slider->setRange(5, 25);
    slider->setValues(5, 25);
    slider->setStep(5);
    slider->setSnapsToStep(true);
    slider->setDelegate(reports);
    return slider;
  }

  std::shared_ptr<Reports> reports = std::make_shared<Reports>();
};

TEST_F(RangeSliderTest, APersonsDragSnapsToTheStepAndReportsTheNewPair) {
  auto slider = priceSlider();
  int actions = 0;
  slider->addTarget(Control::Event::ValueChanged, [&](Control&) { ++actions; });
  // With snapping, 7.4 lands on 5 and 21 on 20, giving the first report {5, 20}.
  ASSERT_TRUE(slider->slideTo(7.4f, 21));
  EXPECT_FLOAT_EQ(slider->lowerValue(), 5);
  EXPECT_FLOAT_EQ(slider->upperValue(), 20);
  ASSERT_TRUE(slider->nudge(RangeSlider::Handle::Lower, 1));
  ASSERT_TRUE(slider->nudge(RangeSlider::Handle::Upper, 1));
  // Upper is already 25, yet the slider still reports {10, 25} and fires its action, so there are
  // four reports and four actions.
  ASSERT_TRUE(slider->nudge(RangeSlider::Handle::Upper, 1));  // stops at the maximum
  EXPECT_EQ(reports->pairs, (std::vector<std::pair<float, float>>{{5, 20}, {10, 20}, {10, 25}, {10, 25}}));
  EXPECT_EQ(actions, 4);

  // Values set in code reach neither the delegate nor the targets, so the count stays at 4.
  slider->setValues(15, 15);  // in code: no report
  EXPECT_EQ(reports->pairs.size(), 4u);
  slider->setSnapsToStep(false);
  slider->setStep(0);
  ASSERT_TRUE(slider->slideTo(7.4f, 21));
  EXPECT_FLOAT_EQ(slider->lowerValue(), 7.4f);
  // With no step, one nudge is a tenth of the range 5 to 25, which is 2: 7.4 becomes 5.4.
  ASSERT_TRUE(slider->nudge(RangeSlider::Handle::Lower, -1));  // a tenth of the range
  EXPECT_FLOAT_EQ(slider->lowerValue(), 5.4f);
  // A disabled slider refuses the drag, returns false and keeps its value.
  slider->setEnabled(false);
  EXPECT_FALSE(slider->slideTo(5, 25));
  EXPECT_FLOAT_EQ(slider->lowerValue(), 5.4f);
}

TEST_F(RangeSliderTest, TheTextShowsFormattedValuesWithNudgeButtonsThatScriptsCanPress) {
  auto screen = std::make_shared<ViewController>();
  show(screen);
  auto slider = priceSlider();
  auto formatter = std::make_shared<NumberFormatter>();
  formatter->setMaximumFractionDigits(1);
  slider->setNumberFormatter(formatter);
  // The formatter groups thousands, so 2500 shows as "2,500".
  slider->setRange(0, 2500);
  slider->setValues(0, 2500);
  screen->view()->addSubview(slider);
  // An image with no accessibility label is left out of the text; the labelled one shows in
  // parentheses.
  auto picture = std::make_shared<ImageView>(Rect(0, 60, 40, 40), Image::named("dot.png"));
  screen->view()->addSubview(picture);
  auto named = std::make_shared<ImageView>(Rect(0, 110, 40, 40), Image::named("pizza.jpg"));
  named->setAccessibilityLabel("picture pizza.jpg");
  screen->view()->addSubview(named);

  TextScreen text(window());
  EXPECT_EQ(text.render(), "  <Price 0 [-] [+] to 2,500 [-] [+]>\n  (picture pizza.jpg)\n");
  // The four targets are the nudge buttons; the fourth is the upper handle's [+].
  ASSERT_EQ(text.targets().size(), 4u);
  EXPECT_EQ(text.targets()[3].label, "Price to +");

  std::ostringstream out;
  ScriptRunner runner(window(), out);
  Error error;
  // Lower goes from 0 to 5, which becomes the first recorded pair (5, 2500) checked below.
  ASSERT_TRUE(runner.runLine("tap \"Price from +\"", &error)) << error.message;
  ASSERT_TRUE(runner.runLine("slide \"Price\" 1000 1502.5", &error)) << error.message;
  EXPECT_FLOAT_EQ(slider->lowerValue(), 1000);
  // 1502.5 lies midway between 1500 and 1505 and snaps up to 1505.
  EXPECT_FLOAT_EQ(slider->upperValue(), 1505);  // snapped to the step of 5
  EXPECT_NE(out.str().find("<Price 1,000 [-] [+] to 1,505 [-] [+]>"), std::string::npos);
  EXPECT_EQ(reports->pairs.front(), std::make_pair(5.0f, 2500.0f));
  // An unknown name, a missing upper value and an unquoted name each make the line fail.
  EXPECT_FALSE(runner.runLine("slide \"Weight\" 1 2", &error));
  EXPECT_EQ(error.message, "No \"Weight\" slider on the screen");
  EXPECT_FALSE(runner.runLine("slide \"Price\" 1", &error));
  EXPECT_FALSE(runner.runLine("slide Price 1 2", &error));

  slider->setEnabled(false);
  // Once disabled, the slider's [-] and [+] buttons drop out of its text.
  EXPECT_EQ(text.render(), "  <Price 1,000 to 1,505>\n  (picture pizza.jpg)\n");
}

// A filter panel: a row with a text, then a row with a range slider across
// it; pressing a row does nothing.
class FilterPanel : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit FilterPanel(std::shared_ptr<RangeSlider> slider) : slider_(std::move(slider)) {}
  void loadView() override {
    ViewController::loadView();
    table_ = std::make_shared<TableView>(Rect(0, 0, 375, 400));
    table_->setRowHeight(50);
    view()->addSubview(table_);
  }
  void viewDidLoad() override {
    table_->setDataSource(sharedAs<TableViewDataSource>());
    table_->setDelegate(sharedAs<TableViewDelegate>());
  }
  int numberOfRows(TableView&, int) override { return 2; }
  // No cell is reused: each call makes a new one, and row 1 moves the shared slider into it with a
  // new frame.
  std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
    auto cell = TableViewCell::make(TableViewCell::Style::Default, {});
    if (ip.row == 0) {
      cell->textLabel().setText("Topic");
    } else {
      slider_->setFrame(Rect(10, 5, 340, 40));
      cell->contentView()->addSubview(slider_);
    }
    return cell;
  }

 private:
  std::shared_ptr<RangeSlider> slider_;
  std::shared_ptr<TableView> table_;
};

// In the terminal, Enter on a handle's [+] in a list's row steps the value,
// and the cursor stays on that [+], though the row now reads otherwise: a
// second Enter steps it again.
TEST_F(RangeSliderTest, TheCursorStaysOnAPressedNudgeButtonInAListsRow) {
  // Each Enter on "Price from +" moves the lower value by 5: 0, then 5, then 10.
  auto slider = priceSlider();
  slider->setRange(0, 25);
  slider->setValues(0, 25);
  show(NavigationController::make(std::make_shared<FilterPanel>(slider)));
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  for (int i = 0; i < 10 && test::TerminalCursor::label(terminal) != "Price from +"; ++i) {
    terminal.handle({TerminalDriver::Key::Down, ""});
  }
  ASSERT_EQ(test::TerminalCursor::label(terminal), "Price from +") << terminal.frame();
  terminal.handle({TerminalDriver::Key::Enter, ""});
  EXPECT_FLOAT_EQ(slider->lowerValue(), 5);
  EXPECT_EQ(test::TerminalCursor::label(terminal), "Price from +") << terminal.frame();
  terminal.handle({TerminalDriver::Key::Enter, ""});
  EXPECT_FLOAT_EQ(slider->lowerValue(), 10);
  // The cursor's line shows the mark closing just before [+], so the cursor still sits on that
  // button.
  EXPECT_NE(test::TerminalCursor::line(terminal.frame()).find("<Price 10 [-]>[+] to 25"), std::string::npos)
      << terminal.frame();
}

}  // namespace
}  // namespace kestrova
