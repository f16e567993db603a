#pragma once

#include "platform/ui/IndexPath.h"

#include <optional>
#include <string>

namespace kestrova {

class TableView;

// Finds a list's row by the item it shows (TableViewDelegate::itemOfRow),
// wherever a reload moved it: from the row it was at outward, nearest
// first. A list whose delegate names no items keeps the row it was at.
class ListRowFinder {
 public:
  // The row showing `item`, searched from `near` on; none when no row does
  // within the rows searched.
  static std::optional<IndexPath> find(TableView& table, const std::string& item, IndexPath near);

 private:
  // The row `steps` rows after (before, when negative) `from`, across sections.
  static std::optional<IndexPath> stepped(TableView& table, IndexPath from, int steps);
};

}  // namespace kestrova
