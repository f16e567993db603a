/*
 * Checks that the platform controls act on a person's input and stay consistent when code sets
 * their values. Each test builds its controls, counts ValueChanged or TouchUpInside callbacks, or
 * delegate calls, and drives them with tap, toggle or typing calls. Values set from code fire no
 * callbacks. Input to disabled or hidden controls returns false.
 */
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TextView.h"
#include "tests/ui/UiTest.h"

namespace kestrova {
namespace {

// Adds nothing to UiTest; it exists so that each case runs under that fixture's setup.
class ControlTest : public test::UiTest {};

TEST_F(ControlTest, AButtonShowsItsStatesValueAndTapsOnlyWhenItAcceptsTouches) {
  auto button = Button::make();
  button->setTitle("Save");
  button->setTitle("Saved", Button::State::Selected);
  int taps = 0;
  button->addTarget(Control::Event::TouchUpInside, [&](Control&) { ++taps; });
  EXPECT_EQ(button->currentTitle(), "Save");
  button->setSelected(true);
  EXPECT_EQ(button->currentTitle(), "Saved");
  // Disabled outranks selected. With no title set for the disabled state, the button falls back to
  // the normal one.
  button->setEnabled(false);
  EXPECT_EQ(button->currentTitle(), "Save");  // no disabled title: the normal one
  EXPECT_FALSE(button->tap());
  button->setEnabled(true);
  button->setHidden(true);
  EXPECT_FALSE(button->tap());
  button->setHidden(false);
  // Only this tap, while enabled and visible, reaches the target, so the count is 1.
  EXPECT_TRUE(button->tap());
  EXPECT_EQ(taps, 1);
}

TEST_F(ControlTest, SegmentsAndTabsReportOnlyAPersonsChoice) {
  auto made = std::make_shared<SegmentedControl>(std::vector<std::string>{"Name", "Street", "Phone"});
  SegmentedControl& segments = *made;
  int changes = 0;
  segments.addTarget(Control::Event::ValueChanged, [&](Control&) { ++changes; });
  // Selecting from code fires no ValueChanged, so changes stays at 0 here.
  segments.setSelectedSegmentIndex(1);
  segments.setSegmentEnabled(false, 2);
  EXPECT_FALSE(segments.tapSegment(2));
  EXPECT_TRUE(segments.tapSegment(1));  // already selected: no change
  EXPECT_TRUE(segments.tapSegment(0));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(segments.selectedSegmentIndex(), 0);
  // An index past the three segments clears the selection rather than being clamped.
  segments.setSelectedSegmentIndex(7);
  EXPECT_EQ(segments.selectedSegmentIndex(), SegmentedControl::NoSegment);

  struct Tabs : TabBarDelegate {
    std::vector<int> tags;
    void tabBarDidSelectItem(TabBar&, const TabBarItem& item, size_t) override { tags.push_back(item.tag); }
  };
  auto delegate = std::make_shared<Tabs>();
  auto tabs = std::make_shared<TabBar>();
  TabBarItem a, b;
  a.title = "A";
  a.tag = 10;
  b.title = "B";
  b.tag = 20;
  b.enabled = false;
  tabs->setItems({a, b});
  tabs->setDelegate(delegate);
  // Setting the index from code does not call the delegate, yet tapping the already selected item
  // 0 does, unlike a segment tap.
  tabs->setSelectedIndex(0);
  EXPECT_FALSE(tabs->tapItem(1));
  EXPECT_TRUE(tabs->tapItem(0));
  EXPECT_EQ(delegate->tags, std::vector<int>{10});
}

TEST_F(ControlTest, SwitchesAndSlidersKeepTheirValuesInRange) {
  auto toggle = std::make_shared<Switch>();
  int changes = 0;
  toggle->addTarget(Control::Event::ValueChanged, [&](Control&) { ++changes; });
  // setOn from code stays silent; only toggle() counts as a change.
  toggle->setOn(true);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(toggle->toggle());
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(changes, 1);

  auto range = std::make_shared<RangeSlider>();
  range->setRange(0, 100);
  // A lower value above the upper raises the upper to match, giving 80 and 80.
  range->setValues(80, 20);  // the upper never below the lower
  EXPECT_FLOAT_EQ(range->lowerValue(), 80);
  EXPECT_FLOAT_EQ(range->upperValue(), 80);
  // Both ends are clamped to the range: -5 becomes 0 and 500 becomes 100.
  range->setValues(-5, 500);
  EXPECT_FLOAT_EQ(range->lowerValue(), 0);
  EXPECT_FLOAT_EQ(range->upperValue(), 100);
}

TEST_F(ControlTest, ATextViewReportsTypingAndReturnAddsALine) {
  struct Changes : TextViewDelegate {
    int count = 0;
    void textViewDidChange(TextView&) override { ++count; }
  };
  auto delegate = std::make_shared<Changes>();
  auto text = std::make_shared<TextView>(Rect(0, 0, 100, 100));
  text->setDelegate(delegate);
  ASSERT_TRUE(text->becomeFirstResponder());
  text->insertText("ab");
  text->returnKeyPressed();
  text->deleteBackward();
  text->deleteBackward();
  EXPECT_EQ(text->text(), "a");
  // The four changes are insert "ab", the newline from return, then two deletes that remove the
  // newline and "b".
  EXPECT_EQ(delegate->count, 4);  // "ab" pasted is one change
  // A read-only view ignores inserted text, so "a" stays.
  text->setEditable(false);
  text->insertText("x");
  EXPECT_EQ(text->text(), "a");
}

TEST_F(ControlTest, ASpinnersStyleGivesItsSizeAndAScaleStretchesItAboutItsCentre) {
  ActivityIndicator large(ActivityIndicator::Style::WhiteLarge);
  EXPECT_EQ(large.frame(), Rect(0, 0, 37, 37));
  EXPECT_EQ(ActivityIndicator(ActivityIndicator::Style::Gray).frame(), Rect(0, 0, 20, 20));
  large.setFrame(Rect(100, 200, 37, 37));
  large.setScale(2, 2);
  // Scaling keeps the centre at (118.5, 218.5). Doubling 37 gives 74, and 118.5 - 37 = 81.5.
  EXPECT_EQ(large.frame(), Rect(81.5f, 181.5f, 74, 74));
  EXPECT_EQ(large.scale(), (Size{2, 2}));
  large.setScale(1, 0.5f);  // replaces the scale, it does not multiply it
  // Height 37 × 0.5 = 18.5 about centre y 218.5 gives y = 218.5 - 9.25 = 209.25.
  EXPECT_EQ(large.frame(), Rect(100, 209.25f, 37, 18.5f));
  large.setScale(0, 2);  // no size can come back from nothing
  EXPECT_EQ(large.scale(), (Size{1, 0.5f}));
  large.setStyle(ActivityIndicator::Style::Gray);
  EXPECT_EQ(large.style(), ActivityIndicator::Style::Gray);
}

}  // namespace
}  // namespace kestrova
