/*
 * Keeps a feed's sections in step with their files on the server, and serves the items of one
 * current section to a weakly held delegate. The stored header lists the sections. Header and
 * section downloads send stored tags and join a matching download another controller already has
 * under way. Replies are checked, stored and parsed on the parse queue, then handed back to the
 * controller. Reading the current section clones the cached parse, narrows it to a location and
 * second, and builds the filter tree plus the plain, filtered and sorted lists. Walks over every
 * section of one type count new items or gather active ones, remembered per file stamp.
 */
#include "feed/LumoPagesController.h"

#include "ads/TrackerDatabase.h"
#include "feed/LumoPagesDownloads.h"
#include "feed/LumoPagesFeedFiles.h"
#include "feed/LumoPagesHeaderFile.h"
#include "feed/LumoPagesJSONValue.h"
#include "feed/LumoPagesNarrowing.h"
#include "feed/LumoPagesSearchText.h"
#include "feed/LumoPagesSectionCache.h"
#include "feed/LumoPagesSectionFile.h"
#include "feed/LumoPagesStoredHeader.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileStamp.h"
#include "platform/foundation/FolderFileStamps.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpTransport.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>

namespace kestrova {
namespace {

using Comparator = std::weak_ordering (LumoPagesInfo::*)(const LumoPagesInfo&) const;

// Sort types 1 to 4 pick a date or title order; any other value, 0 included, gives the default
// order.
Comparator comparatorFor(int32_t sortType) {
  switch (sortType) {
    case 1: return &LumoPagesInfo::compareSortDateDescending;
    case 2: return &LumoPagesInfo::compareSortDateAscending;
    case 3: return &LumoPagesInfo::compareSortTitleAscending;
    case 4: return &LumoPagesInfo::compareSortTitleDescending;
    default: return &LumoPagesInfo::compareSortDefault;
  }
}

// A stable sort keeps the earlier relative order of items that compare equal, so ties keep the
// order the list already had. A weak_ordering below 0 puts a before b.
void sortInfos(std::vector<LumoPagesInfoPtr>& infos, Comparator compare) {
  std::stable_sort(infos.begin(), infos.end(), [compare](const LumoPagesInfoPtr& a, const LumoPagesInfoPtr& b) {
    return ((*a).*compare)(*b) < 0;
  });
}

// Whole seconds: the narrowings and the walk memos are all checked against this truncated clock.
int64_t currentSecond() { return static_cast<int64_t>(Clock::current()); }

// A link counts only when its leading integer is zero or more and equals the id, so a negative
// listingDbId never matches any item.
bool linksToListing(const LumoPagesInfo& info, int32_t listingDbId) {
  return std::any_of(info.quillaryLinks.begin(), info.quillaryLinks.end(), [&](const std::string& link) {
    const int32_t id = LumoPagesJSONValue::leadingInteger(link);
    return id >= 0 && id == listingDbId;
  });
}

// A negative date marks an item never viewed; zero or more is a stored view.
bool isViewed(double date) { return date >= 0; }

// An id with no stored date reads as LumoPagesDatabase::kNeverViewed. The 32-bit id widens to the
// 64-bit key.
double viewedDate(const std::unordered_map<int64_t, double>& dates, int32_t id) {
  const auto found = dates.find(id);
  return found == dates.end() ? LumoPagesDatabase::kNeverViewed : found->second;
}

}  // namespace

// ---- Making and choosing the section ----

std::shared_ptr<LumoPagesController> LumoPagesController::create() {
  // Built before start because start uses shared_from_this, which works only once a shared_ptr
  // owns the object.
  std::shared_ptr<LumoPagesController> controller(new LumoPagesController());
  controller->start();
  return controller;
}

std::shared_ptr<LumoPagesController> LumoPagesController::createWithSection(const std::string& sectionName) {
  auto controller = create();
  // Set after start and directly, not through setSection, so no read of this section begins here.
  // Downloads begun during start did not see it as current.
  controller->currentSectionName_ = sectionName;
  return controller;
}

void LumoPagesController::start() {
  // A stored header that reads (as a header or not) is taken; none is fetched.
  std::string failure;
  // A header that parses, or a file that reads with a failure text, is taken as it is. Only when
  // read gives neither, with an empty failure, is the header fetched.
  if (LumoPagesStoredHeader::read(LumoPagesFeedFiles::headerFile(), &failure) || !failure.empty()) {
    setLumoPagesSectionsFromHeaderFile();
  } else {
    downloadLumoPagesHeaderFile();
  }
}

bool LumoPagesController::setSection(const std::string& sectionName) {
  // The same name returns false without clearing or reading. A new name clears the lists;
  // lumoPagesFileRead follows at once or when the read is back.
  if (currentSectionName_ == sectionName) return false;
  currentSectionName_ = sectionName;
  clearFileBoundLists();
  readLumoPagesJSONFile();
  return true;
}

void LumoPagesController::clearFileBoundLists() {
  // A large section's objects are freed off the main thread.
  ParseQueue::release(std::move(masterLumoPagesInfoList_));
  ParseQueue::release(std::move(masterFilters_));
  ParseQueue::release(std::move(narrowing_));
  // A moved-from optional stays engaged, so narrowing_ is reset outright. The clears below leave
  // each moved-from container surely empty.
  narrowing_.reset();
  masterLumoPagesInfoList_.clear();
  lumoPagesInfoList_.clear();
  filteredLumoPagesInfoList_.clear();
  masterFilters_.clear();
  lumoPagesParentFilters_.clear();
  lumoPagesChildrenFilters_.clear();
  filterLumoPagesCounts_.clear();
}

// ---- Downloads ----

void LumoPagesController::downloadLumoPagesHeaderFile() {
  // Balanced by headerDownloaded on every path: a joined reply, an empty body, a parsed reply and
  // a failed request.
  ++headerDownloadsInProgress_;
  auto self = shared_from_this();
  // Another controller fetching the header already: its reply serves this one too.
  if (LumoPagesDownloads::join(std::nullopt, [self](bool stored) { self->headerDownloaded(stored); })) {
    // A joined download records its attempt date too. Its callback passes own as false, so it
    // never calls finish itself.
    storeAttemptDate("Header");
    return;
  }
  HttpRequest request;
  request.url = getLumoPagesHeaderURLString();
  request.timeoutSeconds = kRequestTimeoutSeconds;
  const auto tag = LumoPagesFeedFiles::read(LumoPagesFeedFiles::headerTagFile());
  // The stored tag goes out as If-None-Match only when LumoPagesFeedFiles accepts it as sendable.
  if (tag && LumoPagesFeedFiles::isSendableTag(*tag)) request.setHeader("If-None-Match", *tag);
  // The token from start is captured by both callbacks and then by the parse-queue reply, so it is
  // held until the reply has been handled.
  auto underWay = LumoPagesDownloads::start(std::nullopt);
  HttpCallbacks callbacks;
  callbacks.success = [self, underWay](HttpResponse& response) {
    self->headerReplied(std::move(response.body), underWay);
  };
  // A failed request finishes with own set, so every joined controller hears false too.
  callbacks.failure = [self, underWay](const HttpResponse&, const Error&) { self->headerDownloaded(false, true); };
  HttpTransport::shared().start(std::move(request), std::move(callbacks));
  storeAttemptDate("Header");
}

// A reply is checked on the parse queue, stored whole when it reads as a
// header, and remembered parsed, so that no controller parses it again.
void LumoPagesController::headerReplied(std::string body, std::shared_ptr<const void> underWay) {
  // An empty body is not parsed; it is reported as not stored, and any joiners hear false.
  if (body.empty()) return headerDownloaded(false, true);
  auto self = shared_from_this();
  ParseQueue::handOver(
      [bytes = std::move(body)] {
        std::string failure;
        auto header = LumoPagesStoredHeader::parse(bytes, &failure);
        if (!header) return failure;
        // Checked after the parse and before the write, so a cancelled operation leaves the stored
        // header file as it was.
        if (SerialOperationQueue::currentOperationIsCancelled()) return std::string("the application ends");
        const auto file = LumoPagesFeedFiles::headerFile();
        // The parse is remembered only once the file has been replaced, so the remembered header
        // matches the bytes on disk.
        if (LumoPagesFeedFiles::replace(file, bytes)) LumoPagesStoredHeader::remember(file, std::move(header));
        return std::string();
      },
      [self, underWay](const std::string& failure) {
        if (!failure.empty()) Log::warning("Lumo Pages header reply not stored: {}", failure);
        // The completion counts the header as stored whenever the work returned no failure text.
        self->headerDownloaded(failure.empty(), true);
      });
}

void LumoPagesController::headerDownloaded(bool stored, bool own) {
  // Decremented for joined and own downloads alike.
  --headerDownloadsInProgress_;
  if (stored) {
    // downloaded lets the header read start section downloads for missing files even when the tag
    // looks unchanged.
    setLumoPagesSectionsFromHeaderFile(/*downloaded=*/true);
    if (auto delegate = delegate_.lock()) delegate->lumoPagesHeaderDownloadComplete();
  }
  // Only the controller that made the request finishes it, releasing the joiners with the same
  // result.
  if (own) LumoPagesDownloads::finish(std::nullopt, stored);
}

void LumoPagesController::downloadLumoPagesJSONFilesForAllSections() {
  std::vector<std::string> names;
  names.reserve(lumoPagesSections_.size());
  for (const auto& section : lumoPagesSections_) {
    // A section without a name cannot be queued; it is reported to the delegate at once, with no
    // name.
    if (section->sectionName) {
      names.push_back(*section->sectionName);
    } else {
      downloadLumoPagesJSONFile(std::nullopt);  // reported at once, as unknown
    }
  }
  downloadLumoPagesJSONFiles(std::move(names));
}

void LumoPagesController::downloadLumoPagesJSONFiles(std::vector<std::string> sectionNames) {
  // Names go to the back of the queue. While a turn is scheduled, that turn takes them; otherwise
  // downloads start now.
  waitingDownloads_.insert(waitingDownloads_.end(), std::make_move_iterator(sectionNames.begin()),
                           std::make_move_iterator(sectionNames.end()));
  if (!downloadTurnScheduled_) startWaitingDownloads();
}

// Each start reads a tag file and hands a request over: a turn takes a share.
void LumoPagesController::startWaitingDownloads() {
  // Cleared first: this call is the scheduled turn, or no turn was pending.
  downloadTurnScheduled_ = false;
  // At most kDownloadsPerTurn downloads start per turn, and the rest wait kDownloadTurnSeconds on
  // the main run loop. With 2 × kDownloadsPerTurn + 1 names waiting, three turns run.
  for (size_t started = 0; started < kDownloadsPerTurn && !waitingDownloads_.empty(); ++started) {
    // Moved out and popped before the download starts, because that call may report to the
    // delegate, which can queue more names.
    const std::string name = std::move(waitingDownloads_.front());
    waitingDownloads_.pop_front();
    // A report sent meanwhile may have read the header again: an unknown name is reported as such.
    downloadLumoPagesJSONFile(name);
  }
  if (waitingDownloads_.empty()) return;
  downloadTurnScheduled_ = true;
  // The strong capture keeps the controller alive until the queue has drained.
  RunLoop::main().postAfter(kDownloadTurnSeconds, [self = shared_from_this()] { self->startWaitingDownloads(); });
}

void LumoPagesController::downloadLumoPagesJSONFile(const std::optional<std::string>& sectionName) {
  // Taken before any report, to decide below whether the current file is read again once this
  // section is stored.
  const auto noted = getCurrentLumoPagesSectionInfo();
  const auto section = sectionName ? getLumoPagesSectionInfoForSection(*sectionName) : nullptr;
  // No name, or a name the current header lacks, is reported with no name. No counter moves and no
  // attempt date is stored.
  if (!section) {
    reportDownloadComplete(std::nullopt);
    return;
  }
  const std::string name = *sectionName;
  // A section without an address has nothing to fetch: it is reported complete at once, with its
  // attempt date stored.
  if (section->sectionURLString.empty()) {
    reportDownloadComplete(name);
    storeAttemptDate(name);
    return;
  }
  const auto url = getSectionRequestURLString(section->sectionURLString, Device::current().advertisingIdentifier);
  const auto tagFile = LumoPagesFeedFiles::sectionTagFile(name);
  // The URL is none when the section address does not parse; the tag file is none when the name is
  // not accepted. Either case is reported, with no attempt date.
  if (!url || !tagFile) {
    Log::warning("Lumo Pages section \"{}\" not downloaded: its name or address is not accepted", name);
    reportDownloadComplete(name);
    return;
  }
  // True only for the section current now: once stored, its file is read again for the lists.
  const bool rereadAfter = noted && noted->sectionName == name;
  // Balanced by sectionStored, or by the joiner's callback when the owner reports nothing.
  ++sectionDownloadsInProgress_;
  auto self = shared_from_this();
  // Another controller fetching the section already: its reply serves this one too.
  if (LumoPagesDownloads::join(name, [self, name, rereadAfter](bool reported) {
        // A joiner whose owner reported runs sectionStored without own. When the owner reported
        // nothing, the joiner only drops its counter and tells the delegate nothing.
        if (reported) return self->sectionStored(name, rereadAfter);
        --self->sectionDownloadsInProgress_;
      })) {
    storeAttemptDate(name);
    return;
  }
  HttpRequest request;
  request.url = *url;
  request.timeoutSeconds = kRequestTimeoutSeconds;
  const auto tag = LumoPagesFeedFiles::read(*tagFile);
  if (tag && LumoPagesFeedFiles::isSendableTag(*tag)) request.setHeader("If-None-Match", *tag);
  auto underWay = LumoPagesDownloads::start(name);
  HttpCallbacks callbacks;
  callbacks.success = [self, name, rereadAfter, underWay](HttpResponse& response) {
    self->sectionReplied(name, &response.body, rereadAfter, underWay);
  };
  callbacks.failure = [self, name, rereadAfter, underWay](const HttpResponse&, const Error&) {
    self->sectionReplied(name, nullptr, rereadAfter, underWay);
  };
  HttpTransport::shared().start(std::move(request), std::move(callbacks));
  storeAttemptDate(name);
}

// `body` is none for a failed request. A reply that is not a valid file of
// this section counts as a failure: the stored file stays. A reply is checked
// and stored on the parse queue (taking the body), and remembered parsed for
// the reads after it.
void LumoPagesController::sectionReplied(const std::string& sectionName, std::string* body, bool rereadAfter,
                                         std::shared_ptr<const void> underWay) {
  // An empty body, as from a successful empty reply, is not reported to this delegate, and joiners
  // hear false.
  if (body && body->empty()) {
    --sectionDownloadsInProgress_;
    return LumoPagesDownloads::finish(sectionName, false);
  }
  // A failed request is reported like a finished download, so joiners hear true; the stored file
  // stays untouched.
  if (!body) return sectionStored(sectionName, rereadAfter, true);
  // Held until the reply is stored and reported, as the request held it.
  auto self = shared_from_this();
  ParseQueue::handOver(
      [sectionName, bytes = std::move(*body), file = LumoPagesFeedFiles::sectionFile(sectionName)] {
        LumoPagesSectionCache::Parsed parsed;
        auto section = LumoPagesSectionFile::parse(bytes, sectionName, &parsed.failure);
        // Stopped (the application ends): the stored file stays as it was.
        if (SerialOperationQueue::currentOperationIsCancelled()) return true;
        if (section) {
          parsed.file = std::make_shared<const LumoPagesSectionFile>(std::move(*section));
          // When the path is not accepted or the replace fails, nothing is remembered, yet the
          // completion still reports the download.
          if (file && LumoPagesFeedFiles::replace(*file, bytes)) {
            LumoPagesSectionCache::shared().rememberStored(sectionName, *file, parsed);
          }
        } else {
          // An empty failure text with no parsed section is logged as the reply naming another
          // section.
          Log::warning("Lumo Pages section \"{}\" reply not stored: {}", sectionName,
                       parsed.failure.empty() ? std::string("it names another section") : parsed.failure);
        }
        return true;
      },
      [self, sectionName, rereadAfter, underWay](bool) { self->sectionStored(sectionName, rereadAfter, true); });
}

void LumoPagesController::sectionStored(const std::string& sectionName, bool rereadAfter, bool own) {
  --sectionDownloadsInProgress_;
  // The read is under way before the download is reported, so a screen told
  // of the download knows its data is still coming; it is reported after.
  const bool reading = rereadAfter && startReading();
  reportDownloadComplete(sectionName);
  // When a re-read was wanted but could not start, the file-read report is sent now, so the
  // delegate hears of the read either way.
  if (rereadAfter && !reading) reportFileRead();
  // Joiners of an own download are released with true after this delegate has heard.
  if (own) LumoPagesDownloads::finish(sectionName, true);
}

void LumoPagesController::reportDownloadComplete(const std::optional<std::string>& sectionName) {
  // A delegate that is gone hears nothing; the report is not kept.
  if (auto delegate = delegate_.lock()) delegate->lumoPagesDownloadComplete(sectionName);
}

void LumoPagesController::storeAttemptDate(const std::string& suffix) {
  // The key is kAttemptKeyPrefix plus "Header" or the section name; each attempt overwrites the
  // last date.
  UserDefaults::standard().setDate(kAttemptKeyPrefix + suffix, Clock::current());
}

// ---- Files ----

std::filesystem::path LumoPagesController::getLumoPagesJSONDirectoryPath() { return LumoPagesFeedFiles::topFolder(); }

// No section name gives the top folder; a name gives its own folder, or none when the name is not
// accepted.
std::optional<std::filesystem::path> LumoPagesController::getLumoPagesJSONDirectoryPath(
    const std::optional<std::string>& sectionName) {
  if (!sectionName) return LumoPagesFeedFiles::topFolder();
  return LumoPagesFeedFiles::sectionFolder(*sectionName);
}

std::filesystem::path LumoPagesController::getLumoPagesJSONHeaderFilePath() { return LumoPagesFeedFiles::headerFile(); }

std::optional<std::filesystem::path> LumoPagesController::getLumoPagesJSONFilePath(const std::string& sectionName) {
  return LumoPagesFeedFiles::sectionFile(sectionName);
}

std::optional<std::filesystem::path> LumoPagesController::getLumoPagesEtagFilePath(
    const std::optional<std::string>& sectionName) {
  // No section name gives the header's tag file.
  if (!sectionName) return LumoPagesFeedFiles::headerTagFile();
  return LumoPagesFeedFiles::sectionTagFile(*sectionName);
}

std::string LumoPagesController::getLumoPagesHeaderURLString() { return LumoPagesFeedFiles::headerURLString(kHeaderPath); }

std::optional<std::string> LumoPagesController::getSectionRequestURLString(const std::string& sectionURLString,
                                                                           const std::string& advertisingIdentifier) {
  // None when the section address does not parse; otherwise that address with the advertising
  // identifier added by LumoPagesFeedFiles.
  const auto url = LumoPagesFeedFiles::sectionURL(sectionURLString);
  if (!url) return std::nullopt;
  return LumoPagesFeedFiles::withAdvertisingIdentifier(*url, advertisingIdentifier);
}

// ---- Reading ----

void LumoPagesController::setLumoPagesSectionsFromHeaderFile(bool downloaded) {
  // The sections are those of the header stored now: a header that is gone
  // or does not read leaves none (its files stay on disk for the next one).
  const auto typesBefore = sectionTypesByName();
  // Every structure built from the old header is dropped, including the per-name path memo and the
  // top folder. Paths are worked out again on their next use.
  lumoPagesSections_.clear();
  sectionsByName_.clear();
  sectionFiles_.clear();
  feedTopFolder_.reset();
  sectionsOfType_.clear();
  std::string failure;
  const auto header = LumoPagesStoredHeader::read(LumoPagesFeedFiles::headerFile(), &failure);
  if (!header) {
    // A read that fails with no text, such as a missing file, logs nothing.
    if (!failure.empty()) Log::error("{}", failure);
    forgetWalkMemosOfSectionsGone(typesBefore);
    return;
  }
  const auto storedTag = LumoPagesFeedFiles::read(LumoPagesFeedFiles::headerTagFile());
  // A header without a tag always counts as changed, so each read of it starts downloads for every
  // section. A new tag is written to the tag file before the sections are built.
  const bool changed = !storedTag || !header->eTag || *header->eTag != *storedTag;
  // Every controller reads the stored header when it is made: its tag file is
  // written only when the tag changed.
  if (header->eTag && changed) LumoPagesFeedFiles::replace(LumoPagesFeedFiles::headerTagFile(), *header->eTag);
  // The parsed header is shared: this controller's sections are its own objects.
  lumoPagesSections_.reserve(header->sections.size());
  // Sections without a name are still listed and counted by type, but cannot be found by name.
  for (const auto& section : header->sections) {
    // The name maps to its indices in header order. Look-ups by name use the first index;
    // getLumoPagesSectionsNamed returns all of them.
    if (section->sectionName) sectionsByName_[*section->sectionName].push_back(lumoPagesSections_.size());
    // Counted for remembersActiveItems.
    ++sectionsOfType_[section->sectionType];
    // Copied, so this controller's changes to its sections never reach the shared parsed header.
    lumoPagesSections_.push_back(std::make_shared<LumoPagesSectionInfo>(*section));
  }
  // Memos of names that stayed with the same type survive the new header.
  forgetWalkMemosOfSectionsGone(typesBefore);
  // Another controller may have stored this header and its tag while our
  // request was out, its section downloads still running: the tag looks
  // unchanged, yet this controller's delegate would hear of no section.
  if (changed || (downloaded && isAnySectionFileMissing())) downloadLumoPagesJSONFilesForAllSections();
}

// Worked out once per name until the next header read. The reference stays valid across later
// inserts, as unordered_map keeps element references, but not across the clear in
// setLumoPagesSectionsFromHeaderFile.
const LumoPagesController::SectionFilePaths& LumoPagesController::sectionFile(const std::string& sectionName) {
  auto [known, added] = sectionFiles_.try_emplace(sectionName);
  if (added) {
    if (!feedTopFolder_) feedTopFolder_ = LumoPagesFeedFiles::topFolder();
    known->second.file = LumoPagesFeedFiles::sectionFile(*feedTopFolder_, sectionName);
    if (known->second.file) {
      // underTopFolder is the name joined with the file's name, the key FolderFileStamps looks up.
      // It stays empty when the name's file path is not accepted.
      known->second.underTopFolder = (std::filesystem::path(sectionName) / known->second.file->filename()).string();
    }
  }
  return known->second;
}

std::unordered_map<std::string, int32_t> LumoPagesController::sectionTypesByName() const {
  std::unordered_map<std::string, int32_t> types;
  // A name used by several sections takes the type of its first one, as the look-ups by name do.
  for (const auto& [name, at] : sectionsByName_) types.emplace(name, lumoPagesSections_[at.front()]->sectionType);
  return types;
}

// What the walks remember of a section holds across headers while the
// section keeps its name and type (its stored file is checked at each walk).
void LumoPagesController::forgetWalkMemosOfSectionsGone(const std::unordered_map<std::string, int32_t>& typesBefore) {
  // A name counts as gone when it was missing before, is missing now, or changed type. A section
  // that changes from type 1 to type 2 under the same name loses both memos.
  const auto gone = [&](const std::string& name) {
    const auto before = typesBefore.find(name);
    const auto now = getLumoPagesSectionInfoForSection(name);
    return before == typesBefore.end() || !now || now->sectionType != before->second;
  };
  std::erase_if(newCounts_, [&](const auto& memo) { return gone(memo.first); });
  std::erase_if(activeItems_, [&](const auto& memo) { return gone(memo.first); });
}

bool LumoPagesController::isAnySectionFileMissing() {
  if (!feedTopFolder_) feedTopFolder_ = LumoPagesFeedFiles::topFolder();
  // One snapshot of the folder's file stamps serves every section checked below.
  const FolderFileStamps stored(*feedTopFolder_);
  return std::any_of(lumoPagesSections_.begin(), lumoPagesSections_.end(), [&](const auto& section) {
    // A section without an address or a name never counts as missing, nor does one whose file path
    // is not accepted.
    if (section->sectionURLString.empty() || !section->sectionName) return false;
    const auto& [file, underTopFolder] = sectionFile(*section->sectionName);
    return file && !stored.of(underTopFolder);
  });
}

void LumoPagesController::readLumoPagesJSONFile() {
  // When no read can start, the delegate hears of the read at once, so every call is answered.
  if (!startReading()) reportFileRead();
}

bool LumoPagesController::startReading() {
  // A later read, or another current section, supersedes a read not yet back.
  const uint64_t generation = ++readGeneration_;
  const auto file = currentSectionName_ ? LumoPagesFeedFiles::sectionFile(*currentSectionName_) : std::nullopt;
  // False with no current name, a path that is not accepted, or a name the header lacks.
  if (!file || !getCurrentLumoPagesSectionInfo()) return false;
  ++readsInProgress_;
  // Only weakly held: a controller released meanwhile lets its result go unused.
  std::weak_ptr<LumoPagesController> weak = weak_from_this();
  // Parsed (once per version of the file), copied and narrowed to the
  // location on the parse queue.
  ParseQueue::handOver(
      [name = *currentSectionName_, file = *file, location = currentLocation_, second = currentSecond()]() -> SectionRead {
        SectionRead read;
        // No parse result leaves the read empty; the controller then only reports the read.
        if (auto parsed = LumoPagesSectionCache::shared().parseStored(name, file)) {
          if (parsed->file) {
            // Cloned because the parsed file is shared through the cache, and this controller
            // changes its own copy, such as the filter ranges set in setLumoPagesFilters.
            read.file = parsed->file->clone();
            read.narrowing = LumoPagesNarrowing::of(read.file->items, location, second);
          }
          // The failure text is carried even alongside a file, but it is logged only when no file
          // came.
          read.failure = std::move(parsed->failure);
        }
        return read;
      },
      [weak, generation](SectionRead read) {
        if (auto self = weak.lock()) self->sectionRead(generation, std::move(read));
      });
  return true;
}

void LumoPagesController::sectionRead(uint64_t generation, SectionRead read) {
  // Counted down even for a superseded read.
  --readsInProgress_;
  // A superseded result is freed on the parse queue and reported to no one, since the newer read
  // will report.
  if (generation != readGeneration_) return ParseQueue::release(std::move(read));
  if (read.file) {
    takeSectionFile(std::move(*read.file), std::move(read.narrowing));
  } else if (!read.failure.empty()) {
    Log::error("{}", read.failure);
  }
  reportFileRead();
}

void LumoPagesController::reportFileRead() {
  // Copied: the delegate may change the current section.
  const auto sectionName = currentSectionName_;
  if (auto delegate = delegate_.lock()) delegate->lumoPagesFileRead(sectionName);
}

void LumoPagesController::takeSectionFile(LumoPagesSectionFile file, std::optional<LumoPagesNarrowing> narrowing) {
  // The file's own tag is written for the current section, so its next request sends it.
  if (file.eTag) LumoPagesFeedFiles::replace(*LumoPagesFeedFiles::sectionTagFile(*currentSectionName_), *file.eTag);
  // The old section's objects are freed on the parse queue before the new ones are taken.
  clearFileBoundLists();
  masterFilters_ = std::move(file.filters);
  masterLumoPagesInfoList_ = std::move(file.items);
  narrowing_ = std::move(narrowing);  // made with the file, used while it holds
  // Builds the lists for the location in use, which also drops any filter, search, viewed choice
  // and sort.
  filterLumoPagesForLocation(currentLocation_);
}

nlohmann::json LumoPagesController::checkJSONDictForNulls(const nlohmann::json& object) {
  return LumoPagesJSONValue::checkJSONDictForNulls(object);
}

void LumoPagesController::setTaggedLumoPagesFiltersForLumoPagesInfo(LumoPagesInfo& info) const {
  LumoPagesSectionFile::setTaggedFilters(info, masterFilters_);
}

// ---- Narrowing and the filter tree in use ----

void LumoPagesController::filterLumoPagesForLocation(const std::optional<std::string>& location) {
  // A new location starts over: no selection, no search, no viewed filter and the default sort.
  lumoPagesInfoList_.clear();
  filteredLumoPagesInfoList_.clear();
  lumoPagesParentFilters_.clear();
  lumoPagesChildrenFilters_.clear();
  filterLumoPagesCounts_.clear();
  currentFilters_.clear();
  currentSearchString_.reset();
  currentViewedFilter_ = 0;
  currentSortType_ = 0;
  currentLocation_ = location;

  const int64_t now = currentSecond();
  // The narrowing made with the file, or by an earlier call, is kept while it holds for this
  // location and second. Otherwise it is built again here from the master list, and the old one is
  // freed on the parse queue.
  if (!narrowing_ || !narrowing_->holdsAt(location, now)) {
    ParseQueue::release(std::move(narrowing_));
    narrowing_ = LumoPagesNarrowing::of(masterLumoPagesInfoList_, location, now);
  }
  lumoPagesInfoList_ = narrowing_->items();  // in the default order already
  // Item counts by filter id at this location decide which filters are offered below.
  filterLumoPagesCounts_ = narrowing_->filterCounts();
  setLumoPagesFilters();
}

void LumoPagesController::setLumoPagesFilters() {
  // The two vectors stay parallel: entry i of the children belongs to parent i.
  lumoPagesParentFilters_.clear();
  lumoPagesChildrenFilters_.clear();
  for (const auto& parent : masterFilters_) {
    std::vector<LumoPagesFilterPtr> children;
    std::optional<float> low;
    std::optional<float> high;
    for (const auto& child : parent->filterChildren) {
      // A child with no item at this location is left out and plays no part in the range.
      if (getFilterLumoPagesCountForFilter(*child) < 1) continue;
      children.push_back(child);
      const float value = child->childValue();
      if (!low || value < *low) low = value;
      if (!high || value > *high) high = value;
    }
    // The range spans the kept children, and the selection is reset to the full range. Kept values
    // 2 and 9 give a min of 2 and a max of 9. With no child kept, both are -1.
    parent->minValue = parent->selectedMinValue = low.value_or(-1);
    parent->maxValue = parent->selectedMaxValue = high.value_or(-1);
    // A parent is offered when any child is kept or when it has items of its own.
    if (!children.empty() || getFilterLumoPagesCountForFilter(*parent) >= 1) {
      lumoPagesParentFilters_.push_back(parent);
      lumoPagesChildrenFilters_.push_back(std::move(children));
    }
  }
}

// ---- Access ----

const std::vector<LumoPagesInfoPtr>& LumoPagesController::activeList() const {
  // A search string that is present but empty does not count as filtering, nor does a viewed
  // filter of 0.
  const bool filtering = !currentFilters_.empty() || (currentSearchString_ && !currentSearchString_->empty()) ||
                         currentViewedFilter_ > 0;
  return filtering ? filteredLumoPagesInfoList_ : lumoPagesInfoList_;
}

int64_t LumoPagesController::getLumoPagesCount() const { return static_cast<int64_t>(activeList().size()); }

LumoPagesInfoPtr LumoPagesController::getLumoPagesInfoAtIndex(int64_t index) const {
  const auto& list = activeList();
  // An index outside the list gives null.
  if (index < 0 || index >= static_cast<int64_t>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)];
}

