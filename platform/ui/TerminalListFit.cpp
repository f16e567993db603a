#include "platform/ui/TerminalListFit.h"

#include "platform/ui/FrameWindow.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <utility>

namespace kestrova {
namespace {

// Each pass adds or takes rows and draws again; the rows' heights in points
// may change as they come into sight, so a few passes settle it.
constexpr int kPasses = 12;

// The row before (-1) or after (+1) `at`, across sections.
std::optional<IndexPath> neighbourRow(TableView& table, IndexPath at, int direction) {
  at.row += direction;
  while (at.row < 0 || at.row >= table.numberOfRows(at.section)) {
    at.section += direction;
    if (at.section < 0 || at.section >= table.numberOfSections()) return std::nullopt;
    at.row = direction < 0 ? table.numberOfRows(at.section) - 1 : 0;
  }
  return at;
}

int rowsOfList(TableView& table) {
  int count = 0;
  for (int s = 0; s < table.numberOfSections(); ++s) count += table.numberOfRows(s);
  return count;
}

void setListHeight(TableView& table, float height) {
  const Rect frame = table.frame();
  table.setFrame(Rect(frame.minX(), frame.minY(), frame.width(), std::max(height, 1.0f)));
}

}  // namespace

size_t TerminalListFit::keyOf(const std::string& drawing, int columns, int rows) {
  size_t key = std::hash<std::string>{}(drawing);
  for (const int n : {columns, rows}) key = key * 1'000'003 + std::hash<int>{}(n);
  return key;
}

bool TerminalListFit::sizes(const ScrollView& view) const {
  const auto list = list_.lock();
  return list && static_cast<const ScrollView*>(list.get()) == &view;
}

bool TerminalListFit::keepsItsHeight(const TableView& table) {
  // A screen's own view is laid out by its screen; a list in a scroll view
  // is in sight as far as that one shows it.
  if (table.viewController()) return true;
  for (const View* up = table.superview(); up; up = up->superview()) {
    if (dynamic_cast<const ScrollView*>(up)) return true;
  }
  return false;
}

std::optional<TerminalListFit::List> TerminalListFit::listOf(const std::vector<TextScreen::DrawnRow>& drawn) {
  std::optional<List> chosen;
  int chosenRows = -1;
  for (const auto& row : drawn) {
    auto table = row.table.lock();
    if (!table || (chosen && chosen->table == table)) continue;
    if (keepsItsHeight(*table)) continue;
    const int rows = rowsOfList(*table);
    if (rows <= chosenRows) continue;
    chosen = List{table, {}};
    chosenRows = rows;
  }
  if (!chosen) return std::nullopt;
  for (const auto& row : drawn) {
    if (row.table.lock() == chosen->table) chosen->rows.push_back(row);
  }
  return chosen;
}

std::optional<TextScreen::DrawnRow> TerminalListFit::lastRowOf(const std::vector<TextScreen::DrawnRow>& drawn) {
  const auto list = listOf(drawn);
  if (!list || list->rows.empty()) return std::nullopt;
  return list->rows.back();
}

bool TerminalListFit::shrink(const List& list, const std::vector<int>& rowsPerLine, int over,
                             std::optional<size_t> keep) {
  TableView& table = *list.table;
  const auto& rows = list.rows;
  const float offset = table.contentOffset().y;
  const auto linesBetween = [&](int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(rowsPerLine.size()));
    return from >= to ? 0 : std::accumulate(rowsPerLine.begin() + from, rowsPerLine.begin() + to, 0);
  };
  // A row cut by the top edge keeps the next one with it, so that a page
  // down the list always brings a row of its own into sight; the cursor's
  // row stays.
  const auto first = table.rectForRow(rows.front().indexPath);
  size_t least = rows.size() >= 2 && first && first->minY() < offset ? 2 : 1;
  if (keep) least = std::max(least, *keep + 1);
  // From the foot: what follows the last row kept goes (the rows after it and the headers between them).
  size_t kept = rows.size();
  while (kept > least && linesBetween(rows[kept - 1].line + 1, rows.back().line + 1) < over) --kept;
  if (kept < rows.size()) {
    const auto last = table.rectForRow(rows[kept - 1].indexPath);
    if (!last) return false;
    setListHeight(table, last->maxY() - offset);
    return true;
  }
  // The foot is the cursor's row: the rows above it go, and it is in whole
  // (a walk's scroll may have left it cut by the foot; a list shorter than
  // its row would show none of it).
  if (!keep || *keep == 0) return false;
  size_t top = 0;
  while (top < *keep && linesBetween(rows.front().line, rows[top].line) < over) ++top;
  const auto shown = table.rectForRow(rows[top].indexPath);
  const auto cursors = table.rectForRow(rows[*keep].indexPath);
  if (top == 0 || !shown || !cursors) return false;
  setListHeight(table, std::max(offset + table.frame().height(), cursors->maxY()) - shown->minY());
  table.setContentOffset(Point{table.contentOffset().x, shown->minY()});
  return true;
}

