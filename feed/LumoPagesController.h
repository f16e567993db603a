#pragma once

#include "feed/LumoPagesControllerDelegate.h"
#include "feed/LumoPagesDatabase.h"
#include "feed/LumoPagesFilter.h"
#include "feed/LumoPagesInfo.h"
#include "feed/LumoPagesNarrowing.h"
#include "feed/LumoPagesSectionCache.h"
#include "feed/LumoPagesSectionFile.h"
#include "feed/LumoPagesSectionInfo.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileStamp.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kestrova {

class LumoPagesSearchText;

// The model controller of the LumoPages feed: the sections named by the
// header, the items and filters of one current section, and the queries over
// them. There is no shared instance: every owner makes its own, and all of
// them work on the same files under Documents/data/LumoPages/LumoPagesJSONFiles
// (the header "LumoPagesHeader" and its "etag"; per section a folder holding
// "LumoPages" and its "etag").
//
// Downloads fetch the header from the product web host and each section from
// the https address the header names, sending the stored entity tag as
// "If-None-Match". A reply replaces its stored file only when it reads as a
// valid file of that kind (a section file naming its own section); files are
// written through a temporary file and renamed. Section names become folders
// only when they are one plain path component. A file is fetched once at a
// time in the process: a controller that asks for a file another one is
// fetching joins that download and reports its end as its own. Header and
// section replies are checked and stored on the parse queue; the stored
// header is parsed once per version, shared by every controller. Walks over
// the sections of a type remember what each section gave (also what a read
// they asked for gives, once it is in), so a walk over more sections than
// the section cache holds reads none twice. A header may name thousands of
// sections: a section is found by its name at once, and downloads of many
// start a share per turn of the run loop.
//
// Reads build new lists and take them only when the whole file is valid;
// otherwise the lists stay as they were. A section file is parsed, and a
// section reply checked and stored, on the parse queue (once per version of
// the file, shared by every controller through the section cache); the lists
// change and the read is reported to the delegate once it is handed back, in
// the order the reads were asked for. A read superseded by a later one (or
// by another current section) before it is back is dropped unreported.
//
// Main thread only. A download in progress keeps the controller alive until
// its reply has been handled; the delegate is held weakly.
class LumoPagesController : public std::enable_shared_from_this<LumoPagesController> {
 public:
  static constexpr const char* kAttemptKeyPrefix = "LastLumoPagesDownloadAttempt";
  static constexpr const char* kHeaderPath = "/magazine/header.json";
  static constexpr double kRequestTimeoutSeconds = 60;
  static constexpr size_t kDownloadsPerTurn = 100;
  static constexpr double kDownloadTurnSeconds = 0.001;

  // A controller that has read the stored header, or started its download
  // when there is none.
  static std::shared_ptr<LumoPagesController> create();
  // The same with `sectionName` current; nothing is read or downloaded for it yet.
  static std::shared_ptr<LumoPagesController> createWithSection(const std::string& sectionName);

