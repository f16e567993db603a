#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/TextScreen.h"

#include <memory>
#include <optional>

namespace kestrova {

class ScreenDriver;
class ScrollView;

// Content positions closer than this are the same.
inline constexpr float kSameSpot = 0.5f;
// A view's edge set this far past a line's end (before its start) leaves
// that line out, whatever the rounding of the sums of line heights.
inline constexpr float kHair = 0.01f;

// Where a line of a drawing stands in the screen's column of lines, so that
// it is found again in a later drawing, after what is drawn before it
// changed (a list scrolled, a page fitted to the window): a line of a list's,
// form's or page's content by the content it draws, any other line by how
// many lines outside them come before it. In a list whose rows are measured
// as they come into view, a measured row moves the rows after it: a place in
// its content is kept by a row, so that it moves with that row.
struct ColumnPlace {
  std::weak_ptr<ScrollView> scroller;
  float top = 0;
  // In a list: the row the place lies in, else the first one after it (else
  // the last before it), and how far the place lies from that row's top.
  // What lies between them (a section's title) is never measured, so that
  // distance holds.
  std::optional<IndexPath> row;
  float fromRow = 0;
  // Of the lines one view draws, which share where its content lies: how
  // many come before it.
  int within = 0;
  // Of a scroll view's mark ("... more above" -1, "... more below" +1): it
  // stands at the content it is next to.
  int mark = 0;
  int plain = -1;

  // The place of the content of `scroller` at `top` in its content.
  static ColumnPlace ofContent(std::weak_ptr<ScrollView> scroller, float top);
  // The place of line `line` of the screen's last drawing (none: -1, or a mark).
  static ColumnPlace of(const ScreenDriver& screen, int line);
  // The line of the screen's last drawing at that place: the line that
  // draws that content, else the nearest line of the same scroll view after
  // it (`side` +1) or before it (-1), else the other; -1 when none is drawn.
  int lineIn(const ScreenDriver& screen, int side = 1) const;
  bool isSet() const { return plain >= 0 || !scroller.expired(); }
  // Where the place lies in its scroll view's content now.
  float contentTop() const;
  // Whether `other` is the same place.
  bool operator==(const ColumnPlace& other) const;
};

}  // namespace kestrova
