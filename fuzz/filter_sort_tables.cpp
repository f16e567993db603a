// Filter and sort-tab tables, read whole.
#include "engine/FilterReader.h"
#include "engine/SortReader.h"
#include "fuzz/FuzzFileSet.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  // The one file is read first as filters, then as sorts.
  const kestrova::fuzz::FuzzFileSet files(data, size, {"filters"});
  if (auto filters = kestrova::FilterReader::open(files.path(0), nullptr)) {
    // Rows -1 through the count reach one row outside each end.
    for (int i = -1; i <= filters->getCount(); ++i) {
      // getCategoryCode runs only when getDataP returns a row, and it receives the row index.
      if (const kestrova::FilterInfo* filter = filters->getDataP(i)) filter->getCategoryCode(i);
    }
  }
  if (auto sorts = kestrova::SortReader::open(files.path(0), nullptr)) {
    for (int i = -1; i <= sorts->getCount(); ++i) sorts->getDataP(i);
  }
  return 0;
}