int64_t LumoPagesController::getIndexForLumoPagesInfo(const LumoPagesInfoPtr& info) const {
  const auto& list = activeList();
  const auto found = std::find(list.begin(), list.end(), info);
  // A null info gives -1 even when the list holds a null.
  return !info || found == list.end() ? -1 : found - list.begin();
}

LumoPagesSectionInfoPtr LumoPagesController::getCurrentLumoPagesSectionInfo() const {
  return currentSectionName_ ? getLumoPagesSectionInfoForSection(*currentSectionName_) : nullptr;
}

LumoPagesSectionInfoPtr LumoPagesController::getLumoPagesSectionInfoForSection(const std::string& sectionName) const {
  const auto found = sectionsByName_.find(sectionName);
  // The first section of that name in header order, or null.
  return found == sectionsByName_.end() ? nullptr : lumoPagesSections_[found->second.front()];
}

std::vector<LumoPagesSectionInfoPtr> LumoPagesController::getLumoPagesSectionsNamed(
    const std::string& sectionName) const {
  std::vector<LumoPagesSectionInfoPtr> named;
  if (const auto found = sectionsByName_.find(sectionName); found != sectionsByName_.end()) {
    for (const size_t index : found->second) named.push_back(lumoPagesSections_[index]);
  }
  return named;
}

