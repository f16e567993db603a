/*
 * Serves the screen's tables: the main table shows either the yellow-pages category tree, with one
 * section per header plus section index titles, or the white-pages listing rows, and a second
 * table lists category matches, both categories and listings. Row count, cell and selection each
 * branch first on which of these is shown. Listing rows reach database positions through
 * positionForRow, which during an old-style lookup finds matches on demand as rows are drawn. A
 * selected listing becomes the database's current record, and pushDetailScreen logs the choice and
 * pushes a detail screen built by ListingDetailServices.
 */
#include "browse/ListViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/ListingDetailServices.h"

#include <algorithm>

namespace kestrova {

// ---------------------------------------------------------------- tables

int ListViewController::numberOfSections(TableView&) {
  return showingYellowPages_ ? static_cast<int>(ypSectionHeaderArray_.size()) : 1;
}

int ListViewController::numberOfRows(TableView& table, int section) {
  if (showingYellowPages_) {
    // The tree's top-level code is built from section + 1, and rows opened beneath it add
    // tree_.addedRows(section) more rows.
    return static_cast<int>(childCount(YellowPagesTreeRows::code(section + 1, 0, 0)) + tree_.addedRows(section));
  }
  if (isCategoryMatchTable(table)) return static_cast<int>(matches_.rows().size());
  // During a lookup the count is treoShowingCount_ but never below one; that one row is drawn with
  // no listing, since listingCell passes null when no position is found.
  if (!treoStyleLookupString_.empty() && treoLookupArray_) {
    return static_cast<int>(std::max<int64_t>(treoShowingCount_, 1));
  }
  return db_ ? static_cast<int>(db_->getNumRecords()) : 0;
}

std::shared_ptr<TableViewCell> ListViewController::cellForRow(TableView& table, IndexPath indexPath) {
  if (showingYellowPages_) return categoryCell(table, indexPath);
  if (isCategoryMatchTable(table)) return categoryMatchCell(table, indexPath);
  return listingCell(table, indexPath);
}

std::string ListViewController::titleForHeader(TableView&, int section) {
  // Outside tree mode, or for a section beyond the headers, the title is empty.
  if (!showingYellowPages_ || section < 0 || static_cast<size_t>(section) >= ypSectionHeaderArray_.size()) return {};
  return ypSectionHeaderArray_[static_cast<size_t>(section)];
}

std::vector<std::string> ListViewController::sectionIndexTitles(TableView&) {
  return showingYellowPages_ ? ypSectionHeaderArray_ : std::vector<std::string>{};
}

std::shared_ptr<View> ListViewController::viewForHeader(TableView& table, int section) {
  if (!showingYellowPages_) return nullptr;
  // The header is 28 points high across the table, its label inset 15 points on each side.
  auto header = std::make_shared<View>(Rect(0, 0, table.frame().width(), 28));
  header->setBackgroundColor(fontsAndColors_.yellowOrangeColor());
  auto label = std::make_shared<Label>(Rect(15, 0, table.frame().width() - 30, 28), titleForHeader(table, section));
  label->setTextColor(Color::white());
  header->addSubview(label);
  return header;
}

void ListViewController::willDisplayCell(TableView&, TableViewCell& cell, IndexPath) {
  if (showingYellowPages_) cell.setBackgroundColor(fontsAndColors_.lightYellowBackgroundColor());
}

int64_t ListViewController::positionForRow(TableView& table, int64_t row) {
  // With no lookup running, table rows are database positions as they stand.
  if (treoStyleLookupString_.empty()) return row;
  // An old-style lookup first fills the lookup array up to this row; any row without a match maps
  // to -1.
  if (!isWordSearchKind()) lookUpOldStyleMatches(table, row);
  const auto positions = treoLookupArray();
  return row >= 0 && static_cast<size_t>(row) < positions.size() ? positions[static_cast<size_t>(row)] : -1;
}

const ListingRowFormat& ListViewController::listingRowFormat() {
  const bool singleLine = options_.singleLineRows || showingYellowPages_;
  // The format is cached and rebuilt only when device kind, single-line mode, sort order or login
  // state changes; the returned reference holds until such a rebuild.
  if (!rowFormat_ || !rowFormat_->isFor(isPad(), singleLine, sortOrder(), options_.isLoggedIn)) {
    rowFormat_.emplace(fontsAndColors_, isPad(), singleLine, sortOrder(), options_.isLoggedIn);
  }
  return *rowFormat_;
}

std::shared_ptr<TableViewCell> ListViewController::listingCell(TableView& table, IndexPath indexPath) {
  const ListingRowFormat& format = listingRowFormat();
  // The reuse identifier depends on sort order, so cells laid out for one order are not reused for
  // another.
  const std::string identifier = ListingRowFormat::reuseIdentifier(sortOrder());
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, identifier);
    const auto frames = format.labelFrames(table.frame().width());
    const bool singleLine = options_.singleLineRows || showingYellowPages_;
    // The four labels are tagged 1 to 4 so the refill below can find them; label 2 is
    // right-aligned in two-line rows and label 4 always. Frames come from the table width when the
    // cell is made and are not recomputed on reuse.
    for (int i = 0; i < 4; ++i) {
      auto label = std::make_shared<Label>(frames[static_cast<size_t>(i)]);
      label->setTag(i + 1);
      label->setFont(format.newLabelFont(i + 1));
      label->setTextColor(fontsAndColors_.grayTextColor(false));
      const bool right = (i == 1 && !singleLine) || i == 3;
      label->setAlignment(right ? Label::Alignment::Right : Label::Alignment::Left);
      cell->contentView()->addSubview(label);
    }
  }
  const int64_t position = positionForRow(table, indexPath.row);
  RecordClass listing;
  // A position of -1, no database or a failed read all leave the row to be drawn from the format
  // with no listing.
  const bool shown = position >= 0 && db_ && db_->getRecord(position, listing);
  const auto content = format.content(db_.get(), shown ? &listing : nullptr, indexPath.row);
  cell->setSelectionStyle(content.selectable ? TableViewCell::SelectionStyle::Default
                                             : TableViewCell::SelectionStyle::None);
  cell->contentView()->setBackgroundColor(content.background);
  cell->textLabel().setBackgroundColor(content.background);
  for (int i = 0; i < 4; ++i) {
    auto label = std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(i + 1));
    if (!label) continue;
    label->setText(content.texts[static_cast<size_t>(i)]);
    label->setFont(content.fonts[static_cast<size_t>(i)]);
    label->setTextColor(content.colors[static_cast<size_t>(i)]);
    label->setBackgroundColor(content.background);
  }
  return cell;
}

