/*
 * Drives the listings screen for a location's current view. The screen has a search bar and a
 * table between two banner strips, and its rows are either the view's records in order or the
 * positions a word search found. Each keystroke cancels the queued search and trims the text; if
 * text remains and a location is open, it queues an AllFieldSearchOperation on a serial queue. The
 * operation's completion reaches searchFinished, which keeps the results only from the latest
 * operation over an unchanged view, ranks exact matches when the options allow, and reloads the
 * table. Before a banner opens a listing, the screen saves the location, sort and filter, and it
 * restores them at its next appearance.
 */
#include "browse/BluePagesDetailViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "browse/BluePagesDetailTableViewCell.h"
#include "browse/BluePagesDetailiPadTableViewCell.h"
#include "browse/SearchResultRanker.h"
#include "browse/SearchText.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/AppSettings.h"
#include "shell/ListingDetailServices.h"
#include "shell/MenuButton.h"
#include "shell/UserDefaultsKeys.h"

#include <algorithm>

namespace kestrova {
namespace {

// Blanks and tabs off both ends; line breaks stay.
std::string trimBlanksAndTabs(const std::string& text) {
  // If the text is only blanks and tabs, npos comes back and the result is empty; "  pizza g\t"
  // gives "pizza g".
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  // The length runs from the first kept character to the last kept one, inclusive.
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

std::string titleFor(const std::shared_ptr<ListingDB>& db) {
  // With no location, the title is the screen name alone.
  if (!db) return BluePagesDetailViewController::kScreenName;
  const std::string location = SearchText::capitalized(db->getDatabaseDisplayName());
  const int32_t filter = db->getCurrentFilter();
  // The first category whose code 0 equals the current filter names the title; if none matches,
  // the title falls back to the screen name and the location.
  for (const FilterInfo& category : db->getFilterReader().filters()) {
    if (category.getCategoryCode(0) == filter) return "Voru Dodev " + category.defaultNameText() + " - " + location;
  }
  return std::string(BluePagesDetailViewController::kScreenName) + " - " + location;
}

template <typename Cell>
std::shared_ptr<TableViewCell> awakeCell() {
  // Registered as the cell factory, so every newly made cell is styled once before it is filled.
  auto cell = std::make_shared<Cell>();
  cell->awakeFromLayout();
  return cell;
}

}  // namespace

BluePagesDetailViewController::BluePagesDetailViewController()
    : ViewController(kNibName), LinkForwardingScreen(kScreenName) {}

BluePagesDetailViewController::~BluePagesDetailViewController() {
  // The queue joins a running search before the location it reads goes.
  searchOperationQueue_.reset();
}

bool BluePagesDetailViewController::isPad() const { return Device::isPad(); }

std::span<const int64_t> BluePagesDetailViewController::searchResults() const {
  if (!searchResultArray_) return {};
  // The span covers only the first searchResultCount_ entries; searchFinished keeps that count
  // within the vector's size.
  return std::span<const int64_t>(*searchResultArray_).first(static_cast<size_t>(searchResultCount_));
}

// ---------------------------------------------------------------- loading

void BluePagesDetailViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  const Size size{screen.width, screen.height - 64};
  auto root = std::make_shared<View>(Rect(0, 0, size.width, size.height));
  // place sets the strip frames and returns the content rectangle, so the banner geometry has to
  // come before the subviews sized from it.
  const Rect content = banners_.place(size);
  bluePagesDetailSubView_ = std::make_shared<View>(content);
  bluePagesSearchBar_ = std::make_shared<SearchBar>(Rect(0, 0, size.width, kSearchBarHeight));
  bluePagesDetailTableView_ = std::make_shared<TableView>(
      Rect(0, kSearchBarHeight, size.width, std::max(0.0f, content.height() - kSearchBarHeight)));
  bluePagesDetailSubView_->addSubview(bluePagesSearchBar_);
  bluePagesDetailSubView_->addSubview(bluePagesDetailTableView_);
  menuButton_ = MenuButton::make(Rect(0, 0, 30, 30));
  root->addSubview(banners_.top());
  root->addSubview(bluePagesDetailSubView_);
  root->addSubview(banners_.bottom());
  root->addSubview(menuButton_);
  setView(root);
}

void BluePagesDetailViewController::viewDidLoad() {
  // The location is read from the registry at load; after that, only restoreAfterBannerVisit reads
  // it again.
  currentDb_ = ContactsDBController::getController()->getDB();
  setTitle(titleFor(currentDb_));
  if (isPad()) MenuButton::enlargeForPad(*menuButton_, 8, 10);
  // A weak capture, so the button's handler does not keep the screen alive.
  std::weak_ptr<BluePagesDetailViewController> weak =
      std::static_pointer_cast<BluePagesDetailViewController>(shared_from_this());
  menuButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->revealSideMenu();
  });
  banners_.setDelegate(sharedAs<AdClientBannerViewDelegate>());
  bluePagesSearchBar_->setPlaceholder(kPlaceholder);
  bluePagesSearchBar_->setDelegate(sharedAs<SearchBarDelegate>());
  auto& table = *bluePagesDetailTableView_;
  table.setSeparatorStyle(TableView::SeparatorStyle::None);
  table.setRowHeight(isPad() ? 150 : 75);
  table.registerCell(BluePagesDetailTableViewCell::kReuseIdentifier, awakeCell<BluePagesDetailTableViewCell>);
  table.registerCell(BluePagesDetailiPadTableViewCell::kReuseIdentifier,
                     awakeCell<BluePagesDetailiPadTableViewCell>);
  table.setDataSource(sharedAs<TableViewDataSource>());
  table.setDelegate(sharedAs<TableViewDelegate>());
  // A serial queue runs one search at a time; the destructor resets it to wait for a running
  // search.
  searchOperationQueue_ = SerialOperationQueue::awaited("voru-dodev-search");
  viewedBannerAd_ = false;
  // Seeded with the load-time location, sort and filter, or with 0 and kNoFilter when no location
  // is open.
  dbBeforeViewingBannerAd_ = currentDb_;
  sortBeforeViewingBannerAd_ = currentDb_ ? currentDb_->getSortOrder() : 0;
  filterBeforeViewingBannerAd_ = currentDb_ ? currentDb_->getCurrentFilter() : kNoFilter;
}

