/*
 * Turns a record's texts and group sizes into the detail table's flat list of row codes, and
 * records where each multi-row group starts. Groups are appended in display order, each one
 * followed by a spacer, and the final spacer is dropped. For example, a record with only a main
 * phone and an address gives [2, 15, 4, 15, 14]: the phone, a spacer, the address, a spacer and
 * the map row.
 */
#include "detail/DetailRowList.h"

#include "detail/DetailDisplayTexts.h"
#include "engine/RecordClass.h"

namespace kestrova {

// A fetched listing has 0 as its first category index, so its count comes from its category texts
// instead.
bool DetailRowList::hasCategoryIndexes(const RecordClass& record) { return record.yellowPagesCategories()[0] != 0; }

size_t DetailRowList::categoryCount(const RecordClass& record) {
  if (!hasCategoryIndexes(record)) return record.yellowPageCategoryDescs().size();
  size_t count = 0;
  while (count < record.yellowPagesCategories().size() && record.yellowPagesCategories()[count] != 0) ++count;
  return count;
}

// With groupStart 5 and groupSize 3, row 7 gives 2 and row 8 gives -1. An absent group (start -1)
// gives -1 for every row.
int64_t DetailRowList::indexInGroup(size_t row, int64_t groupStart, size_t groupSize) {
  if (groupStart < 0) return -1;
  const int64_t index = static_cast<int64_t>(row) - groupStart;
  return index >= 0 && index < static_cast<int64_t>(groupSize) ? index : -1;
}

DetailRowList DetailRowList::build(const DetailDisplayTexts& texts, const RecordClass* record,
                                   size_t similarBusinesses, size_t feedItems, size_t links) {
  DetailRowList list;
  auto& codes = list.codes;
  // Appends count copies of the code and then a spacer, returning the first row's index. A count
  // of 0 adds nothing and returns -1.
  auto group = [&codes](int32_t code, size_t count) -> int64_t {
    if (count == 0) return -1;
    const auto start = static_cast<int64_t>(codes.size());
    codes.insert(codes.end(), count, code);
    codes.push_back(kSpacer);
    return start;
  };
  auto single = [&group](int32_t code, bool present) { group(code, present ? 1 : 0); };

  list.similarBusinessesLinkRowStart = group(kSimilarBusiness, similarBusinesses);
  // The two phones share one spacer: with both present the list gets 2, 3, 15.
  if (!texts.phoneNumber.empty()) codes.push_back(kMainPhone);
  if (!texts.phoneAlternateNumber.empty()) codes.push_back(kAlternatePhone);
  if (!texts.phoneNumber.empty() || !texts.phoneAlternateNumber.empty()) codes.push_back(kSpacer);
  single(kAddress, !texts.fullAddress.empty());
  single(kNeighborhood, !texts.neighborhood.empty());
  single(kEmail, record && !record->email().empty());
  single(kWebsite, !texts.website.empty());
  list.lumoPagesLinksRowStart = group(kFeedItem, feedItems);
  single(kSpouse, !texts.spouseName.empty());
  single(kCompany, record && !record->companyName().empty());
  single(kMemo, !texts.memo.empty());
  list.categoryRowStart = group(kCategory, record ? categoryCount(*record) : 0);
  list.linkRowStart = group(kLink, links);
  single(kMap, !texts.fullAddress.empty());
  // Removes the spacer after the last group. An empty list stays empty.
  if (!codes.empty()) codes.pop_back();
  return list;
}

}  // namespace kestrova
