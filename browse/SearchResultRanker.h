#pragma once

#include "engine/ListingDB.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Puts exact prefix matches first in a word search's results: a listing
// ranks by the first of its name and street fields (in the sort order's
// field order) that begins with a typed word, and within that field the first
// typed word ranks above the others. Higher rank first; equal ranks keep the
// view order.
class SearchResultRanker {
 public:
  // Fields as the ranking numbers them.
  enum Field { kLastName = 0, kFirstName, kSpouseName, kCompanyName, kStreetName };
  static constexpr int kFieldCount = 5;

  // The fields in the order a sort order looks at them.
  static std::array<Field, kFieldCount> fieldOrder(int32_t sortOrder);

  // The rank of one listing: 2^(30 - 2j) for the first typed word, 2^(29 - 2j)
  // for a later one, where j is the place in the field order of the first
  // field that begins with a word; 0 when none does. `fields` are lower-cased,
  // in field order; `words` lower-cased, empty ones matching nothing.
  static int32_t rank(const std::array<std::string, kFieldCount>& fields, const std::vector<std::string>& words);

  // The rank one lower-cased field at place `place` of the field order gives.
  static int32_t fieldRank(std::string_view field, int place, const std::vector<std::string>& words);

  // Whether re-ranking applies to a search text (two characters or more once lower-cased).
  static bool appliesTo(std::string_view searchText);

  // The positions in ranked order. Reads each listing's raw record, and its
  // fields only until one ranks. REQUIRES: positions lie in db's current view.
  static std::vector<int64_t> rankResults(const ListingDB& db, std::span<const int64_t> positions,
                                          std::string_view searchText);
  // The same over a fixed field order instead of the view's sort order's.
  static std::vector<int64_t> rankResults(const ListingDB& db, std::span<const int64_t> positions,
                                          std::string_view searchText, const std::array<Field, kFieldCount>& order);
};

}  // namespace kestrova
