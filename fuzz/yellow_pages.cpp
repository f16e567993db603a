// Yellow Pages: the category table with its names, and the index pairs.
#include "engine/YellowPagesCategoryReader.h"
#include "engine/YellowPagesIndex.h"
#include "fuzz/FuzzFileSet.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  // The second file holds the category names and is later read again as the index.
  const kestrova::fuzz::FuzzFileSet files(data, size, {"yp-table", "yp-names"});
  if (auto reader = kestrova::YellowPagesCategoryReader::open(files.path(0), files.path(1), nullptr)) {
    // The walk starts from the children that getChildrenList returns for -1.
    std::vector<kestrova::YellowPagesCategory> queue = reader->getChildrenList(-1);
    // Walk the tree a little way down, naming what is found.
    for (size_t i = 0; i < queue.size() && i < 64; ++i) {
      const int32_t code = queue[i].getCode();
      // Kinds 1 to 4 are passed as they stand.
      for (int kind = 1; kind <= 4; ++kind) reader->getCategoryNameFromCode(code, kind);
      for (const auto& child : reader->getChildrenList(code)) queue.push_back(child);
    }
    for (int32_t index = -1; index <= static_cast<int32_t>(reader->getCount()) && index < 64; ++index) {
      reader->getCategoryNameFromIndex(index, 4);
      // The code found for an index is looked up again to get its index back.
      reader->getCategoryIndex(reader->getCategoryCodeFromIndex(index));
    }
    // A second negative parent, -3.
    reader->getChildrenList(-3);
  }
  // The names file is opened a second time as a YellowPagesIndex.
  kestrova::YellowPagesIndex index(files.path(1));
  // Pairs -1 through the size reach both ends just outside the index; 64 caps the loop.
  for (int64_t pair = -1; pair <= index.getSize() && pair < 64; ++pair) {
    index.getCategoryIndexAt(pair);
    index.getRecordIndexAt(pair);
  }
  return 0;
}