std::pair<std::vector<LumoPagesFilterPtr>, std::vector<std::vector<LumoPagesFilterPtr>>>
LumoPagesController::getLumoPagesFilters() const {
  // Both vectors are returned as copies.
  return {lumoPagesParentFilters_, lumoPagesChildrenFilters_};
}

int32_t LumoPagesController::getFilterLumoPagesCountForFilter(const LumoPagesFilter& filter) const {
  const auto found = filterLumoPagesCounts_.find(filter.filterId);
  // A filter id with no count reads as 0.
  return found == filterLumoPagesCounts_.end() ? 0 : found->second;
}

void LumoPagesController::updateCurrentFiltersTo(const std::vector<LumoPagesFilterPtr>& filters) {
  // Only sets the selection; the lists are not filtered again until a filter call.
  currentFilters_ = filters;
}

// ---- Filtering and sorting ----

void LumoPagesController::filterLumoPagesToFilters(const std::vector<LumoPagesFilterPtr>& filters,
                                                   const std::optional<std::string>& searchString,
                                                   int32_t viewedType) {
  // Stored first, so later calls that change one aspect reuse the others.
  currentFilters_ = filters;
  currentSearchString_ = searchString;
  currentViewedFilter_ = viewedType;
  filteredLumoPagesInfoList_.clear();

  // An absent search becomes empty text, which matchesSearch lets through.
  const LumoPagesSearchText search(searchString.value_or(""));
  // Viewed dates are loaded only when a viewed filter is set.
  const auto dates = viewedType > 0 ? currentViewedDates() : std::unordered_map<int64_t, double>{};
  for (const auto& info : lumoPagesInfoList_) {
    if (!matchesSearch(search, *info)) continue;
    // Type 1 keeps items not viewed and type 2 keeps viewed ones. Other positive values load dates
    // but drop nothing here, yet activeList still shows the filtered list.
    if (viewedType == 1 && isViewed(viewedDate(dates, info->lumoPagesId))) continue;
    if (viewedType == 2 && !isViewed(viewedDate(dates, info->lumoPagesId))) continue;
    if (checkIfLumoPagesInfoMatchesFilters(*info)) filteredLumoPagesInfoList_.push_back(info);
  }
  // Both lists are sorted again in the current order.
  sortLumoPagesBySortType(currentSortType_);
}

