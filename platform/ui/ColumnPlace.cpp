#include "platform/ui/ColumnPlace.h"

#include "platform/ui/Geometry.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace kestrova {
namespace {

// Whether two lines draw the same content of the same scroll view (the
// lines of one view).
bool sameContent(const TextScreen::ScrolledLine& a, const TextScreen::ScrolledLine& b) {
  return a.content && b.content && a.scroller.lock() == b.scroller.lock() && std::abs(a.top - b.top) < kSameSpot &&
         std::abs(a.bottom - b.bottom) < kSameSpot;
}

// The row of `list` that holds content point `y`, else the first row after
// it (past a section's title or footer), else the last row before it. A
// point at a row's end (a hair above the next) is kept by the next row.
std::optional<IndexPath> rowKeeping(TableView& list, float y) {
  y += kSameSpot;
  if (auto at = list.indexPathForRowAtPoint(Point{0, y})) return at;
  std::optional<IndexPath> before;
  for (int section = 0; section < list.numberOfSections(); ++section) {
    const int rows = list.numberOfRows(section);
    if (rows == 0) continue;
    const auto first = list.rectForRow({section, 0});
    if (first && first->minY() >= y) return IndexPath{section, 0};
    before = IndexPath{section, rows - 1};
  }
  return before;
}

}  // namespace

ColumnPlace ColumnPlace::ofContent(std::weak_ptr<ScrollView> scroller, float top) {
  ColumnPlace place;
  place.scroller = std::move(scroller);
  place.top = top;
  const auto list = std::dynamic_pointer_cast<TableView>(place.scroller.lock());
  if (!list) return place;
  place.row = rowKeeping(*list, top);
  if (const auto rect = place.row ? list->rectForRow(*place.row) : std::nullopt) {
    place.fromRow = top - rect->minY();
  } else {
    place.row.reset();
  }
  return place;
}

float ColumnPlace::contentTop() const {
  if (!row) return top;
  const auto list = std::dynamic_pointer_cast<TableView>(scroller.lock());
  const auto rect = list ? list->rectForRow(*row) : std::nullopt;
  return rect ? rect->minY() + fromRow : top;
}

ColumnPlace ColumnPlace::of(const ScreenDriver& screen, int line) {
  ColumnPlace place;
  const auto& lines = screen.scrolledLines();
  if (line < 0 || static_cast<size_t>(line) >= lines.size()) return place;
  const auto& at = lines[static_cast<size_t>(line)];
  if (auto scroller = at.scroller.lock()) {
    if (at.content) {
      place = ofContent(scroller, at.top);
      for (int i = line - 1; i >= 0 && sameContent(lines[static_cast<size_t>(i)], at); --i) ++place.within;
      return place;
    }
    // A mark stands where its content goes on: at the content it is next to.
    const int step = at.goesOn < 0 ? 1 : -1;
    float top = scroller->contentOffset().y;
    for (int i = line + step; i >= 0 && static_cast<size_t>(i) < lines.size(); i += step) {
      const auto& near = lines[static_cast<size_t>(i)];
      if (near.content && near.scroller.lock() == scroller) {
        top = near.top;
        break;
      }
    }
    place = ofContent(scroller, top);
    place.mark = at.goesOn;
    return place;
  }
  int rank = 0;
  for (int i = 0; i < line; ++i) {
    if (lines[static_cast<size_t>(i)].scroller.expired()) ++rank;
  }
  place.plain = rank;
  return place;
}

bool ColumnPlace::operator==(const ColumnPlace& other) const {
  return plain == other.plain && mark == other.mark && within == other.within &&
         std::abs(contentTop() - other.contentTop()) < kSameSpot &&
         !scroller.owner_before(other.scroller) && !other.scroller.owner_before(scroller);
}

int ColumnPlace::lineIn(const ScreenDriver& screen, int side) const {
  const auto& lines = screen.scrolledLines();
  if (plain >= 0) {
    int rank = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!lines[i].scroller.expired()) continue;
      if (rank++ == plain) return static_cast<int>(i);
    }
    return -1;
  }
  const auto view = scroller.lock();
  if (!view) return -1;
  for (size_t i = 0; mark != 0 && i < lines.size(); ++i) {
    if (!lines[i].content && lines[i].goesOn == mark && lines[i].scroller.lock() == view) return static_cast<int>(i);
  }
  const float top = contentTop();
  int before = -1;
  int after = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    if (!line.content || line.scroller.lock() != view) continue;
    if (std::abs(line.top - top) < kSameSpot) {
      // The line of the view's lines it was, as far as the view still draws them.
      size_t at = i;
      for (int k = 0; k < within && at + 1 < lines.size() && sameContent(lines[at + 1], line); ++k) ++at;
      return static_cast<int>(at);
    }
    if (line.top < top) {
      before = static_cast<int>(i);
    } else if (after < 0) {
      after = static_cast<int>(i);
    }
  }
  // The content is no longer drawn where it was: the line that now covers it, else the nearest.
  if (before >= 0 && lines[static_cast<size_t>(before)].bottom > top) return before;
  if (side < 0) return before >= 0 ? before : after;
  return after >= 0 ? after : before;
}

}  // namespace kestrova
