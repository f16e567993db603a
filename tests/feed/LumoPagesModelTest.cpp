/*
 * Unit tests for the item, section and filter models, built directly as plain values with no
 * controller or stored files. They cover how image and icon addresses are filled in from URL
 * templates, how each sort comparator orders items, the section type descriptions, a new filter's
 * defaults, the number read from a child filter's name, and how sibling filters are ordered. The
 * two helpers, itemWithImages and item, set only the fields a test reads and leave the rest at
 * their defaults.
 */
#include "feed/LumoPagesFilter.h"
#include "feed/LumoPagesInfo.h"
#include "feed/LumoPagesSectionInfo.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrova {
namespace {

LumoPagesInfo itemWithImages(std::vector<std::string> templates, std::vector<std::string> images) {
  LumoPagesInfo info;
  info.URLStrings = std::move(templates);
  info.imageNames = std::move(images);
  return info;
}

TEST(LumoPagesInfoTest, ImageAddressesFillTheFirstTemplate) {
  const auto info = itemWithImages({"https://i.test/[WIDTH]/[HEIGHT]/[FILENAME].[TYPE]", "https://other/[FILENAME]"},
                                   {"a", "b"});
  // Only the first template is expected to be used, filled with the width, the height, the image
  // name and the type "jpg". The second template is ignored.
  EXPECT_EQ(info.getImageURLStringForImageNum(0, 320, 240), "https://i.test/320/240/a.jpg");
  EXPECT_EQ(info.getImageURLStringForImageNum(1, 10, 20), "https://i.test/10/20/b.jpg");

  struct Case {
    std::string urlTemplate;
    std::string expected;
  };
  // A placeholder that appears twice is filled both times, and a template with no placeholders
  // comes back unchanged.
  const Case cases[] = {
      {"[WIDTH]x[WIDTH]", "320x320"},
      {"https://i.test/fixed.jpg", "https://i.test/fixed.jpg"},
      {"[TYPE]-[FILENAME]-[HEIGHT]", "jpg-a-240"},
      // Each step works on the result of the one before: a file name that
      // holds "[TYPE]" gets the type too, one that holds "[WIDTH]" does not.
      {"[FILENAME]", "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(itemWithImages({c.urlTemplate}, {"a"}).getImageURLStringForImageNum(0, 320, 240), c.expected)
        << c.urlTemplate;
  }
  // Tracing the expected result: [FILENAME] becomes "x[TYPE][WIDTH]", then [TYPE] becomes "jpg"
  // and [WIDTH] is left as is. So width has already been filled before the file name goes in.
  EXPECT_EQ(itemWithImages({"[FILENAME]"}, {"x[TYPE][WIDTH]"}).getImageURLStringForImageNum(0, 1, 2), "xjpg[WIDTH]");
}

TEST(LumoPagesInfoTest, ImageAddressIsNoneOutsideTheImagesOrWithoutTemplates) {
  const auto info = itemWithImages({"[FILENAME]"}, {"a", "b"});
  // Index 2 is past the two images and -1 is below them, so both are expected to give nullopt. An
  // empty template list gives nullopt too.
  EXPECT_EQ(info.getImageURLStringForImageNum(2, 1, 1), std::nullopt);
  EXPECT_EQ(info.getImageURLStringForImageNum(-1, 1, 1), std::nullopt);
  EXPECT_EQ(itemWithImages({}, {"a"}).getImageURLStringForImageNum(0, 1, 1), std::nullopt);
}

TEST(LumoPagesInfoTest, IconAddressesUsePng) {
  // Icons are expected to use the same first template with the type "png" rather than "jpg".
  LumoPagesInfo info = itemWithImages({"https://i.test/[WIDTH]x[HEIGHT]/[FILENAME].[TYPE]"}, {});
  info.iconName = "star";
  EXPECT_EQ(info.getIconURLString(48, 48), "https://i.test/48x48/star.png");
  info.URLStrings.clear();
  EXPECT_EQ(info.getIconURLString(48, 48), std::nullopt);

  LumoPagesFilter filter;
  filter.iconName = "price";
  EXPECT_EQ(filter.getIconURLString(30, 30), std::nullopt);
  filter.URLStrings = {"/[FILENAME]-[WIDTH].[TYPE]", "/unused"};
  // Height 31 does not show up in the result because this template has no [HEIGHT].
  EXPECT_EQ(filter.getIconURLString(30, 31), "/price-30.png");
}

// Sets the four fields the comparators are expected to read: premium level, default order, start
// date and title.
LumoPagesInfo item(int32_t premium, int32_t order, int32_t start, std::string title) {
  LumoPagesInfo info;
  info.premiumLevel = premium;
  info.defaultOrder = order;
  info.startDate = start;
  info.title = std::move(title);
  return info;
}

using Comparator = std::weak_ordering (LumoPagesInfo::*)(const LumoPagesInfo&) const;

struct NamedComparator {
  const char* name;
  Comparator compare;
};

// Lists every comparator so that one loop can check the premium-level rule they all share.
const NamedComparator kComparators[] = {
    {"default", &LumoPagesInfo::compareSortDefault},
    {"date descending", &LumoPagesInfo::compareSortDateDescending},
    {"date ascending", &LumoPagesInfo::compareSortDateAscending},
    {"title ascending", &LumoPagesInfo::compareSortTitleAscending},
    {"title descending", &LumoPagesInfo::compareSortTitleDescending},
};

TEST(LumoPagesInfoTest, EveryOrderPutsTheHigherPremiumLevelFirst) {
  // The premium item loses on every other key: its order is 2147483646, its start is 0 and its
  // title is "zzz". Only its higher premium level can put it first.
  const auto premium = item(2, 2147483646, 0, "zzz");
  const auto plain = item(1, 1, 1'700'000'000, "aaa");
  for (const auto& comparator : kComparators) {
    EXPECT_TRUE((premium.*comparator.compare)(plain) < 0) << comparator.name;
    EXPECT_TRUE((plain.*comparator.compare)(premium) > 0) << comparator.name;
  }
}

TEST(LumoPagesInfoTest, OrdersWithinOneLevel) {
  struct Case {
    const char* name;
    Comparator compare;
    LumoPagesInfo first;
    LumoPagesInfo second;
  };
  // Each case gives the pair in the expected order. The loop checks both directions, so a
  // comparator that answered "less" for both would fail.
  const Case cases[] = {
      {"feed order before none", &LumoPagesInfo::compareSortDefault, item(1, 5, 0, "b"),
       item(1, LumoPagesInfo::kNoDefaultOrder, 0, "a")},
      {"equal orders: upper case first", &LumoPagesInfo::compareSortDefault, item(1, 3, 0, "Z"), item(1, 3, 0, "a")},
      {"later start first", &LumoPagesInfo::compareSortDateDescending, item(1, 0, 200, "b"), item(1, 0, 100, "a")},
      {"no start is the earliest", &LumoPagesInfo::compareSortDateDescending, item(1, 0, 1, "b"), item(1, 0, 0, "a")},
      {"equal starts: by title", &LumoPagesInfo::compareSortDateDescending, item(1, 0, 7, "a"), item(1, 0, 7, "b")},
      {"earlier start first", &LumoPagesInfo::compareSortDateAscending, item(1, 0, 0, "b"), item(1, 0, 100, "a")},
      {"titles ascending", &LumoPagesInfo::compareSortTitleAscending, item(1, 9, 9, "Apple"), item(1, 0, 0, "apple")},
      {"titles descending", &LumoPagesInfo::compareSortTitleDescending, item(1, 0, 0, "b"), item(1, 9, 9, "a")},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE((c.first.*c.compare)(c.second) < 0) << c.name;
    EXPECT_TRUE((c.second.*c.compare)(c.first) > 0) << c.name;
  }
  // Two items with the same level, order and title but different starts compare equal under the
  // default order. The start date is not one of its keys.
  EXPECT_TRUE(item(1, 3, 4, "same").compareSortDefault(item(1, 3, 9, "same")) == 0);
}

TEST(LumoPagesSectionInfoTest, TypeDescriptions) {
  // Types 0 and 4 fall outside the named ones and are expected to have no description.
  const std::pair<int32_t, std::optional<std::string>> cases[] = {
      {0, std::nullopt}, {1, "Lumo Pages"}, {2, "Classifieds"}, {3, "Notifications"}, {4, std::nullopt}};
  for (const auto& [type, expected] : cases) {
    EXPECT_EQ(LumoPagesSectionInfo("s", "", type).getSectionTypeDesc(), expected) << type;
  }
}

TEST(LumoPagesFilterTest, NewFilterHasNoRange) {
  const LumoPagesFilter filter;
  // -1 in all four bounds marks a filter with no range.
  EXPECT_EQ(filter.minValue, -1);
  EXPECT_EQ(filter.maxValue, -1);
  EXPECT_EQ(filter.selectedMinValue, -1);
  EXPECT_EQ(filter.selectedMaxValue, -1);
  EXPECT_EQ(filter.rangeStep, 1);
  EXPECT_EQ(filter.rangeDecimalPrecision, 0);
  EXPECT_EQ(filter.filterId, 0);
  EXPECT_TRUE(filter.filterChildren.empty());
}

TEST(LumoPagesFilterTest, ChildValuesAreTheLeadingNumberOfTheName) {
  // The expected values cover a signed decimal with an optional exponent. An incomplete exponent
  // stops before the "e", so "1e" gives 1. Hex and "inf" give 0, and anything too large or too
  // small for a float becomes float max or 0.
  const std::pair<const char*, float> cases[] = {
      {"15", 15},   {"2.5 kg", 2.5f}, {"  -3", -3},  {"+4", 4},       {"1e3", 1000}, {".5", 0.5f}, {"5.", 5},
      {"abc", 0},   {"", 0},          {"-", 0},     {"1e", 1},       {"7e+", 7},    {"0x10", 0},  {"inf", 0},
      {"1e99", std::numeric_limits<float>::max()}, {"1e-99", 0},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(LumoPagesFilter::leadingNumber(name), value) << name;
}

TEST(LumoPagesFilterTest, SiblingsOrderByOrderThenNameBytes) {
  LumoPagesFilter b, a, upper;
  b.order = 2;
  b.name = "b";
  a.order = 1;
  a.name = "a";
  upper.order = 1;
  upper.name = "B";
  // At equal order "B" comes before "a" because the bytes compare upper case first. The order
  // field is checked before the name, and precedes is strict, so an item does not precede itself.
  EXPECT_TRUE(LumoPagesFilter::precedes(upper, a));
  EXPECT_TRUE(LumoPagesFilter::precedes(a, b));
  EXPECT_FALSE(LumoPagesFilter::precedes(a, upper));
  EXPECT_FALSE(LumoPagesFilter::precedes(a, a));
}

}  // namespace
}  // namespace kestrova
