#include "engine/LocationView.h"

#include "engine/CompressedNumberArray.h"
#include "engine/ListingDB.h"
#include "engine/PinnedFolder.h"
#include "engine/YellowPagesIndex.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <numeric>

namespace kestrova {
namespace {

constexpr uint32_t kAbsent = 0xFFFFFFFF;

// Sorted and reverse index file types of sort orders 1-4.
constexpr uint8_t kSortedFileTypes[] = {0, 0x12, 0x16, 0x14, 0x1B};
constexpr uint8_t kReversedFileTypes[] = {0, 0x13, 0x17, 0x15, 0x1C};

}  // namespace

// A filtered or searched view under construction: positions appended one by
// one, the reverse array covering every record.
struct LocationView::ViewBuilder {
  explicit ViewBuilder(uint32_t maxRecords) : reversed(maxRecords, kAbsent) {}
  void add(uint32_t record) {
    if (record >= reversed.size()) return;
    reversed[record] = static_cast<uint32_t>(index.size());
    index.push_back(record);
  }
  std::vector<uint32_t> index;
  std::vector<uint32_t> reversed;
};

LocationView::LocationView(const ListingDB& db)
    : db_(db), maxRecords_(static_cast<uint32_t>(std::max(db.getMaxRecords(), 0))) {
  auto identity = std::make_shared<std::vector<uint32_t>>(maxRecords_);
  std::iota(identity->begin(), identity->end(), 0u);
  defaultIndex_ = std::move(identity);
  current_ = std::make_shared<LocationViewSnapshot>(defaultIndex_, defaultIndex_, maxRecords_, 0, kNoFilter, 0);
}

LocationView::~LocationView() = default;

std::shared_ptr<const LocationViewSnapshot> LocationView::snapshot() const {
  std::lock_guard lock(publishMutex_);
  return current_;
}

// The replaced view is freed after the lock is released, unless a reader
// still holds it.
void LocationView::publish(std::shared_ptr<const LocationViewSnapshot> view) {
  std::lock_guard lock(publishMutex_);
  current_.swap(view);
}

void LocationView::setSortOrder(int32_t sortOrder) { setSortFilterOrder(sortOrder, snapshot()->filter(), 0, false); }

void LocationView::setFilter(int32_t filter) { setSortFilterOrder(snapshot()->sortOrder(), filter, 0, false); }

void LocationView::setSortFilterOrder(int32_t sortOrder, int32_t filter, int64_t yellowPagesCategory, bool force) {
  clearSearchedList();  // a searched list never survives a rebuild
  std::lock_guard lock(changeMutex_);
  int32_t order = yellowPagesCategory != 0 ? 0 : sortOrder % kSortOrders;
  const int32_t effectiveFilter = yellowPagesCategory != 0 ? kYellowPagesFilter : filter;
  const auto current = snapshot();
  if (!force && order == current->sortOrder() && effectiveFilter == current->filter() &&
      yellowPagesCategory == current->yellowPagesCategory()) {
    return;
  }
  if (order < 0) order = 0;
  const SortFiles base = baseView(order);
  const int64_t baseCount = base.sorted ? static_cast<int64_t>(base.sorted->size()) : 0;
  if (effectiveFilter == kNoFilter) {
    publish(std::make_shared<LocationViewSnapshot>(base.sorted, base.reversed, baseCount, order, effectiveFilter,
                                                   yellowPagesCategory));
    return;
  }
  publish(filtered(base, baseCount, order, effectiveFilter, yellowPagesCategory));
}

// The arrays of a sort order, loaded on its first use and kept. An order
// whose sorted index cannot be used is empty and tried again next time.
LocationView::SortFiles LocationView::baseView(int32_t sortOrder) {
  if (sortOrder == 0) return {defaultIndex_, defaultIndex_};
  SortFiles& slot = sortFiles_[sortOrder];
  if (!slot.sorted) slot = loadSortFiles(sortOrder);
  return slot;
}

LocationView::SortFiles LocationView::loadSortFiles(int32_t sortOrder) const {
  SortFiles files;
  const auto sortedPath = db_.getFilePath(kSortedFileTypes[sortOrder]).string();
  auto sorted = CompressedNumberArray::decompressArrayFromFile(sortedPath);
  if (!sorted) return files;
  const bool recordsInRange =
      std::all_of(sorted->begin(), sorted->end(), [&](uint32_t record) { return record < maxRecords_; });
  if (sorted->size() > maxRecords_ || !recordsInRange) {
    Log::error("Sort index {} does not fit the location's {} records", PinnedFolder::shownPath(sortedPath), maxRecords_);
    return files;
  }
  files.sorted = std::make_shared<const std::vector<uint32_t>>(std::move(*sorted));
  const auto reversedPath = db_.getFilePath(kReversedFileTypes[sortOrder]).string();
  auto reversed = CompressedNumberArray::decompressArrayFromFile(reversedPath);
  if (reversed && reversed->size() < maxRecords_) {
    Log::error("Reverse sort index {} is shorter than the location's {} records", PinnedFolder::shownPath(reversedPath),
               maxRecords_);
    reversed.reset();
  }
  if (reversed) files.reversed = std::make_shared<const std::vector<uint32_t>>(std::move(*reversed));
  return files;
}

const YellowPagesIndex& LocationView::yellowPagesIndex() const {
  std::call_once(yellowPagesOnce_, [this] {
    yellowPagesIndex_ = std::make_unique<YellowPagesIndex>(db_.getFilePath(0x51).string());
  });
  return *yellowPagesIndex_;
}

std::pair<int64_t, int64_t> LocationView::yellowPagesRun(int64_t category) const {
  const YellowPagesIndex& entries = yellowPagesIndex();
  const auto categoryAt = [&](int64_t entry) { return static_cast<int64_t>(entries.getCategoryIndexAt(entry)); };
  // Entries are sorted by category index: binary search both ends of the run.
  int64_t low = 0, high = entries.getSize();
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    if (categoryAt(middle) < category) low = middle + 1; else high = middle;
  }
  int64_t end = low;
  while (end < entries.getSize() && categoryAt(end) == category) ++end;
  return {low, end};
}

