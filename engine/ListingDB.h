#pragma once

#include "engine/AdClient.h"
#include "engine/CityStateZipReader.h"
#include "engine/FilterReader.h"
#include "engine/HeaderReader.h"
#include "engine/LinkTypesReader.h"
#include "engine/LocationView.h"
#include "engine/PinnedFolder.h"
#include "engine/RecordClass.h"
#include "engine/RecordPacked.h"
#include "engine/RecordReader.h"
#include "engine/SmartReplace.h"
#include "engine/SmartReplaceReader.h"
#include "engine/SortReader.h"
#include "engine/StatsReader.h"
#include "engine/StringArrayReader.h"
#include "engine/StringManager.h"
#include "engine/SuffixReader.h"
#include "engine/TitlesReader.h"
#include "engine/YellowPagesCategoryReader.h"
#include "platform/foundation/Error.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrova {

// One opened location: the folder of `TTII.dat` files of an installed
// location. Opens and checks the location, owns the readers of its files,
// answers the header values, turns a decoded record's numbers and string
// offsets into texts and assembles RecordClass listings.
//
// Thread-safety: the main thread and one search thread read an instance at
// once. Everything opened by open() is immutable afterwards; members loaded on
// first use (string arrays, indexes, tables, the WhatsApp list) are loaded
// under loadMutex_ and published once, complete, through an atomic pointer.
// Readers read their files at explicit positions (FileReader), so a file
// that becomes shorter while the location is open gives failed reads, never
// a signal. Texts are returned by value.
// The view is published as immutable snapshots (LocationView), so a search
// reading it never sees half a change.
class ListingDB {
 public:
  // The lazily opened string arrays.
  enum StringFile {
    kCompanyNames, kLastNames, kFirstNames, kSpouseNames, kHouseNumbers, kStreetNames, kApartmentNumbers,
    kApartmentBuildings, kPhoneExtensions, kEmails, kWebsites, kMemoTexts, kPhoneTypes, kStringFileCount
  };
  enum IndexFile { kLastNameIndex, kAllNamesIndex, kAllAddressIndex, kSmartReplaceIndex, kPhoneIndex,
                   kListingDbIdIndex, kIndexFileCount };

  // The opened location, or none with the failing reader's error in *error.
  // Success is the returned object alone: a table the location can do
  // without may leave its error in *error although the opening succeeds.
  static std::unique_ptr<ListingDB> open(const std::filesystem::path& directory, Error* error = nullptr);
  ~ListingDB();

  static std::filesystem::path getFilePath(const std::filesystem::path& directory, uint8_t fileType,
                                           uint8_t fileIncrement = 0);
  // A file of this location, read through the folder held since opening:
  // after a replacement of the installed folder it is still this copy's file.
  std::filesystem::path getFilePath(uint8_t fileType, uint8_t fileIncrement = 0) const {
    return getFilePath(folder_.path(), fileType, fileIncrement);
  }
  // Facts of a location read from its header alone; empty when unreadable.
  static nlohmann::json getDatabaseInfo(const std::filesystem::path& directory);

  // Header values.
  const std::filesystem::path& getPath() const { return filePath_; }
  const std::string& getDatabaseName() const { return dbName_; }
  const std::string& getDatabaseDisplayName() const { return dbDisplayName_; }
  const std::string& getDbSplashScreen() const { return dbSplashScreen_; }
  const std::string& getDatabaseCountryCode() const { return header_->getDbCountryCode(); }
  const std::string& getDatabaseCountryName() const { return header_->getDbCountryName(); }
  int32_t getDatabaseCountryDialingCode() const { return header_->getDbCountryDialingCode(); }
  int32_t getDatabaseVersionCode() const { return header_->getVersionCode(); }
  int32_t getDatabaseVersionYear() const { return header_->getVersionYear(); }
  std::string getDatabaseVersionString() const { return std::to_string(header_->getVersionCode()); }
  std::string getDatabaseDateString() const { return header_->getReleaseDateString(); }
  TimeInterval getDatabaseExpirationDate() const { return header_->getExpirationDate(); }
  std::string getDatabaseExpirationDateString() const { return header_->getExpirationDateString(); }
  bool getWhitePageSupportFlag() const { return whitePageSupport_; }
  bool getYellowPageSupportFlag() const { return yellowPageSupport_; }
  bool getBluePageSupportFlag() const { return bluePageSupport_; }
  bool getUnregisteredNameVisible(bool loggedIn) const { return header_->getUnregisteredNameVisibleFlag(loggedIn); }
  bool getUnregisteredNumberVisible(bool loggedIn) const {
    return header_->getUnregisteredNumberVisibleFlag(loggedIn);
  }
  bool getUnregisteredNumberDialable(bool loggedIn) const {
    return header_->getUnregisteredNumberDialableFlag(loggedIn);
  }
  int32_t getMaxRecords() const { return numRecords_; }
  int32_t getSmartReplaceLevel() const { return smartReplaceLevel_; }

