#include "browse/SearchResultRanker.h"

#include "browse/SearchText.h"
#include "platform/foundation/AsciiText.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <unordered_set>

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
  return {};
}

// The typed words as a field's rank asks about them: does the field begin
// with the first word, or else with any later one? The later ones are looked
// up by the field's beginnings, so a field costs its own length however many
// words were typed (a pasted page of text included).
class TypedWords {
 public:
  // REQUIRES: `words` outlives this object.
  explicit TypedWords(const std::vector<std::string>& words) {
    if (!words.empty()) first_ = words.front();
    for (size_t k = 1; k < words.size(); ++k) {
      if (words[k].empty()) continue;  // an empty word matches nothing
      later_.insert(words[k]);
      longestLater_ = std::max(longestLater_, words[k].size());
    }
  }

  int32_t fieldRank(std::string_view field, int place) const {
    if (field.empty()) return 0;
    if (SearchText::beginsWith(field, first_)) return int32_t{1} << (30 - 2 * place);
    const size_t longest = std::min(longestLater_, field.size());
    for (size_t length = 1; length <= longest; ++length) {
      if (later_.count(field.substr(0, length)) != 0) return int32_t{1} << (29 - 2 * place);
    }
    return 0;
  }

 private:
  std::string_view first_;
  std::unordered_set<std::string_view> later_;
  size_t longestLater_ = 0;
};

}  // namespace

std::array<SearchResultRanker::Field, SearchResultRanker::kFieldCount> SearchResultRanker::fieldOrder(
    int32_t sortOrder) {
  switch (sortOrder) {
    case 1: return {kLastName, kSpouseName, kFirstName, kCompanyName, kStreetName};
    case 3: return {kStreetName, kLastName, kFirstName, kSpouseName, kCompanyName};
    case 4: return {kCompanyName, kLastName, kFirstName, kSpouseName, kStreetName};
    default: return {kLastName, kFirstName, kSpouseName, kCompanyName, kStreetName};
  }
}

int32_t SearchResultRanker::fieldRank(std::string_view field, int place, const std::vector<std::string>& words) {
  return TypedWords(words).fieldRank(field, place);
}

int32_t SearchResultRanker::rank(const std::array<std::string, kFieldCount>& fields,
                                 const std::vector<std::string>& words) {
  const TypedWords typed(words);
  for (int j = 0; j < kFieldCount; ++j) {
    if (const int32_t value = typed.fieldRank(fields[static_cast<size_t>(j)], j)) return value;
  }
  return 0;
}

bool SearchResultRanker::appliesTo(std::string_view searchText) {
  return SearchText::characterCount(SearchText::lowerCase(searchText)) >= 2;
}

bool SearchResultRanker::rankInto(const ListingDB& db, const LocationViewSnapshot& view,
                                  std::span<const int64_t> positions, std::string_view searchText,
                                  const std::array<Field, kFieldCount>& order, std::vector<int64_t>& ranked,
                                  std::vector<int32_t>& ranks, const CancelFlag& cancel) {
  constexpr size_t kCancelEvery = 1024;  // listings between looks at the cancel flag
  const auto words = SearchText::splitAtBlanks(SearchText::lowerCase(searchText));
  const TypedWords typed(words);
  const auto& strings = *db.getStringManager();
  std::string lowered;
  // Plain ASCII fields (most names) are lower-cased byte by byte; any other
  // field is lower-cased as text, as the rule says.
  const auto rankOf = [&](const std::string& raw, int place) -> int32_t {
    if (raw.empty()) return 0;
    if (isAscii(raw)) {
      lowered.resize(raw.size());
      std::transform(raw.begin(), raw.end(), lowered.begin(), asciiLower);
      return typed.fieldRank(lowered, place);
    }
    return typed.fieldRank(SearchText::lowerCase(strings.cstringToUnicode(raw)), place);
  };
  ranks.resize(positions.size());
  RecordPacked record;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (i % kCancelEvery == 0 && cancel && cancel()) return false;
    int32_t value = 0;
    if (db.getActualRawRecord(view.actualRecordNum(positions[i]), record)) {
      // Fields are read one at a time: most listings rank on their first.
      for (int j = 0; j < kFieldCount && value == 0; ++j) {
        value = rankOf(rawField(db, record, order[static_cast<size_t>(j)]), j);
      }
    }
    ranks[i] = value;
  }
  // A rank is 0 or a power of two from 2^21 to 2^30: eleven buckets, filled
  // in view order, give the order of SearchResultsInfo without comparing.
  constexpr int kBuckets = 11;
  const auto bucket = [](int32_t rank) { return rank == 0 ? 0 : std::countr_zero(static_cast<uint32_t>(rank)) - 20; };
  std::array<size_t, kBuckets> next{};
  for (size_t i = 0; i < positions.size(); ++i) ++next[static_cast<size_t>(bucket(ranks[i]))];
  size_t start = 0;
  for (int b = kBuckets - 1; b >= 0; --b) start += std::exchange(next[static_cast<size_t>(b)], start);
  ranked.resize(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) ranked[next[static_cast<size_t>(bucket(ranks[i]))]++] = positions[i];
  return true;
}

std::vector<int64_t> SearchResultRanker::rankResults(const ListingDB& db, std::span<const int64_t> positions,
                                                     std::string_view searchText) {
  return rankResults(db, positions, searchText, fieldOrder(db.getSortOrder()));
}

std::vector<int64_t> SearchResultRanker::rankResults(const ListingDB& db, std::span<const int64_t> positions,
                                                     std::string_view searchText,
                                                     const std::array<Field, kFieldCount>& order) {
  // Equal ranks keep the order given: ascending, they keep the view's.
  std::vector<int64_t> ascending;
  if (!std::is_sorted(positions.begin(), positions.end())) {
    ascending.assign(positions.begin(), positions.end());
    std::sort(ascending.begin(), ascending.end());
    positions = ascending;
  }
  std::vector<int64_t> ranked;
  std::vector<int32_t> ranks;
  rankInto(db, *db.getView(), positions, searchText, order, ranked, ranks);
  return ranked;
}

}  // namespace kestrova
