#pragma once

// A real screen's whole column of lines in the order a person reads it, and
// frames of the terminal read back to places in it. The application's
// screens do not number their words as generated screens do, so a place is
// a character of the column's "ink": its text without blanks and without
// '>' (the cursor's mark), which wrapping to any width and the mark leave as
// they are. A frame's rows are found in the ink run by run.

#include "platform/ui/Geometry.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextScreen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/app/FrameReading.h"
#include "testkit/TerminalFrame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova::test {

// What a text shows that wrapping and the cursor's mark leave as it is.
inline std::string inkOf(std::string_view text) {
  std::string ink;
  for (const char c : text) {
    if (c != ' ' && c != '>') ink += c;
  }
  return ink;
}

// How a person tells a control apart from one drawing to the next: a list's
// row, and a control outside the lists' rows, by what it acts on; a control
// in a row by the row's item and its name (a list hands a row's cell, with
// its buttons, to another row as it scrolls).
inline std::string controlKey(const TextScreen::Target& target) {
  if (target.kind == TextScreen::TargetKind::Row || target.row.empty()) {
    return "#" + std::to_string(target.identity.object) + "/" + std::to_string(target.identity.item);
  }
  return target.row + ": " + target.label;
}

// The cursor's marks a row shows: "> " at its line's start, or ">" just
// before a later control: "[Call]>[Message]", ">{field}", ">(Next)", "<>Previous",
// "><20>", a segment's "| Phone |>Street", and one that starts a row a line
// goes on in ("   >Street"). A segment's own ">" closes it after a blank
// ("< A | B >", "< A | B >>[About]"), a slider's after its value ("<20>").
inline int marksIn(const std::string& row) {
  int marks = !row.empty() && row[0] == '>' ? 1 : 0;
  for (size_t i = 1; i + 1 < row.size(); ++i) {
    if (row[i] != '>') continue;
    const bool beforeControl = std::string_view("[{(<").find(row[i + 1]) != std::string_view::npos;
    // After a blank, or at a segment's start ("<>Previous | Next >").
    const bool afterBlank = (row[i - 1] == ' ' || row[i - 1] == '|' || (row[i - 1] == '<' && (i < 2 || row[i - 2] == ' '))) &&
                            row[i + 1] != ' ' && row[i + 1] != '>';
    if (beforeControl || afterBlank) ++marks;
  }
  return marks;
}

// Where in a row the cursor's mark stands: the first place up to which
// marksIn() counts one; npos: none.
inline size_t markIn(const std::string& row) {
  for (size_t at = 0; at < row.size(); ++at) {
    if (marksIn(row.substr(0, at + 2)) > 0) return at;
  }
  return std::string::npos;
}

// Whether the frame's cursor mark stands on the line that draws `target`,
// before it: from the mark to the end of its line (the rows it wraps onto
// are indented) the ink holds the control's label, or a back button's
// "[<". A mark at a line's start stands for the line's first control,
// which may follow the line's text ("> == Home == [Location]"). A line the
// window cuts may hold its control past the window.
inline bool markStandsOn(const std::string& frame, const TextScreen::Target& target) {
  using Kind = TextScreen::TargetKind;
  // A field, search bar, switch or slider draws its value, not its label.
  const Kind kind = target.kind;
  if (kind == Kind::Field || kind == Kind::SearchBar || kind == Kind::Switch || kind == Kind::Slider) return true;
  // '|' parts a row's columns and boxes an alert: left out on both sides.
  const auto ink = [](std::string_view text) {
    std::string drawn = inkOf(text);
    std::erase(drawn, '|');
    return drawn;
  };
  // A line goes on in a row indented past its start (in an alert's box too).
  const auto goesOn = [](const std::string& next) { return next.rfind("    ", 0) == 0 || next.rfind("  |     ", 0) == 0; };
  const auto rows = frameLines(frame);
  const size_t end = bodyEnd(rows);
  size_t row = 0, at = std::string::npos;
  for (; row < end && at == std::string::npos; ++row) at = markIn(rows[row]);
  if (at == std::string::npos) return false;
  std::string line = ink(std::string_view(rows[row - 1]).substr(at + 1));
  for (; row < end && goesOn(rows[row]) && !isMoreMark(plainRow(rows[row])); ++row) line += ink(rows[row]);
  const bool cut = row >= end || isMoreMark(plainRow(rows[row]));
  const std::string label = kind == Kind::Back ? "[<" : ink(target.label);
  return label.empty() || line.find(label) != std::string::npos || cut;
}