void LumoPagesController::filterLumoPagesToFilters(const std::vector<LumoPagesFilterPtr>& filters) {
  filterLumoPagesToFilters(filters, currentSearchString_, currentViewedFilter_);
}

void LumoPagesController::filterLumoPagesToMatchString(const std::optional<std::string>& searchString) {
  // The current selection is passed on unchanged with the new search.
  filterLumoPagesToFilters(std::vector<LumoPagesFilterPtr>(currentFilters_), searchString, currentViewedFilter_);
}

void LumoPagesController::filterLumoPagesToViewed(int32_t viewedType) {
  filterLumoPagesToFilters(std::vector<LumoPagesFilterPtr>(currentFilters_), currentSearchString_, viewedType);
}

std::unordered_map<int64_t, double> LumoPagesController::currentViewedDates() {
  const auto section = getCurrentLumoPagesSectionInfo();
  return lumoPagesDatabase_.getViewedDates(section.get());
}

bool LumoPagesController::matchesSearch(const LumoPagesSearchText& search, const LumoPagesInfo& info) const {
  // An item matches when a word of its title, its info or its tag description matches.
  if (search.isEmpty()) return true;
  return search.matchesWordOf(info.title) || search.matchesWordOf(info.info) ||
         search.matchesWordOf(getDescForFilterTags(info, false));
}

