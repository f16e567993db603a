#pragma once

#include <compare>

namespace kestrova {

// A row (or item) within a section of a list.
struct IndexPath {
  int section = 0;
  int row = 0;

  int item() const { return row; }
  auto operator<=>(const IndexPath&) const = default;
};

}  // namespace kestrova