// Where a place lies from a window: shown, or above or below what the window
// shows of the innermost view holding it (a list or scroll view, else the
// screen) of which it shows anything, or between two places of it shown.
enum class Side { Shown, Above, Below, Between };

// What a frame shows of a screen's column.
struct ColumnReading {
  std::vector<std::pair<int, int>> shown;  // runs of places, from and to (past), in the frame's order
  std::vector<int> places;                 // every place shown, ascending
  std::vector<std::pair<int, int>> spans;  // of each view: the first and last place shown (-1: none)
  std::vector<std::string> unplaced;       // rows whose text the column does not have
  int firstRowPlace = -1;  // where the first row under the title bar starts (-1: a mark, or not in the column)
  bool moreAbove = false;  // a mark says more comes above, the window's or a list's
  bool moreBelow = false;
  bool blankFoot = false;  // the row over the keys is blank
  int marks = 0;           // the cursor's marks
  bool empty() const { return places.empty(); }
  bool shows(int place) const { return std::binary_search(places.begin(), places.end(), place); }
};

// The rows of a frame under its title bar as runs of ink that follow on from
// each other (a mark of what goes on ends a run), and what the marks say.
struct FrameRows {
  std::vector<std::vector<std::string>> runs{{}};
  bool windowAtTop = true;   // no "^ more above"
  bool windowAtFoot = true;  // no "v more below"
  bool firstIsLine = false;  // the first row is a line's, not a mark
  bool lastIsLine = false;
  std::string firstInk;
  bool moreAbove = false;
  bool moreBelow = false;
  bool blankFoot = false;
  int marks = 0;

  // `titleBar`: the screen has one (the side menu has none).
  FrameRows(const std::string& frame, bool titleBar) {
    const auto rows = frameLines(frame);
    const size_t end = bodyEnd(rows);
    // The title bar's rows: its first, and those that go on with it.
    size_t head = rows.empty() || !titleBar ? 0 : 1;
    while (titleBar && head < end && rows[head].rfind("    ", 0) == 0) ++head;
    for (size_t i = 0; i < end; ++i) marks += marksIn(rows[i]);
    blankFoot = end > head && plainRow(rows[end - 1]).empty();
    bool sawRow = false;
    for (size_t i = head; i < end; ++i) {
      const std::string row = plainRow(rows[i]);
      const std::string ink = inkOf(rows[i]);
      if (isMoreMark(row)) {
        takeMark(row);
      } else if (!ink.empty()) {
        if (!sawRow) firstInk = ink;
        firstIsLine = firstIsLine || !sawRow;
        runs.back().push_back(ink);
      } else {
        continue;
      }
      lastIsLine = !isMoreMark(row);
      sawRow = true;
    }
  }

 private:
  void takeMark(const std::string& row) {
    const bool above = row.find("above") != std::string::npos;
    moreAbove = moreAbove || above;
    moreBelow = moreBelow || !above;
    windowAtTop = windowAtTop && row != "^ more above";
    windowAtFoot = windowAtFoot && row != "v more below";
    if (!runs.back().empty()) runs.emplace_back();
  }
};

// A screen's column of lines: its title bar, then the lines drawn outside
// its lists and scroll views, and in place of each list or scroll view the
// lines of all its content, start to end. Reading it scrolls the screen's
// lists and scroll views through as a person's drags do (their screens hear
// of it), and puts them back where they were.
class ScreenColumn {
 public:
  struct Control {
    std::string key;  // controlKey()
    std::string label;
    int line = 0;
  };

  static ScreenColumn read(const std::shared_ptr<Window>& window) {
    std::vector<std::pair<std::shared_ptr<ScrollView>, Point>> offsets;
    keepOffsets(*window, offsets);
    ScreenColumn column;
    column.readFrom(window);
    for (const auto& [view, offset] : offsets) {
      if (view->contentOffset() != offset) view->setContentOffset(offset);
    }
    return column;
  }