bool LumoPagesController::checkIfStringMatchesLumoPagesInfo(const std::optional<std::string>& searchString,
                                                            const LumoPagesInfo& info) const {
  return matchesSearch(LumoPagesSearchText(searchString.value_or("")), info);
}

bool LumoPagesController::searchStringMatches(std::string_view searchString, const std::optional<std::string>& text) {
  // Absent text never matches.
  return text && LumoPagesSearchText(searchString).matchesWordOf(*text);
}

bool LumoPagesController::isFilterSelected(const LumoPagesFilter* filter) const {
  // Selection is by object identity: an equal filter held in another object is not selected.
  return std::any_of(currentFilters_.begin(), currentFilters_.end(),
                     [filter](const LumoPagesFilterPtr& selected) { return selected.get() == filter; });
}

bool LumoPagesController::checkIfFilterIsSelected(const LumoPagesFilterPtr& filter) const {
  return filter && isFilterSelected(filter.get());
}

bool LumoPagesController::isTagged(const LumoPagesInfo& info, int32_t filterId) const {
  return std::find(info.filterTags.begin(), info.filterTags.end(), filterId) != info.filterTags.end();
}

// Each parent in use with its children in use is one group; the item must
// pass every group in which something is selected.
bool LumoPagesController::checkIfLumoPagesInfoMatchesFilters(const LumoPagesInfo& info) const {
  // With nothing selected, every item passes this check; search and viewed filters are applied by
  // the caller.
  if (currentFilters_.empty()) return true;
  for (size_t group = 0; group < lumoPagesParentFilters_.size(); ++group) {
    const LumoPagesFilter& parent = *lumoPagesParentFilters_[group];
    const auto& children = lumoPagesChildrenFilters_[group];
    const bool parentSelected = isFilterSelected(&parent);
    bool passes = false;
    // A selected range parent passes an item tagged with any kept child whose value is within the
    // selection. With min 3, max 7 and children 2, 5 and 9, only a tag of child 5 passes.
    if (parentSelected && parent.isRange()) {
      passes = std::any_of(children.begin(), children.end(), [&](const LumoPagesFilterPtr& child) {
        const float value = child->childValue();
        return value >= parent.selectedMinValue && value <= parent.selectedMaxValue && isTagged(info, child->filterId);
      });
    } else if (parentSelected) {
      passes = isTagged(info, parent.filterId);
    }
    // A group the item already passes needs no check of its children.
    if (passes) continue;
    bool anySelected = parentSelected;
    for (const auto& child : children) {
      if (!isFilterSelected(child.get())) continue;
      anySelected = true;
      if (isTagged(info, child->filterId)) {
        passes = true;
        break;
      }
    }
    // A group with nothing selected never rejects. Selected filters outside the groups in use are
    // never checked.
    if (anySelected && !passes) return false;
  }
  return true;
}