  // Readers and tables.
  const HeaderReader& getHeaderReader() const { return *header_; }
  const std::shared_ptr<StringManager>& getStringManager() const { return stringManager_; }
  const FilterReader& getFilterReader() const { return *filterReader_; }
  const SortReader& getSortReader() const { return *sortReader_; }
  const YellowPagesCategoryReader* getYellowPagesCategoryReader() const { return yellowPagesCategoryReader_.get(); }
  const RecordReader& getRecordReader() const { return *records_; }
  std::unique_ptr<StatsReader> getStatistics() const;  // read afresh on every call
  std::string getWarningText() const;                   // read afresh on every call
  std::shared_ptr<const SmartReplace> getSmartReplace() const;
  uint64_t getFileSize() const;
  std::optional<std::string> getLinkType(int32_t linkTypeId) const;
  int32_t getLinkOrder(int32_t linkTypeId) const;
  int32_t getLinkDisplayIndicator(int32_t linkTypeId) const;
  int32_t getLinkClassCode(int32_t linkTypeId) const;

  // Index arrays, loaded whole on first use; empty when the file cannot be
  // read (tried again on the next request). The entries stay valid for the
  // life of this object.
  std::span<const uint32_t> getLastNameIndex() const { return index(kLastNameIndex); }
  std::span<const uint32_t> getAllNamesIndex() const { return index(kAllNamesIndex); }
  std::span<const uint32_t> getAllAddressIndex() const { return index(kAllAddressIndex); }
  std::span<const uint32_t> getSmartReplaceIndex() const;
  std::span<const uint32_t> getPhoneIndex() const { return index(kPhoneIndex); }
  std::span<const uint32_t> getListingDbIdIndex() const { return index(kListingDbIdIndex); }

  // Fields of a decoded record.
  static int32_t getListingDbID(const RecordPacked& r) { return static_cast<int32_t>(r.dbId()); }
  static int32_t getDisplayStyle(const RecordPacked& r) { return static_cast<int32_t>(r.displayStyle()); }
  static int32_t getCityCode(const RecordPacked& r) { return static_cast<int32_t>(r.cityCode()); }
  static int32_t getTitleCode(const RecordPacked& r) { return static_cast<int32_t>(r.titleCode()); }
  static int32_t getSuffixCode(const RecordPacked& r) { return static_cast<int32_t>(r.suffixCode()); }
  static int32_t getLink(const RecordPacked& r, int slot) { return static_cast<int32_t>(r.getLink(slot)); }
  static int32_t getLinkType(const RecordPacked& r, int slot) { return static_cast<int32_t>(r.getLinkType(slot)); }

  // Texts through the code page (UTF-8).
  std::string getCompanyName(const RecordPacked& r) const { return text(kCompanyNames, r.companyNameOffset()); }
  std::string getLastName(const RecordPacked& r) const { return text(kLastNames, r.lastNameOffset()); }
  std::string getFirstName(const RecordPacked& r) const { return text(kFirstNames, r.firstNameOffset()); }
  std::string getSpouseName(const RecordPacked& r) const { return text(kSpouseNames, r.spouseNameOffset()); }
  std::string getMaidenName(const RecordPacked& r) const { return text(kLastNames, r.maidenNameOffset()); }
  std::string getHouseNumber(const RecordPacked& r) const { return text(kHouseNumbers, r.houseNumberOffset()); }
  std::string getStreetName(const RecordPacked& r) const { return text(kStreetNames, r.addressStreetOffset()); }
  std::string getBuildingName(const RecordPacked& r) const {
    return text(kApartmentBuildings, r.addressBuildingOffset());
  }
  std::string getApartmentName(const RecordPacked& r) const {
    return text(kApartmentNumbers, r.addressApartmentOffset());
  }
  std::string getEmail(const RecordPacked& r) const { return text(kEmails, r.emailOffset()); }
  std::string getWebsite(const RecordPacked& r) const { return text(kWebsites, r.websiteOffset()); }
  std::string getMemoText(const RecordPacked& r) const { return text(kMemoTexts, r.memoOffset()); }
  // The name suffix of the record's suffix code; empty without the suffix table.
  std::string getSuffix(const RecordPacked& r) const;