  std::shared_ptr<LumoPagesControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<LumoPagesControllerDelegate>& delegate) { delegate_ = delegate; }

  // Makes the section current, empties the file-bound lists and reads its
  // stored file; false (and nothing done) when it is current already.
  bool setSection(const std::string& sectionName);
  const std::optional<std::string>& getCurrentSectionName() const { return currentSectionName_; }

  // ---- Downloads ----
  void downloadLumoPagesHeaderFile();
  void downloadLumoPagesJSONFilesForAllSections();
  // Downloads each of these sections as downloadLumoPagesJSONFile does, in
  // this order: kDownloadsPerTurn of them now, the next ones on later turns
  // of the run loop (kDownloadTurnSeconds apart), so that a header of many
  // sections leaves frames and keys their turns in between.
  void downloadLumoPagesJSONFiles(std::vector<std::string> sectionNames);
  // Reported at once, without a request, for an unknown section (with no
  // name), and for a section without a usable address or folder name.
  void downloadLumoPagesJSONFile(const std::optional<std::string>& sectionName);
  // Requests sent and not yet answered (a reply being stored counts), and
  // downloads asked for and waiting for their turn.
  int32_t getDownloadsInProgress() const { return headerDownloadsInProgress_ + getSectionDownloadsInProgress(); }
  // The same for the sections alone: each is reported once it ends, but for
  // a reply without a body.
  int32_t getSectionDownloadsInProgress() const {
    return sectionDownloadsInProgress_ + static_cast<int32_t>(waitingDownloads_.size());
  }
  // Reads of the current section asked for and not yet handed back.
  int32_t getReadsInProgress() const { return readsInProgress_; }
  // Reads for the walks across a type's sections (below) asked for and not
  // yet handed back; each is reported read once it is.
  int32_t getWalkReadsInProgress() const { return static_cast<int32_t>(walkReads_.size()); }

  // ---- Files ----
  static std::filesystem::path getLumoPagesJSONDirectoryPath();
  // The section's folder; the top folder for none; none for a name that is
  // not one plain path component (empty, ".", "..", separators, NUL).
  static std::optional<std::filesystem::path> getLumoPagesJSONDirectoryPath(
      const std::optional<std::string>& sectionName);
  static std::filesystem::path getLumoPagesJSONHeaderFilePath();
  static std::optional<std::filesystem::path> getLumoPagesJSONFilePath(const std::string& sectionName);
  // The section's entity-tag file; the header's for none.
  static std::optional<std::filesystem::path> getLumoPagesEtagFilePath(const std::optional<std::string>& sectionName);
  static std::string getLumoPagesHeaderURLString();
  // The address a section is requested at: its own address with the
  // advertising identifier added as "adid" ("?" or "&" as the address asks),
  // its value escaped; characters that cannot stand in an address are
  // escaped, existing escapes kept (a bare "%" becomes "%25"), and the host
  // keeps the brackets of an IPv6 literal ("[::1]"). A plain http
  // address stays so on a loopback host and is upgraded to https on the same
  // host anywhere else, as the transport would send it; none for an address
  // of another scheme.
  static std::optional<std::string> getSectionRequestURLString(const std::string& sectionURLString,
                                                               const std::string& advertisingIdentifier);

  // ---- Reading ----
  // Replaces the sections with those of the stored header: none when it is
  // missing or does not read as a header. `downloaded`: the header has just
  // come from the server (not read at start).
  void setLumoPagesSectionsFromHeaderFile(bool downloaded = false);
  void readLumoPagesJSONFile();
  static nlohmann::json checkJSONDictForNulls(const nlohmann::json& object);
  void setTaggedLumoPagesFiltersForLumoPagesInfo(LumoPagesInfo& info) const;

  // ---- Narrowing and the filter tree in use ----
  // Keeps the copies at `location` (none or "L00000000": every location)
  // active now, the first copy of each id, sorted by the default order; resets
  // the search text, viewed filter, filter selection and sort order.
  void filterLumoPagesForLocation(const std::optional<std::string>& location);
  void setLumoPagesFilters();

  // ---- Access to the active list ----
  // The active list is the filtered list while a filter is selected, a search
  // text is typed (even only spaces) or a viewed filter is set; otherwise the
  // location list.
  int64_t getLumoPagesCount() const;
  LumoPagesInfoPtr getLumoPagesInfoAtIndex(int64_t index) const;
  int64_t getIndexForLumoPagesInfo(const LumoPagesInfoPtr& info) const;
  LumoPagesSectionInfoPtr getCurrentLumoPagesSectionInfo() const;
  // The first section of that name.
  LumoPagesSectionInfoPtr getLumoPagesSectionInfoForSection(const std::string& sectionName) const;
  // Every section of that name, in header order (a header may repeat a name).
  std::vector<LumoPagesSectionInfoPtr> getLumoPagesSectionsNamed(const std::string& sectionName) const;
  const std::vector<LumoPagesSectionInfoPtr>& getLumoPagesSections() const { return lumoPagesSections_; }
  // The parents in use at the location, and parallel to them their children in use.
  std::pair<std::vector<LumoPagesFilterPtr>, std::vector<std::vector<LumoPagesFilterPtr>>> getLumoPagesFilters() const;
  int32_t getFilterLumoPagesCountForFilter(const LumoPagesFilter& filter) const;
  const std::vector<LumoPagesFilterPtr>& getCurrentFilters() const { return currentFilters_; }
  const std::optional<std::string>& getCurrentSearchString() const { return currentSearchString_; }
  int32_t getCurrentViewedFilter() const { return currentViewedFilter_; }
  int32_t getCurrentSortType() const { return currentSortType_; }
  const std::optional<std::string>& getCurrentLocation() const { return currentLocation_; }
  void updateCurrentFiltersTo(const std::vector<LumoPagesFilterPtr>& filters);

  // The lists behind the queries, for reading.
  const std::vector<LumoPagesInfoPtr>& getMasterLumoPagesInfoList() const { return masterLumoPagesInfoList_; }
  const std::vector<LumoPagesInfoPtr>& getLocationLumoPagesInfoList() const { return lumoPagesInfoList_; }
  const std::vector<LumoPagesInfoPtr>& getFilteredLumoPagesInfoList() const { return filteredLumoPagesInfoList_; }
  const std::vector<LumoPagesFilterPtr>& getMasterFilters() const { return masterFilters_; }

  // ---- Filtering and sorting ----
  // Viewed type: 0 all, 1 never viewed, 2 viewed.
  void filterLumoPagesToFilters(const std::vector<LumoPagesFilterPtr>& filters,
                                const std::optional<std::string>& searchString, int32_t viewedType);
  void filterLumoPagesToFilters(const std::vector<LumoPagesFilterPtr>& filters);
  void filterLumoPagesToMatchString(const std::optional<std::string>& searchString);
  void filterLumoPagesToViewed(int32_t viewedType);
  // Title, else text, else the tag description, has a word that begins with the search text.
  bool checkIfStringMatchesLumoPagesInfo(const std::optional<std::string>& searchString,
                                         const LumoPagesInfo& info) const;
  static bool searchStringMatches(std::string_view searchString, const std::optional<std::string>& text);
  bool checkIfLumoPagesInfoMatchesFilters(const LumoPagesInfo& info) const;
  bool checkIfFilterIsSelected(const LumoPagesFilterPtr& filter) const;
  // 1 date descending, 2 date ascending, 3 title ascending, 4 title
  // descending, anything else the default order (stored as 0).
  void sortLumoPagesBySortType(int32_t sortType);

  // ---- Descriptions ----
  // "Size: Large, Small, Colour: Red"; with new lines each parent on its own line.
  static std::string getDescForFilterTags(const LumoPagesInfo& info, bool includeNewLines);
  // {"Size:", "Large, Small"} for tagged parent `parentFilterIndex`; two
  // empty texts for a position the item does not have.
  static std::array<std::string, 2> getParentAndChildrenDescForTaggedFilters(const LumoPagesInfo& info,
                                                                             int32_t parentFilterIndex);

  // ---- Across the sections of one type ----
  // Each of these narrows the current lists to the location, then looks at
  // every section of the type whose stored file is read already, reporting
  // each as read; a section whose file is not read yet is read on the parse
  // queue and reported once it is, so the caller asks again. The last
  // section of the type is then made current with setSection: when it was
  // not current already, its lists (narrowed to the location, the selection
  // reset) come with its read, which is reported once it is in.
  // Items at the location never viewed, summed over the sections.
  int32_t checkForNewLumoPages(const std::optional<std::string>& location, int32_t sectionType);
  // Items of the location list linking to the directory listing.
  std::vector<LumoPagesInfoPtr> getLumoPagesInfoListForQuillaryListingDbId(int32_t listingDbId) const;
  // What setSection, filterLumoPagesForLocation(none) and the call above
  // give for a section of the header, without taking the section over: the
  // section cache's index of the stored file finds the items without copying
  // the rest. Only a file parsed and indexed already is looked at; one that
  // is not yet is read and indexed on the parse queue, reported as read once
  // it is in, and gives none meanwhile, so the caller asks again. The current
  // section and lists stay as they are.
  std::optional<std::vector<LumoPagesInfoPtr>> getLumoPagesInfoListForQuillaryListingDbIdInSection(
      const std::string& sectionName, int32_t listingDbId);
  // Items active now; `date` is not consulted, the clock is. The items are
  // those of the read section files, shared with every reader and with the
  // section cache (their tagged filters too): read them, never change them.
  std::vector<LumoPagesInfoPtr> getLumoPagesInfoListForDate(TimeInterval date,
                                                            const std::optional<std::string>& location,
                                                            int32_t sectionType);

  LumoPagesDatabase& getLumoPagesDatabase() { return lumoPagesDatabase_; }
  // Records that the user saw an item of the current section, in the two
  // places views are kept: its viewed date (now) in the viewed-items store
  // and a row with `action` ("view", "display", ...) in the usage tracker.
  // Nothing is recorded without a current section.
  void recordViewOfLumoPagesInfo(const LumoPagesInfo& info, const std::string& action);

 private:
  // True when a section of the header has a download address but no stored file.
  bool isAnySectionFileMissing();
  std::unordered_map<std::string, int32_t> sectionTypesByName() const;
  void forgetWalkMemosOfSectionsGone(const std::unordered_map<std::string, int32_t>& typesBefore);
  // The section's stored file (LumoPagesFeedFiles::sectionFile), and its
  // path under the feed's top folder, made once per header: the walks across
  // a type look at each section's.
  struct SectionFilePaths {
    std::optional<std::filesystem::path> file;
    std::string underTopFolder;
  };
  const SectionFilePaths& sectionFile(const std::string& sectionName);
  LumoPagesController() = default;

  void start();
  void clearFileBoundLists();
  void takeSectionFile(LumoPagesSectionFile file, std::optional<LumoPagesNarrowing> narrowing = std::nullopt);
  // `underWay` marks the download under way for the controllers that join it
  // (LumoPagesDownloads); `own`: this controller made the request, and tells
  // those that joined it once it is over.
  void headerReplied(std::string body, std::shared_ptr<const void> underWay);
  void headerDownloaded(bool stored, bool own = false);
  void sectionReplied(const std::string& sectionName, std::string* body, bool rereadAfter,
                      std::shared_ptr<const void> underWay);
  void sectionStored(const std::string& sectionName, bool rereadAfter, bool own = false);
  // What the parse queue hands back for a read: a copy of the file, or the line to log.
  struct SectionRead {
    std::optional<LumoPagesSectionFile> file;
    std::optional<LumoPagesNarrowing> narrowing;  // of the copy, to the location asked for
    std::string failure;
  };
  void sectionRead(uint64_t generation, SectionRead read);
  void reportFileRead();
  // Starts reading the current section's file on the parse queue; false,
  // starting nothing, when there is no such file to read.
  bool startReading();
  // Reads a section's stored `file` for a walk over the sections, once at a
  // time; with `indexLinks` its link index is made there too. Once it is in,
  // and before it is reported, what the walks over its type take from it is
  // remembered (rememberForWalks).
  void readForWalk(const std::string& sectionName, const std::filesystem::path& file, bool indexLinks = false);
  // Remembers what the walks over the section's type made so far (at their
  // last location) take from its file, so that the walks after need not
  // read it again, however long after its report they come.
  void rememberForWalks(const LumoPagesSectionInfo& section, const LumoPagesSectionFile& file, const FileStamp& stamp);
  // What a section's file gives each walk, remembered for the walks after.
  int32_t rememberNewCount(const LumoPagesSectionInfo& section, const LumoPagesSectionFile& file,
                           const FileStamp& stamp, const std::optional<std::string>& location, int64_t now,
                           uint64_t viewedChanges);
  std::vector<LumoPagesInfoPtr> rememberActiveItems(const LumoPagesSectionInfo& section,
                                                    const LumoPagesSectionFile& file, const FileStamp& stamp,
                                                    const std::optional<std::string>& location, int64_t now);
  // Active items are remembered only where the section cache cannot hold
  // every section of the type.
  bool remembersActiveItems(int32_t sectionType) const;
  // The viewed dates of the section's kind, which all its sections share,
  // read again once a view was recorded (as the memos below are).
  const std::unordered_map<int64_t, double>& viewedDatesOfKind(const LumoPagesSectionInfo& section);
  // The first copy of each item at the location and active now, in the default order.
  static std::vector<LumoPagesInfoPtr> activeAt(const LumoPagesSectionFile& file,
                                                const std::optional<std::string>& location);
  void reportDownloadComplete(const std::optional<std::string>& sectionName);
  static void storeAttemptDate(const std::string& suffix);
  // Starts the next turn's share of the waiting downloads.
  void startWaitingDownloads();

  const std::vector<LumoPagesInfoPtr>& activeList() const;
  // Viewed dates of the current section's items, read once.
  std::unordered_map<int64_t, double> currentViewedDates();
  bool matchesSearch(const LumoPagesSearchText& search, const LumoPagesInfo& info) const;
  bool isFilterSelected(const LumoPagesFilter* filter) const;
  bool isTagged(const LumoPagesInfo& info, int32_t filterId) const;
  // What a walk over the sections of a type took from one section's stored
  // file, kept while the file, the location, the viewed items and what is
  // active there stay as they were.
  template <typename Value>
  struct WalkMemo {
    FileStamp stamp;
    std::optional<std::string> location;
    uint64_t viewedChanges = 0;
    int64_t from = 0;   // the second it was taken at
    int64_t until = 0;  // the first second at which what is active changes
    Value value{};

    bool holds(const FileStamp& file, const std::optional<std::string>& at, uint64_t viewed, int64_t second) const {
      return stamp == file && location == at && viewedChanges == viewed && from <= second && second < until;
    }
  };
  // Calls `remembered` (section, stamp) with each section of the type whose
  // file is stored, which takes what it kept of the section and answers
  // true; for the others `visit` (section, file, stamp) when the file is
  // parsed, else the file is read on the parse queue and reported once it
  // is. Each section looked at is reported read.
  template <typename Visit, typename Remembered>
  void forEachSectionOfType(int32_t sectionType, Visit visit, Remembered remembered);
  // Makes the header's last section of the type current, as a walk over the
  // type leaves it; nothing changes when the header has none.
  void makeLastSectionCurrent(int32_t sectionType);

  std::vector<LumoPagesSectionInfoPtr> lumoPagesSections_;
  // Where each name stands in lumoPagesSections_: every report and download
  // looks a section up by its name, and a header may name thousands.
  std::unordered_map<std::string, std::vector<size_t>> sectionsByName_;
  std::unordered_map<int32_t, size_t> sectionsOfType_;
  std::unordered_map<std::string, SectionFilePaths> sectionFiles_;
  std::optional<std::filesystem::path> feedTopFolder_;
  std::optional<std::string> currentSectionName_;
  std::vector<LumoPagesInfoPtr> masterLumoPagesInfoList_;
  std::vector<LumoPagesInfoPtr> lumoPagesInfoList_;
  std::optional<std::string> currentLocation_;
  std::optional<std::string> currentSearchString_;
  int32_t currentViewedFilter_ = 0;
  std::vector<LumoPagesFilterPtr> currentFilters_;
  std::vector<LumoPagesInfoPtr> filteredLumoPagesInfoList_;
  std::vector<LumoPagesFilterPtr> masterFilters_;
  std::vector<LumoPagesFilterPtr> lumoPagesParentFilters_;
  std::vector<std::vector<LumoPagesFilterPtr>> lumoPagesChildrenFilters_;
  std::unordered_map<int32_t, int32_t> filterLumoPagesCounts_;
  // The master list narrowed to the current location, kept while it holds.
  std::optional<LumoPagesNarrowing> narrowing_;
  int32_t currentSortType_ = 0;
  LumoPagesDatabase lumoPagesDatabase_;
  std::weak_ptr<LumoPagesControllerDelegate> delegate_;
  int32_t headerDownloadsInProgress_ = 0;
  int32_t sectionDownloadsInProgress_ = 0;
  std::deque<std::string> waitingDownloads_;
  bool downloadTurnScheduled_ = false;
  int32_t readsInProgress_ = 0;
  uint64_t readGeneration_ = 0;
  std::unordered_set<std::string> walkReads_;
  // By section type, the location of the last walk of each kind.
  std::unordered_map<int32_t, std::optional<std::string>> newCountLocations_;
  std::unordered_map<int32_t, std::optional<std::string>> activeItemsLocations_;
  // A section file a walk's read brought in, held while its arrival is
  // reported: the walk that the report starts takes it from here when the
  // section cache has let it go meanwhile (the parse queue reads ahead of
  // the reports), so no section is read twice.
  struct ArrivedRead {
    FileStamp stamp;
    std::shared_ptr<const LumoPagesSectionFile> file;
  };
  std::unordered_map<std::string, ArrivedRead> arrivedWalkReads_;
  // What a walk's read hands back: the file read, or (for a read that
  // indexes links) the version indexed.
  struct WalkRead {
    std::optional<ArrivedRead> read;
    std::optional<LumoPagesSectionCache::Indexed> indexed;
  };
  struct KindViewedDates {
    uint64_t changes = 0;
    std::unordered_map<int64_t, double> dates;
  };
  std::unordered_map<int32_t, KindViewedDates> viewedDatesOfKind_;
  // By section name, for the sections of the header in use.
  std::unordered_map<std::string, WalkMemo<int32_t>> newCounts_;
  std::unordered_map<std::string, WalkMemo<std::vector<LumoPagesInfoPtr>>> activeItems_;
};

}  // namespace kestrova
