#include "platform/ui/TerminalScrollFit.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <utility>

namespace kestrova {
namespace {

// Each pass adds or takes lines and draws again; how much content a row of
// the window holds is only known once drawn, so a few passes settle it.
constexpr int kFitPasses = 12;
// Content positions closer than this are the same.
constexpr float kSameSpot = 0.5f;

void setViewHeight(ScrollView& view, float height) {
  const Rect frame = view.frame();
  view.setFrame(Rect(frame.minX(), frame.minY(), frame.width(), std::max(height, 1.0f)));
}

// The rows of the window that lines [from, to) of the drawing take.
int windowRowsOf(const std::vector<int>& rowsPerLine, int from, int to) {
  from = std::max(from, 0);
  to = std::min(to, static_cast<int>(rowsPerLine.size()));
  return from >= to ? 0 : std::accumulate(rowsPerLine.begin() + from, rowsPerLine.begin() + to, 0);
}

}  // namespace

size_t TerminalScrollFit::keyOf(const std::string& drawing, int columns, int rows) {
  size_t key = std::hash<std::string>{}(drawing);
  for (const int n : {columns, rows}) key = key * 1'000'003 + std::hash<int>{}(n);
  return key;
}

bool TerminalScrollFit::keepsItsHeight(const ScrollView& view) {
  // Lists and grids are a list fit's; a screen's own view is laid out by its
  // screen; one in a scroll view is in sight as far as that one shows it;
  // a pager's or a zooming view's height is its page's.
  if (dynamic_cast<const TableView*>(&view) || dynamic_cast<const CollectionView*>(&view)) return true;
  if (view.viewController() || view.isPagingEnabled() || view.maximumZoomScale() > view.minimumZoomScale()) return true;
  for (const View* up = view.superview(); up; up = up->superview()) {
    if (dynamic_cast<const ScrollView*>(up)) return true;
  }
  return false;
}

float TerminalScrollFit::contentEnd(const ScrollView& view) {
  // A form goes no further than its last shown view; a page, than its lines.
  if (dynamic_cast<const WebView*>(&view)) return view.contentSize().height + view.contentInset().bottom;
  return view.shownContentBottom();
}

std::optional<TerminalScrollFit::Fitted> TerminalScrollFit::fittedOf(const ScreenDriver& screen) {
  const auto& drawn = screen.scrolledLines();
  std::vector<Fitted> all;
  // What is presented on top is fitted, not what lies behind it.
  for (size_t i = static_cast<size_t>(std::max(screen.presentedFrom(), 0)); i < drawn.size(); ++i) {
    auto view = drawn[i].scroller.lock();
    if (!view || !drawn[i].content) continue;
    auto it = std::find_if(all.begin(), all.end(), [&view](const Fitted& f) { return f.view == view; });
    if (it == all.end()) {
      if (keepsItsHeight(*view)) continue;
      it = all.insert(all.end(), Fitted{std::move(view), {}});
    }
    it->lines.push_back({static_cast<int>(i), drawn[i].top, drawn[i].bottom});
  }
  const auto most = std::max_element(all.begin(), all.end(), [](const Fitted& a, const Fitted& b) {
    return a.lines.size() < b.lines.size();
  });
  if (most == all.end()) return std::nullopt;
  return std::move(*most);
}

std::optional<TextScreen::ScrolledLine> TerminalScrollFit::lastLineOf(const ScreenDriver& screen) {
  const auto fitted = fittedOf(screen);
  if (!fitted) return std::nullopt;
  return screen.scrolledLines()[static_cast<size_t>(fitted->lines.back().line)];
}

std::optional<size_t> TerminalScrollFit::keptLine(const Fitted& fitted,
                                                  const std::optional<TextScreen::ScrolledLine>& keep) {
  if (!keep || keep->scroller.lock() != fitted.view) return std::nullopt;
  std::optional<size_t> found;
  for (size_t i = 0; i < fitted.lines.size(); ++i) {
    const Shown& line = fitted.lines[i];
    if (std::abs(line.top - keep->top) < kSameSpot && std::abs(line.bottom - keep->bottom) < kSameSpot) found = i;
  }
  return found;
}

bool TerminalScrollFit::shrink(const Fitted& fitted, const std::vector<int>& rowsPerLine, int over, int window,
                               std::optional<size_t> keep) {
  ScrollView& view = *fitted.view;
  const auto& lines = fitted.lines;
  const float offset = view.contentOffset().y;
  const int end = lines.back().line + 1;
  // A line cut by the top keeps the next one with it, so that a page down
  // always brings a line of its own into sight; the cursor's line stays.
  size_t least = lines.size() >= 2 && lines.front().top < offset - kSameSpot ? 2 : 1;
  if (keep) least = std::max(least, *keep + 1);
  // A line taller than the window never fits it (the window shows it a part
  // at a time, and what is beside it): no line goes while one is there.
  const auto tall = [&](const Shown& line) { return rowsPerLine[static_cast<size_t>(line.line)] > window; };
  if (std::any_of(lines.begin(), lines.end(), tall)) return false;
  // From the foot: the lines from `cut` on go, where they lie below those kept.
  std::optional<size_t> cut;
  for (size_t at = lines.size() - 1; at >= least && at > 0; --at) {
    if (lines[at].top < lines[at - 1].bottom - kSameSpot) continue;  // of the same view
    if (lines[at - 1].bottom - offset >= view.frame().height() - kSameSpot) continue;  // no higher than the foot
    cut = at;
    if (windowRowsOf(rowsPerLine, lines[at].line, end) >= over) break;
  }
  if (cut) {
    setViewHeight(view, lines[*cut - 1].bottom - offset);
    return true;
  }
  // The foot is the cursor's line: the lines above it go, and it is in whole.
  if (!keep || *keep == 0) return false;
  size_t top = 1;
  for (;; ++top) {
    const bool clean = lines[top].top >= lines[top - 1].bottom - kSameSpot;
    if (clean && windowRowsOf(rowsPerLine, lines.front().line, lines[top].line) >= over) break;
    if (top == *keep) {
      if (!clean) return false;
      break;
    }
  }
  const float foot = std::max(offset + view.frame().height(), lines[*keep].bottom);
  setViewHeight(view, foot - lines[top].top);
  view.setContentOffset(Point{view.contentOffset().x, lines[top].top});
  return true;
}

bool TerminalScrollFit::grow(const Fitted& fitted, const std::vector<int>& rowsPerLine, int spare, bool down,
                             bool* upward) {
  ScrollView& view = *fitted.view;
  const auto& lines = fitted.lines;
  // The content a row of the window holds, as the lines drawn take it.
  const int rows = std::max(1, windowRowsOf(rowsPerLine, lines.front().line, lines.back().line + 1));
  const float perRow = std::max((lines.back().bottom - lines.front().top) / static_cast<float>(rows), 1.0f);
  const float step = perRow * static_cast<float>(spare);
  const float offset = view.contentOffset().y;
  const float height = view.frame().height();
  const float below = contentEnd(view) - (offset + height);
  if (below > kSameSpot) {
    if (!down) return false;
    setViewHeight(view, height + std::min(step, below));
    return true;
  }
  // At the content's end: what is above comes into sight, its foot stays.
  const float above = offset - view.minimumOffset().y;
  if (above <= kSameSpot) return false;
  *upward = true;
  const float more = std::min(step, above);
  setViewHeight(view, height + more);
  view.setContentOffset(Point{view.contentOffset().x, offset - more});
  return true;
}

bool TerminalScrollFit::showFootWhole(const Fitted& fitted) {
  ScrollView& view = *fitted.view;
  const float foot = view.contentOffset().y + view.frame().height();
  const float bottom = fitted.lines.back().bottom;
  if (bottom <= foot + kSameSpot) return false;
  setViewHeight(view, bottom - view.contentOffset().y);
  return true;
}

bool TerminalScrollFit::fit(ScreenDriver& screen, std::string& drawing, int columns, int rows,
                            const std::optional<TextScreen::ScrolledLine>& keep) {
  if (keyOf(drawing, columns, rows) == settled_) return false;
  std::shared_ptr<ScrollView> fitted;
  float height = 0;
  float offset = 0;
  bool shrunk = false;
  // The view before content above came into sight at its end: where that
  // does not fit, what came goes again from the top, else all of it.
  std::optional<std::pair<float, float>> beforeAbove;
  for (int pass = 0; pass < kFitPasses; ++pass) {
    const auto now = fittedOf(screen);
    if (!now || (fitted && now->view != fitted)) break;
    if (!fitted) {
      fitted = now->view;
      height = fitted->frame().height();
      offset = fitted->contentOffset().y;
    }
    const auto perLine = FrameWindow::rowsPerLine(FrameWindow::linesOf(drawing), columns, rows);
    const int total = std::accumulate(perLine.begin(), perLine.end(), 0);
    bool changed = false;
    if (total > rows && beforeAbove) {
      // More came above than fits: the lines above go again, the foot staying.
      if (!shrink(*now, perLine, total - rows, rows, now->lines.size() - 1)) {
        setViewHeight(*fitted, beforeAbove->first);
        fitted->setContentOffset(Point{fitted->contentOffset().x, beforeAbove->second});
      }
      drawing = screen.draw();
      break;
    }
    if (total > rows) {
      changed = shrink(*now, perLine, total - rows, rows, keptLine(*now, keep));
      shrunk = shrunk || changed;
    } else {
      // Once lines were taken back, those below them do not fit: no more is
      // tried below (above, at the content's end, what does not fit goes back).
      const std::pair<float, float> was{fitted->frame().height(), fitted->contentOffset().y};
      bool upward = false;
      if (total < rows) changed = grow(*now, perLine, rows - total, !shrunk, &upward);
      if (upward && changed) beforeAbove = was;
      if (!changed) changed = showFootWhole(*now);
    }
    if (!changed) break;
    drawing = screen.draw();
  }
  settled_ = keyOf(drawing, columns, rows);
  return fitted && (fitted->frame().height() != height || fitted->contentOffset().y != offset);
}

}  // namespace kestrova
