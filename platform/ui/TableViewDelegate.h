#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <memory>
#include <optional>

namespace kestrova {

class TableView;
class TableViewCell;
class View;

// How a table lays out and reacts. Every method is optional: a height left
// unanswered (nullopt) takes the table's own setting.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<float> heightForRow(TableView& table, IndexPath indexPath) { return std::nullopt; }
  virtual std::optional<float> heightForHeader(TableView& table, int section) { return std::nullopt; }
  virtual std::optional<float> heightForFooter(TableView& table, int section) { return std::nullopt; }
  virtual std::shared_ptr<View> viewForHeader(TableView& table, int section) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooter(TableView& table, int section) { return nullptr; }
  virtual void willDisplayCell(TableView& table, TableViewCell& cell, IndexPath indexPath) {}
  virtual void didEndDisplayingCell(TableView& table, TableViewCell& cell, IndexPath indexPath) {}
  // A person's finger came down on the row (before the selection).
  virtual void didHighlightRow(TableView& table, IndexPath indexPath) {}
  // Return another row to select instead, or nullopt to refuse the selection.
  virtual std::optional<IndexPath> willSelectRow(TableView& table, IndexPath indexPath) { return indexPath; }
  virtual void didSelectRow(TableView& table, IndexPath indexPath) {}
  virtual void didDeselectRow(TableView& table, IndexPath indexPath) {}
  virtual void accessoryButtonTapped(TableView& table, IndexPath indexPath) {}
};

}  // namespace kestrova
