/*
 * Answers three kinds of search over one ListingDB: word search through the all-names,
 * smart-replace and all-address indexes, jump look-up by the current view's sort key, and initial
 * look-up through the last-name index. An index entry packs a record number above its low eight
 * bits and a field and word number in those bits. A search decodes the entry, reads that record's
 * field word and compares it with the typed word. Word search finds one sorted run of entries per
 * word, intersects the runs in a bit set over record numbers, and maps the surviving records to
 * positions in one view snapshot.
 */
#include "engine/DatabaseSearcher.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>

namespace kestrova {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";

// Name fields of the all-names index, by field number.
enum NameField { kLastName, kFirstName, kSpouseName, kCompanyName };
// Address fields of the all-address index, by field number.
enum AddressField { kHouseNumber, kStreetName, kApartment, kBuildingName };

std::string_view trimmed(std::string_view part) {
  const size_t begin = part.find_first_not_of(kWhiteSpace);
  if (begin == std::string_view::npos) return {};
  return part.substr(begin, part.find_last_not_of(kWhiteSpace) - begin + 1);
}

// The typed words: the parts between blanks that are not empty once
// trimmed, at most kMaxSearchWords of them.
std::vector<std::string_view> searchWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = 0;
  // The `<=` lets the part after a trailing blank be read too. Only ' ' splits, so a tab inside a
  // part stays in the word, while whitespace at a part's ends is trimmed. Example: "  smith  jo"
  // gives "smith" and "jo".
  while (start <= text.size() && words.size() < DatabaseSearcher::kMaxSearchWords) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = trimmed(text.substr(start, end - start));
    if (!word.empty()) words.push_back(word);
    start = end + 1;
  }
  return words;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isDigit19(char c) { return c >= '1' && c <= '9'; }

}  // namespace

DatabaseSearcher::DatabaseSearcher(std::shared_ptr<const ListingDB> db)
    : db_(std::move(db)), stringManager_(db_->getStringManager()) {
  // A database without a string manager gets a default one, so the calls below never go through
  // null.
  if (!stringManager_) stringManager_ = std::make_shared<StringManager>();
}

std::string DatabaseSearcher::cut(std::string text) const {
  // Keeps at most kWordBufferSize - 1 bytes, the most the word buffer in fieldWord holds beside
  // its terminator. This way typed and stored words are compared at the same length.
  if (text.size() >= kWordBufferSize) text.resize(kWordBufferSize - 1);
  return text;
}

const SmartReplace* DatabaseSearcher::smartReplace() {
  // The flag, not the pointer, records the load, so a location without a table is asked only once.
  if (!smartReplaceLoaded_) {
    smartReplace_ = db_->getSmartReplace();
    smartReplaceLoaded_ = true;
  }
  return smartReplace_.get();
}

// ---------------------------------------------------------------- word search

int32_t DatabaseSearcher::seekMatchingNamesAndAddresses(std::string_view text, bool smartReplaceOption,
                                                        std::span<int64_t> matchedRecords, const CancelFlag& cancel) {
  return seekMatching(text, Fields::kNamesAndAddresses, smartReplaceOption, matchedRecords, cancel);
}

int32_t DatabaseSearcher::seekMatchingNames(std::string_view text, bool smartReplaceOption,
                                            std::span<int64_t> matchedRecords, const CancelFlag& cancel) {
  return seekMatching(text, Fields::kNames, smartReplaceOption, matchedRecords, cancel);
}

int32_t DatabaseSearcher::seekMatchingAddresses(std::string_view text, std::span<int64_t> matchedRecords,
                                                const CancelFlag& cancel) {
  return seekMatching(text, Fields::kAddresses, false, matchedRecords, cancel);
}

