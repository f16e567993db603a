#pragma once

#include "detail/DetailDbInfo.h"
#include "detail/DetailViewDataDelegate.h"
#include "detail/DownloadListingDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class AdClient;
class ListingDB;
class RecordClass;
class YellowPagesCategoryReader;

// What the detail screen shows listings through: the listing at the current
// position as a record, paging, the facts of the location it comes from, and
// the server fetch of a listing no installed location holds. The base
// answers "none" to every record query; its subclasses read the open
// location's view (DbDetailViewData), a list of listing ids
// (ListingDbIdsDetailViewData) or fetch one listing code
// (ListingCodeDetailViewData).
//
// A query given location facts (`dbInfo`, those of a fetched listing) answers
// from them; without, from the adapter's location. Main thread only.
class DetailViewData : public DownloadListingDelegate, public std::enable_shared_from_this<DetailViewData> {
 public:
  ~DetailViewData() override = default;

  virtual std::shared_ptr<RecordClass> getCurrentRecord() { return nullptr; }
  virtual std::shared_ptr<RecordClass> getNextRecord() { return nullptr; }
  virtual std::shared_ptr<RecordClass> getPrevRecord() { return nullptr; }
  // -1 when there is no listing at the position.
  virtual int32_t getCurrentListingDbId() { return -1; }
  virtual std::optional<std::string> getCurrentListingCode() const { return std::nullopt; }

  std::optional<std::string> getDbName(const DetailDbInfo* dbInfo) const;
  std::optional<std::string> getDbDisplayName(const DetailDbInfo* dbInfo) const;
  std::optional<std::string> getDbVersionString(const DetailDbInfo* dbInfo) const;
  std::optional<std::string> getDbCountryCode(const DetailDbInfo* dbInfo) const;
  std::shared_ptr<AdClient> getDbAdClient(const DetailDbInfo* dbInfo) const;
  // With `dbInfo` the flag is not used.
  bool getDbUnregisteredNumberVisible(bool loggedIn, const DetailDbInfo* dbInfo) const;
  bool getDbUnregisteredNumberDialable(bool loggedIn, const DetailDbInfo* dbInfo) const;
  const YellowPagesCategoryReader* getDbYellowPagesCategoryReader(const DetailDbInfo* dbInfo) const;
  // The actual record number at a view position; -1 with `dbInfo` or without a location.
  int32_t getDbActualRecordNum(int64_t position, const DetailDbInfo* dbInfo) const;
  // The shown record's own actual number in its location; -1 with `dbInfo`
  // or without a location.
  int32_t getShownActualRecordNum(const RecordClass& shown, const DetailDbInfo* dbInfo) const;

  // Starts the server fetch of a listing id (-1 when only the code is known)
  // or code; the result comes back through downloadDone.
  void downloadListingInfoFromServer(int32_t listingId, const std::optional<std::string>& listingCode);
  void downloadDone(const ListingDownloadResult& result) override;

  int64_t numListingIds() const { return numListingIds_; }
  void setNumListingIds(int64_t count) { numListingIds_ = count; }
  int64_t currentIndex() const { return currentIndex_; }
  void setCurrentIndex(int64_t index) { currentIndex_ = index; }
  const std::shared_ptr<ListingDB>& currentDb() const { return currentDb_; }
  void setCurrentDb(std::shared_ptr<ListingDB> db) { currentDb_ = std::move(db); }
  bool dbChanged() const { return dbChanged_; }
  void setDbChanged(bool changed) { dbChanged_ = changed; }
  // Held weakly: the screen holds its adapter.
  std::shared_ptr<DetailViewDataDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DetailViewDataDelegate> delegate) { delegate_ = std::move(delegate); }

 protected:
  DetailViewData() = default;
  // The page bounds every list adapter shares: false at an end.
  bool moveNext();
  bool movePrev();

  int64_t numListingIds_ = 0;
  int64_t currentIndex_ = 0;
  std::shared_ptr<ListingDB> currentDb_;
  bool dbChanged_ = false;

 private:
  std::weak_ptr<DetailViewDataDelegate> delegate_;
};

}  // namespace kestrova