std::optional<size_t> TerminalListFit::keptRow(const List& list, const std::optional<TextScreen::DrawnRow>& keep) {
  if (!keep || keep->table.lock() != list.table) return std::nullopt;
  for (size_t i = 0; i < list.rows.size(); ++i) {
    if (list.rows[i].indexPath == keep->indexPath) return i;
  }
  return std::nullopt;
}

bool TerminalListFit::grow(const List& list, const std::vector<int>& rowsPerLine, int spare, bool* upward) {
  TableView& table = *list.table;
  const auto visible = table.indexPathsForVisibleRows();
  if (visible.empty()) return false;
  // As many rows as the window has left, each taken as tall as the tallest
  // drawn (the drawing tells what they took; too many are taken back).
  int tallest = 1;
  for (const auto& row : list.rows) {
    if (row.line >= 0 && static_cast<size_t>(row.line) < rowsPerLine.size()) {
      tallest = std::max(tallest, rowsPerLine[static_cast<size_t>(row.line)]);
    }
  }
  const int count = std::max(1, spare / tallest);
  const float offset = table.contentOffset().y;
  std::optional<Rect> reached;
  IndexPath at = visible.back();
  for (int i = 0; i < count; ++i) {
    const auto next = neighbourRow(table, at, 1);
    if (!next) break;
    at = *next;
    if (auto rect = table.rectForRow(at)) reached = rect;
  }
  if (reached) {
    setListHeight(table, reached->maxY() - offset);
    return true;
  }
  // At the list's end: the rows above come into sight, its foot stays.
  if (offset <= table.minimumOffset().y) return false;
  *upward = true;
  at = visible.front();
  for (int i = 0; i < count; ++i) {
    const auto previous = neighbourRow(table, at, -1);
    if (!previous) break;
    at = *previous;
    if (auto rect = table.rectForRow(at)) reached = rect;
  }
  const float top = std::max(reached ? reached->minY() : table.minimumOffset().y, table.minimumOffset().y);
  if (top >= offset) return false;
  setListHeight(table, offset + table.frame().height() - top);
  table.setContentOffset(Point{table.contentOffset().x, top});
  return true;
}

bool TerminalListFit::showFootWhole(TableView& table) {
  const auto visible = table.indexPathsForVisibleRows();
  if (visible.empty()) return false;
  const auto last = table.rectForRow(visible.back());
  const float offset = table.contentOffset().y;
  if (!last || last->maxY() <= offset + table.frame().height()) return false;
  setListHeight(table, last->maxY() - offset);
  return true;
}

bool TerminalListFit::fit(ScreenDriver& screen, std::string& drawing, int columns, int rows,
                          const std::optional<TextScreen::DrawnRow>& keep) {
  if (keyOf(drawing, columns, rows) == settled_) return false;
  list_.reset();
  std::shared_ptr<TableView> fitted;
  float height = 0;
  float offset = 0;
  bool shrunk = false;
  // The list before rows above it came into sight at its end: where they
  // do not fit, it goes back, its foot still in sight.
  std::optional<std::pair<float, float>> beforeRowsAbove;
  for (int pass = 0; pass < kPasses; ++pass) {
    const auto list = listOf(screen.drawnRows());
    if (!list || (fitted && list->table != fitted)) break;
    if (!fitted) {
      fitted = list->table;
      list_ = fitted;
      height = fitted->frame().height();
      offset = fitted->contentOffset().y;
    }
    const auto perLine = FrameWindow::rowsPerLine(FrameWindow::linesOf(drawing), columns, rows);
    const int total = std::accumulate(perLine.begin(), perLine.end(), 0);
    bool changed = false;
    if (total > rows && beforeRowsAbove) {
      setListHeight(*list->table, beforeRowsAbove->first);
      list->table->setContentOffset(Point{list->table->contentOffset().x, beforeRowsAbove->second});
      drawing = screen.draw();
      break;
    }
    if (total > rows) {
      changed = shrink(*list, perLine, total - rows, keptRow(*list, keep));
      shrunk = shrunk || changed;
    } else {
      // Once rows were taken back, the next one does not fit: no more are tried.
      const std::pair<float, float> was{list->table->frame().height(), list->table->contentOffset().y};
      bool upward = false;
      if (total < rows && !shrunk) changed = grow(*list, perLine, rows - total, &upward);
      if (upward && changed) beforeRowsAbove = was;
      if (!changed) changed = showFootWhole(*list->table);
    }
    if (!changed) break;
    drawing = screen.draw();
  }
  const bool moved = fitted && (fitted->frame().height() != height || fitted->contentOffset().y != offset);
  if (moved) {
    if (auto delegate = fitted->scrollDelegate()) {
      delegate->scrollViewDidEndDecelerating(*fitted);
      drawing = screen.draw();
    }
  }
  settled_ = keyOf(drawing, columns, rows);
  return moved;
}

}  // namespace kestrova