  // The stored 8-bit bytes, for the searchers; empty when absent.
  std::string getCompanyNameRaw(const RecordPacked& r) const { return raw(kCompanyNames, r.companyNameOffset()); }
  std::string getLastNameRaw(const RecordPacked& r) const { return raw(kLastNames, r.lastNameOffset()); }
  std::string getFirstNameRaw(const RecordPacked& r) const { return raw(kFirstNames, r.firstNameOffset()); }
  std::string getSpouseNameRaw(const RecordPacked& r) const { return raw(kSpouseNames, r.spouseNameOffset()); }
  std::string getHouseNumberRaw(const RecordPacked& r) const { return raw(kHouseNumbers, r.houseNumberOffset()); }
  std::string getStreetNameRaw(const RecordPacked& r) const { return raw(kStreetNames, r.addressStreetOffset()); }
  std::string getBuildingNameRaw(const RecordPacked& r) const {
    return raw(kApartmentBuildings, r.addressBuildingOffset());
  }
  std::string getApartmentNameRaw(const RecordPacked& r) const {
    return raw(kApartmentNumbers, r.addressApartmentOffset());
  }

  // Phones 0 and 1 of a decoded record.
  uint64_t readPhoneNumber(const RecordPacked& r, int phone) const;
  std::string getPhoneType(const RecordPacked& r, int phone) const;
  std::string getPhoneExtension(const RecordPacked& r, int phone) const;
  bool getPhoneWhatsAppIndicator(const RecordClass& listing, int phone) const;
  // The sorted numbers that have WhatsApp (empty when the location has none).
  std::span<const uint32_t> getPhoneWhatsAppIndicators() const;
  // Position of `term` among list[start..end] (inclusive, sorted), or -1.
  static int64_t binarySearch(std::span<const uint32_t> list, int64_t start, int64_t end, uint32_t term);

  // Records by actual record number. False when n is not below getMaxRecords()
  // or (raw) the record cannot be decoded; an undecodable record gives a
  // cleared listing.
  bool getActualRawRecord(int64_t n, RecordPacked& record) const;
  std::optional<RecordPacked> getActualRawRecord(int64_t n) const;
  bool getActualRecord(int64_t n, RecordClass& listing) const;
  std::optional<RecordClass> getActualRecord(int64_t n) const;

  // The view: the records that screens page through (see LocationView).
  // Changed on the main thread; the readers may be called from any thread.
  void setSortFilterOrder(int32_t sortOrder, int32_t filter, int64_t yellowPagesCategory, bool force = false) {
    view_->setSortFilterOrder(sortOrder, filter, yellowPagesCategory, force);
  }
  void setSortOrder(int32_t sortOrder) { view_->setSortOrder(sortOrder); }
  void setFilter(int32_t filter) { view_->setFilter(filter); }
  int32_t getSortOrder() const { return view_->snapshot()->sortOrder(); }
  int32_t getCurrentFilter() const { return view_->snapshot()->filter(); }
  int64_t getCurrentYellowPagesCategory() const { return view_->snapshot()->yellowPagesCategory(); }
  int64_t getNumRecords() const { return view_->snapshot()->count(); }
  // A search takes one snapshot per batch and maps through it.
  std::shared_ptr<const LocationViewSnapshot> getView() const { return view_->snapshot(); }
  int64_t getActualRecordNum(int64_t position) const { return view_->snapshot()->actualRecordNum(position); }
  int64_t getVirtualIndex(int64_t record) const { return view_->snapshot()->virtualIndex(record); }
  // The listing at a position of the view; false (listing untouched) outside it.
  bool getRecord(int64_t position, RecordClass& listing) const;
  std::optional<RecordClass> getRecord(int64_t position) const;
  // A number below getNumRecords() is a position, any other an actual record number.
  bool getRawRecord(int64_t number, RecordPacked& record) const;
  std::optional<RecordPacked> getRawRecord(int64_t number) const;
  bool setSearchedList(std::span<const int64_t> positions) { return view_->setSearchedList(positions); }
  bool clearSearchedList() { return view_->clearSearchedList(); }
  void setCurrentRecordNumber(int64_t position) { view_->setCurrentRecordNumber(position); }
  int64_t getCurrentRecordNumber() const { return view_->getCurrentRecordNumber(); }
  int64_t getIndexForListingDbId(int32_t listingDbId) const { return view_->getIndexForListingDbId(listingDbId); }
  std::vector<int64_t> getFilteredYellowPages(int64_t category) const {
    return view_->getFilteredYellowPages(category);
  }

