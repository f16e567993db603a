/*
 * Scans the locations firstDbIndex_ to lastDbIndex_, including both ends, one at a time, and tests
 * every record of each against the typed text. main() classifies the text once, then opens each
 * location in turn. performSearch() builds lower-cased words and a digit string from the text,
 * then tests each record by name, by phone, or both, depending on the type. Each hit is turned
 * into a SearchResultData, appended under resultsMutex_, counted in resultCount_ and reported to
 * the delegate. Cancellation is checked before every record and after every location.
 */
#include "engine/SearchOperation.h"

#include "engine/RecordClass.h"
#include "platform/foundation/Log.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <string_view>

namespace kestrova {
namespace {

// The name fields a typed word is tried against, in order.
enum SearchedName { kSearchedLastName, kSearchedCompanyName, kSearchedFirstName, kSearchedSpouseName, kSearchedNameCount };

// False both when the pattern or matcher cannot be built and when nothing is found, so a broken
// pattern reads as no match.
bool regexFinds(const icu::UnicodeString& pattern, const icu::UnicodeString& text, uint32_t flags = 0) {
  UErrorCode status = U_ZERO_ERROR;
  icu::RegexMatcher matcher(pattern, text, flags, status);
  if (U_FAILURE(status)) return false;
  const bool found = matcher.find(status);
  return U_SUCCESS(status) && found;
}

icu::UnicodeString lowerCasedUnicode(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  text.toLower(icu::Locale::getRoot());
  return text;
}

// The parts between single white-space or line-end characters; empty parts
// count.
std::vector<icu::UnicodeString> splitAtWhiteSpace(const icu::UnicodeString& text) {
  // Starts with one empty part, so "a  b" gives "a", "" and "b", and an empty text gives one empty
  // part.
  std::vector<icu::UnicodeString> parts(1);
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    if (u_isUWhiteSpace(c)) parts.emplace_back();
    else parts.back().append(c);
    i += U16_LENGTH(c);
  }
  return parts;
}

bool someWordStartsWith(const icu::UnicodeString& name, const icu::UnicodeString& prefix) {
  // An empty typed word, such as one produced by two blanks in a row, starts no name word.
  if (prefix.isEmpty()) return false;
  for (const icu::UnicodeString& part : splitAtWhiteSpace(name))
    if (part.startsWith(prefix)) return true;
  return false;
}

}  // namespace

SearchOperation::SearchOperation(std::string searchString, int64_t startDbIndex, int64_t endDbIndex, int32_t searchId,
                                 std::shared_ptr<const ContactsDBController> registry)
    : searchString_(std::move(searchString)),
      firstDbIndex_(startDbIndex),
      lastDbIndex_(endDbIndex),
      currentDbIndex_(startDbIndex),
      searchOperationId_(searchId),
      registry_(registry ? std::move(registry) : ContactsDBController::getController()) {}

int32_t SearchOperation::typeOfSearchString(const std::string& text) {
  const icu::UnicodeString typed = icu::UnicodeString::fromUTF8(text);
  // N chars of the set, with N the UTF-16 length of the text, can only be found by covering the
  // whole text. Example: "(555)" has length 5 and matches "[0-9()-]{5}+", while "555a" does not.
  const icu::UnicodeString whole = icu::UnicodeString::fromUTF8("[0-9()-]{" + std::to_string(typed.length()) + "}+");
  if (!regexFinds(whole, typed, UREGEX_CASE_INSENSITIVE)) return kTextSearch;
  // Six digits, "(" followed by three digits, or three digits followed by "-". Example: "(555)" is
  // a phone search, while "12-34" is text or phone.
  for (const char* start : {"^([0-9][0-9][0-9][0-9][0-9][0-9])", "^([(][0-9][0-9][0-9])", "^([0-9][0-9][0-9][-])"}) {
    if (regexFinds(icu::UnicodeString::fromUTF8(start), typed, UREGEX_CASE_INSENSITIVE)) return kPhoneSearch;
  }
  return kTextOrPhoneSearch;
}

std::vector<SearchResultData> SearchOperation::searchResults() const {
  std::lock_guard lock(resultsMutex_);
  return searchResults_;
}

std::vector<SearchResultData> SearchOperation::searchResults(size_t first, size_t count) const {
  std::lock_guard lock(resultsMutex_);
  if (first >= searchResults_.size()) return {};
  // Taking the smaller of count and the rows left keeps first + count from overflowing. Example:
  // with 10 rows, first 8 and count 5 give rows 8 and 9.
  const size_t end = first + std::min(count, searchResults_.size() - first);
  return {searchResults_.begin() + static_cast<std::ptrdiff_t>(first),
          searchResults_.begin() + static_cast<std::ptrdiff_t>(end)};
}

void SearchOperation::main() {
  {
    std::lock_guard lock(resultsMutex_);
    searchResults_.clear();
    resultCount_ = 0;
  }
  setSearchStringType();
  currentDbIndex_ = firstDbIndex_;
  // The results are cleared before this check, so an empty range or an operation cancelled before
  // it starts ends with no results.
  if (lastDbIndex_ < firstDbIndex_ || isCancelled() || !registry_) return;
  for (;;) {
    // Releasing first means two locations are never open at once.
    currentDb_.reset();  // the previous location goes before the next opens
    currentDb_ = ContactsDBController::openDatabaseDirect(*registry_, currentDbIndex_).db;
    // A location that cannot be opened is skipped, and the loop moves on to the next one.
    if (currentDb_) performSearch();
    // The saved index is tested after the increment, so lastDbIndex_ itself is searched and the
    // loop ends right after it.
    const int64_t searched = currentDbIndex_++;
    if (searched >= lastDbIndex_ || isCancelled()) break;
  }
  currentDb_.reset();
}