void LumoPagesController::sortLumoPagesBySortType(int32_t sortType) {
  // Both lists are sorted, whichever one is shown.
  const Comparator compare = comparatorFor(sortType);
  sortInfos(lumoPagesInfoList_, compare);
  sortInfos(filteredLumoPagesInfoList_, compare);
  // A sort type outside 1 to 4 sorts in the default order and is stored as 0.
  currentSortType_ = sortType >= 1 && sortType <= 4 ? sortType : 0;
}

// ---- Descriptions ----

std::string LumoPagesController::getDescForFilterTags(const LumoPagesInfo& info, bool includeNewLines) {
  std::string description;
  // Groups past the end of the shorter of the two vectors are left out.
  const size_t groups = std::min(info.taggedParentLumoPagesFilters.size(), info.taggedChildLumoPagesFilters.size());
  for (size_t i = 0; i < groups; ++i) {
    // Groups are joined by newlines or by commas. A parent P with children X and Y, then Q with
    // none, gives "P: X, Y, Q".
    if (!description.empty()) description += includeNewLines ? "\n" : ", ";
    description += info.taggedParentLumoPagesFilters[i]->name;
    const auto& children = info.taggedChildLumoPagesFilters[i];
    for (size_t child = 0; child < children.size(); ++child) {
      description += child == 0 ? ": " : ", ";
      description += children[child]->name;
    }
  }
  return description;
}

std::array<std::string, 2> LumoPagesController::getParentAndChildrenDescForTaggedFilters(const LumoPagesInfo& info,
                                                                                         int32_t parentFilterIndex) {
  // An index outside either vector gives two empty strings.
  if (parentFilterIndex < 0 || static_cast<size_t>(parentFilterIndex) >= info.taggedParentLumoPagesFilters.size() ||
      static_cast<size_t>(parentFilterIndex) >= info.taggedChildLumoPagesFilters.size()) {
    return {};
  }
  const auto index = static_cast<size_t>(parentFilterIndex);
  const auto& children = info.taggedChildLumoPagesFilters[index];
  std::array<std::string, 2> texts{info.taggedParentLumoPagesFilters[index]->name, ""};
  // The colon is added only when children follow.
  if (!children.empty()) texts[0] += ':';
  for (size_t child = 0; child < children.size(); ++child) {
    if (child > 0) texts[1] += ", ";
    texts[1] += children[child]->name;
  }
  return texts;
}

