/*
 * Resolves listing ids through the contacts registry into records of the installed locations. It
 * switches the open location when an id lives elsewhere and flags that switch in dbChanged_. make
 * remembers the location open at creation, and moving next or back reads the record at the new
 * position.
 */
#include "detail/ListingDbIdsDetailViewData.h"

#include "engine/ContactsDBController.h"
#include "engine/LocationView.h"

namespace kestrova {

std::shared_ptr<ListingDbIdsDetailViewData> ListingDbIdsDetailViewData::make() {
  std::shared_ptr<ListingDbIdsDetailViewData> adapter(new ListingDbIdsDetailViewData());
  auto registry = ContactsDBController::getController();
  adapter->currentDb_ = registry ? registry->getDB() : nullptr;
  return adapter;
}

void ListingDbIdsDetailViewData::setList(const std::vector<uint32_t>& listingDbIds) {
  listingDbIds_ = listingDbIds;
  // The base class counts ids through numListingIds_, so the count is reset with each new list.
  numListingIds_ = static_cast<int64_t>(listingDbIds_.size());
}

int32_t ListingDbIdsDetailViewData::getCurrentListingDbId() {
  if (currentIndex_ < 0 || currentIndex_ >= static_cast<int64_t>(listingDbIds_.size())) return -1;
  return static_cast<int32_t>(listingDbIds_[static_cast<size_t>(currentIndex_)]);
}

std::shared_ptr<RecordClass> ListingDbIdsDetailViewData::getCurrentRecord() {
  // Cleared on each call, so it reports only a switch made by this look-up.
  dbChanged_ = false;
  auto registry = ContactsDBController::getController();
  if (!registry || currentIndex_ < 0 || currentIndex_ >= static_cast<int64_t>(listingDbIds_.size())) return nullptr;
  const auto id = static_cast<int32_t>(listingDbIds_[static_cast<size_t>(currentIndex_)]);
  // The current location is offered as preferred, so an id held by several locations stays in the
  // open one.
  const auto preferred = currentDb_ ? std::optional(currentDb_->getDatabaseName()) : std::nullopt;
  const auto name = registry->getDatabaseForListingId(id, preferred);
  const int64_t index = name ? registry->getIndexForDatabaseName(*name) : -1;
  if (index < 0) return nullptr;
  if (index != registry->getLastOpenedDatabaseIndex()) {
    // A non-zero result of openDatabase leaves no current location, so this call returns none with
    // dbChanged_ still set.
    currentDb_ = registry->openDatabase(index) ? nullptr : registry->getDB();
    dbChanged_ = true;
  }
  if (!currentDb_) return nullptr;
  // Reset before the look-up, so the virtual index counts over all records in the first sort
  // order.
  currentDb_->setSortFilterOrder(0, LocationView::kNoFilter, 0);
  const int64_t actual = currentDb_->getIndexForListingDbId(id);
  if (actual < 0) return nullptr;
  const int64_t position = currentDb_->getVirtualIndex(actual);
  if (position < 0) return nullptr;
  auto record = std::make_shared<RecordClass>();
  if (!currentDb_->getRecord(position, *record)) return nullptr;
  // Moves the location's current record to the one returned.
  currentDb_->setCurrentRecordNumber(position);
  return record;
}

std::shared_ptr<RecordClass> ListingDbIdsDetailViewData::getNextRecord() {
  return moveNext() ? getCurrentRecord() : nullptr;
}

std::shared_ptr<RecordClass> ListingDbIdsDetailViewData::getPrevRecord() {
  return movePrev() ? getCurrentRecord() : nullptr;
}

}  // namespace kestrova
