// String array files: header and positional string reads.
#include "engine/StringArrayReader.h"
#include "fuzz/FuzzLocationFile.h"
#include "platform/foundation/Log.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  // One manager is built on the first call and shared by every reader in the process.
  static const auto manager = std::make_shared<kestrova::StringManager>();
  auto reader = kestrova::StringArrayReader::open(kestrova::fuzz::writeLocationFile(data, size, "strings"), manager);
  if (!reader) return 0;
  const int64_t first = reader->getOffsetStart();
  // Numbers start two below the first offset and run 512 past it, reaching both sides of the
  // start.
  for (int64_t number = first - 2; number < first + 512; ++number) {
    reader->getData(number);
    reader->get(number);
  }
  // The extreme values and 0xFFFFFFFF test how the reader bounds a number it is given.
  reader->get(INT64_MIN);
  reader->get(INT64_MAX);
  reader->get(0xFFFFFFFF);
  return 0;
}