void LumoPagesController::recordViewOfLumoPagesInfo(const LumoPagesInfo& info, const std::string& action) {
  const auto section = getCurrentLumoPagesSectionInfo();
  // With no current section, the view is recorded nowhere.
  if (!section) return;
  // The view date goes to this controller's database under the current section. When a shared
  // tracker exists, it also gets the id, the action and the section type.
  lumoPagesDatabase_.insertListingIntoLumoPagesDatabase(info.lumoPagesId, Clock::current(), section.get());
  if (auto tracker = TrackerDatabase::sharedTracker()) {
    tracker->insertLumoPagesDataIntoDatabase(info.lumoPagesId, action, section->sectionType);
  }
}

// ---- Across the sections of one type ----

template <typename Visit, typename Remembered>
void LumoPagesController::forEachSectionOfType(int32_t sectionType, Visit visit, Remembered remembered) {
  // Reading a section reports to the delegate, which may read the header again.
  const auto sections = lumoPagesSections_;
  // One snapshot of the stored stamps serves the whole walk, so each section is checked against
  // the same listing.
  if (!feedTopFolder_) feedTopFolder_ = LumoPagesFeedFiles::topFolder();
  const FolderFileStamps stored(*feedTopFolder_);
  for (const auto& section : sections) {
    // Sections of other types, and those without a name, are neither visited nor reported.
    if (section->sectionType != sectionType || !section->sectionName) continue;
    const std::string& name = *section->sectionName;
    const auto& [file, underTopFolder] = sectionFile(name);
    // No stamp, because the path is not accepted or no file is stored, means nothing is visited.
    // The section is still reported below.
    const auto stamp = file ? stored.of(underTopFolder) : std::nullopt;
    // When remembered returns true, its memo still holds and its value is already added, so the
    // file is not visited.
    if (stamp && !remembered(*section, *stamp)) {
      // What this section gave a walk before, while it holds; else the file
      // parsed already; else it is read, and counted once it is.
      const auto parsed = LumoPagesSectionCache::shared().parsedStored(name, *file, *stamp);
      // A cached parse that failed gives no file and is skipped without a read.
      if (parsed && parsed->file) {
        visit(*section, *parsed->file, *stamp);
      } else if (!parsed) {
        const auto arrived = arrivedWalkReads_.find(name);
        if (arrived == arrivedWalkReads_.end() || arrived->second.stamp != *stamp) {
          // A new read is asked for and the report skipped; readForWalk reports the section once
          // its read arrives.
          readForWalk(name, *file);
          continue;
        }
        visit(*section, *arrived->second.file, *stamp);
      }
    }
    // Each section of the type is reported here, unless it is waiting for a read.
    if (auto delegate = delegate_.lock()) delegate->lumoPagesFileRead(section->sectionName);
  }
}

// Read on the parse queue like any change of section: taken from the
// section cache there when the walk has just read it, never parsed here.
void LumoPagesController::makeLastSectionCurrent(int32_t sectionType) {
  // The last named section of the type, in header order.
  const auto last = std::find_if(lumoPagesSections_.rbegin(), lumoPagesSections_.rend(), [&](const auto& section) {
    return section->sectionType == sectionType && section->sectionName;
  });
  if (last == lumoPagesSections_.rend()) return;
  const std::string name = *(*last)->sectionName;  // a report may read the header again
  // The section already current is not read again.
  setSection(name);
}

void LumoPagesController::readForWalk(const std::string& sectionName, const std::filesystem::path& file,
                                      bool indexLinks) {
  // walkReads_ holds the names with reads out. A second request for a name returns at once, until
  // the result arrives and erases it.
  if (!walkReads_.insert(sectionName).second) return;  // asked for already
  std::weak_ptr<LumoPagesController> weak = weak_from_this();
  ParseQueue::handOver(
      [sectionName, file, indexLinks]() -> WalkRead {
        // A link lookup asks only for the section's index, not for a parse.
        if (indexLinks) return {std::nullopt, LumoPagesSectionCache::shared().indexStored(sectionName, file)};
        // Taken before the read: a file replaced meanwhile is not taken for this version.
        const auto stamp = FileStamp::of(file);
        const auto parsed = LumoPagesSectionCache::shared().parseStored(sectionName, file);
        // No stamp or no parsed file gives an empty result. The delegate is still told of the
        // section below.
        if (!stamp || !parsed || !parsed->file) return {};
        return {ArrivedRead{*stamp, parsed->file}, std::nullopt};
      },
      [weak, sectionName](WalkRead walkRead) {
        auto self = weak.lock();
        // A controller gone meanwhile has its result freed on the parse queue.
        if (!self) return ParseQueue::release(std::move(walkRead));
        self->walkReads_.erase(sectionName);
        // The parse queue may have read many files since: the one reported
        // is found again by the look-ups its report leads to.
        if (walkRead.indexed) LumoPagesSectionCache::shared().keep(std::move(*walkRead.indexed));
        if (auto& arrived = walkRead.read) {
          // Walks already run for this type get their memos from the new file.
          if (const auto section = self->getLumoPagesSectionInfoForSection(sectionName)) {
            self->rememberForWalks(*section, *arrived->file, arrived->stamp);
          }
          // Held only for the report below, where forEachSectionOfType finds it by name and stamp.
          self->arrivedWalkReads_.insert_or_assign(sectionName, std::move(*arrived));
        }
        if (auto delegate = self->delegate_.lock()) delegate->lumoPagesFileRead(sectionName);
        // Let go once reported, and freed off the main thread: it may be a large section.
        if (auto held = self->arrivedWalkReads_.extract(sectionName)) ParseQueue::release(std::move(held.mapped()));
      });
}

std::vector<LumoPagesInfoPtr> LumoPagesController::activeAt(const LumoPagesSectionFile& file,
                                                          const std::optional<std::string>& location) {
  // A new narrowing of the file at this location and second; only its items are returned.
  return LumoPagesNarrowing::of(file.items, location, currentSecond()).items();
}

const std::unordered_map<int64_t, double>& LumoPagesController::viewedDatesOfKind(const LumoPagesSectionInfo& section) {
  // Dates are cached per section type and loaded again when the database's change count differs
  // from the one stored with them.
  const uint64_t changes = LumoPagesDatabase::changes();
  const auto [kind, made] = viewedDatesOfKind_.try_emplace(section.sectionType);
  if (made || kind->second.changes != changes) kind->second = {changes, lumoPagesDatabase_.getViewedDates(&section)};
  return kind->second.dates;
}

void LumoPagesController::rememberForWalks(const LumoPagesSectionInfo& section, const LumoPagesSectionFile& file,
                                          const FileStamp& stamp) {
  const int64_t now = currentSecond();
  // Memos are updated only for types already walked, at the location that walk used.
  if (const auto walked = newCountLocations_.find(section.sectionType); walked != newCountLocations_.end()) {
    rememberNewCount(section, file, stamp, walked->second, now, LumoPagesDatabase::changes());
  }
  if (const auto walked = activeItemsLocations_.find(section.sectionType); walked != activeItemsLocations_.end()) {
    rememberActiveItems(section, file, stamp, walked->second, now);
  }
}

