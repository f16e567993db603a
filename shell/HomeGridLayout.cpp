/*
 * Works out the home grid's column count and centring insets from a width, and gives the fixed
 * tile size for each width band. forWidth fills the struct, and flowLayout turns it into flow
 * layout settings.
 */
#include "shell/HomeGridLayout.h"

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

constexpr float kPadSpacing = 30;
constexpr float kPadColumnWidth = 326.25f;
constexpr float kPhoneSpacing = 10;
constexpr float kLayoutItemHeight = 110;

float phoneColumnWidth(float width) {
  // These width bands match those in itemSize.
  if (width >= 414) return 182;
  if (width >= 375) return 164;
  return 145;
}

}  // namespace

HomeGridLayout HomeGridLayout::forWidth(float width, bool pad) {
  HomeGridLayout layout;
  layout.spacing = pad ? kPadSpacing : kPhoneSpacing;
  layout.columnWidth = pad ? kPadColumnWidth : phoneColumnWidth(width);
  const float s = layout.spacing;
  const float c = layout.columnWidth;
  int32_t n = 1;
  while (static_cast<float>(n + 1) * c + static_cast<float>(n) * s <= width) ++n;
  layout.columns = n;
  const float spare = width - static_cast<float>(n) * c - static_cast<float>(n - 1) * s;
  // Here spare = 375-328-10 = 37, floor(18.5) = 18, and max(10, 18) = 18. When even one column is
  // wider than the grid, spare goes negative and the inset falls back to the spacing.
  layout.sideInset = std::max(s, std::floor(spare / 2));
  return layout;
}

Size HomeGridLayout::itemSize(float width, bool pad) {
  // A pad tile is as wide as the pad column.
  if (pad) return Size{326.25f, 240.75f};
  if (width >= 414) return Size{182, 138};
  if (width >= 375) return Size{164, 124};
  return Size{145, 107};
}

CollectionView::FlowLayout HomeGridLayout::flowLayout() const {
  CollectionView::FlowLayout flow;
  flow.itemSize = Size{columnWidth, kLayoutItemHeight};
  flow.minimumInteritemSpacing = spacing;
  flow.minimumLineSpacing = spacing;
  flow.sectionInset = EdgeInsets{spacing, sideInset, spacing, sideInset};
  return flow;
}

}  // namespace kestrova
