#include "feedscreens/LumoPagesFilterRows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestrova {
namespace {

LumoPagesFilterPtr filter(int32_t id, const std::string& name, const std::string& type = "choice") {
  auto made = std::make_shared<LumoPagesFilter>();
  made->filterId = id;
  made->name = name;
  made->type = type;
  return made;
}

LumoPagesFilterPtr range(int32_t id, float low, float high, int32_t precision) {
  auto made = filter(id, "Price", "range");
  made->minValue = made->selectedMinValue = low;
  made->maxValue = made->selectedMaxValue = high;
  made->rangeDecimalPrecision = precision;
  return made;
}

std::string types(const LumoPagesFilterRows& rows) { return std::string(rows.types().begin(), rows.types().end()); }

TEST(LumoPagesFilterRowsTest, SliderValuesRoundHalvesAwayFromZeroInDouble) {
  const struct {
    double value;
    int32_t precision;
    double rounded;
  } cases[] = {
      {3.6, 0, 4},      {-2.5, 0, -3},     {2.5, 0, 3},     {0.5, -1, 1},      {-0.4, 0, -0},
      {1.234, 2, 1.23}, {1.236, 2, 1.24},  {1.25, 1, 1.3},  {-1.25, 1, -1.3},  {12345.678, 3, 12345.678},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(LumoPagesFilterRows::roundedSliderValue(c.value, c.precision), c.rounded)
        << c.value << " at " << c.precision;
  }
  // A float from the slider is widened first: 1.235f is a little above 1.235.
  EXPECT_DOUBLE_EQ(LumoPagesFilterRows::roundedSliderValue(1.235f, 2), 1.24);
}

class FilterRowsFixture : public ::testing::Test {
 protected:
  LumoPagesFilterPtr colour = filter(200, "Colour");
  LumoPagesFilterPtr red = filter(201, "Red");
  LumoPagesFilterPtr blue = filter(202, "Blue");
  LumoPagesFilterPtr price = range(100, 5, 25, 0);
  LumoPagesFilterPtr five = filter(101, "5");
  LumoPagesFilterPtr free = filter(300, "Free");
  LumoPagesFilterRows::Parents parents{colour, price, free};
  LumoPagesFilterRows::Children children{{red, blue}, {five}, {}};
  LumoPagesFilterRows rows;

  void SetUp() override { rows.rebuild(parents, children); }
};

TEST_F(FilterRowsFixture, EveryParentStartsOpenAndTogglesByIdentity) {
  EXPECT_EQ(types(rows), "pccprs");
  EXPECT_TRUE(rows.isOpen(0));
  EXPECT_TRUE(rows.isOpen(3));
  EXPECT_FALSE(rows.isOpen(5));

  ASSERT_TRUE(rows.toggleParent(0, parents, children));
  EXPECT_EQ(types(rows), "pprs");
  ASSERT_TRUE(rows.toggleParent(1, parents, children));  // the range row goes
  EXPECT_EQ(types(rows), "pps");
  ASSERT_TRUE(rows.toggleParent(0, parents, children));
  EXPECT_EQ(types(rows), "pccps");
  ASSERT_EQ(rows.filters().size(), 5u);
  EXPECT_EQ(rows.filters()[2], blue);
  EXPECT_FALSE(rows.toggleParent(1, parents, children));  // a child row
  EXPECT_FALSE(rows.toggleParent(4, parents, children));  // a single row

  // A parent no longer among the controller's filters ignores taps, even
  // when a filter of the same id and name stands there.
  LumoPagesFilterRows::Parents replaced{filter(200, "Colour"), price, free};
  EXPECT_FALSE(rows.toggleParent(0, replaced, children));
  EXPECT_EQ(types(rows), "pccps");
}

TEST_F(FilterRowsFixture, ClosingWalksOnlyAsFarAsTheChildrenInUseWithinTheRows) {
  // The controller now has a third colour in use that has no row yet:
  // closing walks three rows on, clamped to the rows there are, and takes only children.
  LumoPagesFilterRows::Children more{{red, blue, filter(203, "Green")}, {five}, {}};
  ASSERT_TRUE(rows.toggleParent(0, parents, more));
  EXPECT_EQ(types(rows), "pprs");
  LumoPagesFilterRows single;
  single.rebuild({colour}, {{red, blue}});
  ASSERT_TRUE(single.toggleParent(0, {colour}, {{red, blue, filter(203, "Green"), filter(204, "Grey")}}));
  EXPECT_EQ(types(single), "p");
}

TEST_F(FilterRowsFixture, TheSelectionIsByIdentityAndSelectAllLeavesRangesAtTheirEnds) {
  rows.toggle(red);
  rows.toggle(free);
  EXPECT_TRUE(rows.isSelected(*red));
  EXPECT_FALSE(rows.isSelected(*filter(201, "Red")));
  rows.toggle(red);
  EXPECT_EQ(rows.selection(), (std::vector<LumoPagesFilterPtr>{free}));

  price->selectedMinValue = 15;
  rows.toggle(price);
  rows.selectAll(parents, children);
  EXPECT_EQ(rows.selection(), (std::vector<LumoPagesFilterPtr>{red, blue, free}));
  EXPECT_EQ(price->selectedMinValue, 5);

  price->selectedMaxValue = 15;
  rows.toggle(price);
  rows.unselectAll();
  EXPECT_TRUE(rows.selection().empty());
  EXPECT_EQ(price->selectedMaxValue, 25);

  // From what the controller applied: a range it did not apply is put back.
  price->selectedMinValue = 10;
  rows.takeSelection(parents, children, [&](const LumoPagesFilterPtr& f) { return f == blue || f == free; });
  EXPECT_EQ(rows.selection(), (std::vector<LumoPagesFilterPtr>{blue, free}));
  EXPECT_EQ(price->selectedMinValue, 5);
}

TEST_F(FilterRowsFixture, ASliderSetsItsFilterAndJoinsTheSelectionByIdUnlessAtItsFullRange) {
  const int rangeRow = 4;
  ASSERT_EQ(rows.type(rangeRow), LumoPagesFilterRows::kRange);
  EXPECT_FALSE(rows.slide(-1, 5, 10));
  EXPECT_FALSE(rows.slide(0, 5, 10));  // a parent row
  EXPECT_FALSE(rows.slide(99, 5, 10));

  ASSERT_TRUE(rows.slide(rangeRow, 5.4f, 14.6f));
  EXPECT_EQ(price->selectedMinValue, 5);
  EXPECT_EQ(price->selectedMaxValue, 15);
  EXPECT_EQ(rows.selection(), (std::vector<LumoPagesFilterPtr>{price}));
  ASSERT_TRUE(rows.slide(rangeRow, 6, 15));
  EXPECT_EQ(rows.selection().size(), 1u);  // already there

  // Matched by id: a copy of the filter in the selection counts as it.
  LumoPagesFilterRows other;
  other.rebuild(parents, children);
  auto copy = std::make_shared<LumoPagesFilter>(*price);
  other.toggle(copy);
  ASSERT_TRUE(other.slide(rangeRow, 4.6f, 25.2f));  // back at the full range
  EXPECT_TRUE(other.selection().empty());
}

}  // namespace
}  // namespace kestrova
