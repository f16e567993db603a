#include "platform/ui/ColumnPlace.h"

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ScrollView.h"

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

}  // namespace

ColumnPlace ColumnPlace::ofContent(std::weak_ptr<ScrollView> scroller, float top) {
  ColumnPlace place;
  place.scroller = std::move(scroller);
  place.top = top;
  return place;
}

ColumnPlace ColumnPlace::of(const ScreenDriver& screen, int line) {
  ColumnPlace place;
  const auto& lines = screen.scrolledLines();
  if (line < 0 || static_cast<size_t>(line) >= lines.size()) return place;
  const auto& at = lines[static_cast<size_t>(line)];
  if (auto scroller = at.scroller.lock()) {
    place.scroller = scroller;
    if (at.content) {
      place.top = at.top;
      for (int i = line - 1; i >= 0 && sameContent(lines[static_cast<size_t>(i)], at); --i) ++place.within;
      return place;
    }
    // A mark stands where its content goes on: at the content it is next to.
    place.mark = at.goesOn;
    const int step = at.goesOn < 0 ? 1 : -1;
    for (int i = line + step; i >= 0 && static_cast<size_t>(i) < lines.size(); i += step) {
      const auto& near = lines[static_cast<size_t>(i)];
      if (near.content && near.scroller.lock() == scroller) {
        place.top = near.top;
        return place;
      }
    }
    place.top = scroller->contentOffset().y;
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
  return plain == other.plain && mark == other.mark && within == other.within && std::abs(top - other.top) < kSameSpot &&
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
