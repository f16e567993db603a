/*
 * Opens an installed location folder and turns its packed records into listings. open() runs
 * openRequired, which loads the string manager, header, filter and sort readers, checks the struct
 * version and record count, and loads the phone header array. It then runs openOptionalTables and
 * finally builds the view. Later requests for string arrays, indexes, tables and the WhatsApp list
 * go through lazyGet, which loads each member at most once under loadMutex_ and publishes it
 * through an atomic pointer. getActualRecord decodes a record and fills a RecordClass from the
 * string arrays, phone header and lookup tables; getRecord and getRawRecord first map view
 * positions to actual record numbers.
 */
#include "engine/ListingDB.h"

#include "engine/CompressedNumberArray.h"
#include "engine/DefaultSmartBannerFile.h"
#include "engine/LocationFileError.h"
#include "engine/NumberArrayReader.h"
#include "platform/foundation/CrashReporter.h"
#include "platform/foundation/Log.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

// File type of each lazily opened string array, in StringFile order.
constexpr uint8_t kStringFileTypes[] = {0x21, 0x22, 0x23, 0x24, 0x42, 0x41, 0x43, 0x46, 0x32, 0x34, 0x35, 0x25, 0x33};
// File type of each index array, in IndexFile order.
constexpr uint8_t kIndexFileTypes[] = {0x11, 0x19, 0x1A, 0x1E, 0x16, 0x1D};
// Added to smartReplaceLevel_ to form the file increment of the smart replace index: level 0 gives
// increment 0x40, so file type 0x1E opens "1E40.dat".
constexpr uint8_t kSmartReplaceIndexIncrement = 0x40;
// The one header struct version checkHeader accepts; lower and higher values fail with different
// messages.
constexpr int32_t kStructVersion = 1;

// Keeps dbName_ and dbDisplayName_ non-empty when the header leaves a name blank.
std::string orUnknown(const std::string& text) { return text.empty() ? "Unknown" : text; }

}  // namespace

ListingDB::~ListingDB() = default;

std::filesystem::path ListingDB::getFilePath(const std::filesystem::path& directory, uint8_t fileType,
                                             uint8_t fileIncrement) {
  // Type and increment become two uppercase hex digits each: type 0x01 with the default increment
  // gives "0100.dat", and type 0x1E with increment 0x40 gives "1E40.dat".
  return directory / fmt::format("{:02X}{:02X}.dat", fileType, fileIncrement);
}

std::unique_ptr<ListingDB> ListingDB::open(const std::filesystem::path& directory, Error* error) {
  // The constructor is private, so std::make_unique cannot reach it and the object is created with
  // new directly.
  std::unique_ptr<ListingDB> db(new ListingDB(directory));
  if (!db->openRequired(error)) return nullptr;
  // Optional tables never fail the opening, though a failing one may still write *error.
  db->openOptionalTables(error);
  // Built only after the required readers and optional tables exist, because it is handed the
  // whole object.
  db->view_ = std::make_unique<LocationView>(*db);  // every record in actual order
  return db;
}

bool ListingDB::openRequired(Error* error) {
  // Created first because every reader opened after it is given this shared string manager.
  stringManager_ = StringManager::create(getFilePath(0x04).string(), getFilePath(0x06).string(), error);
  header_ = HeaderReader::open(getFilePath(0x01).string(), stringManager_, error);
  // Each required reader that fails to open ends the opening, and its error is left in *error.
  if (!header_) return false;
  filterReader_ = FilterReader::open(getFilePath(0x07).string(), stringManager_, error);
  if (!filterReader_) return false;
  sortReader_ = SortReader::open(getFilePath(0x08).string(), stringManager_, error);
  if (!sortReader_) return false;
  // Set before checkHeader because the "Database Version" message quotes dbDisplayName_.
  dbName_ = orUnknown(header_->getName());
  dbDisplayName_ = orUnknown(header_->getDisplayNameEnglish());
  dbSplashScreen_ = header_->getDbSplashScreen();
  if (!checkHeader(error)) return false;

  whitePageSupport_ = header_->getDbSupportWhitePages();
  yellowPageSupport_ = header_->getDbSupportYellowPages();
  bluePageSupport_ = header_->getDbSupportBluePages();
  numRecords_ = header_->getNumRecords();
  // Level 0 when the header declares any levels. Otherwise -1, which makes getSmartReplaceIndex
  // and getSmartReplace return empty without opening files.
  smartReplaceLevel_ = header_->getNumSmartReplaceLevels() > 0 ? 0 : -1;

  // Opened through the pinned folder, like every other file of the location.
  records_ = std::make_unique<RecordReader>(folder_.path());
  // Every record the header counts must have an index entry.
  if (numRecords_ < 0 || static_cast<uint32_t>(numRecords_) > records_->indexSize()) {
    // A header count of 1200 against an index of 1000 entries, or any negative count, ends here
    // with a format violation.
    std::string reason = fmt::format("Record count {} does not fit the record index of {} entries!", numRecords_,
                                     records_->indexSize());
    Log::error("{}", reason);
    setError(error, LocationFileError::formatViolation(reason));
    return false;
  }
  // The phone header array is optional. If it cannot be decompressed, phoneHeader_ stays empty,
  // every header offset is out of range, and each phone then reads as number 0 with an empty type.
  if (auto entries = CompressedNumberArray::decompressArrayFromFile(getFilePath(0x31).string())) {
    phoneHeader_ = std::move(*entries);
  }
  // Kept so refreshBanners can filter adverts by this location's name; refreshBanners checks it
  // for null.
  sharedAdClient_ = AdClient::sharedAdClient();
  return true;
}

