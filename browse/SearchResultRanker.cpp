/*
 * Re-orders a word search's result positions so that listings whose fields begin with a typed word
 * come first. rankResults reads each position's raw record and walks its fields in the order
 * fieldOrder gives for the sort order, stopping at the first field that ranks. fieldRank turns
 * that field's place and the matching word's index into a power of two. ASCII fields are matched
 * in place; other fields are decoded through the location's string manager and lower-cased first.
 * The pairs are then sorted and only the positions are returned.
 */
#include "browse/SearchResultRanker.h"

#include "browse/SearchText.h"
#include "engine/SearchResultsInfo.h"
#include "platform/foundation/AsciiText.h"

#include <algorithm>

namespace kestrova {

namespace {

// The field's stored bytes (the location's code page; ASCII below 128).
std::string rawField(const ListingDB& db, const RecordPacked& record, SearchResultRanker::Field field) {
  switch (field) {
    case SearchResultRanker::kLastName: return db.getLastNameRaw(record);
    case SearchResultRanker::kFirstName: return db.getFirstNameRaw(record);
    case SearchResultRanker::kSpouseName: return db.getSpouseNameRaw(record);
    case SearchResultRanker::kCompanyName: return db.getCompanyNameRaw(record);
    case SearchResultRanker::kStreetName: return db.getStreetNameRaw(record);
  }
  // Reached only for a value outside the enum; the empty field then ranks 0.
  return {};
}

// beginsWith for an ASCII field against a lower-case ASCII word, without copying.
bool asciiBeginsWith(std::string_view field, std::string_view lowerWord) {
  // An empty word matches nothing, and a field shorter than the word cannot begin with it. Only
  // the field is folded, so the word must already be lower case.
  if (lowerWord.empty() || field.size() < lowerWord.size()) return false;
  for (size_t i = 0; i < lowerWord.size(); ++i) {
    char c = field[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerWord[i]) return false;
  }
  return true;
}

}  // namespace

std::array<SearchResultRanker::Field, SearchResultRanker::kFieldCount> SearchResultRanker::fieldOrder(
    int32_t sortOrder) {
  // Order 1 puts the spouse name before the first name, 3 puts the street first and 4 puts the
  // company first. Any other value, 0 included, uses last, first, spouse, company, street.
  switch (sortOrder) {
    case 1: return {kLastName, kSpouseName, kFirstName, kCompanyName, kStreetName};
    case 3: return {kStreetName, kLastName, kFirstName, kSpouseName, kCompanyName};
    case 4: return {kCompanyName, kLastName, kFirstName, kSpouseName, kStreetName};
    default: return {kLastName, kFirstName, kSpouseName, kCompanyName, kStreetName};
  }
}

int32_t SearchResultRanker::fieldRank(std::string_view field, int place, const std::vector<std::string>& words) {
  if (field.empty()) return 0;
  for (size_t k = 0; k < words.size(); ++k) {
    // Two bits per place keep every field above all later ones. Place 0 gives 2^30 for the first
    // word and 2^29 for a later one, place 1 gives 2^28 and 2^27, and place 4 gives 2^22 and 2^21,
    // all within int32.
    if (SearchText::beginsWith(field, words[k])) return int32_t{1} << (k == 0 ? 30 - 2 * place : 29 - 2 * place);
  }
  return 0;
}

int32_t SearchResultRanker::rank(const std::array<std::string, kFieldCount>& fields,
                                 const std::vector<std::string>& words) {
  for (int j = 0; j < kFieldCount; ++j) {
    if (const int32_t value = fieldRank(fields[static_cast<size_t>(j)], j, words)) return value;
  }
  return 0;
}

bool SearchResultRanker::appliesTo(std::string_view searchText) {
  // Counted in code points, so a single non-ASCII letter stays below the threshold.
  return SearchText::characterCount(SearchText::lowerCase(searchText)) >= 2;
}

std::vector<int64_t> SearchResultRanker::rankResults(const ListingDB& db, std::span<const int64_t> positions,
                                                     std::string_view searchText) {
  return rankResults(db, positions, searchText, fieldOrder(db.getSortOrder()));
}

std::vector<int64_t> SearchResultRanker::rankResults(const ListingDB& db, std::span<const int64_t> positions,
                                                     std::string_view searchText,
                                                     const std::array<Field, kFieldCount>& order) {
  const auto words = SearchText::splitAtBlanks(SearchText::lowerCase(searchText));
  // Decided once for all words: a single non-ASCII word sends every field through the decoding
  // path.
  const bool asciiWords = std::all_of(words.begin(), words.end(), [](const std::string& w) { return isAscii(w); });
  const auto& strings = *db.getStringManager();
  // Plain ASCII fields (most names) compare in place; any other field is
  // lower-cased as text first, as the rule says.
  const auto rankOf = [&](const std::string& raw, int place) -> int32_t {
    if (raw.empty()) return 0;
    if (asciiWords && isAscii(raw)) {
      for (size_t k = 0; k < words.size(); ++k) {
        if (asciiBeginsWith(raw, words[k])) return int32_t{1} << (k == 0 ? 30 - 2 * place : 29 - 2 * place);
      }
      return 0;
    }
    return fieldRank(SearchText::lowerCase(strings.cstringToUnicode(raw)), place, words);
  };
  std::vector<SearchResultsInfo> ranked;
  ranked.reserve(positions.size());
  RecordPacked record;
  for (const int64_t position : positions) {
    int32_t value = 0;
    // A record that cannot be read keeps rank 0 but stays in the results.
    if (db.getRawRecord(position, record)) {
      // Fields are read one at a time: most listings rank on their first.
      for (int j = 0; j < kFieldCount && value == 0; ++j) {
        value = rankOf(rawField(db, record, order[static_cast<size_t>(j)]), j);
      }
    }
    ranked.emplace_back(position, value);
  }
  // The order comes from SearchResultsInfo's comparison over the (position, rank) pairs.
  std::sort(ranked.begin(), ranked.end());
  std::vector<int64_t> result;
  result.reserve(ranked.size());
  for (const auto& info : ranked) result.push_back(info.recordIndex());
  return result;
}

}  // namespace kestrova
