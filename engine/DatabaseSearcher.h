#pragma once

#include "engine/ListingDB.h"
#include "engine/LocationViewSnapshot.h"
#include "engine/RecordPacked.h"
#include "engine/SmartReplace.h"
#include "engine/StringManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Answers what typing into a location's list asks: the word search over the
// location's name and address word indexes, the jump look-up of a typed text
// in the current sort order, the last-name range and the old-style look-up of
// an initial followed by a last name. Every answer is given as positions of
// the location's current view.
//
// Texts are compared in the location's code page through its StringManager.
// Words and keys are cut to kWordBufferSize - 1 bytes.
//
// Thread-safety: one thread uses a searcher at a time; the location it reads
// may be read by other threads at once.
class DatabaseSearcher {
 public:
  static constexpr size_t kWordBufferSize = 32;
  static constexpr int kMaxSearchWords = 4;
  // seekVisibleRecord() results.
  static constexpr int32_t kSeekOk = 0;
  static constexpr int32_t kSeekAtEnd = 514;
  static constexpr int32_t kSeekOutOfView = 533;

  // Answers true when the running search should stop. Empty: never.
  using CancelFlag = std::function<bool()>;

  // A run of view positions, both ends included.
  struct Range {
    int64_t first = -1;
    int64_t last = -1;
  };

  // REQUIRES: db is not null.
  explicit DatabaseSearcher(std::shared_ptr<const ListingDB> db);

  // Word search: writes the view positions, ascending, of the listings that
  // have a word starting with each typed word (at most four words count).
  // Writes at most matchedRecords.size() positions and returns how many; 0
  // when cancelled.
  int32_t seekMatchingNamesAndAddresses(std::string_view text, bool smartReplaceOption,
                                        std::span<int64_t> matchedRecords, const CancelFlag& cancel = {});
  int32_t seekMatchingNames(std::string_view text, bool smartReplaceOption, std::span<int64_t> matchedRecords,
                            const CancelFlag& cancel = {});
  int32_t seekMatchingAddresses(std::string_view text, std::span<int64_t> matchedRecords,
                                const CancelFlag& cancel = {});

  // Sets `mask` in results[record] for every record with a word starting with
  // `word` (UTF-8). results holds one byte per record of the location.
  void seekSingleMatchingName(std::string_view word, bool smartReplaceOption, std::span<uint8_t> results,
                              uint8_t mask);
  void seekSingleMatchingAddress(std::string_view word, std::span<uint8_t> results, uint8_t mask);

  // The code page word an index entry names; empty when it names none.
  std::string getNameFromAllIndex(uint32_t entry) const;
  std::string getAddressFromAllIndex(uint32_t entry) const;

  // Jump look-up: the view position in the current sort order of the listing
  // that shares the longest beginning with `text`, the first among equals.
  bool lookupString(std::string_view text, int64_t* recordP, bool* completeMatch);

  // The view positions of the listings whose last name starts with `text`
  // (lower-cased code page bytes); none when there are none.
  std::optional<Range> findLastNameRange(std::string_view text);
  // Initial look-up: moves *indexP by `offset` matching listings in
  // `direction` (1 or -1); true when it landed on one.
  bool seekTreoMatchRecord(std::string_view text, int64_t* indexP, int64_t offset, int direction);
  // Whether the listing at a view position fits a lower-cased look-up text.
  bool recordMatchesTreoLookup(int64_t position, std::string_view treoLookupStr);
  // Steps *position by `offset` positions in `direction`; one of the kSeek values.
  int32_t seekVisibleRecord(int64_t* position, int64_t offset, int direction) const;

  // The number of leading characters two code page texts share caselessly.
  int strCmpMatches(std::string_view s1, std::string_view s2) const;

  // The sort key of a record: the first key field at or after *whichKey (1
  // for the first) that the record has; *whichKey becomes the next place, or
  // 5 with no key when none is left.
  std::optional<std::string> findKey(const RecordPacked& record, int32_t sortOrder, int* whichKey) const;
  // '5 Ave' sorts as '05 Ave', 'E 5 St' as 'E 05 St'.
  static std::string fixStreetNameForSorting(std::string_view street);
  // Only the digits.
  static std::string fixPhoneNumberForSorting(std::string_view phone);

 private:
  enum class Fields { kNamesAndAddresses, kNames, kAddresses };
  // Which index a single-word search runs over.
  enum class WordIndex { kNames, kSmartReplaceNames, kAddresses };

  // The index entries of one typed word: one run per index searched.
  using Runs = std::vector<std::span<const uint32_t>>;

  int32_t seekMatching(std::string_view text, Fields fields, bool smartReplaceOption,
                       std::span<int64_t> matchedRecords, const CancelFlag& cancel);
  bool matchEveryWord(std::vector<Runs>& wordRuns, std::vector<uint64_t>& matched, const CancelFlag& cancel) const;
  // Sets the bit of every record the entries name.
  static void markRecords(std::span<const uint32_t> entries, size_t records, std::vector<uint64_t>& bits);
  // Sets in `kept` the bit of every record the entries name that is marked.
  static void keepMarkedRecords(std::span<const uint32_t> entries, size_t records, const std::vector<uint64_t>& marked,
                                std::vector<uint64_t>& kept);
  // The index entries whose word starts with `word` (lower-cased code page
  // bytes, rewritten for the smart-replace index); empty when none.
  std::span<const uint32_t> findRun(std::string_view word, WordIndex kind);
  std::span<const uint32_t> nameRun(std::string_view word, bool smartReplaceOption);
  std::span<const uint32_t> addressRun(std::string_view word);
  bool hasSmartReplace();
  // The entry's word, ready to compare with a typed word of this index.
  std::string entryWord(uint32_t entry, WordIndex kind, const SmartReplace* rules) const;
  std::string fieldWord(const RecordPacked& record, int field, bool address, int wordNumber) const;
  // Writes the view positions of the records whose bits are set.
  int32_t collect(std::span<const uint64_t> matched, std::span<int64_t> matchedRecords, const CancelFlag& cancel) const;

  // Jump look-up steps.
  int64_t lookupPosition(std::string_view text, bool* complete) const;
  int64_t lowerBound(const LocationViewSnapshot& view, const std::string& typed) const;
  int compareKeyAt(const LocationViewSnapshot& view, int64_t position, const std::string& text) const;
  int sharedLengthAt(const LocationViewSnapshot& view, int64_t position, const std::string& text) const;
  std::string lookupText(std::string_view text, int32_t sortOrder) const;

  // The lower-cased code page last name of the listing at a view position.
  std::optional<std::string> lastNameAt(const LocationViewSnapshot& view, int64_t position) const;
  std::optional<Range> narrowLastNameRun(const LocationViewSnapshot& view, Range run, const std::string& text) const;

  const SmartReplace* smartReplace();
  std::string cut(std::string text) const;

  std::shared_ptr<const ListingDB> db_;
  std::shared_ptr<StringManager> stringManager_;
  std::shared_ptr<const SmartReplace> smartReplace_;
  bool smartReplaceLoaded_ = false;
};

}  // namespace kestrova
