/*
 * Runs the global search screen's searches and fills its two tables. performSearch cancels what is
 * queued, empties the list, chooses the range of location indexes and queues a SearchOperation.
 * The operation's delegate posts each result notice to the main run loop, where resultsArrived
 * (and scrolling, while the search runs) copies the newest search and its row count into
 * shownSearch_ and shownCount_; searchFinished publishes the final count. Table callbacks tell the
 * picker (tag 1) and the result list (tag 2) apart by tag, result rows are read back through
 * resultAt, and a tap pushes the detail screen.
 */
#include "browse/SearchViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "browse/SearchText.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextMeasurer.h"
#include "shell/ListingDetailServices.h"

#include <cmath>

namespace kestrova {
namespace {

constexpr const char* kDatabaseCell = "databaseCell";
constexpr const char* kResultCell = "searchResultCell";
constexpr int kNameTag = 1;
constexpr int kPhoneTag = 2;
constexpr int kLocationTag = 3;

}  // namespace

// ---------------------------------------------------------------- searching

void SearchViewController::performSearch(const std::string& text) {
  // The spinner and the result table used below exist only once the view has loaded, so an earlier
  // call does nothing, not even logging.
  if (!isViewLoaded()) return;
  FirebaseAnalyticsTracker::logGlobalSearchEvent(
      text, searchType_ == kSearchAllLocations ? "All" : (db_ ? db_->getDatabaseDisplayName() : ""));
  // Cancel first, then clear the shown search and count and reload, so the list is empty before
  // the new search can post anything.
  searchOperationQueue_->cancelAllOperations();
  shownSearch_.reset();
  shownCount_ = 0;
  reloadResults();

  auto registry = ContactsDBController::getController();
  if (searchType_ == kSearchAllLocations) {
    dbIndex_ = 0;
    // Every location is the range 0 to count - 1; with 3 locations, 0 to 2. With no registry the
    // last index is -1, below the first.
    lastDbIndex_ = registry ? registry->getNumberDatabases() - 1 : -1;
  } else {
    // One location: the first and the last index are the same, the location opened last.
    dbIndex_ = lastDbIndex_ = registry ? registry->getLastOpenedDatabaseIndex() : 0;
  }
  layout_.activityIndicator->centerIn(layout_.searchSubview->frame());
  layout_.activityIndicator->startAnimating();

  // The id from beginSearch is what isCurrent and currentSearchId later compare against, so
  // notices and completions of older searches are ignored.
  const uint32_t id = progress_->beginSearch();
  auto operation = std::make_shared<SearchOperation>(text, dbIndex_, lastDbIndex_, static_cast<int32_t>(id), registry);
  // The closures below hold only weak pointers to the screen, so a queued search does not keep it
  // alive. shared_from_this requires the screen to be owned by a shared_ptr.
  std::weak_ptr<SearchViewController> weakSelf = std::static_pointer_cast<SearchViewController>(shared_from_this());
  // Runs on the search's thread: only the id crosses to the main queue.
  auto notices = std::make_shared<GlobalSearchNotices>(progress_, operation->searchOperationId(), [weakSelf, id] {
    // resultsArrived compares this id with the current one, so a notice that arrives after a newer
    // search began is dropped.
    RunLoop::main().post([weakSelf, id] {
      if (auto self = weakSelf.lock()) self->resultsArrived(id);
    });
  });
  // The notices object keeps a raw pointer to the operation, while the operation holds the notices
  // as its delegate.
  notices->setOperation(operation.get());
  operation->setDelegate(notices);
  std::weak_ptr<SearchOperation> weakOperation = operation;
  // The operation is captured weakly, so its own completion does not keep it alive; if either the
  // screen or the operation is gone, nothing runs.
  operation->completion = [weakSelf, weakOperation] {
    auto self = weakSelf.lock();
    auto finished = weakOperation.lock();
    if (self && finished) self->searchFinished(*finished);
  };
  // Set before queuing, so searchFinished's identity check can match this operation.
  searchOperation_ = operation;
  searchOperationQueue_->addOperation(operation);
}

// A search that is no longer the newest changes nothing on screen.
void SearchViewController::searchFinished(SearchOperation& operation) {
  // Both checks matter: the id must still be current and the operation must be the one stored, so
  // a stale completion does not mark the new search completed.
  if (!progress_->isCurrent(operation.searchOperationId()) || searchOperation_.get() != &operation) return;
  // Once completed, scrolling no longer pulls rows; the count set below is final.
  progress_->setCompleted();
  // A cancelled search keeps the empty list from performSearch and only stops the spinner.
  if (operation.isCancelled()) {
    stopSpinner();
    return;
  }
  shownSearch_ = searchOperation_;
  shownCount_ = operation.resultCount();
  std::weak_ptr<SearchViewController> weak = std::static_pointer_cast<SearchViewController>(shared_from_this());
  // The reload runs in a zero-length animation; the spinner stops in its completion, only if the
  // screen still exists.
  View::animate(0, [this] { reloadResults(); }, [weak](bool) {
    if (auto self = weak.lock()) self->stopSpinner();
  });
}

// The banner moves on once per search that ends, whether it finished or was cancelled.
void SearchViewController::stopSpinner() {
  layout_.activityIndicator->stopAnimating();
  layout_.bottomBannerAd->showNext();
}

void SearchViewController::resultsArrived(uint32_t searchId) {
  // Counted before the staleness check, so every notice that reaches the main queue is recorded.
  progress_->reloadRan();
  if (searchId != progress_->currentSearchId() || !searchOperation_ || searchOperation_->isCancelled()) return;
  showRowsSoFar();
}

void SearchViewController::showRowsSoFar() {
  if (!searchOperation_) return;
  const size_t count = searchOperation_->resultCount();
  // Skips the reload when nothing changed: if two notices both find 40 rows, the second does
  // nothing.
  if (shownSearch_ == searchOperation_ && count == shownCount_) return;
  shownSearch_ = searchOperation_;
  shownCount_ = count;
  reloadResults();
}

void SearchViewController::reloadResults() {
  // reloadData can call back into scrollViewDidScroll; the flag makes that call, and any nested
  // reload, return at once.
  if (reloading_) return;
  reloading_ = true;
  layout_.resultsTableView->reloadData();
  reloading_ = false;
  // The drawn count is published after the table reloaded.
  progress_->setRowsDrawn(shownCount_);
}

// While the newest search runs, scrolling shows what it has found so far.
void SearchViewController::scrollViewDidScroll(ScrollView& scrollView) {
  // Only the result table counts, not the picker; after completion the final count from
  // searchFinished stands.
  if (&scrollView != layout_.resultsTableView.get() || reloading_ || progress_->isCompleted()) return;
  showRowsSoFar();
}

SearchResultData SearchViewController::resultAt(size_t row) const {
  // Rows past the published count are empty, even if the search has appended more since.
  if (!shownSearch_ || row >= shownCount_) return {};
  auto rows = shownSearch_->searchResults(row, 1);
  // An empty read also gives an empty row, so labels show nothing.
  return rows.empty() ? SearchResultData{} : std::move(rows.front());
}

// ---------------------------------------------------------------- tables

int SearchViewController::numberOfRows(TableView& table, int) {
  switch (table.tag()) {
    case SearchViewLayout::kLocationTableTag: return pickerRowCount(validDatabases_.size());
    // The published count, not the search's live count, so the table never asks for rows resultAt
    // would not return.
    case SearchViewLayout::kResultsTableTag: return static_cast<int>(shownCount_);
    default: return 0;
  }
}

// Every row of both tables has the same height: 88 on a pad, 44 otherwise.
std::optional<float> SearchViewController::heightForRow(TableView&, IndexPath) { return rowHeight(); }

std::shared_ptr<TableViewCell> SearchViewController::cellForRow(TableView& table, IndexPath indexPath) {
  switch (table.tag()) {
    case SearchViewLayout::kLocationTableTag: return databaseCell(table, indexPath);
    case SearchViewLayout::kResultsTableTag: return resultCell(table, indexPath);
    default: return nullptr;
  }
}

void SearchViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  switch (table.tag()) {
    case SearchViewLayout::kLocationTableTag: didSelectDatabaseRow(indexPath.row); break;
    case SearchViewLayout::kResultsTableTag: didSelectResultRow(indexPath.row); break;
    default: break;
  }
}