// The records of each word are found as runs of index entries; a record
// matches when every word has an entry for it. The words are applied from
// the shortest runs to the longest: the first marks one bit per record (a
// bit set of a 500,000-record location is 61 KiB and stays in the nearest
// caches), each later one keeps only the marked records it also names, which
// reads the bit set instead of writing it for most of its entries.
int32_t DatabaseSearcher::seekMatching(std::string_view text, Fields fields, bool smartReplaceOption,
                                       std::span<int64_t> matchedRecords, const CancelFlag& cancel) {
  // Smart replace applies only to names, and only when the location has both the table and its
  // index.
  const bool smartReplaceUsable = smartReplaceOption && fields != Fields::kAddresses && hasSmartReplace();
  std::vector<Runs> wordRuns;
  for (std::string_view word : searchWords(text)) {
    if (cancel && cancel()) return 0;
    Runs& runs = wordRuns.emplace_back();
    // The runs of one word are alternatives: a record named by any of them counts for that word.
    if (fields != Fields::kAddresses) runs.push_back(nameRun(word, false));
    if (smartReplaceUsable) runs.push_back(nameRun(word, true));
    if (fields != Fields::kNames) runs.push_back(addressRun(word));
    // A word that names no listing leaves no result: the others need no look.
    if (std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run.empty(); })) return 0;
  }
  // With no words, matchEveryWord marks every record, so an empty or all-blank text matches the
  // whole location, up to the room in matchedRecords.
  std::vector<uint64_t> matched;
  if (!matchEveryWord(wordRuns, matched, cancel)) return 0;
  return collect(matched, matchedRecords, cancel);
}

// One bit per record of the location, set when every word's runs name it.
// False when cancelled.
bool DatabaseSearcher::matchEveryWord(std::vector<Runs>& wordRuns, std::vector<uint64_t>& matched,
                                      const CancelFlag& cancel) const {
  constexpr size_t kCancelEntries = 65536;  // a long run is cancellable too
  const size_t records = static_cast<size_t>(std::max(db_->getMaxRecords(), 0));
  const auto entries = [](const Runs& runs) {
    size_t total = 0;
    for (const auto& run : runs) total += run.size();
    return total;
  };
  // Sorts shortest first, so the first word sets the fewest bits and every later word mostly tests
  // them.
  std::sort(wordRuns.begin(), wordRuns.end(), [&](const Runs& a, const Runs& b) { return entries(a) < entries(b); });

  // Allocates ceil(records / 64) words. With no word at all every record is marked, and the last
  // word is cut to the records that exist. Example: 130 records give 3 words, the last set to (1
  // << 2) - 1 for records 128 and 129.
  matched.assign((records + 63) / 64, wordRuns.empty() ? ~uint64_t{0} : 0);
  if (wordRuns.empty() && records % 64 != 0) matched.back() = (uint64_t{1} << (records % 64)) - 1;
  // This buffer is needed only when a second word has to be intersected.
  std::vector<uint64_t> kept(wordRuns.size() > 1 ? matched.size() : 0);
  for (size_t w = 0; w < wordRuns.size(); ++w) {
    // kept gathers the union of this word's runs among the marked records. The swap makes it the
    // new marked set and recycles the old set as the next round's buffer.
    if (w > 0) std::fill(kept.begin(), kept.end(), 0);
    for (const auto& run : wordRuns[w]) {
      for (size_t start = 0; start < run.size(); start += kCancelEntries) {
        // The first chunk of each run is not cancellable; each later chunk checks the flag, once
        // per 65,536 entries.
        if (start > 0 && cancel && cancel()) return false;
        const auto part = run.subspan(start, std::min(kCancelEntries, run.size() - start));
        if (w == 0) markRecords(part, records, matched);
        else keepMarkedRecords(part, records, matched, kept);
      }
    }
    if (w > 0) matched.swap(kept);
  }
  return true;
}

void DatabaseSearcher::markRecords(std::span<const uint32_t> entries, size_t records, std::vector<uint64_t>& bits) {
  for (uint32_t entry : entries) {
    const uint32_t record = entry >> 8;
    if (record < records) bits[record >> 6] |= uint64_t{1} << (record & 63);
  }
}

// Most entries name a record that is not marked; they are tested eight at a
// time without a branch each, and only a group with a hit is looked at again.
void DatabaseSearcher::keepMarkedRecords(std::span<const uint32_t> entries, size_t records,
                                         const std::vector<uint64_t>& marked, std::vector<uint64_t>& kept) {
  const auto isMarked = [&](uint32_t entry) -> uint64_t {
    const uint32_t record = entry >> 8;
    const bool inside = record < records;
    // For a record outside the location both the subscript and the result are forced to 0, so its
    // own word number is never used as an index.
    return inside ? (marked[inside ? record >> 6 : 0] >> (record & 63)) & 1 : 0;
  };
  const auto keep = [&](uint32_t entry) {
    // Reached only for marked records, which lie below `records`, so the index into kept is in
    // range.
    if (isMarked(entry)) kept[(entry >> 8) >> 6] |= uint64_t{1} << ((entry >> 8) & 63);
  };
  size_t i = 0;
  for (; i + 8 <= entries.size(); i += 8) {
    uint64_t any = 0;
    for (size_t k = 0; k < 8; ++k) any |= isMarked(entries[i + k]);
    if (any)
      for (size_t k = 0; k < 8; ++k) keep(entries[i + k]);
  }
  for (; i < entries.size(); ++i) keep(entries[i]);
}

