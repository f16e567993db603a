#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ReusableCellPool.h"
#include "platform/ui/RowHeightIndex.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

// A scrolling list of sections and rows. As on the phone, only rows that
// intersect the visible area have cells; a cell that leaves it goes to a reuse
// pool by identifier and dequeueReusableCell hands it out again after
// prepareForReuse. The layout (heights, headers, footers) is computed from the
// data source and delegate when the table is reloaded and answers
// rectForRow, indexPathForRowAtPoint and the content height alike. Rows of
// one height (the delegate gives none) are placed by arithmetic, so a list
// of any length lays out in time independent of its row count.
//
// With an estimated row height, the delegate's heights are asked for only as
// rows come into view (or are scrolled to): the others count the estimate,
// and each measurement corrects the rows after it and the content height.
// Every answer (rects, points, visible rows, the content height) comes from
// the same layout, estimates included; rows already measured keep their
// heights through inserted, deleted and reloaded neighbours.
class TableView : public ScrollView {
 public:
  enum class Style { Plain, Grouped };
  enum class RowAnimation { None, Fade, Right, Left, Top, Bottom, Middle, Automatic };
  enum class SeparatorStyle { None, SingleLine };
  // One change made between beginUpdates and endUpdates (or on its own), kept for tests.
  struct Update {
    enum class Kind { InsertRows, DeleteRows, ReloadRows, InsertSections, DeleteSections, ReloadSections };
    Kind kind;
    std::vector<IndexPath> rows;
    std::vector<int> sections;
    RowAnimation animation;
  };
  using CellFactory = ReusableCellPool<TableViewCell>::Factory;

  explicit TableView(Rect frame = {}, Style style = Style::Plain);