std::string ListViewController::listingDisplayText(const RecordClass& listing) const {
  // The person name comes first, and a non-empty company name is joined after it with a dash.
  std::string text = listing.getListingDisplayName(RecordClass::kPerson, RecordClass::kListedTitles, false, true, 0);
  if (listing.companyName().empty()) return text;
  return RecordClass::joinedWithDash(
      text, listing.getListingDisplayName(RecordClass::kCompany, RecordClass::kListedTitles, false, true, 0));
}

Font ListViewController::displayStyleFont(int32_t displayStyle, float size) const {
  // Bit 0 selects bold and bit 1 italic: a style of 3 gives the bold italic font, 2 italic only.
  const bool bold = (displayStyle & 1) != 0;
  const bool italic = (displayStyle & 2) != 0;
  const auto& t = fontsAndColors_;
  const std::string& name = bold && italic ? t.boldItalicFontName()
                            : bold         ? t.boldFontName()
                            : italic       ? t.italicFontName()
                                           : t.fontName();
  return FontsAndColors::font(name, size);
}

std::shared_ptr<TableViewCell> ListViewController::categoryCell(TableView& table, IndexPath indexPath) {
  const int64_t value = getRowValue(indexPath);
  const float size = isPad() ? 28 : 14;
  // Checks run in order: the open row, the open sub-row, a listing value, a value whose low byte
  // is 0 (top level), else second level. A value of 0x0302 has low byte 2 and so takes "level2" at
  // indentation 1.
  const bool inOpenSection = indexPath.section == tree_.openSection;
  std::string identifier;
  int level = 0;
  std::string image = "carat.png";
  if (inOpenSection && indexPath.row == tree_.openRow) {
    identifier = "level1-open";
    image = "carat-open.png";
  } else if (inOpenSection && indexPath.row == tree_.openSubRow) {
    identifier = "level2-open";
    level = 1;
    image = "carat-open.png";
  } else if (YellowPagesTreeRows::isListing(value)) {
    identifier = "level3";
    level = 2;
    image = "bullet.png";
  } else if ((value & 0xFF) == 0) {
    identifier = "level1";
  } else {
    identifier = "level2";
    level = 1;
  }
  // Background, image, accessory and indentation are set only when a cell is made, which is why
  // each combination has its own identifier.
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, identifier);
    cell->textLabel().setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), size));
    const Color background = level == 0   ? fontsAndColors_.darkYellowBackgroundColor()
                             : level == 1 ? fontsAndColors_.mediumYellowBackgroundColor()
                                          : fontsAndColors_.lightYellowBackgroundColor();
    cell->contentView()->setBackgroundColor(background);
    cell->textLabel().setBackgroundColor(background);
    cell->textLabel().setTextColor(fontsAndColors_.grayTextColor(false));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Blue);
    cell->imageView().setImage(Image::named(image, Size{size, size}));
    if (level == 2) cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    cell->setIndentationLevel(level);
    cell->setIndentationWidth(20);
  }
  if (YellowPagesTreeRows::isListing(value)) {
    RecordClass listing;
    // Listing rows carry their database position offset by kListingBase.
    const bool found = db_ && db_->getRecord(value - YellowPagesTreeRows::kListingBase, listing);
    cell->textLabel().setText(found ? listingDisplayText(listing) : "Error-Record");
    cell->textLabel().setFont(displayStyleFont(found ? listing.displayStyle() : 0, size));
  } else {
    cell->textLabel().setText(yellowPagesCategoryReader_ ? yellowPagesCategoryReader_->getCategoryNameFromCode(
                                                               static_cast<int32_t>(value),
                                                               YellowPagesCategoryReader::kDeepestName)
                                                         : "Error-Category");
    cell->textLabel().setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), size));
  }
  return cell;
}