// Keeps the base view's records of one category, in the base view's order.
// Written without a branch on the category, which is as good as random.
void LocationView::keepCategory(const std::vector<uint32_t>& base, int64_t baseCount, int32_t category,
                                ViewBuilder& view) const {
  const std::vector<uint8_t>& categories = recordCategories();
  view.index.resize(static_cast<size_t>(baseCount));
  size_t kept = 0;
  for (size_t position = 0; position < static_cast<size_t>(baseCount); ++position) {
    const uint32_t record = base[position];
    view.index[kept] = record;
    kept += categories[record] == category;
  }
  view.index.resize(kept);
  for (size_t position = 0; position < kept; ++position) {
    view.reversed[view.index[position]] = static_cast<uint32_t>(position);
  }
}

// REQUIRES: changeMutex_ held.
const std::vector<uint8_t>& LocationView::recordCategories() const {
  if (categories_.empty() && maxRecords_ > 0) {
    const RecordReader& records = db_.getRecordReader();
    categories_.resize(maxRecords_);
    for (uint32_t record = 0; record < maxRecords_; ++record) {
      categories_[record] = static_cast<uint8_t>(records.getCategory(record));
    }
  }
  return categories_;
}

std::shared_ptr<const LocationViewSnapshot> LocationView::filtered(const SortFiles& base, int64_t baseCount,
                                                                   int32_t sortOrder, int32_t filter,
                                                                   int64_t category) const {
  ViewBuilder view(maxRecords_);
  if (filter == kYellowPagesFilter) {
    const YellowPagesIndex& entries = yellowPagesIndex();
    // Without a category every entry is listed, but never more positions
    // than the location has records.
    auto [first, end] = category != 0 ? yellowPagesRun(category) : std::pair<int64_t, int64_t>{0, entries.getSize()};
    view.index.reserve(static_cast<size_t>(std::min<int64_t>(end - first, maxRecords_)));
    for (int64_t entry = first; entry < end && view.index.size() < maxRecords_; ++entry) {
      view.add(entries.getRecordIndexAt(entry));
    }
  } else if (base.sorted) {  // an order without a usable sorted index stays empty
    keepCategory(*base.sorted, baseCount, filter, view);
  }
  const auto count = static_cast<int64_t>(view.index.size());
  return std::make_shared<LocationViewSnapshot>(std::make_shared<const std::vector<uint32_t>>(std::move(view.index)),
                                                std::make_shared<const std::vector<uint32_t>>(std::move(view.reversed)),
                                                count, sortOrder, filter, category);
}