// One pass over the bits, without reading a record; the view is read from
// one snapshot so that a change on the main thread cannot mix two views. The
// cancel flag is tested once per 4,096 records, which ends a cancelled pass
// within microseconds without a call per record.
int32_t DatabaseSearcher::collect(std::span<const uint64_t> matched, std::span<int64_t> matchedRecords,
                                  const CancelFlag& cancel) const {
  constexpr size_t kCancelEvery = 64;  // words of 64 records
  const auto view = db_->getView();
  // reversed maps a record number to its position in the view; a view without it yields no
  // results.
  const std::vector<uint32_t>* reversed = view->reversed().get();
  const size_t reversedSize = reversed ? reversed->size() : 0;
  size_t written = 0;
  for (size_t word = 0; word < matched.size(); ++word) {
    if (word % kCancelEvery == 0 && cancel && cancel()) return 0;
    // Clearing the lowest set bit at each step visits records in ascending order: matched[1] =
    // 0b101 gives records 64 and 66. Writing stops when matchedRecords is full, and any further
    // matches are dropped.
    for (uint64_t bits = matched[word]; bits != 0 && written < matchedRecords.size(); bits &= bits - 1) {
      // The snapshot's virtualIndex(), inlined for the dense case.
      const size_t record = word * 64 + static_cast<size_t>(std::countr_zero(bits));
      // Record numbers only grow within the word, so the first record beyond the map ends it.
      if (record >= reversedSize) break;
      const uint32_t position = (*reversed)[record];
      // A position at or beyond the view's count is skipped, which leaves that record out.
      if (position < view->count()) matchedRecords[written++] = position;
    }
  }
  const auto found = matchedRecords.first(written);
  // Positions come out in record order. They are sorted unless they already ascend, and always
  // when the sort order is not 0.
  if (view->sortOrder() != 0 || !std::is_sorted(found.begin(), found.end())) std::sort(found.begin(), found.end());
  return static_cast<int32_t>(written);
}

bool DatabaseSearcher::hasSmartReplace() { return smartReplace() && !db_->getSmartReplaceIndex().empty(); }

std::span<const uint32_t> DatabaseSearcher::nameRun(std::string_view word, bool smartReplaceOption) {
  const std::string lowered = cut(stringManager_->unicodeToCStringLower(word));
  if (smartReplaceOption && hasSmartReplace()) {
    // The typed word is lowered, replaced and cut, the same way entryWord treats each stored name
    // of the smart-replace index.
    return findRun(cut(smartReplace()->getReplacementString(lowered)), WordIndex::kSmartReplaceNames);
  }
  return findRun(lowered, WordIndex::kNames);
}

std::span<const uint32_t> DatabaseSearcher::addressRun(std::string_view word) {
  return findRun(cut(stringManager_->unicodeToCStringLower(word)), WordIndex::kAddresses);
}

void DatabaseSearcher::seekSingleMatchingName(std::string_view word, bool smartReplaceOption,
                                              std::span<uint8_t> results, uint8_t mask) {
  // results is indexed by record number. The mask bit is ORed in, so a caller can gather several
  // words in one array with one bit each. Records beyond the array are skipped.
  for (uint32_t entry : nameRun(word, smartReplaceOption))
    if ((entry >> 8) < results.size()) results[entry >> 8] |= mask;
}

void DatabaseSearcher::seekSingleMatchingAddress(std::string_view word, std::span<uint8_t> results, uint8_t mask) {
  for (uint32_t entry : addressRun(word))
    if ((entry >> 8) < results.size()) results[entry >> 8] |= mask;
}

