#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

// The strip of buttons a row of the locations screen opens: close and
// information always; delete, down and up for an installed location where
// its place in the registry order allows. Buttons are W square (80 points
// on a pad, 40 otherwise) with gaps G (20, 10); the strip is W·D + G·(D+1)
// wide for D buttons, at the right edge of the row, and the k-th button from
// the right starts at the strip's width less k·(W+G).
class LocationOptionStrip {
 public:
  static constexpr int kTag = 100;

  enum class Action { Close, Info, Delete, Down, Up };
  struct Item {
    Action action;
    int k;  // place from the right, 1 = rightmost
    std::string imageName;
    std::string label;
    bool operator==(const Item&) const = default;
  };

  // `databaseIndex` is the entry's place in the registry order (-1 when the
  // registry does not know it).
  static std::vector<Item> itemsFor(bool installed, int64_t databaseIndex, int64_t installedCount, bool pad);

  static float buttonSize(bool pad) { return pad ? 80 : 40; }
  static float gap(bool pad) { return pad ? 20 : 10; }
  static float width(size_t buttons, bool pad);
  // The strip in its row, and a button in the strip.
  static Rect frame(size_t buttons, float rowWidth, float rowHeight, bool pad);
  static Rect buttonFrame(int k, float stripWidth, float rowHeight, bool pad);
};

}  // namespace kestrova
