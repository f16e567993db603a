/*
 * Implements the shared, non-virtual part of the detail adapters. Each getDb query answers from
 * the given location facts when they are non-null. Otherwise it answers from currentDb_, or with
 * none, false, null or -1 when neither is there. A server fetch reports back to this adapter,
 * which passes the result to its delegate. The paging helpers keep currentIndex_ within 0 to
 * numListingIds_ - 1.
 */
#include "detail/DetailViewData.h"

#include "detail/DownloadListing.h"
#include "engine/ListingDB.h"
#include "platform/foundation/Log.h"

namespace kestrova {

std::optional<std::string> DetailViewData::getDbName(const DetailDbInfo* dbInfo) const {
  if (dbInfo) return dbInfo->dbName;
  return currentDb_ ? std::optional(currentDb_->getDatabaseName()) : std::nullopt;
}

std::optional<std::string> DetailViewData::getDbDisplayName(const DetailDbInfo* dbInfo) const {
  if (dbInfo) return dbInfo->dbDisplayName;
  return currentDb_ ? std::optional(currentDb_->getDatabaseDisplayName()) : std::nullopt;
}

std::optional<std::string> DetailViewData::getDbVersionString(const DetailDbInfo* dbInfo) const {
  if (dbInfo) return dbInfo->dbVersionString;
  return currentDb_ ? std::optional(currentDb_->getDatabaseVersionString()) : std::nullopt;
}

std::optional<std::string> DetailViewData::getDbCountryCode(const DetailDbInfo* dbInfo) const {
  if (dbInfo) return dbInfo->dbCountryCode;
  return currentDb_ ? std::optional(currentDb_->getDatabaseCountryCode()) : std::nullopt;
}

std::shared_ptr<AdClient> DetailViewData::getDbAdClient(const DetailDbInfo* dbInfo) const {
  if (dbInfo) return dbInfo->adClient;
  return currentDb_ ? currentDb_->getAdClient() : nullptr;
}

bool DetailViewData::getDbUnregisteredNumberVisible(bool loggedIn, const DetailDbInfo* dbInfo) const {
  // An unset flag in the location facts counts as false.
  if (dbInfo) return dbInfo->dbUnregisteredNumberVisible.value_or(false);
  return currentDb_ && currentDb_->getUnregisteredNumberVisible(loggedIn);
}

bool DetailViewData::getDbUnregisteredNumberDialable(bool loggedIn, const DetailDbInfo* dbInfo) const {
  if (dbInfo) return dbInfo->dbUnregisteredNumberDialable.value_or(false);
  return currentDb_ && currentDb_->getUnregisteredNumberDialable(loggedIn);
}

const YellowPagesCategoryReader* DetailViewData::getDbYellowPagesCategoryReader(const DetailDbInfo* dbInfo) const {
  // Listings described by location facts have no category reader.
  if (dbInfo) return nullptr;
  return currentDb_ ? currentDb_->getYellowPagesCategoryReader() : nullptr;
}

int32_t DetailViewData::getDbActualRecordNum(int64_t position, const DetailDbInfo* dbInfo) const {
  if (dbInfo || !currentDb_) return -1;
  return static_cast<int32_t>(currentDb_->getActualRecordNum(position));
}

int32_t DetailViewData::getShownActualRecordNum(const RecordClass& shown, const DetailDbInfo* dbInfo) const {
  if (dbInfo || !currentDb_) return -1;
  // Only the record's own id is used; the location just needs to be open.
  return static_cast<int32_t>(shown.recordId());
}

void DetailViewData::downloadListingInfoFromServer(int32_t listingId, const std::optional<std::string>& listingCode) {
  auto request = DownloadListing::make();
  // The adapter becomes the fetch's delegate, which needs it owned by a shared_ptr.
  request->setDelegate(std::static_pointer_cast<DownloadListingDelegate>(shared_from_this()));
  request->downloadListing(listingId, listingCode);
}

void DetailViewData::downloadDone(const ListingDownloadResult& result) {
  // With no live delegate, only a failure with a message is logged.
  if (auto screen = delegate()) {
    screen->listingDownloadDone(result);
  } else if (!result.success && result.errorMessage) {
    Log::error("{}", *result.errorMessage);
  }
}

bool DetailViewData::moveNext() {
  // With 3 ids, index 2 is the last and stays put.
  if (currentIndex_ + 1 >= numListingIds_) return false;
  ++currentIndex_;
  return true;
}

bool DetailViewData::movePrev() {
  if (currentIndex_ < 1) return false;
  --currentIndex_;
  return true;
}

}  // namespace kestrova
