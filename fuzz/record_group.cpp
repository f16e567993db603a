// A record group file: its header and descriptor table are checked when it is
// opened, then every record decodes without reading outside the file.
#include "engine/CompressedRecords.h"
#include "fuzz/FuzzFileSet.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  const kestrova::fuzz::FuzzFileSet files(data, size, {"group"});
  if (auto group = kestrova::CompressedRecords::open(files.path(0))) {
    kestrova::RecordPacked record;
    uint64_t sum = 0;
    const int64_t count = std::min<int64_t>(group->getSize(), 4096);
    for (int64_t n = -1; n <= count; ++n) {
      if (group->getRecord(n, record)) sum += record.dbId() + record.getLink(15) + record.getYellowPagesCategory(0);
    }
    if (sum == 1) kestrova::Log::debug("{}", sum);
  }
  return 0;
}
