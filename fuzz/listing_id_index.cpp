// Listing-id index: any bytes as "ListingIdDbIndex.dat", then look-ups of ids
// taken from the input itself, so that real entries are hit as well as missed.
#include "engine/ListingDbIdToDbIndex.h"
#include "fuzz/FuzzLocationFile.h"
#include "platform/foundation/Log.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  const std::string path = kestrova::fuzz::fuzzFilePath("listing-ids");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const kestrova::ListingDbIdToDbIndex index(path);
  const std::vector<std::string> installed = {"springfield-east", "alpha", ""};
  std::vector<int32_t> ids = {0, 1, -1, 0x7FFFFFE};
  for (size_t offset = 0; offset + 4 <= size && ids.size() < 16; offset += 4) {
    int32_t id;
    std::memcpy(&id, data + offset, sizeof id);
    ids.push_back(id);
  }
  for (const int32_t id : ids) {
    index.getDatabasesForListingId(id, installed);
    index.getDatabaseForListingId(id, std::string("alpha"), installed);
  }
  return 0;
}
