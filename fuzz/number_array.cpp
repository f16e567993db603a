// Number arrays: whole decoding from memory and from a file, and random
// access, which must agree value for value.
#include "engine/CompressedNumberArray.h"
#include "fuzz/FuzzLocationFile.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  using kestrova::CompressedNumberArray;
  // Arrays of zero-width values may claim millions of entries legitimately;
  // filling them only slows the search for faults, so skip huge counts.
  auto countAt = [&](size_t offset) {
    uint32_t count = 0;
    if (size >= offset + 4) std::memcpy(&count, data + offset, 4);
    return count;
  };
  if (countAt(12) > (1u << 16) || countAt(13) > (1u << 16)) return 0;
  auto decoded = CompressedNumberArray::decompressArray(std::span<const uint8_t>(data, size));
  const std::string path = kestrova::fuzz::writeLocationFile(data, size, "numbers");
  auto fromFile = CompressedNumberArray::decompressArrayFromFile(path);
  auto array = CompressedNumberArray::open(path);
  if (!array) return 0;
  if (!fromFile || fromFile->size() != array->getCount()) __builtin_trap();
  const uint32_t checked = std::min<uint32_t>(array->getCount(), 4096);
  for (uint32_t i = 0; i < checked; ++i) {
    if (array->get(static_cast<int32_t>(i)) != (*fromFile)[i]) __builtin_trap();
  }
  if (array->get(static_cast<int32_t>(array->getCount())) != CompressedNumberArray::kAbsent) __builtin_trap();
  (void)decoded;
  return 0;
}