// Fonts and colours are set only when a cell is made; the text is set on every call because cells
// are reused.
std::shared_ptr<TableViewCell> SearchViewController::databaseCell(TableView& table, IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kDatabaseCell);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, kDatabaseCell);
    cell->setBackgroundColor(fontsAndColors_.lightGrayBackgroundColor());
    cell->textLabel().setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), isPad() ? 28 : 14));
    cell->textLabel().setTextColor(fontsAndColors_.grayTextColor(false));
    cell->textLabel().setAlignment(Label::Alignment::Left);
  }
  const auto picked = pickedLocation(indexPath.row, validDatabases_.size());
  // A row with no location (the first row, or any past the end) reads "All".
  cell->textLabel().setText(picked ? validDatabases_[*picked]->getDatabaseDisplayName() : "All");
  return cell;
}

// Three labels: the name, the phone and the location, in fonts that follow
// the listing's bold and italic marks.
std::shared_ptr<TableViewCell> SearchViewController::resultCell(TableView& table, IndexPath indexPath) {
  // Font size for all three labels: 26 on a pad, 13 otherwise.
  const float h = isPad() ? 26 : 13;
  auto cell = table.dequeueReusableCell(kResultCell);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, kResultCell);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Blue);
    const float lineHeight = isPad() ? 86 : 42;
    const float inner = table.bounds().width() - 20;
    const float phone = std::ceil(
        TextMeasurer::size("(000) 000-0000", FontsAndColors::font(fontsAndColors_.boldFontName(), h), 1e6f).width);
    // Columns from a table 320 wide: inner is 300; if the sample number measures 90, the name gets
    // 300 - 10 - 90 - 75 = 125, the phone starts at 140 and the location at 235 with width 75,
    // ending 10 points from the right edge.
    const float name = inner - 10 - phone - inner * 0.25f;
    const struct {
      int tag;
      float x, width;
      const std::string& font;
    } labels[] = {{kNameTag, 10, name, fontsAndColors_.semiBoldFontName()},
                  {kPhoneTag, name + 15, phone, fontsAndColors_.fontName()},
                  {kLocationTag, name + phone + 20, inner * 0.25f, fontsAndColors_.lightFontName()}};
    for (const auto& column : labels) {
      // Labels are made once per cell and found again later by tag; zero lines lets text wrap
      // within the row.
      auto label = std::make_shared<Label>(Rect(column.x, 1, column.width, lineHeight));
      label->setTag(column.tag);
      label->setFont(FontsAndColors::font(column.font, h));
      label->setTextColor(fontsAndColors_.grayTextColor(false));
      label->setAlignment(Label::Alignment::Left);
      label->setNumberOfLines(0);
      cell->contentView()->addSubview(label);
    }
  }
  // Even rows are light blue and odd rows white; set on every call because a reused cell keeps the
  // colour of its last row.
  const Color rowColor = indexPath.row % 2 == 0 ? fontsAndColors_.lightBlueColor() : Color::white();
  cell->contentView()->setBackgroundColor(rowColor);
  cell->textLabel().setBackgroundColor(rowColor);
  const SearchResultData result = resultAt(static_cast<size_t>(indexPath.row));
  const auto label = [&cell](int tag) { return std::static_pointer_cast<Label>(cell->contentView()->viewWithTag(tag)); };
  auto name = label(kNameTag);
  auto phone = label(kPhoneTag);
  auto location = label(kLocationTag);
  for (const auto& l : {name, phone, location}) l->setBackgroundColor(Color::clear());
  const auto& f = fontsAndColors_;
  const bool bold = result.boldIndicator;
  const bool italic = result.italicIndicator;
  // Bold listings use bold or bold italic for both name and phone; otherwise the name is semibold
  // or semibold italic and the phone regular or italic. The location keeps the light font set at
  // creation.
  name->setFont(FontsAndColors::font(bold ? (italic ? f.boldItalicFontName() : f.boldFontName())
                                          : (italic ? f.semiBoldItalicFontName() : f.semiBoldFontName()),
                                     h));
  phone->setFont(FontsAndColors::font(bold ? (italic ? f.boldItalicFontName() : f.boldFontName())
                                           : (italic ? f.italicFontName() : f.fontName()),
                                      h));
  name->setText(result.fullName);
  phone->setText(result.phoneNumber);
  location->setText(SearchText::capitalized(result.databaseName));
  return cell;
}

// Opens the detail screen over every result's listing id, at the tapped one.
void SearchViewController::didSelectResultRow(int row) {
  // A row outside the published count, or no shown search, does nothing.
  if (row < 0 || static_cast<size_t>(row) >= shownCount_ || !shownSearch_) return;
  std::vector<uint32_t> ids;
  ids.reserve(shownCount_);
  // The ids cover only the published rows, in list order, so the tapped row's position is also its
  // index in ids.
  for (const SearchResultData& result : shownSearch_->searchResults(0, shownCount_)) {
    ids.push_back(static_cast<uint32_t>(result.listingDbId));
  }
  FirebaseAnalyticsTracker::logSelectItemEvent(std::to_string(static_cast<int32_t>(ids[static_cast<size_t>(row)])), "",
                                               kScreenName);
  auto detail = ListingDetailServices::shared();
  auto* stack = navigationController();
  if (ids.empty() || !detail || !stack) return;
  // Leaving for the detail screen keeps the search running, and the flag records that a listing
  // was viewed.
  recordViewed_ = true;
  cancelSearchBeforeExit_ = false;
  if (auto screen = detail->makeDetailScreenForListingIds(ids, row)) stack->push(screen, true);
}

}  // namespace kestrova