void SearchOperation::performSearch() {
  // The words and their caches are local to one location, because name offsets mean something only
  // within their own location.
  std::vector<Word> words;
  for (icu::UnicodeString& part : splitAtWhiteSpace(lowerCasedUnicode(searchString_))) {
    words.push_back(Word{std::move(part), {}});
  }
  std::string digits;
  // In a phone or text-or-phone search the text holds only digits and "()-", so what is left is
  // digits alone.
  for (char c : searchString_)
    if (c != '-' && c != '(' && c != ')') digits.push_back(c);

  // A text-or-phone search (type 3) matches a record by either names or phone.
  const bool byName = searchStringType_ != kPhoneSearch;
  const bool byPhone = searchStringType_ != kTextSearch;
  RecordPacked record;
  for (int64_t n = 0; n < currentDb_->getMaxRecords(); ++n) {
    if (isCancelled()) return;
    if (!currentDb_->getActualRawRecord(n, record)) continue;
    if ((byName && namesMatch(record, words)) || (byPhone && phoneMatches(record, digits))) addResult(n);
  }
}

bool SearchOperation::namesMatch(const RecordPacked& record, std::vector<Word>& words) const {
  for (Word& word : words) {
    bool matched = false;
    // Fields are tried in the order last, company, first, spouse, stopping at the first that has a
    // word starting with this typed word.
    for (int field = 0; field < kSearchedNameCount && !matched; ++field) matched = nameStartsWith(record, field, word);
    if (!matched) return false;
  }
  return true;
}

// Each distinct name text is split and compared once per word.
bool SearchOperation::nameStartsWith(const RecordPacked& record, int field, Word& word) const {
  const uint32_t offset = field == kSearchedLastName      ? record.lastNameOffset()
                          : field == kSearchedCompanyName ? record.companyNameOffset()
                          : field == kSearchedFirstName   ? record.firstNameOffset()
                                                          : record.spouseNameOffset();
  // Records that share a name offset share the answer. The false placeholder is replaced below on
  // first sight, so a later record with the same offset skips the string read and the split.
  auto [entry, fresh] = word.caches[field].try_emplace(offset, false);
  if (fresh) {
    const std::string name = field == kSearchedLastName      ? currentDb_->getLastName(record)
                             : field == kSearchedCompanyName ? currentDb_->getCompanyName(record)
                             : field == kSearchedFirstName   ? currentDb_->getFirstName(record)
                                                             : currentDb_->getSpouseName(record);
    entry->second = someWordStartsWith(lowerCasedUnicode(name), word.text);
  }
  return entry->second;
}

// Phone 1 is tested only when phone 0 is there. An empty digit text is
// found in no number.
bool SearchOperation::phoneMatches(const RecordPacked& record, const std::string& digits) const {
  if (digits.empty()) return false;
  for (int phone = 0; phone < RecordPacked::kMaxPhones; ++phone) {
    const uint64_t number = currentDb_->readPhoneNumber(record, phone);
    // A zero number ends the list: the phones after it are not read.
    if (number == 0) return false;
    // Example: digits "5551" are found in 2125551234 because "2125551234" contains them.
    if (std::to_string(number).find(digits) != std::string::npos) return true;
  }
  return false;
}

void SearchOperation::addResult(int64_t record) {
  // Built before taking the lock, so reading the listing does not hold up a reader of the results.
  SearchResultData result = createSearchResultDataForMatchWithIndex(record);
  {
    std::lock_guard lock(resultsMutex_);
    searchResults_.push_back(std::move(result));
    // The count is set after the push and under the lock, so a reader that sees n can always copy
    // at least n rows.
    resultCount_ = searchResults_.size();
  }
  // Called outside the lock on this operation's thread, once per result.
  if (delegate_) delegate_->searchResultsUpdated();
}

SearchResultData SearchOperation::createSearchResultDataForMatchWithIndex(int64_t record) const {
  SearchResultData result;
  result.dbIndex = currentDbIndex_;
  result.recordIndex = static_cast<int32_t>(record);
  result.databaseName = currentDb_->getDatabaseDisplayName();
  RecordClass listing;
  // An unreadable listing still yields a row with its location, record index and location name,
  // and listingDbId keeps -1.
  if (!currentDb_->getActualRecord(record, listing)) return result;
  result.listingDbId = listing.listingDbId();
  // The spouse shows only beside a first name.
  std::string given = listing.firstName();
  // Example: first "Ann" with spouse "Bob" gives "Ann & Bob", while a spouse with no first name is
  // dropped.
  if (!given.empty() && !listing.spouseName().empty()) given += " & " + listing.spouseName();
  result.fullName = RecordClass::joinedWithDash(RecordClass::joinedWithComma(listing.lastName(), given),
                                                listing.companyName());
  result.phoneNumber = listing.getFormattedPhoneString(0, false).value_or("");
  // Example: a display style of 3 sets both bold and italic.
  result.boldIndicator = (listing.displayStyle() & 1) != 0;
  result.italicIndicator = (listing.displayStyle() & 2) != 0;
  return result;
}

}  // namespace kestrova
