// In-location banners: the scrambled banner table, its texts and image names.
#include "engine/BannerReader.h"
#include "fuzz/FuzzFileSet.h"
#include "platform/foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The sink discards every message, so rejected input produces no log output.
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  const kestrova::fuzz::FuzzFileSet files(data, size, {"banner-table", "banner-text", "banner-images"});
  auto reader = kestrova::BannerReader::open(files.path(0), files.path(1), files.path(2), nullptr);
  if (!reader) return 0;
  // Rows run from -1 through the count itself, so the rows just below and just above the valid
  // range are both requested; 256 caps the loop.
  for (int64_t row = -1; row <= reader->getCount() && row < 256; ++row) {
    kestrova::Error error;
    if (auto banner = reader->get(row, &error)) banner->description();
  }
  return 0;
}