bool LocationView::setSearchedList(std::span<const int64_t> positions) {
  if (positions.size() > maxRecords_) {
    Log::warning("Searched list of {} positions refused: the location has {} records", positions.size(), maxRecords_);
    return false;
  }
  std::lock_guard lock(changeMutex_);
  const auto current = snapshot();
  auto covered = current->covered() ? current->covered() : current;
  ViewBuilder view(maxRecords_);
  view.index.reserve(positions.size());
  for (int64_t position : positions) {
    // Dropping a position would shift every later one, and a screen showing
    // row i at position i would open the wrong listing: refuse the list.
    const int64_t record = covered->actualRecordNum(position);  // -1 for a position outside the view
    if (record < 0) {
      Log::warning("Searched list refused: position {} lies outside the view of {}", position, covered->count());
      return false;
    }
    view.add(static_cast<uint32_t>(record));
  }
  const auto count = static_cast<int64_t>(view.index.size());
  publish(std::make_shared<LocationViewSnapshot>(
      std::make_shared<const std::vector<uint32_t>>(std::move(view.index)),
      std::make_shared<const std::vector<uint32_t>>(std::move(view.reversed)), count, covered->sortOrder(),
      covered->filter(), covered->yellowPagesCategory(), covered));
  return true;
}

bool LocationView::clearSearchedList() {
  std::lock_guard lock(changeMutex_);
  const auto current = snapshot();
  if (!current->covered()) return false;
  publish(current->covered());
  return true;
}

void LocationView::setCurrentRecordNumber(int64_t position) {
  std::lock_guard lock(publishMutex_);
  currentRecordNumber_ = position;
}

int64_t LocationView::getCurrentRecordNumber() const {
  std::lock_guard lock(publishMutex_);
  return currentRecordNumber_ >= 0 && currentRecordNumber_ < current_->count() ? currentRecordNumber_ : 0;
}

// Binary search of the location's records in listing-id order. An entry
// with its top bit set, or a record that does not decode, keeps the last
// comparison.
int64_t LocationView::getIndexForListingDbId(int32_t listingDbId) const {
  const std::span<const uint32_t> records = db_.getListingDbIdIndex();
  if (records.empty()) return -1;
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(records.size()) - 1;
  int64_t middle = high / 2;
  int64_t difference = -1;
  RecordPacked record;
  while (true) {
    const uint32_t entry = records[static_cast<size_t>(middle)];
    if ((entry & 0x80000000u) == 0 && db_.getActualRawRecord(entry, record)) {
      difference = static_cast<int64_t>(ListingDB::getListingDbID(record)) - listingDbId;
      if (difference == 0) return entry;
    }
    if (difference < 1) {
      low = middle + 1;
    } else {
      if (middle < 1) return -1;
      high = middle - 1;
    }
    middle = low + (high - low) / 2;
    if (high < low) return -1;
  }
}

std::vector<int64_t> LocationView::getFilteredYellowPages(int64_t category) const {
  const YellowPagesIndex& entries = yellowPagesIndex();
  const auto [first, end] = yellowPagesRun(category);
  std::vector<int64_t> records;
  for (int64_t entry = first; entry < end; ++entry) {
    const uint32_t record = entries.getRecordIndexAt(entry);
    if (record < maxRecords_) records.push_back(record);
  }
  return records;
}

}  // namespace kestrova