  Style style() const { return style_; }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }

  float rowHeight() const { return rowHeight_; }
  void setRowHeight(float height);
  // Above 0, a delegate's row heights are asked for only as rows come into
  // view; 0 (the default) asks for every row's height at each layout.
  float estimatedRowHeight() const { return estimatedRowHeight_; }
  void setEstimatedRowHeight(float height);
  float sectionHeaderHeight() const { return headerHeight_; }
  void setSectionHeaderHeight(float height);
  float sectionFooterHeight() const { return footerHeight_; }
  void setSectionFooterHeight(float height);
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeader_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooter_; }
  void setTableFooterView(std::shared_ptr<View> view);
  SeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(SeparatorStyle style) { separatorStyle_ = style; }
  const Color& sectionIndexColor() const { return indexColor_; }
  void setSectionIndexColor(Color color) { indexColor_ = color; }
  const Color& sectionIndexBackgroundColor() const { return indexBackground_; }
  void setSectionIndexBackgroundColor(Color color) { indexBackground_ = color; }
  // The section index shows only with at least this many rows.
  int sectionIndexMinimumDisplayRowCount() const { return indexMinimumRows_; }
  void setSectionIndexMinimumDisplayRowCount(int rows) { indexMinimumRows_ = rows; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  bool isEditing() const { return editing_; }
  // Leaving editing ends a multiple selection made during it.
  void setEditing(bool editing, bool animated = false);
  // While editing, with this on, a tap adds its row to the selection (or
  // takes a selected one out) instead of replacing it. Off by default.
  bool allowsMultipleSelectionDuringEditing() const { return multipleDuringEditing_; }
  void setAllowsMultipleSelectionDuringEditing(bool allows) { multipleDuringEditing_ = allows; }

  // Cells: a registered factory makes a cell when the pool has none.
  void registerCell(const std::string& identifier, CellFactory factory);
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
  // The form for registered identifiers: never empty. An unregistered identifier
  // is logged and gets a plain cell.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);

  void reloadData();
  void reloadRows(const std::vector<IndexPath>& rows, RowAnimation animation);
  void reloadSections(const std::vector<int>& sections, RowAnimation animation);
  void beginUpdates();
  void endUpdates();
  void insertRows(const std::vector<IndexPath>& rows, RowAnimation animation);
  void deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation);
  void insertSections(const std::vector<int>& sections, RowAnimation animation);
  void deleteSections(const std::vector<int>& sections, RowAnimation animation);
  const std::vector<Update>& updates() const { return updateLog_; }

  int numberOfSections();
  int numberOfRows(int section);
  std::optional<Rect> rectForRow(IndexPath indexPath);
  std::optional<Rect> rectForHeader(int section);
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);
  float contentHeight();

  // The rows and cells in sight, after laying out what is pending.
  std::vector<IndexPath> indexPathsForVisibleRows();
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  // The cell of a visible row; none otherwise.
  std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath);
  // Hands `read` the cell of a row out of sight, made by the data source as
  // scrolling to the row would make it; the delegate is told of no display.
  // For reading what a row would show. The cell is kept, and handed again,
  // while the layout and the rows in sight stay as they are, then goes back
  // to the reuse pool: an unchanged screen drawn again asks the data source
  // for nothing (a cell made may start work, such as a picture's load, whose
  // answer would draw the screen again, without end). Nothing is handed for
  // a visible row, or a cell the data source shows elsewhere.
  void readCellOutOfSight(IndexPath indexPath, const std::function<void(TableViewCell&)>& read);
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
  // Header and footer texts and views as laid out.
  std::string headerTitle(int section);
  std::shared_ptr<View> headerView(int section);

  void scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated);
  void selectRow(IndexPath indexPath, bool animated, ScrollPosition position);
  void deselectRow(IndexPath indexPath, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  // Every selected row, in order.
  std::vector<IndexPath> indexPathsForSelectedRows() const;

  std::vector<std::string> sectionIndexTitles();
  // A person's actions.
  bool tapRow(IndexPath indexPath);
  bool tapAccessory(IndexPath indexPath);
  bool swipeToDelete(IndexPath indexPath);
  bool tapSectionIndex(size_t index);

 protected:
  void layoutSubviews() override;

 private:
  struct SectionLayout {
    float headerY = 0;
    float headerHeight = 0;
    std::string headerTitle;
    std::shared_ptr<View> headerView;
    size_t rowCount = 0;
    float rowsY = 0;             // the first row's top
    float uniformRowHeight = 0;  // every row's height, unless rowHeights or estimated holds them
    std::vector<float> rowY;     // per row, when the delegate gives every height at once
    std::vector<float> rowHeights;
    // When the delegate gives heights and the table has an estimate: rows
    // measured so far, the others estimated.
    std::optional<RowHeightIndex> estimated;
    float footerY = 0;
    float footerHeight = 0;
    std::string footerTitle;
    std::shared_ptr<View> footerView;

    float rowTop(size_t row) const;
    float rowHeight(size_t row) const;
    // The number of rows whose top is at or above y.
    size_t rowsStartingBy(float y) const;
  };

  void computeLayout();
  // Lays out the rows of a section from `y`; the y below them.
  float layOutRows(SectionLayout& section, int sectionIndex, TableViewDelegate* delegate, float y);
  // Places the sections from `first` on after the ones before it, then the
  // table footer, and sets the content height. REQUIRES: no section from
  // `first` on keeps a position per row (rowY).
  void placeSections(size_t first);
  // Asks the delegate for the height of a row that has only its estimate,
  // and moves what follows it. False when the row had a height already.
  bool measureRow(size_t section, size_t row);
  // Measures the estimated rows of the view `height` high from `top`. A row
  // cut by its top edge moves the edge by its change, so that the rows after
  // it keep their place in the view. How many were measured.
  size_t measureRowsIn(float& top, float height);
  // Measures the estimated rows above `target` (from it upward) that end
  // less than `space` above it; how many were measured.
  size_t measureRowsAbove(IndexPath target, float space);
  // Measures the rows at the content's end, from the last up, until those
  // measured fill the view scrolled to the end.
  void measureRowsAtEnd();
  // Measures the rows in view; content that shrank below the offset pulls
  // the view up to the content's end, measured.
  void measureRowsInView();
  // The offset that shows `rect` at `position`, within the content.
  float offsetShowing(const Rect& rect, ScrollPosition position) const;
  // The measured heights of the rows, for keeping them through an update.
  std::vector<std::pair<IndexPath, float>> measuredRows() const;
  void keepMeasuredRows(const std::vector<std::pair<IndexPath, float>>& measured, const std::vector<Update>& batch,
                        int oldSections);
  void ensureLayout();
  // Puts the cells read out of sight back in the reuse pool, unless the
  // layout and the rows in sight are those they were read with.
  void dropStaleCellsReadOutOfSight();
  void updateVisibleCells();
  void recycle(IndexPath indexPath, const std::shared_ptr<TableViewCell>& cell);
  void recycleAll();
  void record(Update update);
  void applyUpdates(const std::vector<Update>& batch);
  bool countsAgree(const std::vector<Update>& batch, const std::vector<int>& oldCounts);
  std::optional<IndexPath> mapThroughUpdates(IndexPath old, const std::vector<Update>& batch, int oldSections) const;
  bool validRow(IndexPath indexPath);
  void invalidate();

  Style style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  float rowHeight_ = 44;
  float estimatedRowHeight_ = 0;
  float headerHeight_ = 28;
  float footerHeight_ = 28;
  std::shared_ptr<View> tableHeader_;
  std::shared_ptr<View> tableFooter_;
  SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
  Color indexColor_ = Color::rgb(0, 0.48f, 1);
  Color indexBackground_ = Color::clear();
  int indexMinimumRows_ = 0;
  void toggleInMultipleSelection(IndexPath indexPath, const std::shared_ptr<TableViewDelegate>& d);

  bool allowsSelection_ = true;
  bool editing_ = false;
  bool multipleDuringEditing_ = false;

  std::vector<SectionLayout> layout_;
  bool layoutValid_ = false;
  // Counts layouts made and dropped: a delegate's answer that reloaded the
  // table meanwhile leaves a stale layout behind.
  uint64_t layoutGeneration_ = 0;
  float contentHeight_ = 0;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  // The cells read out of sight, and the layout and rows in sight they were read with.
  struct ReadOutOfSight {
    uint64_t generation = 0;
    std::vector<IndexPath> inSight;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells;
  };
  ReadOutOfSight readOutOfSight_;
  ReusableCellPool<TableViewCell> pool_;
  std::optional<IndexPath> selected_;
  // The rows selected beside `selected_` in a multiple selection.
  std::set<IndexPath> alsoSelected_;
  int updateDepth_ = 0;
  std::vector<Update> batch_;
  std::vector<Update> updateLog_;
  bool updatingCells_ = false;
};

}  // namespace kestrova
