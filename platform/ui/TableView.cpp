/*
 * Lays out a scrolling table from a data source and a delegate into a cached list of SectionLayout
 * records. computeLayout builds them, and layoutSubviews turns the rows inside the bounds into
 * cells, recycling the ones that leave through a reuse pool. Row heights are uniform, asked row by
 * row, or estimated and measured only as rows come into view, which moves later rows and sections.
 * Inserts, deletes and reloads are applied singly or batched between beginUpdates and endUpdates;
 * visible cells, selection and measured heights are then carried into the new numbering.
 * layoutGeneration_ changes on every invalidation, so code that calls out can tell whether a
 * callback reloaded the table meanwhile.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace kestrova {
namespace {

// Merges the sections of every update of one kind; the set drops duplicates and keeps them sorted.
std::set<int> sectionsOf(const std::vector<TableView::Update>& batch, TableView::Update::Kind kind) {
  std::set<int> out;
  for (const auto& u : batch) {
    if (u.kind == kind) out.insert(u.sections.begin(), u.sections.end());
  }
  return out;
}

// The same merge for rows.
std::set<IndexPath> rowsOf(const std::vector<TableView::Update>& batch, TableView::Update::Kind kind) {
  std::set<IndexPath> out;
  for (const auto& u : batch) {
    if (u.kind == kind) out.insert(u.rows.begin(), u.rows.end());
  }
  return out;
}

// Old section -> new section (-1 when deleted), given the sections deleted
// (old numbering) and inserted (new numbering).
std::vector<int> sectionMapping(const std::set<int>& deleted, const std::set<int>& inserted, int oldCount, int newCount) {
  // Sections that are not inserted are the survivors in the new numbering. Old sections that are
  // not deleted are paired with them in order. Example: with 3 old sections, {1} deleted and {0}
  // inserted into 3 new ones, the survivors are [1, 2], so old 0 maps to 1, old 1 to -1 and old 2
  // to 2.
  std::vector<int> survivorsNew;
  for (int n = 0; n < newCount; ++n) {
    if (!inserted.count(n)) survivorsNew.push_back(n);
  }
  // Each entry starts at -1. Old survivors beyond the number of new survivors keep -1.
  std::vector<int> mapping(static_cast<size_t>(std::max(0, oldCount)), -1);
  size_t next = 0;
  for (int o = 0; o < oldCount; ++o) {
    if (deleted.count(o)) continue;
    if (next < survivorsNew.size()) mapping[static_cast<size_t>(o)] = survivorsNew[next++];
  }
  return mapping;
}

}  // namespace

TableView::TableView(Rect frame, Style style) : ScrollView(frame), style_(style) {}

// A new data source drops every visible cell and the selection through reloadData.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  reloadData();
}

// The delegate is also the scroll delegate. The layout is rebuilt because header, footer and row
// heights are asked of it.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  delegate_ = delegate;
  setScrollDelegate(delegate);
  invalidate();
}

void TableView::setRowHeight(float height) {
  rowHeight_ = height;
  invalidate();
}

void TableView::setEstimatedRowHeight(float height) {
  // A value of 0 or below turns estimation off, since layOutRows estimates only when it is above
  // 0.
  estimatedRowHeight_ = std::max(0.0f, height);
  invalidate();
}

void TableView::setSectionHeaderHeight(float height) {
  headerHeight_ = height;
  invalidate();
}

void TableView::setSectionFooterHeight(float height) {
  footerHeight_ = height;
  invalidate();
}

// The old header leaves the view before the new one is added. Its height is kept as set, while
// computeLayout sets its width and places it at y 0.
void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (tableHeader_) tableHeader_->removeFromSuperview();
  tableHeader_ = std::move(view);
  if (tableHeader_) addSubview(tableHeader_);
  invalidate();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (tableFooter_) tableFooter_->removeFromSuperview();
  tableFooter_ = std::move(view);
  if (tableFooter_) addSubview(tableFooter_);
  invalidate();
}

void TableView::invalidate() {
  // Bumping the generation as well as clearing the flag lets code that read the generation before
  // a callback see that it changed.
  layoutValid_ = false;
  ++layoutGeneration_;
  setNeedsLayout();
}

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
  pool_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  return pool_.dequeue(identifier);
}

// When nothing is registered under the identifier, the error is logged and a new Default-style
// cell is made, so the caller still gets a cell to fill.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, IndexPath indexPath) {
  if (auto cell = dequeueReusableCell(identifier)) return cell;
  Log::error("No cell is registered as \"{}\" (section {} row {})", identifier, indexPath.section, indexPath.row);
  return TableViewCell::make(TableViewCell::Style::Default, identifier);
}

// Walks the content from top to bottom, adding to y: table header, then each section's header,
// rows and footer, then table footer. The total becomes the content size.
void TableView::computeLayout() {
  ++layoutGeneration_;
  layout_.clear();
  auto ds = dataSource();
  auto d = delegate();
  const float width = frame().width();
  float y = 0;
  if (tableHeader_) {
    tableHeader_->setFrame(Rect(0, 0, width, tableHeader_->frame().height()));
    y = tableHeader_->frame().height();
  }
  // A negative section count counts as none, and no data source means no sections.
  const int sections = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  for (int s = 0; s < sections; ++s) {
    SectionLayout sl;
    sl.headerTitle = ds->titleForHeader(*this, s);
    sl.footerTitle = ds->titleForFooter(*this, s);
    sl.headerView = d ? d->viewForHeader(*this, s) : nullptr;
    sl.footerView = d ? d->viewForFooter(*this, s) : nullptr;
    const auto header = d ? d->heightForHeader(*this, s) : std::nullopt;
    // The delegate's height wins. Without one, headerHeight_ applies only when the section has a
    // header view or title, and 0 otherwise; negative values become 0. Example: title "A", no
    // delegate answer and headerHeight_ 28 give 28; no title and no view give 0.
    sl.headerHeight = std::max(0.0f, header.value_or(sl.headerView || !sl.headerTitle.empty() ? headerHeight_ : 0));
    sl.headerY = y;
    y += sl.headerHeight;
    y = layOutRows(sl, s, d.get(), y);
    const auto footer = d ? d->heightForFooter(*this, s) : std::nullopt;
    sl.footerHeight = std::max(0.0f, footer.value_or(sl.footerView || !sl.footerTitle.empty() ? footerHeight_ : 0));
    sl.footerY = y;
    y += sl.footerHeight;
    layout_.push_back(std::move(sl));
  }
  if (tableFooter_) {
    tableFooter_->setFrame(Rect(0, y, width, tableFooter_->frame().height()));
    y += tableFooter_->frame().height();
  }
  contentHeight_ = y;
  setContentSize(Size{width, y});
  layoutValid_ = true;
  // Content that shrank below the offset (fewer rows after a reload) pulls the list back up.
  if (contentOffset().y > maximumOffset().y) moveContent(Point{contentOffset().x, maximumOffset().y});
}

// Moves sections from `first` on, reusing stored heights without calling the data source. It
// starts below the footer of section first - 1, or below the table header when first is 0. It runs
// after a measured row changes a height.
void TableView::placeSections(size_t first) {
  const float width = frame().width();
  float y = tableHeader_ ? tableHeader_->frame().height() : 0;
  if (first > 0 && first <= layout_.size()) y = layout_[first - 1].footerY + layout_[first - 1].footerHeight;
  for (size_t s = first; s < layout_.size(); ++s) {
    SectionLayout& sl = layout_[s];
    sl.headerY = y;
    y += sl.headerHeight;
    sl.rowsY = y;
    y = sl.rowTop(sl.rowCount);
    sl.footerY = y;
    y += sl.footerHeight;
  }
  if (tableFooter_) {
    tableFooter_->setFrame(Rect(0, y, width, tableFooter_->frame().height()));
    y += tableFooter_->frame().height();
  }
  contentHeight_ = y;
  setContentSize(Size{width, y});
}

// Chooses one of three modes for a section. Rows are uniform when the delegate gives no heights.
// They are estimated when it gives heights and estimatedRowHeight_ is above 0. Otherwise every
// row's height is asked now. The return value is the y below the last row.
float TableView::layOutRows(SectionLayout& section, int sectionIndex, TableViewDelegate* delegate, float y) {
  auto ds = dataSource();
  // A negative row count counts as no rows.
  section.rowCount = static_cast<size_t>(std::max(0, ds->numberOfRows(*this, sectionIndex)));
  section.rowsY = y;
  section.uniformRowHeight = std::max(0.0f, rowHeight_);
  if (section.rowCount == 0) return y;
  // The first row's question tells whether the delegate gives heights at all.
  std::optional<float> firstHeight;
  if (delegate) {
    // When the first heightForRow call leaves answersRowHeights_ false, the delegate is treated as
    // giving no heights and the section's rows are uniform.
    delegate->answersRowHeights_ = true;
    firstHeight = delegate->heightForRow(*this, {sectionIndex, 0});
    if (!delegate->answersRowHeights_) delegate = nullptr;
  }
  // Uniform rows end at rowsY + rowCount × uniformRowHeight. Example: rowsY 40 with 10 rows of 44
  // ends at 480.
  if (!delegate) return section.rowTop(section.rowCount);
  if (estimatedRowHeight_ > 0) {
    // Only row 0 is measured now; the rest keep estimatedRowHeight_ until they are measured.
    section.estimated.emplace(section.rowCount, estimatedRowHeight_);
    section.estimated->measure(0, firstHeight.value_or(rowHeight_));
    return section.rowTop(section.rowCount);
  }
  section.rowY.reserve(section.rowCount);
  section.rowHeights.reserve(section.rowCount);
  // Every row is asked; row 0 reuses the answer already given. A missing answer falls back to
  // rowHeight_, and negative heights become 0. rowY stays sorted because the heights are never
  // negative.
  for (size_t r = 0; r < section.rowCount; ++r) {
    const auto height = r == 0 ? firstHeight : delegate->heightForRow(*this, {sectionIndex, static_cast<int>(r)});
    section.rowY.push_back(y);
    section.rowHeights.push_back(std::max(0.0f, height.value_or(rowHeight_)));
    y += section.rowHeights.back();
  }
  return y;
}

// The sums run in double so that long sections round only once, when they become float.
float TableView::SectionLayout::rowTop(size_t row) const {
  if (estimated) return static_cast<float>(static_cast<double>(rowsY) + estimated->offsetOf(row));
  if (row < rowY.size()) return rowY[row];
  return static_cast<float>(static_cast<double>(rowsY) + static_cast<double>(row) * uniformRowHeight);
}

// An estimated row past the end has height 0. Other rows without a stored height use the uniform
// height.
float TableView::SectionLayout::rowHeight(size_t row) const {
  if (estimated) return row < estimated->size() ? estimated->height(row) : 0;
  return row < rowHeights.size() ? rowHeights[row] : uniformRowHeight;
}

// Counts the rows whose top is at or above y, which is also the index of the first row starting
// below y. Example with uniform rows: rowsY 100, height 44 and y 200 give floor(100 / 44) + 1 = 3.
// Rows 0–2 start at 100, 144 and 188; row 3 starts at 232.
size_t TableView::SectionLayout::rowsStartingBy(float y) const {
  if (!rowY.empty()) return static_cast<size_t>(std::upper_bound(rowY.begin(), rowY.end(), y) - rowY.begin());
  if (rowCount == 0 || y < rowsY) return 0;
  size_t count = 0;
  if (estimated) {
    count = estimated->rowsStartingBy(static_cast<double>(y) - rowsY);
  } else {
    // With zero-height rows every row starts at rowsY, so all of them start by any y from rowsY
    // on.
    if (uniformRowHeight <= 0) return rowCount;
    const double estimate = std::floor((static_cast<double>(y) - rowsY) / uniformRowHeight) + 1;
    count = static_cast<size_t>(std::clamp(estimate, 0.0, static_cast<double>(rowCount)));
  }
  // The tops are rounded to float: settle the count against them.
  while (count > 0 && rowTop(count - 1) > y) --count;
  while (count < rowCount && rowTop(count) <= y) ++count;
  return count;
}

void TableView::ensureLayout() {
  if (!layoutValid_) computeLayout();
}

void TableView::layoutSubviews() {
  ensureLayout();
  updateVisibleCells();
}

// The delegate is told before the cell leaves the view. A cell with an empty reuse identifier is
// not pooled.
void TableView::recycle(IndexPath indexPath, const std::shared_ptr<TableViewCell>& cell) {
  if (auto d = delegate()) d->didEndDisplayingCell(*this, *cell, indexPath);
  cell->removeFromSuperview();
  if (!cell->reuseIdentifier().empty()) pool_.enqueue(cell);
}

void TableView::recycleAll() {
  // visible_ is moved out first, so delegate calls inside recycle see an empty map rather than one
  // being iterated.
  auto cells = std::move(visible_);
  visible_.clear();
  for (const auto& [indexPath, cell] : cells) recycle(indexPath, cell);
}

// Returns true only when an estimated row gets its first measurement and the delegate did not
// reload the table during the call. Sections from this one on are then moved by placeSections.
bool TableView::measureRow(size_t section, size_t row) {
  if (section >= layout_.size()) return false;
  const SectionLayout& sl = layout_[section];
  if (!sl.estimated || row >= sl.rowCount || sl.estimated->isMeasured(row)) return false;
  auto d = delegate();
  const uint64_t generation = layoutGeneration_;
  const auto height = d ? d->heightForRow(*this, {static_cast<int>(section), static_cast<int>(row)}) : std::nullopt;
  // A reload during heightForRow may have replaced layout_, so the answer could belong to another
  // row.
  if (generation != layoutGeneration_ || !layoutValid_) return false;  // reloaded meanwhile
  layout_[section].estimated->measure(row, height.value_or(rowHeight_));
  placeSections(section);
  return true;
}

// Measures the estimated rows that reach into the window from top down over height. top is
// adjusted in place so the content shown keeps its place on screen. Returns how many rows were
// measured.
size_t TableView::measureRowsIn(float& top, float height) {
  size_t measured = 0;
  const uint64_t generation = layoutGeneration_;
  for (size_t s = 0; s < layout_.size(); ++s) {
    if (!layout_[s].estimated) continue;
    // Sections lie in order of y, so no later section can reach into the window.
    if (layout_[s].rowsY >= top + height) break;
    const size_t starting = layout_[s].rowsStartingBy(top);
    // A row measured moves only the rows after it: each top is read afresh.
    for (size_t r = starting == 0 ? 0 : starting - 1; r < layout_[s].rowCount && layout_[s].rowTop(r) < top + height;
         ++r) {
      // The walk starts one row before the first row starting below top, because that row may hang
      // down into the window.
      const float rowTop = layout_[s].rowTop(r);
      const float estimated = layout_[s].rowHeight(r);
      // Rows ending at or above top are skipped. Example of the adjustment below: a row at 90 cut
      // by top 100, estimated at 44 and measured at 60, moves top to 116.
      if (rowTop + estimated <= top || !measureRow(s, r)) continue;
      ++measured;
      // A reload stops the walk; the indices no longer match layout_.
      if (generation != layoutGeneration_) return measured;
      // A row cut by the top edge grows or shrinks upward: what follows it stays where it showed.
      if (rowTop < top) top += layout_[s].rowHeight(r) - estimated;
    }
  }
  return measured;
}

// Walks back from the target row across section ends, measuring each row until the gap between
// that row's bottom and the target's top reaches space. It stops at the first row of the table and
// returns the number of rows measured.
size_t TableView::measureRowsAbove(IndexPath target, float space) {
  size_t measured = 0;
  const uint64_t generation = layoutGeneration_;
  const auto targetSection = static_cast<size_t>(target.section);
  const auto targetRow = static_cast<size_t>(target.row);
  size_t s = targetSection;
  size_t r = targetRow;
  for (;;) {
    // Empty sections are passed over by taking the previous section's row count.
    while (r == 0) {
      if (s == 0) return measured;
      r = layout_[--s].rowCount;
    }
    --r;
    // Each measurement moves the target, so both tops are read afresh.
    const float gap = layout_[targetSection].rowTop(targetRow) - (layout_[s].rowTop(r) + layout_[s].rowHeight(r));
    if (gap >= space) return measured;
    measured += measureRow(s, r) ? 1 : 0;
    if (generation != layoutGeneration_) return measured;
  }
}

// Measures from the last row backward while a row's bottom lies below maximumOffset().y, which is
// read afresh after each measurement. It stops at the first row that ends at or above it, or on a
// reload.
void TableView::measureRowsAtEnd() {
  const uint64_t generation = layoutGeneration_;
  for (size_t s = layout_.size(); s-- > 0;) {
    for (size_t r = layout_[s].rowCount; r-- > 0;) {
      if (layout_[s].rowTop(r) + layout_[s].rowHeight(r) <= maximumOffset().y) return;
      measureRow(s, r);
      if (generation != layoutGeneration_) return;
    }
  }
}

// One pass can change heights and so bring other rows into view; up to 8 passes are made, stopping
// early once the top stays put.
void TableView::measureRowsInView() {
  // Each pass measures what the last one brought into view; a few settle it.
  for (int pass = 0; pass < 8 && layoutValid_; ++pass) {
    float top = bounds().minY();
    measureRowsIn(top, bounds().height());
    if (!layoutValid_) return;
    // When measuring pushed top past the end, the last rows are measured and the view settles on
    // the end.
    if (top > maximumOffset().y) {
      measureRowsAtEnd();
      if (!layoutValid_) return;
      top = maximumOffset().y;
    }
    top = std::max(top, minimumOffset().y);
    if (top == bounds().minY()) return;
    moveContent(Point{contentOffset().x, top});
  }
}

// updatingCells_ keeps the cell pass from running again when a callback inside it triggers layout.
// keep holds the table alive through those callbacks.
void TableView::updateVisibleCells() {
  if (updatingCells_) return;
  updatingCells_ = true;
  auto keep = weak_from_this().lock();
  ensureLayout();
  measureRowsInView();
  if (!layoutValid_) ensureLayout();  // a delegate reloaded the table while its rows were measured
  const Rect viewport = bounds();
  std::set<IndexPath> wanted;
  for (size_t s = 0; s < layout_.size(); ++s) {
    const SectionLayout& sl = layout_[s];
    // Header and footer views are placed while they meet the viewport and removed when they leave.
    // They are not pooled.
    const Rect headerRect(0, sl.headerY, viewport.width(), sl.headerHeight);
    for (const auto& [view, rect] : {std::pair{sl.headerView, headerRect},
                                     std::pair{sl.footerView, Rect(0, sl.footerY, viewport.width(), sl.footerHeight)}}) {
      if (!view) continue;
      if (rect.intersects(viewport)) {
        view->setFrame(rect);
        if (view->superview() != this) addSubview(view);
      } else if (view->superview() == this) {
        view->removeFromSuperview();
      }
    }
    // Rows are sorted by y: start at the last one that starts by the top edge.
    const size_t starting = sl.rowsStartingBy(viewport.minY());
    size_t r = starting == 0 ? 0 : starting - 1;
    for (; r < sl.rowCount && sl.rowTop(r) < viewport.maxY(); ++r) {
      if (Rect(0, sl.rowTop(r), viewport.width(), sl.rowHeight(r)).intersects(viewport)) {
        wanted.insert({static_cast<int>(s), static_cast<int>(r)});
      }
    }
  }
  // Leaving cells are collected before any are removed, since recycle calls the delegate while
  // visible_ is in use.
  std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> leaving;
  for (const auto& [indexPath, cell] : visible_) {
    if (!wanted.count(indexPath)) leaving.emplace_back(indexPath, cell);
  }
  for (const auto& [indexPath, cell] : leaving) {
    visible_.erase(indexPath);
    recycle(indexPath, cell);
  }
  auto ds = dataSource();
  for (const IndexPath& indexPath : wanted) {
    const SectionLayout& sl = layout_[static_cast<size_t>(indexPath.section)];
    const auto row = static_cast<size_t>(indexPath.row);
    const Rect rect(0, sl.rowTop(row), viewport.width(), sl.rowHeight(row));
    auto it = visible_.find(indexPath);
    // A cell already shown only gets its new frame; it is not asked of the data source again.
    if (it != visible_.end()) {
      it->second->setFrame(rect);
      continue;
    }
    // With no cell from the data source, a Default cell with an empty reuse identifier is shown,
    // so it is never pooled.
    std::shared_ptr<TableViewCell> cell = ds ? ds->cellForRow(*this, indexPath) : nullptr;
    if (!cell) {
      Log::error("A table's data source gave no cell for section {} row {}", indexPath.section, indexPath.row);
      cell = TableViewCell::make(TableViewCell::Style::Default, {});
    }
    cell->setFrame(rect);
    // A cell shows as selected when its row is the primary selection or one of the extra ones.
    cell->setSelected(selected_ == indexPath || alsoSelected_.count(indexPath) > 0);
    addSubview(cell);
    cell->layoutIfNeeded();
    visible_[indexPath] = cell;
    if (auto d = delegate()) d->willDisplayCell(*this, *cell, indexPath);
    if (!layoutValid_) break;  // the data source or delegate reloaded meanwhile
  }
  updatingCells_ = false;
}

// Besides the rows, the primary and extra selections are cleared.
void TableView::reloadData() {
  recycleAll();
  selected_.reset();
  alsoSelected_.clear();
  invalidate();
}

// Every update goes into updateLog_. Inside beginUpdates/endUpdates it waits in batch_; otherwise
// it is applied alone at once.
void TableView::record(Update update) {
  updateLog_.push_back(update);
  if (updateDepth_ > 0) {
    batch_.push_back(std::move(update));
  } else {
    applyUpdates({std::move(update)});
  }
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
  record({Update::Kind::ReloadRows, rows, {}, animation});
}

void TableView::reloadSections(const std::vector<int>& sections, RowAnimation animation) {
  record({Update::Kind::ReloadSections, {}, sections, animation});
}

void TableView::insertRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
  record({Update::Kind::InsertRows, rows, {}, animation});
}

void TableView::deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
  record({Update::Kind::DeleteRows, rows, {}, animation});
}

void TableView::insertSections(const std::vector<int>& sections, RowAnimation animation) {
  record({Update::Kind::InsertSections, {}, sections, animation});
}

void TableView::deleteSections(const std::vector<int>& sections, RowAnimation animation) {
  record({Update::Kind::DeleteSections, {}, sections, animation});
}

void TableView::beginUpdates() { ++updateDepth_; }

// Calls nest, and only the outermost endUpdates applies the batch; an endUpdates without a begin
// is ignored. batch_ is emptied before applying.
void TableView::endUpdates() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  auto batch = std::move(batch_);
  batch_.clear();
  applyUpdates(batch);
}

// Checks the new counts against the old ones and the batch. Sections: old − deleted + inserted
// must equal new, so 4 old with 1 deleted and 2 inserted need 5. Rows: for each surviving,
// non-reloaded section, old rows − deleted + inserted must equal the new count. Example: 5 rows,
// (2,1) and (2,3) deleted and one row inserted give 4.
bool TableView::countsAgree(const std::vector<Update>& batch, const std::vector<int>& oldCounts) {
  const auto deletedSections = sectionsOf(batch, Update::Kind::DeleteSections);
  const auto insertedSections = sectionsOf(batch, Update::Kind::InsertSections);
  const auto reloadedSections = sectionsOf(batch, Update::Kind::ReloadSections);
  const int oldCount = static_cast<int>(oldCounts.size());
  const int newCount = static_cast<int>(layout_.size());
  if (oldCount - static_cast<int>(deletedSections.size()) + static_cast<int>(insertedSections.size()) != newCount) {
    return false;
  }
  const auto deletedRows = rowsOf(batch, Update::Kind::DeleteRows);
  const auto insertedRows = rowsOf(batch, Update::Kind::InsertRows);
  const auto mapping = sectionMapping(deletedSections, insertedSections, oldCount, newCount);
  for (int o = 0; o < oldCount; ++o) {
    const int n = mapping[static_cast<size_t>(o)];
    if (n < 0 || reloadedSections.count(o)) continue;
    int expected = oldCounts[static_cast<size_t>(o)];
    // Deletes are counted in old numbering and inserts in new; a comparison adds or subtracts 0 or
    // 1.
    for (const auto& ip : deletedRows) expected -= ip.section == o && ip.row < oldCounts[static_cast<size_t>(o)];
    for (const auto& ip : insertedRows) expected += ip.section == n;
    if (expected != static_cast<int>(layout_[static_cast<size_t>(n)].rowCount)) return false;
  }
  return true;
}

// Rows in deleted or reloaded sections, deleted or reloaded rows, and out-of-range sections map to
// nothing. Otherwise the section goes through sectionMapping, and the row drops once for each
// deleted row above it and rises once for each inserted row at or before it. Example: old row 5
// with rows 1 and 2 deleted becomes 3, and an insert at new row 0 makes it 4.
std::optional<IndexPath> TableView::mapThroughUpdates(IndexPath old, const std::vector<Update>& batch,
                                                     int oldSections) const {
  const auto deletedSections = sectionsOf(batch, Update::Kind::DeleteSections);
  const auto insertedSections = sectionsOf(batch, Update::Kind::InsertSections);
  if (deletedSections.count(old.section) || sectionsOf(batch, Update::Kind::ReloadSections).count(old.section)) {
    return std::nullopt;
  }
  const auto deletedRows = rowsOf(batch, Update::Kind::DeleteRows);
  if (deletedRows.count(old) || rowsOf(batch, Update::Kind::ReloadRows).count(old)) return std::nullopt;
  if (old.section < 0 || old.section >= oldSections) return std::nullopt;
  const auto mapping = sectionMapping(deletedSections, insertedSections, oldSections, static_cast<int>(layout_.size()));
  const int section = mapping[static_cast<size_t>(old.section)];
  if (section < 0) return std::nullopt;
  int row = old.row;
  for (const auto& ip : deletedRows) row -= ip.section == old.section && ip.row < old.row;
  for (const auto& ip : rowsOf(batch, Update::Kind::InsertRows)) {
    if (ip.section == section && ip.row <= row) ++row;
  }
  return IndexPath{section, row};
}

void TableView::applyUpdates(const std::vector<Update>& batch) {
  // Without a valid old layout there is nothing to compare against, so the table is laid out
  // afresh later.
  if (!layoutValid_) {
    invalidate();
    return;
  }
  std::vector<int> oldCounts;
  for (const auto& sl : layout_) oldCounts.push_back(static_cast<int>(sl.rowCount));
  // Measured heights are read before computeLayout, which throws away the estimated state.
  const auto measured = measuredRows();
  computeLayout();
  // The data source must already reflect the updates. When it does not, the table reloads instead,
  // and the selection is lost.
  if (!countsAgree(batch, oldCounts)) {
    Log::error("A table's rows disagree with the rows inserted and deleted; the table is reloaded");
    reloadData();
    return;
  }
  keepMeasuredRows(measured, batch, static_cast<int>(oldCounts.size()));
  auto old = std::move(visible_);
  visible_.clear();
  // Cells whose rows survive are moved to their new index paths; the rest are recycled. Frames are
  // set in the next layout pass.
  for (const auto& [indexPath, cell] : old) {
    if (auto moved = mapThroughUpdates(indexPath, batch, static_cast<int>(oldCounts.size()))) {
      visible_[*moved] = cell;
    } else {
      recycle(indexPath, cell);
    }
  }
  // The primary selection is cleared when its row was deleted or reloaded; extra selections are
  // dropped in the same way.
  if (selected_) selected_ = mapThroughUpdates(*selected_, batch, static_cast<int>(oldCounts.size()));
  std::set<IndexPath> also;
  for (const IndexPath& row : alsoSelected_) {
    if (auto moved = mapThroughUpdates(row, batch, static_cast<int>(oldCounts.size()))) also.insert(*moved);
  }
  alsoSelected_ = std::move(also);
  setNeedsLayout();
}

std::vector<std::pair<IndexPath, float>> TableView::measuredRows() const {
  std::vector<std::pair<IndexPath, float>> measured;
  for (size_t s = 0; s < layout_.size(); ++s) {
    if (!layout_[s].estimated) continue;
    layout_[s].estimated->forEachMeasured([&](size_t row, float height) {
      measured.emplace_back(IndexPath{static_cast<int>(s), static_cast<int>(row)}, height);
    });
  }
  return measured;
}

// Rows that an update moved keep the heights measured before it; inserted
// and reloaded rows are measured again when they come into view.
void TableView::keepMeasuredRows(const std::vector<std::pair<IndexPath, float>>& measured,
                                 const std::vector<Update>& batch, int oldSections) {
  bool kept = false;
  for (const auto& [old, height] : measured) {
    const auto moved = mapThroughUpdates(old, batch, oldSections);
    if (!moved || static_cast<size_t>(moved->section) >= layout_.size()) continue;
    SectionLayout& sl = layout_[static_cast<size_t>(moved->section)];
    const auto row = static_cast<size_t>(moved->row);
    // Rows already measured in the new layout keep that height, such as row 0, which layOutRows
    // measures itself.
    if (!sl.estimated || row >= sl.rowCount || sl.estimated->isMeasured(row)) continue;
    sl.estimated->measure(row, height);
    kept = true;
  }
  if (!kept) return;
  // Sections are moved once after all heights are in, not once for each row.
  placeSections(0);
  if (contentOffset().y > maximumOffset().y) moveContent(Point{contentOffset().x, maximumOffset().y});
}

int TableView::numberOfSections() {
  ensureLayout();
  return static_cast<int>(layout_.size());
}

int TableView::numberOfRows(int section) {
  ensureLayout();
  if (section < 0 || static_cast<size_t>(section) >= layout_.size()) return 0;
  return static_cast<int>(layout_[static_cast<size_t>(section)].rowCount);
}

// numberOfRows gives 0 for a section out of range, so no row in it is valid.
bool TableView::validRow(IndexPath indexPath) {
  return indexPath.row >= 0 && indexPath.row < numberOfRows(indexPath.section);
}

std::optional<Rect> TableView::rectForRow(IndexPath indexPath) {
  if (!validRow(indexPath)) return std::nullopt;
  const SectionLayout& sl = layout_[static_cast<size_t>(indexPath.section)];
  const auto row = static_cast<size_t>(indexPath.row);
  return Rect(0, sl.rowTop(row), frame().width(), sl.rowHeight(row));
}

std::optional<Rect> TableView::rectForHeader(int section) {
  if (section < 0 || section >= numberOfSections()) return std::nullopt;
  const SectionLayout& sl = layout_[static_cast<size_t>(section)];
  return Rect(0, sl.headerY, frame().width(), sl.headerHeight);
}

// In each section, the last row starting by point.y is a hit when the point is above that row's
// bottom. Points in headers, footers or outside the width give nothing.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
  ensureLayout();
  if (point.x < 0 || point.x >= frame().width()) return std::nullopt;
  for (size_t s = 0; s < layout_.size(); ++s) {
    const SectionLayout& sl = layout_[s];
    const size_t starting = sl.rowsStartingBy(point.y);
    if (starting == 0) continue;
    const size_t r = starting - 1;
    if (point.y < sl.rowTop(r) + sl.rowHeight(r)) return IndexPath{static_cast<int>(s), static_cast<int>(r)};
  }
  return std::nullopt;
}

float TableView::contentHeight() {
  ensureLayout();
  return contentHeight_;
}

// layoutIfNeeded runs first so the rows match the current bounds.
std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  std::vector<IndexPath> rows;
  for (const auto& [indexPath, cell] : visible_) rows.push_back(indexPath);
  return rows;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (const auto& [indexPath, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath) {
  layoutIfNeeded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

// Gives `read` a laid-out cell for a row that is not shown, without adding it to the view. Cells
// already read are kept until the generation or the shown rows change. A cell that already has a
// superview is not used. When a callback reloads the table, the cell goes back to the pool instead
// of the store.
void TableView::readCellOutOfSight(IndexPath indexPath, const std::function<void(TableViewCell&)>& read) {
  layoutIfNeeded();
  auto ds = dataSource();
  if (!ds || visible_.count(indexPath) || !validRow(indexPath)) return;
  dropStaleCellsReadOutOfSight();
  if (const auto kept = readOutOfSight_.cells.find(indexPath); kept != readOutOfSight_.cells.end()) {
    read(*kept->second);
    return;
  }
  auto keep = weak_from_this().lock();
  const uint64_t generation = layoutGeneration_;
  std::shared_ptr<TableViewCell> cell = ds->cellForRow(*this, indexPath);
  if (!cell || cell->superview()) return;
  const auto rect = generation == layoutGeneration_ && layoutValid_ ? rectForRow(indexPath) : std::nullopt;
  if (rect) {
    cell->setFrame(Rect(0, 0, rect->width(), rect->height()));
    cell->layoutIfNeeded();
    read(*cell);
    // The store is refilled only while it still belongs to this generation;
    // dropStaleCellsReadOutOfSight stamps it with the generation it saw.
    if (generation == layoutGeneration_ && readOutOfSight_.generation == generation) {
      readOutOfSight_.cells[indexPath] = cell;
      return;
    }
  }
  if (!cell->reuseIdentifier().empty()) pool_.enqueue(cell);
}

// The store is kept only when both the generation and the list of shown rows, in map order, are
// unchanged. Otherwise its cells go to the pool.
void TableView::dropStaleCellsReadOutOfSight() {
  std::vector<IndexPath> inSight;
  for (const auto& [indexPath, cell] : visible_) inSight.push_back(indexPath);
  if (readOutOfSight_.generation == layoutGeneration_ && readOutOfSight_.inSight == inSight) return;
  for (const auto& [indexPath, cell] : readOutOfSight_.cells) {
    if (!cell->reuseIdentifier().empty()) pool_.enqueue(cell);
  }
  readOutOfSight_ = {layoutGeneration_, std::move(inSight), {}};
}

// Compares by identity, so only a cell now shown gives a result.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
  for (const auto& [indexPath, visible] : visible_) {
    if (visible.get() == &cell) return indexPath;
  }
  return std::nullopt;
}

std::string TableView::headerTitle(int section) {
  ensureLayout();
  return section >= 0 && static_cast<size_t>(section) < layout_.size() ? layout_[static_cast<size_t>(section)].headerTitle
                                                                        : std::string();
}

std::shared_ptr<View> TableView::headerView(int section) {
  ensureLayout();
  return section >= 0 && static_cast<size_t>(section) < layout_.size() ? layout_[static_cast<size_t>(section)].headerView
                                                                        : nullptr;
}

// Finds the offset that places rect at the requested position, clamped to the scroll range. Middle
// example: rect at 400, 44 high, in a 600-high frame gives 400 + 22 − 300 = 122. None moves only
// when the rect is partly out of view.
float TableView::offsetShowing(const Rect& rect, ScrollPosition position) const {
  const float height = frame().height();
  const float current = contentOffset().y;
  float y = current;
  switch (position) {
    case ScrollPosition::Top: y = rect.minY(); break;
    case ScrollPosition::Middle: y = rect.minY() + rect.height() / 2 - height / 2; break;
    case ScrollPosition::Bottom: y = rect.maxY() - height; break;
    case ScrollPosition::None:
      if (rect.minY() < current) y = rect.minY();
      else if (rect.maxY() > current + height) y = rect.maxY() - height;
      break;
  }
  return std::clamp(y, minimumOffset().y, maximumOffset().y);
}

// Estimated rows above the row, where it will show, move it when they are
// measured: they are measured first, from the row up, and then the rows below it.
void TableView::scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated) {
  // After measuring the row itself, the offset is found. Rows above are measured until the space
  // between the offset and the row is covered, and then the offset is found again.
  if (!validRow(indexPath)) return;
  measureRow(static_cast<size_t>(indexPath.section), static_cast<size_t>(indexPath.row));
  auto rect = rectForRow(indexPath);
  if (!rect) return;
  float y = offsetShowing(*rect, position);
  if (measureRowsAbove(indexPath, rect->minY() - y) > 0) {
    rect = rectForRow(indexPath);
    if (!rect) return;
    y = offsetShowing(*rect, position);
  }
  if (!layoutValid_) return;
  // The rows in the new viewport are measured at the target offset, so the move lands on real
  // heights.
  measureRowsIn(y, frame().height());
  if (layoutValid_ && y > maximumOffset().y) {
    measureRowsAtEnd();
    y = maximumOffset().y;
  }
  noteAsked({0, Point{contentOffset().x, y}, {}, indexPath, position});
  moveContent(Point{contentOffset().x, y}, animated);
}

// Only the primary selection changes; extra selections are left as they are.
void TableView::selectRow(IndexPath indexPath, bool animated, ScrollPosition position) {
  if (!validRow(indexPath)) return;
  if (selected_ && *selected_ != indexPath) {
    if (auto old = visible_.find(*selected_); old != visible_.end()) old->second->setSelected(false, animated);
  }
  selected_ = indexPath;
  if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(true, animated);
  if (position != ScrollPosition::None) scrollToRow(indexPath, position, animated);
}

void TableView::deselectRow(IndexPath indexPath, bool animated) {
  // Only the primary selection is cleared here.
  if (selected_ != indexPath) return;
  selected_.reset();
  if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(false, animated);
}

std::vector<std::string> TableView::sectionIndexTitles() {
  auto ds = dataSource();
  return ds ? ds->sectionIndexTitles(*this) : std::vector<std::string>{};
}

// Leaving editing clears the extra selections and keeps the primary one. The animation flag is
// ignored.
void TableView::setEditing(bool editing, bool) {
  editing_ = editing;
  if (editing) return;
  for (const IndexPath& row : alsoSelected_) {
    if (auto it = visible_.find(row); it != visible_.end()) it->second->setSelected(false, false);
  }
  alsoSelected_.clear();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
  std::set<IndexPath> rows = alsoSelected_;
  if (selected_) rows.insert(*selected_);
  // The set gives sorted rows without duplicates.
  return {rows.begin(), rows.end()};
}

// A tap while a multiple selection is allowed: the row joins the selection,
// or leaves it when it was selected.
void TableView::toggleInMultipleSelection(IndexPath indexPath, const std::shared_ptr<TableViewDelegate>& d) {
  // The erase runs only when the row is not the primary. When the primary leaves, the smallest
  // extra selection takes its place.
  const bool wasSelected = selected_ == indexPath || alsoSelected_.erase(indexPath) > 0;
  auto cell = visible_.find(indexPath);
  if (wasSelected) {
    if (selected_ == indexPath) {
      selected_.reset();
      if (!alsoSelected_.empty()) selected_ = alsoSelected_.extract(alsoSelected_.begin()).value();
    }
    if (cell != visible_.end()) cell->second->setSelected(false, false);
    if (d) d->didDeselectRow(*this, indexPath);
    return;
  }
  // The new row becomes primary and the previous primary joins the extra selections.
  if (selected_) alsoSelected_.insert(*selected_);
  selected_ = indexPath;
  if (cell != visible_.end()) cell->second->setSelected(true, false);
  if (d) d->didSelectRow(*this, indexPath);
}

// The tapped row is first brought into view without animation. Then the delegate hears of the
// highlight, and willSelectRow may redirect or cancel the selection. In editing with multiple
// selection the row is toggled; otherwise every other selected row is deselected, each with a
// delegate call, before the target is selected.
bool TableView::tapRow(IndexPath indexPath) {
  if (!allowsSelection_ || !validRow(indexPath)) return false;
  auto keep = weak_from_this().lock();
  {
    // The row a person tapped is in sight: the toolkit's move, not the screen's.
    NotAsked tapped;
    scrollToRow(indexPath, ScrollPosition::None, false);
  }
  layoutIfNeeded();
  auto d = delegate();
  if (d) d->didHighlightRow(*this, indexPath);
  const std::optional<IndexPath> target = d ? d->willSelectRow(*this, indexPath) : indexPath;
  if (!target || !validRow(*target)) return false;
  if (editing_ && multipleDuringEditing_) {
    toggleInMultipleSelection(*target, d);
    return true;
  }
  // std::exchange empties alsoSelected_ before the delegate calls, so they never see the rows
  // being cleared.
  for (const IndexPath& row : std::exchange(alsoSelected_, {})) {
    if (auto it = visible_.find(row); it != visible_.end()) it->second->setSelected(false, false);
    if (d) d->didDeselectRow(*this, row);
  }
  if (selected_ && *selected_ != *target) {
    const IndexPath previous = *selected_;
    deselectRow(previous, false);
    if (d) d->didDeselectRow(*this, previous);
  }
  // No further scroll is needed here, since the row was brought into view above.
  selectRow(*target, false, ScrollPosition::None);
  if (d) d->didSelectRow(*this, *target);
  return true;
}

bool TableView::tapAccessory(IndexPath indexPath) {
  if (!validRow(indexPath)) return false;
  if (auto d = delegate()) d->accessoryButtonTapped(*this, indexPath);
  return true;
}

bool TableView::swipeToDelete(IndexPath indexPath) {
  auto ds = dataSource();
  // The data source decides whether the row can be edited. keep holds the table alive through
  // commitEditing.
  if (!ds || !validRow(indexPath) || !ds->canEditRow(*this, indexPath)) return false;
  auto keep = weak_from_this().lock();
  ds->commitEditing(*this, TableViewDataSource::EditingStyle::Delete, indexPath);
  return true;
}

bool TableView::tapSectionIndex(size_t index) {
  auto titles = sectionIndexTitles();
  auto ds = dataSource();
  if (!ds || index >= titles.size()) return false;
  // The data source maps the index title to a section. A section with no header rect, such as one
  // out of range, fails.
  const int section = ds->sectionForSectionIndexTitle(*this, titles[index], static_cast<int>(index));
  const auto header = rectForHeader(section);
  if (!header) return false;
  const float y = std::clamp(header->minY(), minimumOffset().y, maximumOffset().y);
  setContentOffset(Point{contentOffset().x, y});
  return true;
}

}  // namespace kestrova