int32_t LumoPagesController::rememberNewCount(const LumoPagesSectionInfo& section, const LumoPagesSectionFile& file,
                                              const FileStamp& stamp, const std::optional<std::string>& location,
                                              int64_t now, uint64_t viewedChanges) {
  // Counted as new: items kept at the location whose viewed date equals -1.
  const auto& dates = viewedDatesOfKind(section);
  int32_t added = 0;
  LumoPagesNarrowing::forEachKept(file.items, location, now, [&](const LumoPagesInfoPtr& info) {
    if (viewedDate(dates, info->lumoPagesId) == -1) ++added;
  });
  // The memo stores what it depends on: the stamp, the location, the database change count, the
  // second, and the next second at which the narrowing changes.
  newCounts_[*section.sectionName] = {stamp, location, viewedChanges, now,
                                      LumoPagesNarrowing::nextChangeAfter(file.items, location, now), added};
  return added;
}

int32_t LumoPagesController::checkForNewLumoPages(const std::optional<std::string>& location, int32_t sectionType) {
  // The current section's lists are reset to this location, which also drops any filter, search or
  // sort.
  filterLumoPagesForLocation(location);
  int32_t count = 0;
  const int64_t now = currentSecond();
  const uint64_t viewedChanges = LumoPagesDatabase::changes();
  // Recorded so that reads arriving later update this type's memos at this location.
  newCountLocations_.insert_or_assign(sectionType, location);
  forEachSectionOfType(
      sectionType,
      [&](const LumoPagesSectionInfo& section, const LumoPagesSectionFile& file, const FileStamp& stamp) {
        // Sections still waiting for a read add nothing to this count; their memo is made when the
        // read arrives.
        count += rememberNewCount(section, file, stamp, location, now, viewedChanges);
      },
      [&](const LumoPagesSectionInfo& section, const FileStamp& stamp) {
        const auto memo = newCounts_.find(*section.sectionName);
        if (memo == newCounts_.end() || !memo->second.holds(stamp, location, viewedChanges, now)) return false;
        count += memo->second.value;
        return true;
      });
  // The last section of the type becomes current and is read on the parse queue; this count does
  // not wait for it.
  makeLastSectionCurrent(sectionType);
  return count;
}

std::vector<LumoPagesInfoPtr> LumoPagesController::getLumoPagesInfoListForQuillaryListingDbId(
    int32_t listingDbId) const {
  std::vector<LumoPagesInfoPtr> linked;
  // Only the current section's items at the current location, with no filters applied.
  for (const auto& info : lumoPagesInfoList_) {
    if (linksToListing(*info, listingDbId)) linked.push_back(info);
  }
  return linked;
}

std::optional<std::vector<LumoPagesInfoPtr>> LumoPagesController::getLumoPagesInfoListForQuillaryListingDbIdInSection(
    const std::string& sectionName, int32_t listingDbId) {
  std::vector<LumoPagesInfoPtr> linked;
  const auto file = LumoPagesFeedFiles::sectionFile(sectionName);
  // An unaccepted path, an unknown name or a negative id all give an empty list, never none.
  if (!file || !getLumoPagesSectionInfoForSection(sectionName) || listingDbId < 0) return linked;
  std::vector<LumoPagesInfoPtr> copies;
  const auto parsed = LumoPagesSectionCache::shared().parsedStoredLinkingTo(sectionName, *file, listingDbId, &copies);
  if (!parsed) {
    // With no stored file there is nothing to read, so the answer is an empty list.
    if (!FileStamp::of(*file)) return linked;  // no stored file to read
    // None means the answer comes later: the delegate hears lumoPagesFileRead for this section,
    // and the caller asks again.
    readForWalk(sectionName, *file, true);  // reported once it is in
    return std::nullopt;
  }
  if (!parsed->failure.empty()) Log::error("{}", parsed->failure);
  // As the narrowing does at no location: the first active copy of each item, then sorted.
  LumoPagesNarrowing::forEachKept(copies, std::nullopt, currentSecond(), [&](const LumoPagesInfoPtr& info) {
    // Each item kept at no location counts when it links to the listing; the result is then sorted
    // in the default order.
    if (linksToListing(*info, listingDbId)) linked.push_back(info);
  });
  sortInfos(linked, comparatorFor(0));
  return linked;
}

bool LumoPagesController::remembersActiveItems(int32_t sectionType) const {
  const auto sections = sectionsOfType_.find(sectionType);
  // Active items are remembered only when the type has more sections than
  // LumoPagesSectionCache::kCapacity.
  return sections != sectionsOfType_.end() && sections->second > LumoPagesSectionCache::kCapacity;
}

// The read file's own items, shared and never changed: a text of megabytes
// is not copied for a look at which notice is due.
std::vector<LumoPagesInfoPtr> LumoPagesController::rememberActiveItems(const LumoPagesSectionInfo& section,
                                                                      const LumoPagesSectionFile& file,
                                                                      const FileStamp& stamp,
                                                                      const std::optional<std::string>& location,
                                                                      int64_t now) {
  // The memo's change count is 0, since active items do not depend on views.
  std::vector<LumoPagesInfoPtr> items = activeAt(file, location);
  if (remembersActiveItems(section.sectionType)) {
    activeItems_[*section.sectionName] = {
        stamp, location, 0, now, LumoPagesNarrowing::nextChangeAfter(file.items, location, now), items};
  }
  return items;
}

std::vector<LumoPagesInfoPtr> LumoPagesController::getLumoPagesInfoListForDate(
    TimeInterval, const std::optional<std::string>& location, int32_t sectionType) {
  filterLumoPagesForLocation(location);
  std::vector<LumoPagesInfoPtr> active;
  const int64_t now = currentSecond();
  // When this type keeps no memos, the memos of every type are cleared.
  if (!remembersActiveItems(sectionType)) activeItems_.clear();
  activeItemsLocations_.insert_or_assign(sectionType, location);
  forEachSectionOfType(
      sectionType,
      [&](const LumoPagesSectionInfo& section, const LumoPagesSectionFile& file, const FileStamp& stamp) {
        const auto items = rememberActiveItems(section, file, stamp, location, now);
        active.insert(active.end(), items.begin(), items.end());
      },
      [&](const LumoPagesSectionInfo& section, const FileStamp& stamp) {
        const auto memo = activeItems_.find(*section.sectionName);
        if (memo == activeItems_.end() || !memo->second.holds(stamp, location, 0, now)) return false;
        // A memo that holds adds its stored items, in the order they were gathered.
        active.insert(active.end(), memo->second.value.begin(), memo->second.value.end());
        return true;
      });
  makeLastSectionCurrent(sectionType);
  return active;
}

}  // namespace kestrova