// ---------------------------------------------------------------- appearing

void BluePagesDetailViewController::viewWillAppear(bool) {
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
  // Bound again at every appearance, with no client when no location is open.
  banners_.bind(currentDb_ ? currentDb_->getAdClient() : nullptr);
  readOptions();
  // Checked in order: the searched-list case first, then a banner visit, and otherwise the bar is
  // cleared.
  if (currentDb_ && currentDb_->clearSearchedList()) {
    // Back from a listing opened during a search: the text and the matches stay.
  } else if (viewedBannerAd_) {
    restoreAfterBannerVisit();
  } else {
    updateSearchBar(true);
    // Back from a listing opened without a search: its row shows at the top.
    const int64_t current = currentDb_ ? currentDb_->getCurrentRecordNumber() : -1;
    // Scrolls only after an earlier appearance, and only when the location has records and a
    // current record.
    if (appearedBefore_ && currentDb_ && currentDb_->getNumRecords() >= 1 && current >= 0) {
      bluePagesDetailTableView_->scrollToRow({0, static_cast<int>(current)}, TableView::ScrollPosition::Top, true);
    }
  }
  appearedBefore_ = true;
}

void BluePagesDetailViewController::readOptions() {
  AppSettings settings;
  // Smart replace is on only when the user setting is on and the location's level is not negative;
  // with no location open, the setting alone decides.
  smartReplaceOption_ =
      !(currentDb_ && currentDb_->getSmartReplaceLevel() < 0) && settings.boolean(UserDefaultsKeys::kSmartReplace);
  smartReplaceSortExactFirstOption_ = settings.boolean(UserDefaultsKeys::kSmartReplaceSortExactFirst);
}

