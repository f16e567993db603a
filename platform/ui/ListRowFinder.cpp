/*
 * Locates the row that shows a given item after a list changed. find first clamps the old position
 * into the list, then probes rows at growing distances both ways, using stepped to walk across
 * section boundaries. The search ends at the first match, once both directions have left the list,
 * or after SearchedRows rows each way.
 */
#include "platform/ui/ListRowFinder.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"

#include <algorithm>
#include <memory>

namespace kestrova {
namespace {

// How far from the row it was at an item is looked for, each way: a
// reload moves an item a few rows, and a long list is never read whole.
constexpr int SearchedRows = 2000;

}  // namespace

// Adds steps to the row, then carries any excess into neighbouring sections. For example, with
// sections of 3 and 5 rows, (0,2) plus 4 gives row 6, and taking off 3 gives (1,3). Empty sections
// are passed over, and running off either end yields none.
std::optional<IndexPath> ListRowFinder::stepped(TableView& table, IndexPath from, int steps) {
  const int sections = table.numberOfSections();
  if (from.section < 0 || from.section >= sections) return std::nullopt;
  from.row += steps;
  while (from.row < 0 || from.row >= table.numberOfRows(from.section)) {
    if (from.row < 0) {
      if (--from.section < 0) return std::nullopt;
      from.row += table.numberOfRows(from.section);
    } else {
      from.row -= table.numberOfRows(from.section);
      if (++from.section >= sections) return std::nullopt;
    }
  }
  return from;
}

std::optional<IndexPath> ListRowFinder::find(TableView& table, const std::string& item, IndexPath near) {
  const int sections = table.numberOfSections();
  if (sections <= 0) return std::nullopt;
  near.section = std::clamp(near.section, 0, sections - 1);
  while (near.section > 0 && table.numberOfRows(near.section) == 0) --near.section;
  const int rows = table.numberOfRows(near.section);
  if (rows <= 0) return std::nullopt;
  near.row = std::clamp(near.row, 0, rows - 1);
  const auto delegate = table.delegate();
  const auto itemAt = [&](IndexPath at) { return delegate ? delegate->itemOfRow(table, at) : std::string(); };
  // With no item to look for, or none named at the start row (as when there is no delegate), the
  // clamped row itself is the answer.
  if (item.empty() || itemAt(near).empty()) return near;
  for (int distance = 0; distance <= SearchedRows; ++distance) {
    bool inList = false;
    for (const int step : {distance, -distance}) {
      const auto at = stepped(table, near, step);
      if (!at) continue;
      inList = true;
      if (itemAt(*at) == item) return at;
    }
    // Both directions have run off the list, so no farther distance can reach a row.
    if (!inList) break;
  }
  return std::nullopt;
}

}  // namespace kestrova
