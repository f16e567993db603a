/*
 * Handles yellow-pages browsing on the list screen in two forms. One is the category-match table
 * under the search bar, whose rows live in matches_. The other is the expandable category tree in
 * the main list table, whose open row, open sub-row and their child counts live in tree_. Each
 * open or close first updates that state and then mirrors it in the table as contiguous inserted
 * or deleted row ranges inside beginUpdates/endUpdates. The category tree is built lazily from
 * yellowPagesCategoryReader_ and kept. Choosing a leaf category re-sorts db_ to that category's
 * listings and rotates the banner ad to match.
 */
#include "browse/ListViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "browse/SearchText.h"
#include "platform/ui/Label.h"

namespace kestrova {
namespace {

constexpr int64_t kClosed = YellowPagesTreeRows::kClosed;

// Builds the rows first..last inclusive in one section, so rowRange(0, 3, 5) gives rows 3, 4 and
// 5. If last < first the range is empty.
std::vector<IndexPath> rowRange(int64_t section, int64_t first, int64_t last) {
  std::vector<IndexPath> rows;
  for (int64_t row = first; row <= last; ++row) rows.push_back({static_cast<int>(section), static_cast<int>(row)});
  return rows;
}

// Gives the mode name alone without a database, otherwise "mode - Display Name" with the name
// capitalized.
std::string titleWithLocation(const char* mode, const std::shared_ptr<ListingDB>& db) {
  if (!db) return mode;
  return std::string(mode) + " - " + SearchText::capitalized(db->getDatabaseDisplayName());
}

}  // namespace

// ---------------------------------------------------------------- Yellow Pages tree

YellowPagesCategoryTree& ListViewController::categoryTree() {
  // Built on first use and kept, so later calls share one tree.
  if (!categoryTree_) categoryTree_ = std::make_unique<YellowPagesCategoryTree>(yellowPagesCategoryReader_);
  return *categoryTree_;
}

// ---------------------------------------------------------------- category matches

void ListViewController::clearMatchingYellowPageVariables() { matches_.clear(); }

void ListViewController::getMatchingYellowPageCategoriesForSearchString() {
  // The old matches are always cleared. New ones are computed only with a database and when
  // matches are not suppressed, but the table is reloaded and resized either way.
  matches_.clear();
  if (db_ && !options_.suppressYellowPageMatchesOnWhitePages) {
    matches_.match(*db_, categoryTree(), treoStyleLookupString_);
  }
  layout_.yellowPageCatMatchTable->reloadData();
  adjustTableSizes();
}

int32_t ListViewController::expandMatchingCategoryRow(IndexPath indexPath) {
  if (!db_) return 0;
  auto& table = *layout_.yellowPageCatMatchTable;
  // expand reports any previously open match row it folded (foldedRow, folded) and the row now
  // opened (row, inserted). The old children are deleted and their header reloaded before the new
  // children are inserted. For example, foldedRow 2 with folded 3 deletes rows 3–5.
  const auto unfolding = matches_.expand(*db_, indexPath.row);
  if (unfolding.folded > 0) {
    table.beginUpdates();
    table.deleteRows(rowRange(0, unfolding.foldedRow + 1, unfolding.foldedRow + unfolding.folded),
                     RowAnimation::Automatic);
    table.reloadRows({{0, static_cast<int>(unfolding.foldedRow)}}, RowAnimation::None);
    adjustTableSizes();
    table.endUpdates();
  }
  table.beginUpdates();
  table.insertRows(rowRange(0, unfolding.row + 1, unfolding.row + unfolding.inserted), RowAnimation::Automatic);
  adjustTableSizes();
  table.endUpdates();
  // Scrolls to the first new child, and only when children were added.
  if (unfolding.inserted > 0) {
    table.scrollToRow({0, static_cast<int>(unfolding.row + 1)}, TableView::ScrollPosition::Middle, true);
  }
  changeBannerAdUsingMatchingYellowPageCategories(false);
  if (unfolding.row >= 0 && static_cast<size_t>(unfolding.row) < matches_.rows().size()) {
    FirebaseAnalyticsTracker::logYellowPageCategorySelectionEvent(
        matches_.rows()[static_cast<size_t>(unfolding.row)].category.description(), kWhitePages, "0", "");
  }
  return unfolding.inserted;
}

// Returns how many child rows were removed, and touches the table only if some were.
int32_t ListViewController::collapseMatchingCategoryRow(IndexPath indexPath) {
  const int32_t removed = matches_.collapse(indexPath.row);
  if (removed == 0) return 0;
  auto& table = *layout_.yellowPageCatMatchTable;
  table.beginUpdates();
  table.deleteRows(rowRange(0, indexPath.row + 1, indexPath.row + removed), RowAnimation::Automatic);
  table.reloadRows({indexPath}, RowAnimation::None);
  adjustTableSizes();
  table.endUpdates();
  return removed;
}

void ListViewController::changeBannerAdUsingMatchingYellowPageCategories(bool keepRotationWithoutAdvertiser) {
  // -1 means there is no advertiser. When keepRotationWithoutAdvertiser is true and nothing
  // matches, the banner is left as it is. Otherwise the next banner is shown for the advertiser,
  // or for -1.
  const int32_t advertiser = db_ ? matches_.bannerListingId(*db_) : -1;
  if (advertiser != -1 || !keepRotationWithoutAdvertiser) layout_.topBannerAd->showNext(advertiser);
}

void ListViewController::setYellowPages(bool yellowPages) {
  // With a database, yellow pages is shown only if it is requested and supported. Without one, the
  // request is taken as given.
  const bool showYellow = db_ ? yellowPages && dbYellowPagesSupported_ : yellowPages;
  if (db_ && showYellow) {
    db_->setSortOrder(0);
    // The section headers are the top-level categories (children of -1). They are filled once and
    // rebuilt only after something else clears them.
    if (ypSectionHeaderArray_.empty()) {
      for (const auto& category : categoryTree().children(-1)) ypSectionHeaderArray_.push_back(category.getText());
    }
  }
  showingYellowPages_ = showYellow;
  if (!showYellow) {
    tree_.close();
    adjustTableSizes();
    setTitle(titleWithLocation(kWhitePages, db_));
    if (isViewLoaded()) layout_.listSearchBar->setHidden(false);
  } else {
    if (isViewLoaded()) {
      layout_.yellowPageCatMatchTable->setHidden(true);
      auto& table = *layout_.listTableView;
      // The search bar is hidden in yellow pages, so the list table is moved up to the search
      // bar's top and given the full height of the list area.
      const Rect window = table.frameInWindow();
      table.setFrame(Rect(window.minX(), layout_.listSearchBar->frame().minY(), window.width(),
                          layout_.listSubView->frame().height()));
      table.setSectionIndexMinimumDisplayRowCount(0);
    }
    setTitle(titleWithLocation(kYellowPages, db_));
    if (isViewLoaded()) layout_.listSearchBar->setHidden(true);
  }
  // Row height depends on the mode, so it is reset on both paths.
  if (isViewLoaded()) layout_.listTableView->setRowHeight(listingRowHeight());
}

int64_t ListViewController::childCount(int64_t code) {
  return static_cast<int64_t>(categoryTree().children(static_cast<int32_t>(code)).size());
}

void ListViewController::showNextBannerForCategoryView() {
  layout_.topBannerAd->showNext(db_ ? CategoryMatchList::advertiserListingId(*db_, std::nullopt) : -1);
}

void ListViewController::openRow(IndexPath p) {
  if (!db_) return;
  auto& table = *layout_.listTableView;
  int64_t b = p.row;
  // b is the tapped row's index once the currently open block is gone. If the tap is below the
  // open row in the same section, closeRows will delete the open row's children and listings above
  // it. For example, with openRow 2, openRowCount 3 and openSubRowCount 0, tapping row 7 gives b =
  // 4.
  if (p.section == tree_.openSection && p.row >= tree_.openRow) b = p.row - tree_.openRowCount - tree_.openSubRowCount;
  const int64_t c = getRowValue(p);
  const int64_t g = childCount(c);
  int64_t h = 0;
  int64_t l = kClosed;
  // A category with no children shows its listings directly: db_ is filtered to it, h is its
  // record count, and the row itself is marked as the open sub-row.
  if (g == 0) {
    const int32_t index = yellowPagesCategoryReader_ ? yellowPagesCategoryReader_->getCategoryIndex(static_cast<int32_t>(c)) : -1;
    db_->setSortFilterOrder(0, kNoFilter, index);
    h = db_->getNumRecords();
    showNextBannerForCategoryView();
    l = b;
  }
  const auto visible = static_cast<int64_t>(table.indexPathsForVisibleRows().size());
  RowAnimation closing = RowAnimation::Top;
  RowAnimation opening = RowAnimation::Bottom;
  // If the new block (plus 2) would fill the visible rows, nothing is animated. If the tap is
  // above the old open row, the animation directions are reversed.
  if (g + h + 2 >= visible && visible > 0) {
    closing = opening = RowAnimation::None;
  } else if (p.section < tree_.openSection || (p.section == tree_.openSection && p.row < tree_.openRow)) {
    closing = RowAnimation::Bottom;
    opening = RowAnimation::Top;
  }
  table.beginUpdates();
  // closeRows must run before tree_ is overwritten, because it deletes the old block using the old
  // tree_ values.
  closeRows(closing);
  tree_.openSection = p.section;
  tree_.openRowCount = g;
  tree_.openRow = b;
  tree_.openSubRowCount = h;
  tree_.openSubRow = l;
  table.reloadRows({p}, RowAnimation::None);
  table.insertRows(rowRange(p.section, b + 1, b + g + h), opening);
  table.endUpdates();

  // Scrolls first to the row after the new block, or to the next section, or to the last row. It
  // then scrolls back to the opened row so it stays on screen.
  const int64_t below = tree_.openRow + g + h + 1;
  const int sections = table.numberOfSections();
  if (below < table.numberOfRows(p.section)) {
    table.scrollToRow({p.section, static_cast<int>(below)}, TableView::ScrollPosition::None, false);
  } else if (p.section + 1 < sections) {
    table.scrollToRow({p.section + 1, 0}, TableView::ScrollPosition::None, false);
  } else if (const int rows = table.numberOfRows(p.section); rows > 0) {
    table.scrollToRow({p.section, rows - 1}, TableView::ScrollPosition::None, false);
  }
  table.scrollToRow({p.section, static_cast<int>(tree_.openRow)}, TableView::ScrollPosition::None, false);
}

void ListViewController::openSubRow(IndexPath p) {
  if (!db_) return;
  auto& table = *layout_.listTableView;
  // If the tapped sub-row is below the open sub-row, that sub-row's listings will be removed above
  // it, so its index shifts up by openSubRowCount.
  const bool above = p.row < tree_.openSubRow;
  const int64_t b = above ? p.row : p.row - tree_.openSubRowCount;
  const int32_t index = yellowPagesCategoryReader_
                            ? yellowPagesCategoryReader_->getCategoryIndex(static_cast<int32_t>(getRowValue(p)))
                            : -1;
  db_->setSortFilterOrder(0, kNoFilter, index);
  const int64_t d = db_->getNumRecords();
  showNextBannerForCategoryView();
  table.beginUpdates();
  closeSubRows(above ? RowAnimation::Bottom : RowAnimation::Top);
  tree_.openSubRowCount = d;
  tree_.openSubRow = b;
  table.reloadRows({p}, RowAnimation::None);
  table.insertRows(rowRange(tree_.openSection, b + 1, b + d), above ? RowAnimation::Top : RowAnimation::Bottom);
  table.endUpdates();
  table.scrollToRow({static_cast<int>(tree_.openSection), static_cast<int>(tree_.openSubRow)},
                    TableView::ScrollPosition::None, false);
}

void ListViewController::closeRows(RowAnimation animation) {
  // n counts both the child rows and any listings open under a sub-row. The old state is copied
  // because tree_.close() resets the fields the deletion needs.
  const int64_t n = tree_.openRowCount + tree_.openSubRowCount;
  if (n == 0) return;
  const YellowPagesTreeRows former = tree_;
  tree_.close();
  auto& table = *layout_.listTableView;
  table.beginUpdates();
  table.deleteRows(rowRange(former.openSection, former.openRow + 1, former.openRow + n), animation);
  table.reloadRows({{static_cast<int>(former.openSection), static_cast<int>(former.openRow)}}, RowAnimation::None);
  table.endUpdates();
}

void ListViewController::closeSubRows(RowAnimation animation) {
  const int64_t n = tree_.openSubRowCount;
  if (n == 0) return;
  // Only the sub-row's listings are removed. openSection and openRow stay as they are, so the
  // category remains open.
  const int64_t former = tree_.openSubRow;
  tree_.openSubRow = kClosed;
  tree_.openSubRowCount = 0;
  auto& table = *layout_.listTableView;
  table.beginUpdates();
  table.deleteRows(rowRange(tree_.openSection, former + 1, former + n), animation);
  table.reloadRows({{static_cast<int>(tree_.openSection), static_cast<int>(former)}}, RowAnimation::None);
  table.endUpdates();
}

void ListViewController::expandYellowPagesToLastCategory() {
  // While this flag is set, didSelectTreeRow replays selections without logging analytics. It is
  // cleared on exit whether or not a match was found.
  expandingToLastSelectedCategory_ = true;
  // Opening the category forgets the sub-category the user had opened in it.
  const auto subCategory = lastSelectedSubCategoryName_;
  auto& table = *layout_.listTableView;
  if (lastSelectedCategoryName_ && yellowPagesCategoryReader_) {
    std::optional<IndexPath> found;
    // Finds the first non-listing row whose level-two category name equals the remembered
    // category.
    for (int s = 0; s < table.numberOfSections() && !found; ++s) {
      for (int r = 0; r < table.numberOfRows(s) && !found; ++r) {
        const int64_t value = tree_.rowValue(s, r);
        if (YellowPagesTreeRows::isListing(value)) continue;
        const std::string name = yellowPagesCategoryReader_->getCategoryNameFromCode(
            static_cast<int32_t>(value), YellowPagesCategoryReader::kLevelTwoName);
        if (name == *lastSelectedCategoryName_) found = IndexPath{s, r};
      }
    }
    if (found) {
      table.scrollToRow(*found, TableView::ScrollPosition::Top, false);
      didSelectRow(table, *found);
      if (subCategory) {
        // Once that row is selected, the sub-category is found by its cell label among the visible
        // rows, so it is missed if it is off screen.
        for (const IndexPath& visible : table.indexPathsForVisibleRows()) {
          auto cell = table.cellForRow(visible);
          if (cell && cell->hasTextLabel() && cell->textLabel().text() == *subCategory) {
            didSelectRow(table, visible);
            break;
          }
        }
      }
    }
  }
  expandingToLastSelectedCategory_ = false;
}

void ListViewController::didSelectCategoryMatchRow(IndexPath indexPath) {
  const auto& rows = matches_.rows();
  // Out-of-range rows are ignored. Listing rows open the listing. Tapping the open category row
  // collapses it, and any other category row expands.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) return;
  if (rows[static_cast<size_t>(indexPath.row)].type == CategoryMatchList::RowType::kListing) {
    didSelectCategoryMatchListing(rows[static_cast<size_t>(indexPath.row)]);
    return;
  }
  if (indexPath.row == matches_.openMatchingCategoryRow()) {
    collapseMatchingCategoryRow(indexPath);
    changeBannerAdUsingMatchingYellowPageCategories(false);
  } else {
    expandMatchingCategoryRow(indexPath);
  }
}

void ListViewController::didSelectTreeRow(TableView&, IndexPath indexPath) {
  const int64_t value = getRowValue(indexPath);
  // Tree rows at or above kListingBase are listings, and the offset is removed to get the listing
  // number.
  if (YellowPagesTreeRows::isListing(value)) {
    didSelectTreeListing(value - YellowPagesTreeRows::kListingBase);
    return;
  }
  const bool inOpenSection = indexPath.section == tree_.openSection;
  if (inOpenSection && indexPath.row == tree_.openRow) {
    closeRows(RowAnimation::Top);
    return;
  }
  if (inOpenSection && indexPath.row == tree_.openSubRow) {
    closeSubRows(RowAnimation::Top);
    return;
  }
  const std::string name = yellowPagesCategoryReader_ ? yellowPagesCategoryReader_->getCategoryNameFromCode(
                                                            static_cast<int32_t>(value),
                                                            YellowPagesCategoryReader::kDeepestName)
                                                      : std::string();
  // Inside the open section, a value whose low byte is nonzero is treated as a sub-category. It is
  // logged as "category | sub" and opens its listings.
  if (inOpenSection && (value & 0xFF) != 0) {
    lastSelectedSubCategoryName_ = name;
    if (!expandingToLastSelectedCategory_) {
      FirebaseAnalyticsTracker::logYellowPageCategorySelectionEvent(
          lastSelectedCategoryName_.value_or("") + " | " + name, kYellowPages, "0", "");
    }
    openSubRow(indexPath);
    return;
  }
  lastSelectedCategoryName_ = name;
  lastSelectedSubCategoryName_.reset();
  // A top-level category is logged only if it is a leaf. Categories with children are logged when
  // one of their sub-categories is chosen.
  if (!expandingToLastSelectedCategory_ && childCount(value) == 0) {
    FirebaseAnalyticsTracker::logYellowPageCategorySelectionEvent(name, kYellowPages, "0", "");
  }
  openRow(indexPath);
}

}  // namespace kestrova