  // Adverts.
  const std::shared_ptr<AdClient>& getAdClient() const { return sharedAdClient_; }
  void refreshBanners() const;
  // The adverts of the location's banner tables in the smart-banner format
  // (an array), or null when the banner table cannot be read. Read afresh on
  // every call.
  nlohmann::json getBannerDataForDatabase() const;

 private:
  // A member loaded on first use and published once, complete. A load that
  // fails is tried again unless it was marked as given up.
  template <typename T>
  struct Lazy {
    std::atomic<const T*> published{nullptr};
    std::unique_ptr<T> owner;
    std::atomic<bool> givenUp{false};  // written under loadMutex_
  };
  template <typename T, typename Load>
  const T* lazyGet(Lazy<T>& member, Load load) const;

  explicit ListingDB(std::filesystem::path directory) : filePath_(std::move(directory)), folder_(filePath_) {}
  bool openRequired(Error* error);
  bool checkHeader(Error* error);
  void openOptionalTables(Error* error);
  template <typename T, typename Open>
  const T* table(Lazy<T>& member, Open open) const;

  const StringArrayReader* stringArray(StringFile file) const;
  std::string text(StringFile file, uint32_t offset) const;
  std::string raw(StringFile file, uint32_t offset) const;
  std::span<const uint32_t> index(IndexFile file) const;
  std::span<const uint32_t> phoneHeader() const { return phoneHeader_; }
  uint32_t phoneHeaderEntry(const RecordPacked& r, int phone) const;
  const CityStateZipReader* cityStateZips() const;
  const TitlesReader* titles() const;
  const SuffixReader* suffixes() const;
  const LinkTypesReader* linkTypes() const;
  void fillTexts(const RecordPacked& r, RecordClass& listing) const;
  void fillTables(const RecordPacked& r, RecordClass& listing) const;

  std::filesystem::path filePath_;
  PinnedFolder folder_;  // every file is opened through it
  std::string dbName_;
  std::string dbDisplayName_;
  std::string dbSplashScreen_;
  std::shared_ptr<StringManager> stringManager_;
  std::unique_ptr<HeaderReader> header_;
  std::unique_ptr<FilterReader> filterReader_;
  std::unique_ptr<SortReader> sortReader_;
  std::unique_ptr<YellowPagesCategoryReader> yellowPagesCategoryReader_;
  std::unique_ptr<RecordReader> records_;
  std::vector<uint32_t> phoneHeader_;
  int32_t numRecords_ = 0;
  int32_t smartReplaceLevel_ = -1;
  bool whitePageSupport_ = false;
  bool yellowPageSupport_ = false;
  bool bluePageSupport_ = false;
  std::shared_ptr<AdClient> sharedAdClient_;
  std::unique_ptr<LocationView> view_;  // built last, at opening

  mutable std::mutex loadMutex_;
  mutable std::array<Lazy<StringArrayReader>, kStringFileCount> stringArrays_;
  mutable std::array<Lazy<std::vector<uint32_t>>, kIndexFileCount> indexes_;
  mutable Lazy<std::vector<uint32_t>> whatsApp_;
  mutable Lazy<CityStateZipReader> cityStateZips_;
  mutable Lazy<TitlesReader> titles_;
  mutable Lazy<SuffixReader> suffixes_;
  mutable Lazy<LinkTypesReader> linkTypes_;
  mutable Lazy<SmartReplaceReader> smartReplaceReader_;
};

}  // namespace kestrova