bool ListingDB::checkHeader(Error* error) {
  const int32_t version = header_->getStructVersion();
  // Only an exact match passes.
  if (version == kStructVersion) return true;
  // For example, version 0 yields the "Incorrect Database Version" message and version 2 yields
  // "Incorrect Application Version".
  std::string reason =
      version < kStructVersion
          ? fmt::format("Incorrect Database Version!\nPlease update your {} database.\n(Version: {}, Minimum "
                        "Version: {})",
                        dbDisplayName_, version, kStructVersion)
          : fmt::format("Incorrect Application Version!\nPlease update your Quillary Application.\n(Version: {}, "
                        "Maximum Version: {})",
                        version, kStructVersion);
  Log::error("{}", reason);
  setError(error, Error(LocationFileError::kUnsupportedVersion, reason, reason));
  return false;
}

void ListingDB::openOptionalTables(Error* error) {
  // The location opens without any of these; a table that failed here is
  // tried once more when first asked for.
  auto publish = [](auto& member, auto reader) {
    // A null reader leaves the member unpublished and not given up, so its accessor opens it once
    // more on first use.
    if (!reader) return;
    member.owner = std::move(reader);
    // The release store pairs with lazyGet's acquire load, so a thread that sees the pointer also
    // sees the finished reader.
    member.published.store(member.owner.get(), std::memory_order_release);
  };
  const auto& sm = stringManager_;
  // Not lazy: without yellow pages support this reader stays null, and
  // getYellowPagesCategoryReader returns null.
  if (yellowPageSupport_) {
    yellowPagesCategoryReader_ =
        YellowPagesCategoryReader::open(getFilePath(0x52).string(), getFilePath(0x53).string(), sm, error);
  }
  publish(cityStateZips_, CityStateZipReader::open(getFilePath(0x44).string(), getFilePath(0x45).string(), sm, error));
  publish(titles_, TitlesReader::open(getFilePath(0x03).string(), sm, error));
  publish(suffixes_, SuffixReader::open(getFilePath(0x09).string(), sm, error));
  publish(linkTypes_, LinkTypesReader::open(getFilePath(0x0A).string(), sm, error));
}