// Binary search for one entry whose word starts with `word`, then halving
// towards both ends of the run of such entries. Callers skip entries that
// name a record beyond the location.
std::span<const uint32_t> DatabaseSearcher::findRun(std::string_view word, WordIndex kind) {
  const std::span<const uint32_t> index = kind == WordIndex::kNames              ? db_->getAllNamesIndex()
                                          : kind == WordIndex::kSmartReplaceNames ? db_->getSmartReplaceIndex()
                                                                                  : db_->getAllAddressIndex();
  // A location with records but no names index is logged; a missing address or smart-replace index
  // is not.
  if (index.empty()) {
    if (kind == WordIndex::kNames && db_->getMaxRecords() > 0) {
      Log::error("Error when searching: error reading names index");
    }
    return {};
  }
  // An empty word would be a prefix of every entry, so it finds nothing instead.
  if (word.empty()) return {};
  const SmartReplace* rules = kind == WordIndex::kSmartReplaceNames ? smartReplace() : nullptr;
  const std::string typed(word);
  const int n = static_cast<int>(typed.size());
  // Compares only the first n bytes, so an entry matches when its word starts with the typed word.
  const auto compareAt = [&](int64_t position, std::string* entryText = nullptr) {
    std::string entry = entryWord(index[static_cast<size_t>(position)], kind, rules);
    const int result = stringManager_->strNCaselessCompare(typed.c_str(), entry.c_str(), n);
    if (entryText) *entryText = std::move(entry);
    return result;
  };
  const char* fieldName = kind == WordIndex::kAddresses ? "address" : "name";
  const auto outOfOrder = [&](const char* relation, int64_t probe, int64_t first, int64_t last) {
    std::string entry;
    compareAt(probe, &entry);
    Log::error("Error when searching:  String {} should be {} than {} {}, new: {}, first: {}, last: {}",
               stringManager_->cstringToUnicode(typed), relation, fieldName, stringManager_->cstringToUnicode(entry),
               probe, first, last);
    return std::span<const uint32_t>();
  };

  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(index.size()) - 1;
  int64_t hit = -1;
  while (lo <= hi) {
    // On exit, every entry before lo sorts below the typed prefix and every entry after hi sorts
    // above it, so the run lies within [lo, hi]. Example: for the index ann, bob, bobby, bond,
    // carl and typed "bo", mid 2 (bobby) hits with lo 0 and hi 4.
    const int64_t mid = lo + (hi - lo + 1) / 2;
    const int c = compareAt(mid);
    if (c == 0) {
      hit = mid;
      break;
    }
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  if (hit < 0) return {};

  // Finds the leftmost match in [first, hit]. For "bo": mid 1 (bob) matches, so high becomes 1;
  // mid 0 (ann) is below, so first becomes 1. An entry above the prefix here means the index is
  // out of order, which is logged and gives no run.
  int64_t first = lo;
  for (int64_t high = hit; first < high;) {
    const int64_t mid = first + (high - first) / 2;
    const int c = compareAt(mid);
    if (c < 0) return outOfOrder("<", mid, first, high);
    if (c == 0) high = mid;
    else first = mid + 1;
  }
  // Finds the rightmost match in [hit, last], rounding up so low always moves. For "bo": mid 3
  // (bond) matches, then mid 4 (carl) is above, so last becomes 3, giving entries 1 to 3.
  int64_t last = hi;
  for (int64_t low = hit; low < last;) {
    const int64_t mid = low + (last - low + 1) / 2;
    const int c = compareAt(mid);
    if (c > 0) return outOfOrder(">", mid, low, last);
    if (c == 0) low = mid;
    else last = mid - 1;
  }
  return index.subspan(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
}

std::string DatabaseSearcher::entryWord(uint32_t entry, WordIndex kind, const SmartReplace* rules) const {
  if (kind == WordIndex::kAddresses) return getAddressFromAllIndex(entry);
  std::string word = getNameFromAllIndex(entry);
  if (!rules) return word;
  // For the smart-replace index the stored word is compared in its replaced form, lowered first
  // and cut like the typed word.
  return cut(rules->getReplacementString(stringManager_->toLowerString(word)));
}

std::string DatabaseSearcher::getNameFromAllIndex(uint32_t entry) const {
  RecordPacked record;
  if (!db_->getActualRawRecord(entry >> 8, record)) return {};
  // A name entry keeps the field in bits 4-7 and the word number in bits 0-3. Example: 0x00030412
  // is record 772, field 1 (first name), word 2. An unreadable record gives an empty word.
  return fieldWord(record, static_cast<int>(entry >> 4 & 0xF), false, static_cast<int>(entry & 0xF));
}

std::string DatabaseSearcher::getAddressFromAllIndex(uint32_t entry) const {
  // An address entry with bit 0x20 set names no word. Otherwise the field is in bits 3-4 and the
  // word number in bits 0-2, so a low byte of 0x0B means field 1 (street), word 3.
  if (entry & 0x20) return {};
  RecordPacked record;
  if (!db_->getActualRawRecord(entry >> 8, record)) return {};
  return fieldWord(record, static_cast<int>(entry >> 3 & 0x3), true, static_cast<int>(entry & 0x7));
}

std::string DatabaseSearcher::fieldWord(const RecordPacked& record, int field, bool address, int wordNumber) const {
  std::string text;
  if (address) {
    switch (field) {
      case kHouseNumber: text = db_->getHouseNumberRaw(record); break;
      case kStreetName: text = db_->getStreetNameRaw(record); break;
      case kApartment: text = db_->getApartmentNameRaw(record); break;
      case kBuildingName: text = db_->getBuildingNameRaw(record); break;
      default: return {};
    }
  } else {
    switch (field) {
      case kLastName: text = db_->getLastNameRaw(record); break;
      case kFirstName: text = db_->getFirstNameRaw(record); break;
      case kSpouseName: text = db_->getSpouseNameRaw(record); break;
      case kCompanyName: text = db_->getCompanyNameRaw(record); break;
      default: return {};
    }
  }
  std::array<char, kWordBufferSize> buffer{};
  // The word is taken into a buffer of kWordBufferSize bytes, which is why typed words are cut to
  // fit it.
  return StringManager::getWordFromCstring(text.c_str(), wordNumber, buffer.data(), buffer.size());
}

// ---------------------------------------------------------------- jump look-up

std::optional<std::string> DatabaseSearcher::findKey(const RecordPacked& record, int32_t sortOrder,
                                                     int* whichKey) const {
  enum Key { kLast, kFirst, kSpouse, kPhone, kStreet };
  // Lists the keys for each sort order, each at a 1-based place. Order 0 uses last then first
  // name; order 1 uses last, spouse, then first name; order 2 uses the phone; order 3 uses the
  // street. Any other order has no key.
  static const std::vector<Key> kKeys[] = {{kLast, kFirst}, {kLast, kSpouse, kFirst}, {kPhone}, {kStreet}, {}};
  const std::vector<Key>& keys = sortOrder >= 0 && sortOrder < 5 ? kKeys[sortOrder] : kKeys[4];
  // *whichKey is the place to start from. It is left one past the key returned, so a next call
  // moves on, or set to 5 when no key is left. Example: for sort order 1 and a record without a
  // spouse name, starting from place 2 returns the first name and leaves 4.
  for (int place = std::max(*whichKey, 1); place <= static_cast<int>(keys.size()); ++place) {
    std::optional<std::string> key;
    switch (keys[static_cast<size_t>(place - 1)]) {
      case kLast:
        // Absence is judged by the field's offset, so a present field stored empty yields an empty
        // key.
        if (record.lastNameOffset() != 0) key = db_->getLastNameRaw(record);
        break;
      case kFirst:
        if (record.firstNameOffset() != 0) key = db_->getFirstNameRaw(record);
        break;
      case kSpouse:
        if (record.spouseNameOffset() != 0) key = db_->getSpouseNameRaw(record);
        break;
      case kPhone:
        // Absent by its header offset, whatever number the footer makes.
        if (record.getPhoneHeaderOffset(0) != 0) {
          key = std::to_string(static_cast<long long>(db_->readPhoneNumber(record, 0)));
        }
        break;
      case kStreet:
        if (record.addressStreetOffset() != 0) key = fixStreetNameForSorting(db_->getStreetNameRaw(record));
        break;
    }
    if (key) {
      *whichKey = place + 1;
      return cut(std::move(*key));
    }
  }
  *whichKey = 5;
  return std::nullopt;
}

// Bytes are read as in the zero-terminated text: past the end comes the
// terminator, which is not a digit, so '5' sorts as '05' and 'E 5' as 'E 05'.
std::string DatabaseSearcher::fixStreetNameForSorting(std::string_view street) {
  std::string text(street);
  const auto at = [&](size_t i) { return i < text.size() ? text[i] : '\0'; };
  // Two leading digits, or a leading 0, leave the text as it is: "12 Main" and "0 Main" are
  // unchanged.
  if (isDigit19(at(0)) && !isDigit(at(1))) return "0" + text;
  if (at(0) == 'E' && at(1) == ' ' && isDigit19(at(2)) && !isDigit(at(3))) return text.insert(2, "0");
  return text;
}

std::string DatabaseSearcher::fixPhoneNumberForSorting(std::string_view phone) {
  std::string digits;
  // Keeps only digits: "(12) 3-4" gives "1234", the same form std::to_string gives a stored
  // number.
  for (char c : phone)
    if (isDigit(c)) digits.push_back(c);
  return digits;
}

// The typed text in the form the keys of the sort order take. The street
// form is made before lower-casing and takes a typed 'e' as 'E', so that
// 'e 5 st' meets the stored 'E 05 St'.
std::string DatabaseSearcher::lookupText(std::string_view text, int32_t sortOrder) const {
  std::string bytes = stringManager_->unicodeToCString(text);
  if (sortOrder == 3) {
    if (!bytes.empty() && bytes[0] == 'e') bytes[0] = 'E';
    bytes = fixStreetNameForSorting(bytes);
  }
  bytes = stringManager_->toLowerString(bytes);
  // Phone text is reduced to digits after lowering, so it meets the key findKey builds from the
  // number.
  if (sortOrder == 2) bytes = fixPhoneNumberForSorting(bytes);
  return cut(std::move(bytes));
}

// Negative when the text sorts before the key at the position. A record
// that cannot be read counts as above the text, one without key as below.
int DatabaseSearcher::compareKeyAt(const LocationViewSnapshot& view, int64_t position, const std::string& text) const {
  RecordPacked record;
  if (!db_->getActualRawRecord(view.actualRecordNum(position), record)) return -1;
  int whichKey = 1;
  const auto key = findKey(record, view.sortOrder(), &whichKey);
  if (!key) return 1;
  return stringManager_->strCaselessCompare(text.c_str(), key->c_str());
}

int DatabaseSearcher::sharedLengthAt(const LocationViewSnapshot& view, int64_t position,
                                     const std::string& text) const {
  RecordPacked record;
  // Gives 0 for position -1, an unreadable record or a record without a key, so those share
  // nothing with the text.
  if (position < 0 || !db_->getActualRawRecord(view.actualRecordNum(position), record)) return 0;
  int whichKey = 1;
  const auto key = findKey(record, view.sortOrder(), &whichKey);
  if (!key) return 0;
  int shared = 0;
  stringManager_->strCaselessCompare(text.c_str(), key->c_str(), &shared);
  return shared;
}

bool DatabaseSearcher::lookupString(std::string_view text, int64_t* recordP, bool* completeMatch) {
  bool complete = false;
  const int64_t position = lookupPosition(text, &complete);
  // completeMatch is written even when nothing is found; *recordP is written only on success.
  if (completeMatch) *completeMatch = complete;
  if (position < 0) return false;
  if (recordP) *recordP = position;
  return true;
}

int64_t DatabaseSearcher::lookupPosition(std::string_view text, bool* complete) const {
  *complete = false;
  // Text that is empty in the code page counts as a complete match of nothing: the result is -1
  // with *complete true.
  if (stringManager_->unicodeToCStringLower(text).empty()) {
    *complete = true;
    return -1;
  }
  const auto view = db_->getView();
  if (view->count() == 0) return -1;
  const std::string typed = lookupText(text, view->sortOrder());
  const int length = static_cast<int>(typed.size());

  // Example: for the keys adams, smith, smyth, snow and typed "smz", lowerBound gives 3 (snow),
  // which shares 1 character; smyth, just before it, shares 2.
  const int64_t position = lowerBound(*view, typed);
  const int shared = position < view->count() ? sharedLengthAt(*view, position, typed) : 0;
  // At position 0 there is no earlier key, so the key there is the answer only if it shares a
  // character.
  if (position == 0) {
    *complete = shared == length;
    return shared > 0 ? 0 : (*complete = false, -1);
  }
  const int sharedBefore = sharedLengthAt(*view, position - 1, typed);
  // The key at the position shares more than the one before it, so it is the best match.
  if (sharedBefore < shared) {
    *complete = shared == length;
    return position;
  }
  if (shared == 0 && sharedBefore == 0) return -1;
  // The keys sharing sharedBefore characters with the text end just before
  // the position and, the view being sorted, form one run: find its start.
  int64_t low = 0;
  int64_t high = position - 1;
  // Finds the leftmost position in [0, position - 1] sharing at least sharedBefore characters. For
  // "smz" that is 1 (smith), a partial match since only 2 of 3 characters agree.
  while (low < high) {
    const int64_t mid = low + (high - low) / 2;
    if (sharedLengthAt(*view, mid, typed) >= sharedBefore) high = mid;
    else low = mid + 1;
  }
  *complete = sharedBefore == length;
  return low;
}

// The first position whose key is not below the text (the view's count
// when there is none); an equal key ends the search at once.
int64_t DatabaseSearcher::lowerBound(const LocationViewSnapshot& view, const std::string& typed) const {
  int64_t first = 0;
  int64_t size = view.count();
  for (;;) {
    // Each probe halves the remaining size. For "smz" over 4 keys: probe 2 (smyth) is below, so
    // first becomes 3 with size 1; probe 3 (snow) is above, and size 0 ends the search at 3.
    const int64_t probe = first + size / 2;
    const int c = compareKeyAt(view, probe, typed);
    if (c == 0) return probe;
    if (c < 0) {
      size /= 2;
    } else {
      first = probe + 1;
      size = size - size / 2 - 1;
    }
    // When the search runs out, the last probe decides: the result is that position if its key was
    // above the text, otherwise the one after it.
    if (size <= 0) return c < 0 ? probe : probe + 1;
  }
}

int DatabaseSearcher::strCmpMatches(std::string_view s1, std::string_view s2) const {
  const std::string a(s1), b(s2);
  int shared = 0;
  stringManager_->strCaselessCompare(a.c_str(), b.c_str(), &shared);
  return shared;
}

// ---------------------------------------------------------------- initial look-up

std::optional<std::string> DatabaseSearcher::lastNameAt(const LocationViewSnapshot& view, int64_t position) const {
  RecordPacked record;
  if (!db_->getActualRawRecord(view.actualRecordNum(position), record)) return std::nullopt;
  return stringManager_->toLowerString(db_->getLastNameRaw(record));
}

std::optional<DatabaseSearcher::Range> DatabaseSearcher::findLastNameRange(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::span<const uint32_t> index = db_->getLastNameIndex();
  // The first 257 entries bound the records whose last name starts with each byte value: records
  // index[b] to index[b + 1] - 1.
  if (index.size() < 257) return std::nullopt;
  const auto byte = static_cast<uint8_t>(text[0]);
  const int64_t maxRecords = db_->getMaxRecords();
  const int64_t runStart = index[byte];
  // The end is clamped to the location's records. Example: index[b] 1200, index[b + 1] 1450 and
  // 1300 records give records 1200 to 1299.
  const int64_t runEnd = std::min<int64_t>(index[byte + 1u], maxRecords) - 1;
  if (runStart > runEnd) return std::nullopt;

  const auto view = db_->getView();
  Range run;
  // Records are mapped to view positions; the first and last records that are in the view (not -1)
  // bound the run.
  for (int64_t r = runStart; r <= runEnd && run.first == -1; ++r) run.first = view->virtualIndex(r);
  for (int64_t r = runEnd; r >= runStart && run.last == -1; --r) run.last = view->virtualIndex(r);
  if (run.first == -1 || run.last == -1 || run.first > run.last) return std::nullopt;
  if (text.size() == 1) return run;
  return narrowLastNameRun(*view, run, std::string(text));
}

std::optional<DatabaseSearcher::Range> DatabaseSearcher::narrowLastNameRun(const LocationViewSnapshot& view, Range run,
                                                                           const std::string& text) const {
  const int n = static_cast<int>(text.size());
  std::optional<int> failed;
  const auto compareAt = [&](int64_t position) {
    const auto name = lastNameAt(view, position);
    if (!name) {
      failed = 0;
      return 0;
    }
    return stringManager_->strNCaselessCompare(text.c_str(), name->c_str(), n);
  };
  int64_t lo = run.first;
  int64_t hi = run.last;
  int64_t hit = -1;
  while (lo <= hi) {
    const int64_t mid = lo + (hi - lo + 1) / 2;
    const int c = compareAt(mid);
    if (failed) return std::nullopt;
    if (c == 0) {
      hit = mid;
      break;
    }
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  if (hit < 0) return std::nullopt;
  // Runs the same leftmost and rightmost search as findRun, over view positions. An unreadable or
  // out-of-order name gives no range and no log line.
  Range range{lo, hi};
  for (int64_t high = hit; range.first < high;) {
    const int64_t mid = range.first + (high - range.first) / 2;
    const int c = compareAt(mid);
    if (failed || c < 0) return std::nullopt;  // unreadable or out of order
    if (c == 0) high = mid;
    else range.first = mid + 1;
  }
  for (int64_t low = hit; low < range.last;) {
    const int64_t mid = low + (range.last - low + 1) / 2;
    const int c = compareAt(mid);
    if (failed || c > 0) return std::nullopt;
    if (c == 0) low = mid;
    else range.last = mid - 1;
  }
  return range;
}

bool DatabaseSearcher::recordMatchesTreoLookup(int64_t position, std::string_view treoLookupStr) {
  if (treoLookupStr.empty()) return false;
  const auto view = db_->getView();
  RecordPacked record;
  if (!db_->getActualRawRecord(view->actualRecordNum(position), record)) return false;
  const std::string text(treoLookupStr);
  const std::string lastName = db_->getLastNameRaw(record);
  const int n = static_cast<int>(text.size());
  // First case: the last name starts with the text. The lowered first letter is checked against
  // text[0], which is expected to be lower-case, before the full caseless prefix compare.
  if (!lastName.empty() && stringManager_->toLowerChar(static_cast<uint8_t>(lastName[0])) ==
                               static_cast<uint8_t>(text[0]) &&
      stringManager_->strNCaselessCompare(text.c_str(), lastName.c_str(), n) == 0) {
    return true;
  }
  // Second case: the text is an initial followed by the start of the last name, so "jsmith" meets
  // John Smith. Sort order 1 takes the spouse's initial when a non-empty spouse name is stored.
  std::string initialOf = db_->getFirstNameRaw(record);
  if (view->sortOrder() == 1 && record.spouseNameOffset() != 0) {
    if (std::string spouse = db_->getSpouseNameRaw(record); !spouse.empty()) initialOf = std::move(spouse);
  }
  return !initialOf.empty() &&
         stringManager_->toLowerChar(static_cast<uint8_t>(initialOf[0])) == static_cast<uint8_t>(text[0]) &&
         stringManager_->strNCaselessCompare(text.c_str() + 1, lastName.c_str(), n - 1) == 0;
}

bool DatabaseSearcher::seekTreoMatchRecord(std::string_view text, int64_t* indexP, int64_t offset, int direction) {
  if (!indexP || (direction != 1 && direction != -1)) return false;
  const std::string lookup = stringManager_->unicodeToCStringLower(text);
  // whole holds the view positions whose last name starts with the text. rest holds those whose
  // last name starts with the text after its first character, the initial form. Either may be
  // missing.
  const std::optional<Range> whole = findLastNameRange(lookup);
  const std::optional<Range> rest =
      lookup.size() >= 2 ? findLastNameRange(std::string_view(lookup).substr(1)) : std::nullopt;
  if (!whole && !rest) return false;
  Range earlier = whole ? *whole : *rest;
  Range later = rest ? *rest : *whole;
  // earlier and later are the two ranges ordered by start; with only one range, both are that
  // range.
  if (later.first < earlier.first) std::swap(earlier, later);

  const int64_t count = db_->getNumRecords();
  // offset is how many matching records to move past. An offset of 0 or less asks for the nearest
  // match and tests the start position itself on the first round.
  const int64_t wanted = offset <= 0 ? 1 : offset;
  int64_t q = *indexP;
  int64_t counted = 0;
  for (bool firstRound = true; counted < wanted; firstRound = false) {
    if (direction > 0) {
      if (q > later.last) return false;
      if (q < earlier.first) q = earlier.first - 1;
    } else {
      if (q < earlier.first) return false;
      if (q > later.last) q = later.last + 1;
    }
    // Jumps across the gap between the ranges and onto their outer ends, so only positions inside
    // them are tested. Example: with ranges 10-20 and 40-50, moving forward from 25 lands on 40.
    if (q > earlier.last && q < later.first) q = direction > 0 ? later.first - 1 : earlier.last + 1;
    q += firstRound && offset <= 0 ? 0 : direction;
    if (q < 0 || q >= count) return false;
    if (recordMatchesTreoLookup(q, lookup)) ++counted;
  }
  *indexP = q;
  return true;
}

int32_t DatabaseSearcher::seekVisibleRecord(int64_t* position, int64_t offset, int direction) const {
  const int64_t count = db_->getNumRecords();
  int64_t at = *position < 0 ? -1 : *position;
  const int64_t steps = std::max<int64_t>(offset, 0);
  if (direction > 0) {
    if (at >= count) return kSeekAtEnd;
    // Example: with 10 records, moving forward 3 from position 7 reaches 10, which gives
    // kSeekOutOfView and leaves *position at 7.
    if (at + steps >= count) return kSeekOutOfView;
    *position = at + steps;
  } else {
    // Any direction that is not positive moves backward, starting at most from the last record; a
    // negative offset counts as 0.
    if (at >= count) at = count - 1;
    if (at - steps < 0) return kSeekOutOfView;
    *position = at - steps;
  }
  return kSeekOk;
}

}  // namespace kestrova