std::shared_ptr<TableViewCell> ListViewController::categoryMatchCell(TableView& table, IndexPath indexPath) {
  const float size = isPad() ? 28 : 14;
  const auto& rows = matches_.rows();
  // A row beyond the matches gets a new blank cell rather than a reused one.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) {
    return TableViewCell::make(TableViewCell::Style::Default, "Category");
  }
  const auto& row = rows[static_cast<size_t>(indexPath.row)];
  const bool category = row.type == CategoryMatchList::RowType::kCategory;
  const std::string identifier = category ? "Category" : "Record";
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, identifier);
    cell->textLabel().setTextColor(fontsAndColors_.grayTextColor(false));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Default);
    const Color background =
        category ? fontsAndColors_.mediumYellowBackgroundColor() : fontsAndColors_.lightYellowBackgroundColor();
    cell->contentView()->setBackgroundColor(background);
    cell->textLabel().setBackgroundColor(background);
    cell->textLabel().setFont(
        FontsAndColors::font(category ? fontsAndColors_.semiBoldFontName() : fontsAndColors_.fontName(), size));
    if (!category) {
      cell->imageView().setImage(Image::named("bullet.png", Size{size, size}));
      cell->setIndentationLevel(2);
      cell->setIndentationWidth(20);
    }
  }
  if (category) {
    // Without a category reader the category's own description is used.
    const std::string name = yellowPagesCategoryReader_ ? yellowPagesCategoryReader_->getCategoryNameFromCode(
                                                              row.category.getCode(), YellowPagesCategoryReader::kBothNames)
                                                        : row.category.description();
    cell->textLabel().setText("Search " + name);
    return cell;
  }
  RecordClass listing;
  // A match stores a record number, which getVirtualIndex turns into a position in the current
  // view; -1 shows "Error-Record".
  const int64_t position = db_ ? db_->getVirtualIndex(row.recordNumber) : -1;
  const bool found = position >= 0 && db_->getRecord(position, listing);
  cell->textLabel().setText(found ? listingDisplayText(listing) : "Error-Record");
  cell->textLabel().setFont(displayStyleFont(found ? listing.displayStyle() : 0, size));
  return cell;
}

// ---------------------------------------------------------------- row selection

void ListViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  // The match table is checked before tree mode here, so its rows always take the match path.
  table.deselectRow(indexPath, true);
  if (isCategoryMatchTable(table)) {
    didSelectCategoryMatchRow(indexPath);
  } else if (showingYellowPages_) {
    didSelectTreeRow(table, indexPath);
  } else {
    didSelectListingRow(indexPath.row);
  }
}

