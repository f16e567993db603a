#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class TableView;
class TableViewCell;
class View;

// How a table lays out and reacts. Every method is optional: a height left
// unanswered (nullopt) takes the table's own setting.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  // Not overridden, every row takes the table's row height and the table
  // places its rows without asking for each. An override that gives only
  // some rows a height answers nullopt itself for the others.
  virtual std::optional<float> heightForRow(TableView& table, IndexPath indexPath) {
    answersRowHeights_ = false;
    return std::nullopt;
  }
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
  // Whether pressing the row does anything at all. The text presentation
  // offers only such rows to press; a tap reaches every row all the same.
  virtual bool rowResponds(TableView& table, IndexPath indexPath) { return true; }
  // Of a row that responds: whether the press opens, calls or shows
  // something. One that only keeps a note of the press (a recent) is
  // pressed all the same, and the text presentation then says that nothing
  // opens, so that a person does not wait for it.
  virtual bool rowOpensSomething(TableView& table, IndexPath indexPath) { return true; }
  // The item the row shows, in a text that no other row's item has (a
  // listing's id and its location): the text presentation looks for the
  // controls of a row's item by it, wherever the row went. Empty (the
  // default): the row is known by what it shows first, which two rows may
  // share (two favourites of one name).
  virtual std::string itemOfRow(TableView& table, IndexPath indexPath) { return {}; }
  virtual void didDeselectRow(TableView& table, IndexPath indexPath) {}
  virtual void accessoryButtonTapped(TableView& table, IndexPath indexPath) {}

 private:
  friend class TableView;
  // Cleared by the default heightForRow: then no row has a height of its own.
  bool answersRowHeights_ = true;
};

}  // namespace kestrova
