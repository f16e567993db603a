#pragma once

#include "platform/ui/TextScreen.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kestrova {

// The targets of one drawing as places the terminal's cursor can stand on,
// and where the cursor of an earlier drawing lands in it. A place is found
// again by what it acts on, but a control in a list's row only in the row
// that shows the same item (TextScreen::Target::row), wherever that row went:
// a cell reused for another row has the same controls, and they are not the
// control. A row of the list that now shows something else is still the
// row. When the control went, the nearest one still there: on its line (the
// later of two as near), else another in its row, wherever that went, else
// the lines below, else those above.
class CursorPlaces {
 public:
  struct Place {
    TextScreen::Identity identity;
    std::string label;
    // The item of the list row it is drawn in (TextScreen::Target::row, else
    // the first part of its line); "" outside a list's rows.
    std::string row;
    int line = -1;
    // The row itself (or its [Delete] while the list is edited), not a control in its cell.
    bool listItem = false;
  };
  // A drawing's places and where the cursor was among them (-1: nowhere).
  struct Placing {
    std::vector<Place> places;
    int at = -1;
    // Only the `count` places on each side of the cursor (what is kept of a
    // screen shown before).
    Placing near(size_t count) const;
  };

  CursorPlaces() = default;
  // REQUIRES: `lines` are the drawing's lines, without the cursor's marks.
  CursorPlaces(const std::vector<TextScreen::Target>& targets, const std::vector<std::string>& lines);

  const std::vector<Place>& places() const { return places_; }
  // The place that is `place`'s control; -1 when it went.
  int find(const Place& place) const;
  // Whether the drawing shows the place's control in the row of its own
  // item (a place outside a list's rows: the control itself).
  bool showsOwnRow(const Place& place) const;
  // Where the cursor of `placing` lands: on its control, else the nearest
  // one still there; -1 when none is.
  int landing(const Placing& placing) const;

 private:
  int nearestRemaining(const Placing& placing) const;

  std::vector<Place> places_;
  std::map<std::pair<uint64_t, long>, std::vector<int>> byIdentity_;
  // The first place of each row's item and control: (row, list item, label).
  std::map<std::tuple<std::string, bool, std::string>, int> byItem_;
};

}  // namespace kestrova
