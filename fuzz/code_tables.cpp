// Record code tables: titles, suffixes, link types, city/state/zip with its texts.
#include "engine/CityStateZipReader.h"
#include "engine/LinkTypesReader.h"
#include "engine/SuffixReader.h"
#include "engine/TitlesReader.h"
#include "fuzz/FuzzFileSet.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  const kestrova::fuzz::FuzzFileSet files(data, size, {"codes-table", "codes-text"});
  // The one table file is opened by all four readers in turn, each reading it in its own format.
  const std::string& table = files.path(0);
  // The count itself is one past the last row, so only the out-of-range read is made.
  if (auto titles = kestrova::TitlesReader::open(table, nullptr)) titles->getDataP(titles->getCount());
  // A negative row checks the lower bound.
  if (auto suffixes = kestrova::SuffixReader::open(table, nullptr)) suffixes->getDataP(-1);
  if (auto links = kestrova::LinkTypesReader::open(table, nullptr)) {
    // Rows -1 through the count reach both rows just outside the table; 256 bounds the work.
    for (int64_t row = -1; row <= links->getCount() && row < 256; ++row) {
      links->getLinkType(row);
      links->getLinkClassCode(row);
    }
  }
  if (auto places = kestrova::CityStateZipReader::open(table, files.path(1), nullptr)) {
    places->getDataP(0);
  }
  return 0;
}