void BluePagesDetailViewController::restoreAfterBannerVisit() {
  auto registry = ContactsDBController::getController();
  currentDb_ = registry->getDB();
  // When the registry's current location differs from the one saved before the visit, the saved
  // one is looked up by name and reopened unless it is already the last opened.
  if (currentDb_ != dbBeforeViewingBannerAd_ && dbBeforeViewingBannerAd_) {
    const int64_t index = registry->getIndexForDatabaseName(dbBeforeViewingBannerAd_->getDatabaseName());
    if (index >= 0 && index != registry->getLastOpenedDatabaseIndex()) {
      currentDb_ = registry->openDatabase(index) ? nullptr : registry->getDB();
    }
  }
  // The saved sort and filter go back on the location; an empty list follows in the third
  // argument.
  if (currentDb_) currentDb_->setSortFilterOrder(sortBeforeViewingBannerAd_, filterBeforeViewingBannerAd_, 0);
  viewedBannerAd_ = false;
  bluePagesDetailTableView_->reloadData();
}

void BluePagesDetailViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(std::string(kScreenName), std::string(kNibName));
  FirebaseAnalyticsTracker::updateUserProperty(1, "Quillary");
  banners_.didAppear();
}

void BluePagesDetailViewController::viewDidDisappear(bool) {
  // A covered screen's strips stop rotating; the next appearance starts them again.
  banners_.stopRotating();
}

void BluePagesDetailViewController::viewWillLayoutSubviews() {
  if (!isViewLoaded()) return;
  banners_.layOut(*view(), *bluePagesDetailSubView_);
  const Rect content = bluePagesDetailSubView_->frame();
  bluePagesSearchBar_->setFrame(Rect(0, 0, content.width(), kSearchBarHeight));
  bluePagesDetailTableView_->setFrame(
      Rect(0, kSearchBarHeight, content.width(), std::max(0.0f, content.height() - kSearchBarHeight)));
}

// ---------------------------------------------------------------- typing

void BluePagesDetailViewController::updateSearchBar(bool clearText) {
  // A false argument does nothing, and so does any call before the view loads, since the queue,
  // bar and table do not exist yet.
  if (!clearText || !isViewLoaded()) return;
  // Cancelled before the state is cleared, so a running search's completion sees isCancelled and
  // drops its results.
  searchOperationQueue_->cancelAllOperations();
  searchPending_ = false;
  searchString_.clear();
  searchResultArray_.reset();
  searchResultCount_ = 0;
  bluePagesSearchBar_->setText("");
  bluePagesDetailTableView_->reloadData();
}

void BluePagesDetailViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  searchTextDidChange(text);
}

void BluePagesDetailViewController::searchBarSearchButtonClicked(SearchBar& bar) { bar.resignFirstResponder(); }

void BluePagesDetailViewController::searchBarCancelButtonClicked(SearchBar& bar) { bar.resignFirstResponder(); }

