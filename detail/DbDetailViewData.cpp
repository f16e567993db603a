/*
 * Snapshots the registry's current location and its view settings, optionally with a searched
 * list, and restores them on the shared location before paging through it. refreshDbAndFilters
 * reopens the location when another one has become current and reapplies the saved sort order,
 * filter, category, searched list and record position. Every record read first sets the current
 * record number on the location.
 */
#include "detail/DbDetailViewData.h"

#include "engine/ContactsDBController.h"

#include <algorithm>
#include <span>

namespace kestrova {

std::shared_ptr<DbDetailViewData> DbDetailViewData::make() {
  // Uses new with the protected constructor, which std::make_shared cannot reach.
  std::shared_ptr<DbDetailViewData> adapter(new DbDetailViewData());
  adapter->capture();
  return adapter;
}

std::shared_ptr<DbDetailViewData> DbDetailViewData::make(SearchedList searchedList, int64_t count) {
  std::shared_ptr<DbDetailViewData> adapter(new DbDetailViewData());
  adapter->capture();
  // A null list or a count of zero or less leaves the location's own view unchanged. The count is
  // clamped to the list size, so 50 over 30 entries becomes 30.
  if (searchedList && count > 0) {
    adapter->origDbSearchedIndex_ = std::move(searchedList);
    adapter->origDbSearchedIndexCount_ = std::min<int64_t>(count, static_cast<int64_t>(adapter->origDbSearchedIndex_->size()));
    adapter->applySearchedList();
  }
  return adapter;
}

void DbDetailViewData::capture() {
  auto registry = ContactsDBController::getController();
  currentDb_ = registry ? registry->getDB() : nullptr;
  // With no location, the record count and the index are both zero.
  numListingIds_ = currentDb_ ? currentDb_->getNumRecords() : 0;
  currentIndex_ = currentDb_ ? currentDb_->getCurrentRecordNumber() : 0;
  dbChanged_ = false;
  origDb_ = currentDb_;
  if (currentDb_) {
    origDbSortOrder_ = currentDb_->getSortOrder();
    origDbFilter_ = currentDb_->getCurrentFilter();
    origDbYellowPagesCategory_ = currentDb_->getCurrentYellowPagesCategory();
  }
}

void DbDetailViewData::applySearchedList() {
  // An empty searched list is never applied.
  if (!currentDb_ || origDbSearchedIndexCount_ == 0) return;
  currentDb_->setSearchedList(
      std::span<const int64_t>(origDbSearchedIndex_->data(), static_cast<size_t>(origDbSearchedIndexCount_)));
}

void DbDetailViewData::refreshDbAndFilters() {
  // dbChanged_ is cleared on each call and set only when a reopen is attempted.
  dbChanged_ = false;
  auto registry = ContactsDBController::getController();
  if (registry && origDb_) {
    const int64_t index = registry->getIndexForDatabaseName(origDb_->getDatabaseName());
    // The location is reopened only when the registry knows its name and it is not already the
    // last opened location with a current database held.
    if (index >= 0 && !(index == registry->getLastOpenedDatabaseIndex() && currentDb_)) {
      // A nonzero result from openDatabase leaves no current location, so the restore steps below
      // are skipped.
      currentDb_ = registry->openDatabase(index) ? nullptr : registry->getDB();
      dbChanged_ = true;
    }
  }
  if (!currentDb_) return;
  // The settings are restored in this order: sort, filter and category, then the searched list,
  // then the record position.
  currentDb_->setSortFilterOrder(origDbSortOrder_, origDbFilter_, origDbYellowPagesCategory_);
  applySearchedList();
  currentDb_->setCurrentRecordNumber(currentIndex_);
}

std::shared_ptr<RecordClass> DbDetailViewData::getCurrentRecord() {
  if (!currentDb_) return nullptr;
  // Setting the record number on every read keeps the shared location's current record in step
  // with this adapter.
  currentDb_->setCurrentRecordNumber(currentIndex_);
  auto record = std::make_shared<RecordClass>();
  // Null when the read fails.
  return currentDb_->getRecord(currentIndex_, *record) ? record : nullptr;
}

std::shared_ptr<RecordClass> DbDetailViewData::getNextRecord() { return moveNext() ? getCurrentRecord() : nullptr; }

std::shared_ptr<RecordClass> DbDetailViewData::getPrevRecord() { return movePrev() ? getCurrentRecord() : nullptr; }

int32_t DbDetailViewData::getCurrentListingDbId() {
  RecordClass record;
  // -1 when there is no location or the read fails.
  if (!currentDb_ || !currentDb_->getRecord(currentIndex_, record)) return -1;
  return record.listingDbId();
}

}  // namespace kestrova