// True only while a lookup text is set, the all-name option is off, and the order is 0 to 2, or 3
// without the all-address option.
bool ListViewController::isOldStyleLookupKind() const {
  if (treoStyleLookupString_.empty() || options_.allNameSearchOption) return false;
  const int32_t order = sortOrder();
  return order <= 2 || (order == 3 && !options_.allAddressSearchOption);
}

// A row at or beyond the rows shown, or an old-style row whose match is not
// looked up (-1), opens nothing: it never falls back to the first listing.
void ListViewController::didSelectListingRow(int64_t row) {
  if (!db_ || row < 0) return;
  // A word search hands its first count results to the database as the searched list, and the row
  // then indexes that list. With 10 results of which 4 are shown, row 5 returns here.
  const bool wordSearch = !treoStyleLookupString_.empty() && isWordSearchKind();
  int64_t position = row;
  if (wordSearch) {
    const auto shown = treoLookupArray();
    const int64_t count = std::min<int64_t>(treoShowingCount_, static_cast<int64_t>(shown.size()));
    if (row >= count) return;
    db_->setSearchedList(shown.first(static_cast<size_t>(count)));
    // The row is checked again against the database's record count once the searched list is set.
    if (row >= db_->getNumRecords()) return;
    db_->setCurrentRecordNumber(row);
    pushDetailScreen(searchResults(), count, kWhitePages);
    return;
  }
  if (isOldStyleLookupKind()) {
    const auto shown = treoLookupArray();
    if (row >= treoShowingCount_ || static_cast<size_t>(row) >= shown.size()) return;
    // The old-style slot may still be -1, which the range check below turns away.
    position = shown[static_cast<size_t>(row)];
  }
  if (position < 0 || position >= db_->getNumRecords()) return;
  db_->setCurrentRecordNumber(position);
  pushDetailScreen(nullptr, 0, kWhitePages);
}

void ListViewController::didSelectTreeListing(int64_t position) {
  // Positions outside the database open nothing.
  if (!db_ || position < 0 || position >= db_->getNumRecords()) return;
  db_->setCurrentRecordNumber(position);
  pushDetailScreen(nullptr, 0, kYellowPages);
}

void ListViewController::didSelectCategoryMatchListing(const CategoryMatchList::Row& row) {
  if (!db_) return;
  viewedMatchingYellowPageCategoryListing_ = true;
  // Sort and filter are saved, then the view is narrowed to the match's category with sort 0 and
  // no filter so the record can be found in it.
  sortBeforeViewingMatchingYellowPageCategoryListing_ = db_->getSortOrder();
  filterBeforeViewingMatchingYellowPageCategoryListing_ = db_->getCurrentFilter();
  db_->setSortFilterOrder(0, kNoFilter, row.category.getCategoryIndex());
  const int64_t position = row.recordNumber >= 0 ? db_->getVirtualIndex(row.recordNumber) : -1;
  // A record not in that view undoes the switch and clears the flag, so nothing is left to restore
  // later.
  if (position < 0) {
    viewedMatchingYellowPageCategoryListing_ = false;
    db_->setSortFilterOrder(sortBeforeViewingMatchingYellowPageCategoryListing_,
                            filterBeforeViewingMatchingYellowPageCategoryListing_, 0);
    return;
  }
  db_->setCurrentRecordNumber(position);
  pushDetailScreen(nullptr, 0, "Yellow Pages Matches on White Pages");
}

void ListViewController::pushDetailScreen(Positions results, int64_t count, const std::string& source) {
  auto services = ListingDetailServices::shared();
  auto* navigation = navigationController();
  // With no detail services or navigation controller nothing is pushed and no event is logged.
  if (!services || !navigation) return;
  RecordClass listing;
  const bool found = db_ && db_->getRecord(db_->getCurrentRecordNumber(), listing);
  // The listing's database id is logged, or -1 when the current record cannot be read.
  FirebaseAnalyticsTracker::logSelectItemEvent(std::to_string(found ? listing.listingDbId() : -1), "", source);
  auto screen = services->makeDetailScreenForCurrentView(std::move(results), count);
  if (screen) navigation->push(screen, true);
}

}  // namespace kestrova
