/*
 * Table-tests the home grid's layout at given widths for phone and pad, including the flow-layout
 * values it hands over. It checks which tile codes the home shows for a given list of feed
 * sections. It also checks each tile's title, its two image names and its badge.
 */
#include "feed/LumoPagesSectionInfo.h"
#include "shell/HomeGridLayout.h"
#include "shell/HomeTiles.h"

#include <gtest/gtest.h>

namespace kestrova {
// Named after the file: a unity build compiles it together with other tests.
namespace home_grid_test {

// Builds a section where only the name and the type code vary between the tests.
LumoPagesSectionInfoPtr section(const char* name, int32_t type) {
  return std::make_shared<LumoPagesSectionInfo>(name, "https://example.invalid/f.json", type);
}

TEST(HomeGridTest, GridAtEachWidth) {
  struct Row {
    float width;
    bool pad;
    float spacing, column;
    int32_t columns;
    float inset;
    Size item;
  };
  // Each row gives the width, whether it is a pad, the expected spacing, column width, column
  // count, side inset and item size. At 320 the numbers fill the width exactly: two columns of
  // 145, one gap of 10 and insets of 10 make 320. The pad at 768 gets spacing 30 and two columns,
  // while the phone idiom at the same width gets four.
  const Row rows[] = {
      {320, false, 10, 145, 2, 10, {145, 107}}, {375, false, 10, 164, 2, 18, {164, 124}},
      {414, false, 10, 182, 2, 20, {182, 138}}, {768, true, 30, 326.25f, 2, 42, {326.25f, 240.75f}},
      {768, false, 10, 182, 4, 10, {182, 138}},  // a phone-idiom grid that wide: four columns, spare 10
      {100, false, 10, 145, 1, 10, {145, 107}},  // narrower than one column: still one
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    const HomeGridLayout layout = HomeGridLayout::forWidth(row.width, row.pad);
    EXPECT_EQ(layout.spacing, row.spacing);
    EXPECT_EQ(layout.columnWidth, row.column);
    EXPECT_EQ(layout.columns, row.columns);
    EXPECT_EQ(layout.sideInset, row.inset);
    EXPECT_EQ(HomeGridLayout::itemSize(row.width, row.pad), row.item);
  }
}

TEST(HomeGridTest, FlowLayoutCarriesSpacingAndInsets) {
  const auto flow = HomeGridLayout::forWidth(375, false).flowLayout();
  // The flow layout's item height, 110 at width 375, differs from the 124 that itemSize returns
  // for the same width.
  EXPECT_EQ(flow.itemSize, (Size{164, 110}));
  EXPECT_EQ(flow.minimumInteritemSpacing, 10);
  EXPECT_EQ(flow.minimumLineSpacing, 10);
  // Both the spacing of 10 and the side inset of 18 appear in the insets, once each for the
  // vertical and side edges.
  EXPECT_EQ(flow.sectionInset, (EdgeInsets{10, 18, 10, 18}));
}

TEST(HomeGridTest, ClassifiedsTileOnlyWithAClassifiedsSection) {
  // Codes 0 to 5 always appear. Code 6 is added once when at least one section has type 2, even
  // when there are two such sections, and types 1 and 3 add nothing.
  const std::vector<int32_t> six{0, 1, 2, 3, 4, 5};
  EXPECT_EQ(HomeTiles::tileCodes({}), six);
  EXPECT_EQ(HomeTiles::tileCodes({section("News", 1), section("Inbox", 3)}), six);
  auto seven = six;
  seven.push_back(6);
  EXPECT_EQ(HomeTiles::tileCodes({section("News", 1), section("Sale", 2), section("Jobs", 2)}), seven);
}

TEST(HomeGridTest, TileFacesAndBadges) {
  const char* titles[] = {"White Pages", "Yellow Pages",  "Voru Dodev", "Favorites",
                          "Recents",     "Notifications", "Classifieds"};
  // Every code from 0 to 6 has a title, and its two image names must differ. Codes outside that
  // range give no title and no image.
  for (int32_t code = 0; code < 7; ++code) {
    EXPECT_EQ(HomeTiles::title(code), titles[code]);
    EXPECT_NE(HomeTiles::imageName(code, false), HomeTiles::imageName(code, true));
  }
  EXPECT_EQ(HomeTiles::title(7), std::nullopt);
  EXPECT_EQ(HomeTiles::imageName(-1, false), std::nullopt);

  using Badge = HomeTiles::Badge;
  // The second argument is the notifications count and the third the classifieds count. Each tile
  // reads only its own count, so the notifications tile shows "3" even when the classifieds count
  // is 0. A count of zero or below gives no badge, and tiles other than these two never get one.
  EXPECT_EQ(HomeTiles::badge(HomeTiles::kNotifications, 0, 9), std::nullopt);
  EXPECT_EQ(HomeTiles::badge(HomeTiles::kNotifications, -1, 9), std::nullopt);
  EXPECT_EQ(HomeTiles::badge(HomeTiles::kNotifications, 3, 0), (Badge{"new_filled-36.png", "3"}));
  EXPECT_EQ(HomeTiles::badge(HomeTiles::kClassifieds, 3, 12), (Badge{"new_filled-36.png", "12"}));
  EXPECT_EQ(HomeTiles::badge(HomeTiles::kFavorites, 3, 12), std::nullopt);
}

}  // namespace home_grid_test
}  // namespace kestrova