// Double-checked loading. The first checks run without the lock, using acquire loads; after taking
// loadMutex_ they are repeated with relaxed loads, since the mutex already orders them. A null
// result from load leaves the member unpublished, and it is tried again unless load set givenUp.
// All lazy members share one mutex, so loads of different members run one at a time.
template <typename T, typename Load>
const T* ListingDB::lazyGet(Lazy<T>& member, Load load) const {
  if (const T* value = member.published.load(std::memory_order_acquire)) return value;
  if (member.givenUp.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard lock(loadMutex_);
  if (const T* value = member.published.load(std::memory_order_relaxed)) return value;
  if (member.givenUp.load(std::memory_order_relaxed)) return nullptr;
  // Gets givenUp so the loader decides whether a failure is final.
  std::unique_ptr<T> loaded = load(member.givenUp);
  if (!loaded) return nullptr;
  // The owner is written once, under the lock, and before the release store, so any thread that
  // reads the published pointer finds a complete object.
  member.owner = std::move(loaded);
  member.published.store(member.owner.get(), std::memory_order_release);
  return member.owner.get();
}

// A reader whose opening fails is reported once and not tried again.
template <typename T, typename Open>
const T* ListingDB::table(Lazy<T>& member, Open open) const {
  // On failure the error goes to the crash reporter and givenUp is set, so each later call returns
  // null at the lock-free check without reopening. A table that already failed in
  // openOptionalTables is therefore tried exactly once more.
  return lazyGet(member, [&](std::atomic<bool>& givenUp) {
    Error error;
    std::unique_ptr<T> reader = open(&error);
    if (!reader) {
      CrashReporter::shared().recordError(error);
      givenUp.store(true, std::memory_order_release);
    }
    return reader;
  });
}

const StringArrayReader* ListingDB::stringArray(StringFile file) const {
  return table(stringArrays_[file], [&](Error* error) {
    // kStringFileTypes is indexed by the StringFile value, so the array must keep the enum's order
    // and its 13 entries.
    return StringArrayReader::open(getFilePath(kStringFileTypes[file]).string(), stringManager_, error);
  });
}

const CityStateZipReader* ListingDB::cityStateZips() const {
  return table(cityStateZips_, [&](Error* error) {
    // Opens the same files as openOptionalTables, so the retry reads what the first attempt
    // missed.
    return CityStateZipReader::open(getFilePath(0x44).string(), getFilePath(0x45).string(), stringManager_, error);
  });
}

const TitlesReader* ListingDB::titles() const {
  return table(titles_, [&](Error* error) { return TitlesReader::open(getFilePath(0x03).string(), stringManager_, error); });
}

const SuffixReader* ListingDB::suffixes() const {
  return table(suffixes_, [&](Error* error) { return SuffixReader::open(getFilePath(0x09).string(), stringManager_, error); });
}

const LinkTypesReader* ListingDB::linkTypes() const {
  return table(linkTypes_,
               [&](Error* error) { return LinkTypesReader::open(getFilePath(0x0A).string(), stringManager_, error); });
}

// Empty text when the string array cannot be opened.
std::string ListingDB::text(StringFile file, uint32_t offset) const {
  const StringArrayReader* reader = stringArray(file);
  return reader ? reader->get(offset) : std::string();
}

std::string ListingDB::raw(StringFile file, uint32_t offset) const {
  const StringArrayReader* reader = stringArray(file);
  return reader ? reader->getRaw(offset) : std::string();
}

std::span<const uint32_t> ListingDB::index(IndexFile file) const {
  // Only the smart replace index uses a nonzero increment; kLastNameIndex, for example, reads
  // "1100.dat".
  const uint8_t increment =
      file == kSmartReplaceIndex ? static_cast<uint8_t>(kSmartReplaceIndexIncrement + smartReplaceLevel_) : 0;
  // Index loaders never set givenUp, so a failed read is repeated on every request.
  const auto* entries = lazyGet(indexes_[file], [&](std::atomic<bool>&) -> std::unique_ptr<std::vector<uint32_t>> {
    auto decoded = CompressedNumberArray::decompressArrayFromFile(getFilePath(kIndexFileTypes[file], increment).string());
    if (!decoded) return nullptr;  // tried again on the next request
    return std::make_unique<std::vector<uint32_t>>(std::move(*decoded));
  });
  // Points into the owned vector, which is never replaced once published, so the span stays valid
  // for this object's life.
  return entries ? std::span<const uint32_t>(*entries) : std::span<const uint32_t>();
}

std::span<const uint32_t> ListingDB::getSmartReplaceIndex() const {
  // -1 means the header declares no levels; nothing is read.
  if (smartReplaceLevel_ < 0) return {};
  return index(kSmartReplaceIndex);
}

std::shared_ptr<const SmartReplace> ListingDB::getSmartReplace() const {
  if (smartReplaceLevel_ < 0) return nullptr;
  const SmartReplaceReader* reader = table(smartReplaceReader_, [&](Error* error) {
    // The reader's increment is the level itself: level 0 opens "1E00.dat", whereas the index adds
    // 0x40 and opens "1E40.dat".
    return SmartReplaceReader::open(getFilePath(0x1E, static_cast<uint8_t>(smartReplaceLevel_)).string(),
                                    stringManager_, error);
  });
  return reader ? reader->getSmartReplace() : nullptr;
}

std::unique_ptr<StatsReader> ListingDB::getStatistics() const {
  return StatsReader::open(getFilePath(0x61).string(), stringManager_);
}

std::string ListingDB::getWarningText() const {
  // The warning is entry 0 of the 0x62 string array; the result is empty when that array cannot be
  // opened.
  auto reader = StringArrayReader::open(getFilePath(0x62).string(), stringManager_);
  return reader ? reader->get(0) : std::string();
}

uint64_t ListingDB::getFileSize() const {
  uint64_t total = 0;
  std::error_code ec;
  // Walks filePath_ rather than the pinned folder. The walk stops at the first directory error,
  // and files whose type or size cannot be read are skipped, so the total counts only the sizes
  // that were read.
  for (auto it = std::filesystem::recursive_directory_iterator(filePath_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code sizeError;
    if (it->is_regular_file(sizeError)) {
      const auto size = it->file_size(sizeError);
      if (!sizeError) total += size;
    }
  }
  return total;
}

std::optional<std::string> ListingDB::getLinkType(int32_t linkTypeId) const {
  const LinkTypesReader* reader = linkTypes();
  return reader ? reader->getLinkType(linkTypeId) : std::nullopt;
}

// -1 here, and in the two getters below, answers for a location whose link type table cannot be
// opened.
int32_t ListingDB::getLinkOrder(int32_t linkTypeId) const {
  const LinkTypesReader* reader = linkTypes();
  return reader ? reader->getLinkOrder(linkTypeId) : -1;
}

int32_t ListingDB::getLinkDisplayIndicator(int32_t linkTypeId) const {
  const LinkTypesReader* reader = linkTypes();
  return reader ? reader->getLinkDisplayIndicator(linkTypeId) : -1;
}

int32_t ListingDB::getLinkClassCode(int32_t linkTypeId) const {
  const LinkTypesReader* reader = linkTypes();
  return reader ? reader->getLinkClassCode(linkTypeId) : -1;
}

nlohmann::json ListingDB::getDatabaseInfo(const std::filesystem::path& directory) {
  // Opens only the header, with no string manager, so it works on a folder that has not been
  // opened as a location.
  auto header = HeaderReader::open(getFilePath(directory, 0x01).string());
  if (!header) return nlohmann::json::object();
  // A blank localized name falls back to the header name, which may itself be empty; orUnknown is
  // not applied here.
  auto orName = [&](const std::string& text) { return text.empty() ? header->getName() : text; };
  return {{"VersionYear", header->getVersionYear()},
          {"VersionCode", header->getVersionCode()},
          {"DisplayNameEnglish", orName(header->getDisplayNameEnglish())},
          {"DisplayNameLocal", orName(header->getDisplayNameLocal())},
          {"WhitePagesSupported", header->getDbSupportWhitePages()},
          {"YellowPagesSupported", header->getDbSupportYellowPages()}};
}

// The phone header entry of a present phone; 0 for an absent phone or one
// whose header offset lies beyond the phone header array.
uint32_t ListingDB::phoneHeaderEntry(const RecordPacked& r, int phone) const {
  const uint32_t offset = r.getPhoneHeaderOffset(phone);
  // Any offset is out of range while phoneHeader_ is empty, so the entry is 0.
  return offset < phoneHeader_.size() ? phoneHeader_[offset] : 0;
}

uint64_t ListingDB::readPhoneNumber(const RecordPacked& r, int phone) const {
  const uint32_t footer = r.getPhoneFooter(phone);
  // A footer of 0 marks an absent phone.
  if (footer == 0 || r.getPhoneHeaderOffset(phone) >= phoneHeader_.size()) return 0;
  const uint64_t entry = phoneHeaderEntry(r, phone);
  // The entry without its low 6 bits forms the upper part, and the footer's low 14 bits form the
  // lower part. Entry 0x1C5 gives 7 << 14 = 114688; adding footer 0x4005 & 0x3FFF = 5 gives
  // 114693.
  return (entry >> 6) << 14 | (footer & 0x3FFF);
}

std::string ListingDB::getPhoneType(const RecordPacked& r, int phone) const {
  const uint32_t entry = phoneHeaderEntry(r, phone);
  // The entry's low 6 bits are the offset into the phone types array; entry 0x1C5 reads offset 5.
  return entry == 0 ? std::string() : text(kPhoneTypes, entry & 0x3F);
}

std::string ListingDB::getPhoneExtension(const RecordPacked& r, int phone) const {
  // Read from the extension offset alone, whether or not the phone is present.
  return text(kPhoneExtensions, r.getPhoneExtensionOffset(phone));
}

std::span<const uint32_t> ListingDB::getPhoneWhatsAppIndicators() const {
  // Unlike the indexes, a missing or short file is given up for good.
  const auto* list = lazyGet(whatsApp_, [&](std::atomic<bool>& givenUp) -> std::unique_ptr<std::vector<uint32_t>> {
    auto reader = NumberArrayReader::open(getFilePath(0x36).string());
    if (!reader) {
      givenUp.store(true, std::memory_order_release);  // a location without the list has no WhatsApp numbers
      return nullptr;
    }
    // The raw bytes as u32 entries, whatever value width the file declares.
    const auto read = reader->readFully();
    if (!read) {
      givenUp.store(true, std::memory_order_release);  // the file has become shorter since it was opened
      return nullptr;
    }
    const std::vector<uint8_t>& bytes = *read;
    // Whole 4-byte groups only: a 10-byte file yields 2 entries, and the trailing bytes are
    // dropped.
    auto entries = std::make_unique<std::vector<uint32_t>>(bytes.size() / 4);
    for (size_t i = 0; i < entries->size(); ++i) {
      (*entries)[i] = DataReader::readInteger(bytes.data() + 4 * i, 4);
    }
    return entries;
  });
  return list ? std::span<const uint32_t>(*list) : std::span<const uint32_t>();
}

bool ListingDB::getPhoneWhatsAppIndicator(const RecordClass& listing, int phone) const {
  // Only phones 0 and 1 are looked up.
  if (phone < 0 || phone > 1) return false;
  const uint64_t number = listing.phoneNumbers()[phone];
  if (number == 0) return false;
  const auto list = getPhoneWhatsAppIndicators();
  if (list.empty()) return false;
  // binarySearch needs the list sorted ascending; the number is cast to the list's uint32_t type
  // for the comparison.
  return binarySearch(list, 0, static_cast<int64_t>(list.size()) - 1, static_cast<uint32_t>(number)) >= 0;
}

int64_t ListingDB::binarySearch(std::span<const uint32_t> list, int64_t start, int64_t end, uint32_t term) {
  // Bounds are clamped to the list: start -5 and end 100 on 10 entries search 0..9. An empty list
  // gives end -1, so the loop never runs and the result is -1.
  start = std::max<int64_t>(start, 0);
  end = std::min<int64_t>(end, static_cast<int64_t>(list.size()) - 1);
  while (end >= start) {
    // Written this way so that start + end cannot overflow.
    const int64_t middle = start + (end - start) / 2;
    const uint32_t value = list[static_cast<size_t>(middle)];
    // When the list holds duplicates, this returns whichever matching position it reaches first.
    if (value == term) return middle;
    if (value < term) {
      start = middle + 1;
    } else {
      end = middle - 1;
    }
  }
  return -1;
}

bool ListingDB::getActualRawRecord(int64_t n, RecordPacked& record) const {
  // numRecords_ was checked at opening not to exceed the record index size.
  if (n < 0 || n >= numRecords_) return false;
  return records_->getRecord(n, record);
}

std::optional<RecordPacked> ListingDB::getActualRawRecord(int64_t n) const {
  RecordPacked record;
  if (!getActualRawRecord(n, record)) return std::nullopt;
  return record;
}

void ListingDB::fillTexts(const RecordPacked& r, RecordClass& listing) const {
  listing.setCompanyName(getCompanyName(r));
  listing.setLastName(getLastName(r));
  listing.setFirstName(getFirstName(r));
  listing.setSpouseName(getSpouseName(r));
  listing.setMaidenName(getMaidenName(r));
  listing.setBuildingName(getBuildingName(r));
  listing.setHouseNumber(getHouseNumber(r));
  listing.setStreetName(getStreetName(r));
  listing.setApartment(getApartmentName(r));
  for (int phone = 0; phone < RecordPacked::kMaxPhones; ++phone) {
    listing.phoneNumbers()[phone] = readPhoneNumber(r, phone);
    listing.phoneTypes().push_back(getPhoneType(r, phone));
    listing.phoneExtensions().push_back(getPhoneExtension(r, phone));
  }
  listing.setEmail(getEmail(r));
  listing.setWebSite(getWebsite(r));
}

void ListingDB::fillTables(const RecordPacked& r, RecordClass& listing) const {
  if (const CityStateZipReader* table = cityStateZips()) {
    if (const CityStateZipRow* row = table->getDataP(r.cityCode())) {
      listing.setNeighborhood(row->neighborhood);
      listing.setCity(row->city);
      listing.setState(row->state);
      listing.setZip(row->zip);
      listing.setCountryCode(row->countryCode);
    }
  }
  // Phones are parsed against the address's country, so it never stays empty.
  if (listing.countryCode().empty()) listing.setCountryCode(getDatabaseCountryCode());
  listing.setDatabaseCountryCode(getDatabaseCountryCode());
  listing.setDatabaseCountryDialingCode(getDatabaseCountryDialingCode());
  if (const TitlesReader* table = titles()) {
    if (const TitleRow* row = table->getDataP(r.titleCode())) {
      listing.setTitle(row->title);
      listing.setSpouseTitle(row->spouseTitle);
      listing.setShowTitle(row->showTitle);
    }
  }
  listing.setSuffix(getSuffix(r));
}

std::string ListingDB::getSuffix(const RecordPacked& r) const {
  if (const SuffixReader* table = suffixes()) {
    if (const SuffixRow* row = table->getDataP(r.suffixCode())) return row->text;
  }
  return {};
}

bool ListingDB::getActualRecord(int64_t n, RecordClass& listing) const {
  if (n < 0 || n >= numRecords_) return false;
  // Cleared before decoding, so a record that fails to decode still returns true with an empty
  // listing.
  listing.clear();
  RecordPacked r;
  if (!records_->getRecord(n, r)) return true;  // undecodable: the cleared listing
  listing.setRecordId(n);
  listing.setListingDbId(static_cast<int32_t>(r.dbId()));
  listing.setDisplayStyle(static_cast<int32_t>(r.displayStyle()));
  fillTexts(r, listing);
  listing.setCategory(static_cast<int32_t>(r.category()));
  fillTables(r, listing);
  // Link, link type and yellow pages category are copied slot by slot as signed 32-bit values.
  for (int slot = 0; slot < RecordPacked::kMaxSlots; ++slot) {
    listing.links()[slot] = static_cast<int32_t>(r.getLink(slot));
    listing.linkTypes()[slot] = static_cast<int32_t>(r.getLinkType(slot));
    listing.yellowPagesCategories()[slot] = static_cast<int32_t>(r.getYellowPagesCategory(slot));
  }
  listing.setMemoText(getMemoText(r));
  return true;
}

std::optional<RecordClass> ListingDB::getActualRecord(int64_t n) const {
  RecordClass listing;
  if (!getActualRecord(n, listing)) return std::nullopt;
  return listing;
}

bool ListingDB::getRecord(int64_t position, RecordClass& listing) const {
  const int64_t record = getActualRecordNum(position);
  // A negative actual number means the position lies outside the view, and the listing is left
  // untouched.
  return record >= 0 && getActualRecord(record, listing);
}

std::optional<RecordClass> ListingDB::getRecord(int64_t position) const {
  RecordClass listing;
  if (!getRecord(position, listing)) return std::nullopt;
  return listing;
}

bool ListingDB::getRawRecord(int64_t number, RecordPacked& record) const {
  const auto view = getView();
  // One snapshot serves both the count and the mapping, so they agree. With 50 entries in the
  // view, 10 is mapped through the view, while 75 is read as actual record 75.
  return getActualRawRecord(number < view->count() ? view->actualRecordNum(number) : number, record);
}

std::optional<RecordPacked> ListingDB::getRawRecord(int64_t number) const {
  RecordPacked record;
  if (!getRawRecord(number, record)) return std::nullopt;
  return record;
}

nlohmann::json ListingDB::getBannerDataForDatabase() const {
  return DefaultSmartBannerFile::bannerDataForDatabase(*this);
}

void ListingDB::refreshBanners() const {
  // Filters by dbName_, which is "Unknown" when the header has no name.
  if (sharedAdClient_) sharedAdClient_->filterBannersToCategory(dbName_, false);
}

}  // namespace kestrova
