#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrova {

class RecordClass;
struct DetailDisplayTexts;

// The detail screen's rows: one code per row in display order, with the first
// row of each multi-row group. Every present group is followed by a spacer,
// except the last.
struct DetailRowList {
  enum Code : int32_t {
    kSimilarBusiness = 1, kMainPhone = 2, kAlternatePhone = 3, kAddress = 4, kNeighborhood = 5, kEmail = 6,
    kWebsite = 7, kFeedItem = 8, kSpouse = 9, kCompany = 10, kMemo = 11, kCategory = 12, kLink = 13, kMap = 14,
    kSpacer = 15
  };

  std::vector<int32_t> codes;
  int64_t similarBusinessesLinkRowStart = -1;
  int64_t lumoPagesLinksRowStart = -1;
  int64_t categoryRowStart = -1;
  int64_t linkRowStart = -1;

  // The rows of a record (none gives only the groups the counts make).
  static DetailRowList build(const DetailDisplayTexts& texts, const RecordClass* record, size_t similarBusinesses,
                             size_t feedItems, size_t links);
  // The record's category rows: its category indexes up to the first 0, else
  // its category texts (a fetched listing).
  static size_t categoryCount(const RecordClass& record);
  static bool hasCategoryIndexes(const RecordClass& record);

  // The row's index in its group (row - the group's start); -1 outside it.
  static int64_t indexInGroup(size_t row, int64_t groupStart, size_t groupSize);
};

}  // namespace kestrova