void BluePagesDetailViewController::searchTextDidChange(const std::string& text) {
  // Before load there is no queue or table to act on.
  if (!isViewLoaded()) return;
  // Each keystroke cancels the queued or running search; its completion then returns without
  // touching the screen.
  searchOperationQueue_->cancelAllOperations();
  searchString_ = trimBlanksAndTabs(text);
  // Text that trims to nothing shows the whole category, with no search queued.
  if (searchString_.empty() || !currentDb_) {
    // The whole category again (a search in no location finds nothing).
    searchPending_ = false;
    searchResultArray_.reset();
    searchResultCount_ = 0;
    bluePagesDetailTableView_->reloadData();
    return;
  }
  auto operation = std::make_shared<AllFieldSearchOperation>(searchString_, currentDb_,
                                                             AllFieldSearchOperation::kNamesAndAddresses,
                                                             smartReplaceOption_);
  // Weak references, so the completion held by the operation keeps neither the operation nor the
  // screen alive.
  std::weak_ptr<AllFieldSearchOperation> weakOperation = operation;
  std::weak_ptr<BluePagesDetailViewController> weakSelf =
      std::static_pointer_cast<BluePagesDetailViewController>(shared_from_this());
  // The view the search reads; its results mean nothing in any other.
  operation->completion = [weakOperation, weakSelf, searchedDb = currentDb_, searchedView = currentDb_->getView()] {
    auto finished = weakOperation.lock();
    auto self = weakSelf.lock();
    if (!finished || !self || finished->isCancelled()) return;
    self->searchFinished(*finished, searchedDb, searchedView);
  };
  // The rows keep what they show until the results come.
  searchPending_ = true;
  // Remembered so that searchFinished ignores every operation but the latest.
  allFieldSearchOperation_ = operation;
  searchOperationQueue_->addOperation(operation);
}

void BluePagesDetailViewController::searchFinished(AllFieldSearchOperation& operation,
                                                   const std::shared_ptr<ListingDB>& searchedDb,
                                                   const std::shared_ptr<const LocationViewSnapshot>& searchedView) {
  // An older operation's results are discarded.
  if (&operation != allFieldSearchOperation_.get()) return;
  // A different location or view snapshot triggers a fresh search with the same text;
  // searchPending_ stays true until that search finishes.
  if (!currentDb_ || searchedDb != currentDb_ || currentDb_->getView() != searchedView) {
    // The view changed under the search: its results are dropped and the
    // text searched again in the view shown now.
    searchTextDidChange(searchString_);
    return;
  }
  std::vector<int64_t> taken = operation.takeResultList();
  const auto count = static_cast<size_t>(
      std::clamp<int64_t>(operation.resultCount(), 0, static_cast<int64_t>(taken.size())));
  taken.resize(count);
  searchResultArray_ = std::make_shared<const std::vector<int64_t>>(std::move(taken));
  searchResultCount_ = static_cast<int64_t>(count);
  searchPending_ = false;
  // Ranked before the reload, so the first drawn rows already follow the ranked order.
  sortResults();
  bluePagesDetailTableView_->reloadData();
}

void BluePagesDetailViewController::sortResults() {
  // Ranking runs only when smart replace and exact-first sorting are both on, at least one result
  // exists, and the ranker accepts the text.
  if (!currentDb_ || !smartReplaceOption_ || !smartReplaceSortExactFirstOption_ || searchResultCount_ < 1 ||
      !SearchResultRanker::appliesTo(searchString_)) {
    return;
  }
  // Names first, then the street, whatever the view's sort order.
  searchResultArray_ = std::make_shared<const std::vector<int64_t>>(SearchResultRanker::rankResults(
      *currentDb_, searchResults(), searchString_, SearchResultRanker::fieldOrder(0)));
}

// ---------------------------------------------------------------- rows

std::optional<int64_t> BluePagesDetailViewController::positionForRow(int64_t row) const {
  // With results, the row indexes the result list, and a row past its end or a negative entry
  // yields nothing; without results, the row is the view position itself.
  if (!currentDb_ || row < 0) return std::nullopt;
  if (searchResultArray_) {
    const auto shown = searchResults();
    if (static_cast<size_t>(row) >= shown.size() || shown[static_cast<size_t>(row)] < 0) return std::nullopt;
    return shown[static_cast<size_t>(row)];
  }
  if (row >= currentDb_->getNumRecords()) return std::nullopt;
  return row;
}