  const std::vector<std::string>& lines() const { return lines_; }
  // The text of every line but the title bar.
  std::string text() const {
    std::string all;
    for (size_t i = 1; i < lines_.size(); ++i) all += lines_[i] + "\n";
    return all;
  }
  int placeCount() const { return static_cast<int>(ink_.size()); }
  int lineOf(int place) const { return lineOfPlace_[static_cast<size_t>(place)]; }
  const std::string& lineText(int line) const { return lines_[static_cast<size_t>(line)]; }
  int viewCount() const { return static_cast<int>(parentOf_.size()); }
  // In the order Down takes them; those of the title bar first.
  const std::vector<Control>& controls() const { return controls_; }
  int controlCount() const { return static_cast<int>(controls_.size()); }
  int controlOf(const std::string& key) const {
    for (size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i].key == key) return static_cast<int>(i);
    }
    return -1;
  }
  bool inTitleBar(int control) const { return control >= 0 && controls_[static_cast<size_t>(control)].line == 0; }
  // The place a control's line starts at.
  int placeOfControl(int control) const {
    const int line = controls_[static_cast<size_t>(control)].line;
    return std::min(lineStart_[static_cast<size_t>(line)], placeCount() - 1);
  }

  // What a frame shows. `near`: where the window is likely to start
  // (`endsNear`: end) after what it showed last (-1: anywhere); of the places
  // a row the column has more than once could stand at, the one nearest.
  ColumnReading read(const std::string& frame, int near = -1, bool endsNear = false) const {
    const FrameRows rows(frame, !lines_.empty() && !lines_.front().empty());
    ColumnReading reading;
    reading.moreAbove = rows.moreAbove;
    reading.moreBelow = rows.moreBelow;
    reading.blankFoot = rows.blankFoot;
    reading.marks = rows.marks;
    std::vector<std::string> placed;
    for (const auto& run : rows.runs) place(run, reading, placed, near, endsNear);
    if (near < 0) placeFirstBeforeSecond(reading, placed);
    placeAtTheEnds(rows, reading, placed);
    const bool firstPlaced = reading.unplaced.empty() || reading.unplaced.front() != rows.firstInk;
    if (rows.firstIsLine && firstPlaced && !reading.shown.empty()) reading.firstRowPlace = reading.shown.front().first;
    for (const auto& [from, to] : reading.shown) {
      for (int place = from; place < to; ++place) reading.places.push_back(place);
    }
    std::sort(reading.places.begin(), reading.places.end());
    reading.places.erase(std::unique(reading.places.begin(), reading.places.end()), reading.places.end());
    reading.spans.assign(parentOf_.size(), {-1, -1});
    for (const int place : reading.places) {
      for (int view = viewOfPlace_[static_cast<size_t>(place)]; view >= 0; view = parentOf(view)) {
        auto& span = reading.spans[static_cast<size_t>(view)];
        span.first = span.first < 0 ? place : std::min(span.first, place);
        span.second = std::max(span.second, place);
      }
    }
    return reading;
  }

  Side sideOf(int place, const ColumnReading& window) const {
    if (window.shows(place)) return Side::Shown;
    for (int view = viewOfPlace_[static_cast<size_t>(place)]; view >= 0; view = parentOf(view)) {
      const auto& span = window.spans[static_cast<size_t>(view)];
      if (span.first < 0) continue;
      return place < span.first ? Side::Above : place > span.second ? Side::Below : Side::Between;
    }
    return Side::Between;
  }
  // The places a walk that way from the window must show: those past it
  // that way, and those it passes over.
  std::vector<int> owedFrom(const ColumnReading& window, int direction) const {
    std::vector<int> owed;
    for (int place = 0; place < placeCount(); ++place) {
      const Side side = sideOf(place, window);
      if (side == Side::Between || side == (direction > 0 ? Side::Below : Side::Above)) owed.push_back(place);
    }
    return owed;
  }
  // The lines that hold some of `places`, as text, the first `most` of them.
  std::string linesHolding(const std::vector<int>& places, size_t most = 3) const {
    std::vector<int> held;
    for (const int place : places) {
      const int line = lineOf(place);
      if (std::find(held.begin(), held.end(), line) == held.end()) held.push_back(line);
    }
    std::string out;
    for (size_t i = 0; i < held.size() && i < most; ++i) out += "  " + lineText(held[i]) + "\n";
    if (held.size() > most) out += "  ... (" + std::to_string(held.size()) + " lines in all)\n";
    return out;
  }

 private:
  struct Named {
    std::string key;  // controlKey()
    std::string label;
  };
  // Lines a list or scroll view draws of its content at one place in it.
  struct Drawn {
    std::vector<std::string> lines;
    std::vector<std::vector<Named>> controls;  // of each line
  };
  struct Scroller {
    std::shared_ptr<ScrollView> view;
    std::vector<std::pair<float, Drawn>> content;  // by where it lies, top first
    bool added = false;
  };

  int parentOf(int view) const { return parentOf_[static_cast<size_t>(view)]; }

  static void keepOffsets(View& view, std::vector<std::pair<std::shared_ptr<ScrollView>, Point>>& offsets) {
    if (auto* scroller = dynamic_cast<ScrollView*>(&view)) {
      auto kept = std::static_pointer_cast<ScrollView>(scroller->shared_from_this());
      offsets.emplace_back(std::move(kept), scroller->contentOffset());
    }
    for (const auto& child : view.subviews()) keepOffsets(*child, offsets);
  }

  void readFrom(const std::shared_ptr<Window>& window) {
    ScreenDriver drawer(window);
    // As the terminal draws: forms whole, and texts cut where the smallest window cuts them.
    drawer.setFormsWhole(true);
    drawer.setTitleBarFirst(true);
    drawer.setLongestText(4096);
    drawer.draw();
    std::vector<Scroller> scrollers;
    for (const auto& line : drawer.scrolledLines()) {
      auto view = line.scroller.lock();
      const auto known = [&view](const Scroller& s) { return s.view == view; };
      if (view && std::none_of(scrollers.begin(), scrollers.end(), known)) scrollers.push_back({view, {}, false});
    }
    for (auto& scroller : scrollers) readContent(drawer, scroller);
    for (auto& scroller : scrollers) drawer.scrollToEnd(*scroller.view, -1);
    noteParents(scrollers);
    const auto drawn = frameLines(drawer.draw());
    const auto& scrolled = drawer.scrolledLines();
    for (size_t i = 0; i < drawn.size(); ++i) {
      auto view = i < scrolled.size() ? scrolled[i].scroller.lock() : nullptr;
      const auto at = std::find_if(scrollers.begin(), scrollers.end(), [&](const Scroller& s) { return s.view == view; });
      if (!view || at == scrollers.end()) {
        add(drawn[i], controlsOn(drawer, static_cast<int>(i)), 0);
      } else if (!at->added) {
        at->added = true;
        for (const auto& [top, content] : at->content) {
          for (size_t k = 0; k < content.lines.size(); ++k) {
            add(content.lines[k], content.controls[k], static_cast<int>(at - scrollers.begin()) + 1);
          }
        }
      }
    }
  }

  // View 0 is the screen; scroller i is view i + 1, held by the one it lies in.
  void noteParents(const std::vector<Scroller>& scrollers) {
    parentOf_.assign(scrollers.size() + 1, 0);
    parentOf_[0] = -1;
    for (size_t i = 0; i < scrollers.size(); ++i) {
      for (size_t outer = 0; outer < scrollers.size(); ++outer) {
        if (outer != i && scrollers[i].view->isDescendantOf(*scrollers[outer].view)) {
          parentOf_[i + 1] = static_cast<int>(outer) + 1;
        }
      }
    }
  }

  static std::vector<Named> controlsOn(const ScreenDriver& drawer, int line) {
    std::vector<Named> on;
    for (const auto& target : drawer.targets()) {
      if (target.line == line) on.push_back({controlKey(target), target.label});
    }
    return on;
  }

  // Every line of a list's or scroll view's content, scrolled through from
  // its start by half its height at a time; the controls on them as keys.
  static void readContent(ScreenDriver& drawer, Scroller& scroller) {
    drawer.scrollToEnd(*scroller.view, -1);
    takeContent(drawer, scroller);
    while (drawer.scroll(*scroller.view, 1, 0.5f)) takeContent(drawer, scroller);
    std::sort(scroller.content.begin(), scroller.content.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // What a drawing shows of the scroller's content, by where it lies (of a
  // place drawn before, the drawing of the more lines).
  static void takeContent(ScreenDriver& drawer, Scroller& scroller) {
    const auto drawn = frameLines(drawer.draw());
    const auto& scrolled = drawer.scrolledLines();
    std::vector<std::pair<float, Drawn>> seen;
    for (size_t i = 0; i < drawn.size() && i < scrolled.size(); ++i) {
      if (!scrolled[i].content || scrolled[i].scroller.lock() != scroller.view) continue;
      const float top = scrolled[i].top;
      if (seen.empty() || std::abs(seen.back().first - top) >= 0.5f) seen.push_back({top, {}});
      seen.back().second.lines.push_back(drawn[i]);
      seen.back().second.controls.push_back(controlsOn(drawer, static_cast<int>(i)));
    }
    for (auto& [top, here] : seen) {
      auto at = std::find_if(scroller.content.begin(), scroller.content.end(),
                             [top = top](const auto& known) { return std::abs(known.first - top) < 0.5f; });
      if (at == scroller.content.end()) {
        scroller.content.push_back({top, std::move(here)});
      } else if (here.lines.size() > at->second.lines.size()) {
        at->second = std::move(here);
      }
    }
  }

  void add(const std::string& line, const std::vector<Named>& controls, int view) {
    const int index = static_cast<int>(lines_.size());
    lines_.push_back(line);
    lineStart_.push_back(static_cast<int>(ink_.size()));
    for (const auto& control : controls) {
      if (controlOf(control.key) < 0) controls_.push_back({control.key, control.label, index});
    }
    if (index == 0) return;  // the title bar stands over every window
    const std::string ink = inkOf(line);
    ink_ += ink;
    lineOfPlace_.insert(lineOfPlace_.end(), ink.size(), index);
    viewOfPlace_.insert(viewOfPlace_.end(), ink.size(), view);
  }

  // Finds a run of rows in the column, in runs as long as the column has
  // them one after the other; a row it has not is unplaced. The first run
  // stands nearest to `near`, each other one after the run before where it
  // can.
  void place(const std::vector<std::string>& run, ColumnReading& reading, std::vector<std::string>& placed, int near,
             bool endsNear) const {
    size_t i = 0;
    while (i < run.size()) {
      std::string joined = run[i];
      size_t at = ink_.find(joined);
      if (at == std::string::npos) {
        reading.unplaced.push_back(run[i++]);
        continue;
      }
      size_t next = i + 1;
      for (; next < run.size() && ink_.find(joined + run[next]) != std::string::npos; ++next) joined += run[next];
      at = ink_.find(joined);
      if (reading.shown.empty() && near >= 0) {
        at = nearest(joined, endsNear ? near - static_cast<int>(joined.size()) : near);
      } else if (!reading.shown.empty()) {
        const size_t later = ink_.find(joined, static_cast<size_t>(reading.shown.back().second));
        if (later != std::string::npos) at = later;
      }
      reading.shown.push_back({static_cast<int>(at), static_cast<int>(at + joined.size())});
      placed.push_back(joined);
      i = next;
    }
  }

  // Where the column has `text` nearest to place `near`.
  size_t nearest(const std::string& text, int near) const {
    const auto distance = [near](size_t place) { return std::abs(static_cast<long>(place) - near); };
    size_t best = std::string::npos;
    for (size_t at = ink_.find(text); at != std::string::npos; at = ink_.find(text, at + 1)) {
      if (best == std::string::npos || distance(at) < distance(best)) best = at;
    }
    return best;
  }

  // A first run the column has more than once (a button under a list and
  // over it) is the one that ends nearest before the second run.
  void placeFirstBeforeSecond(ColumnReading& reading, const std::vector<std::string>& placed) const {
    if (placed.size() < 2) return;
    const size_t second = static_cast<size_t>(reading.shown[1].first);
    const std::string& first = placed[0];
    if (second < first.size()) return;
    const size_t at = ink_.rfind(first, second - first.size());
    if (at != std::string::npos) reading.shown[0] = {static_cast<int>(at), static_cast<int>(at + first.size())};
  }

  // A window at the screen's start shows the column from its start, one at
  // its end up to its end, whatever else has the same text.
  void placeAtTheEnds(const FrameRows& rows, ColumnReading& reading, const std::vector<std::string>& placed) const {
    if (placed.empty()) return;
    const std::string& first = placed.front();
    if (rows.windowAtTop && rows.firstIsLine && ink_.compare(0, first.size(), first) == 0) {
      reading.shown.front() = {0, static_cast<int>(first.size())};
    }
    const std::string& last = placed.back();
    const size_t size = ink_.size();
    if (rows.windowAtFoot && rows.lastIsLine && last.size() <= size &&
        ink_.compare(size - last.size(), last.size(), last) == 0) {
      reading.shown.back() = {static_cast<int>(size - last.size()), static_cast<int>(size)};
    }
  }

  std::vector<std::string> lines_;
  std::vector<int> lineStart_;
  std::string ink_;
  std::vector<int> lineOfPlace_;
  std::vector<int> viewOfPlace_;
  std::vector<int> parentOf_;  // of each view, the view that holds it (0: the screen, which has -1)
  std::vector<Control> controls_;
};

}  // namespace kestrova::test
