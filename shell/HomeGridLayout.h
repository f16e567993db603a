#pragma once

#include "platform/ui/CollectionView.h"
#include "platform/ui/Geometry.h"

#include <cstdint>

namespace kestrova {

// The home grid's flow layout for a grid of a given width, in single
// precision: spacing and column width by device and width, as many columns
// as fit, and side insets that centre them (never below the spacing).
struct HomeGridLayout {
  float spacing = 0;
  float columnWidth = 0;
  int32_t columns = 1;
  float sideInset = 0;

  static HomeGridLayout forWidth(float width, bool pad);
  // The size a tile really has (the layout's own item size is one line high).
  static Size itemSize(float width, bool pad);

  // Item size column width by 110, the spacing between items and lines, and
  // insets of the spacing at top and bottom and the side inset left and right.
  CollectionView::FlowLayout flowLayout() const;
};

}  // namespace kestrova