int BluePagesDetailViewController::numberOfRows(TableView&, int) {
  if (!currentDb_) return 0;
  // A search that found nothing shows one empty row.
  if (searchResultArray_) return static_cast<int>(std::max<int64_t>(searchResultCount_, 1));
  return static_cast<int>(currentDb_->getNumRecords());
}

std::pair<std::string, std::string> BluePagesDetailViewController::rowTexts(int64_t row) const {
  const auto position = positionForRow(row);
  RecordClass listing;
  // An empty pair comes back when there is no position or the record cannot be read.
  if (!position || !currentDb_->getRecord(*position, listing)) return {};
  const std::string name =
      listing.getListingDisplayName(RecordClass::kFullName, RecordClass::kListedTitles, false, true, 0);
  std::string street = listing.getAddressStreetLine(false);
  // The neighbourhood goes on a new line in parentheses, as in "12 Main St\n(Old Town)".
  if (!listing.neighborhood().empty()) street += "\n(" + listing.neighborhood() + ")";
  const std::string phone = listing.getFormattedPhoneString(0, false).value_or("");
  if (street.empty()) return {name, phone};
  // Phone and street give "phone\nstreet"; with no phone, the street alone; with no street, the
  // phone alone.
  return {name, phone.empty() ? street : phone + "\n" + street};
}

std::shared_ptr<TableViewCell> BluePagesDetailViewController::cellForRow(TableView& table, IndexPath indexPath) {
  const char* identifier =
      isPad() ? BluePagesDetailiPadTableViewCell::kReuseIdentifier : BluePagesDetailTableViewCell::kReuseIdentifier;
  auto cell = table.dequeueReusableCell(identifier, indexPath);
  // Cells of either identifier are filled through the phone cell's class; a cell of any other
  // class comes back unfilled.
  auto row = std::dynamic_pointer_cast<BluePagesDetailTableViewCell>(cell);
  if (!row) return cell;
  const auto [name, phoneAndAddress] = rowTexts(indexPath.row);
  row->nameLabel()->setText(name);
  row->phoneAddressLabel()->setText(phoneAndAddress);
  return cell;
}

void BluePagesDetailViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  // While a search runs the rows are about to change: a tap opens nothing.
  if (searchPending_ || !positionForRow(indexPath.row)) return;
  auto services = ListingDetailServices::shared();
  auto* stack = navigationController();
  if (!services || !stack) return;
  if (searchResultArray_) {
    // The shown results become the location's searched list; the row is then checked against the
    // location's record count before it is used as the current record number.
    currentDb_->setSearchedList(searchResults());
    if (indexPath.row >= currentDb_->getNumRecords()) return;
  }
  currentDb_->setCurrentRecordNumber(indexPath.row);
  RecordClass listing;
  const bool found = currentDb_->getRecord(indexPath.row, listing);
  // When the record cannot be read, -1 is logged as the listing id.
  FirebaseAnalyticsTracker::logSelectItemEvent(std::to_string(found ? listing.listingDbId() : -1), "", "Voru Dodev");
  auto screen = services->makeDetailScreenForCurrentView(searchResultArray_, searchResultCount_);
  if (screen) stack->push(screen, true);
}

// ---------------------------------------------------------------- links

bool BluePagesDetailViewController::viewListingForBanner(int32_t listingId) {
  // Saved before forwarding, so the next viewWillAppear can restore this location, sort and filter
  // through restoreAfterBannerVisit.
  dbBeforeViewingBannerAd_ = currentDb_;
  sortBeforeViewingBannerAd_ = currentDb_ ? currentDb_->getSortOrder() : 0;
  filterBeforeViewingBannerAd_ = currentDb_ ? currentDb_->getCurrentFilter() : kNoFilter;
  viewedBannerAd_ = true;
  return LinkForwardingScreen::viewListingForBanner(listingId);
}

void BluePagesDetailViewController::bannerClicked(const std::string& advertId) {
  FirebaseAnalyticsTracker::logAdClickEvent("Banner", advertId);
}

}  // namespace kestrova
