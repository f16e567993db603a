#pragma once

#include "platform/ui/IndexPath.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class TableView;
class TableViewCell;

// What a table shows. The row count and the cell are required; the rest is optional.
class TableViewDataSource {
 public:
  enum class EditingStyle { None, Delete, Insert };

  virtual ~TableViewDataSource() = default;
  virtual int numberOfSections(TableView& table) { return 1; }
  virtual int numberOfRows(TableView& table, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) = 0;
  virtual std::string titleForHeader(TableView& table, int section) { return {}; }
  virtual std::string titleForFooter(TableView& table, int section) { return {}; }
  // The section index down the side, and the section each entry jumps to.
  virtual std::vector<std::string> sectionIndexTitles(TableView& table) { return {}; }
  virtual int sectionForSectionIndexTitle(TableView& table, const std::string& title, int index) { return index; }
  virtual bool canEditRow(TableView& table, IndexPath indexPath) { return false; }
  virtual void commitEditing(TableView& table, EditingStyle style, IndexPath indexPath) {}
};

}  // namespace kestrova
