#include "engine/CompressedNumberArray.h"

#include "engine/FileReader.h"
#include "engine/LocationFileError.h"
#include "engine/PinnedFolder.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace kestrova {

static_assert(std::endian::native == std::endian::little, "the bit stream is loaded as little-endian words");

namespace {

constexpr size_t kMaxLevels = 8;
constexpr uint8_t kMaxWidth = 32;
// Values of width 0 take no bytes, so their count cannot be checked against
// the file; this bounds what such an array may allocate.
constexpr uint64_t kMaxCountWithoutBits = uint64_t{1} << 24;

struct ArrayHeader {
  uint8_t version = 0;
  uint8_t headerSize = 0;
  uint8_t bigEndian = 0;
  uint8_t levels = 0;
  std::array<uint8_t, kMaxLevels> widths{};
  uint32_t count = 0;
};

ArrayHeader parseHeader(std::span<const uint8_t> body) {
  ArrayHeader header;
  header.version = body[0];
  header.headerSize = body[1];
  header.bigEndian = body[2];
  header.levels = body[3];
  std::memcpy(header.widths.data(), body.data() + 4, kMaxLevels);
  std::memcpy(&header.count, body.data() + 12, 4);
  return header;
}

bool fail(std::string_view reason, Error* error) {
  Log::error("{}", reason);
  setError(error, LocationFileError::formatViolation(reason));
  return false;
}

// The 8 bytes at p as a little-endian word; bytes at or past `end` read as 0.
inline uint64_t loadWindow(const uint8_t* p, const uint8_t* end) {
  uint64_t window = 0;
  if (end - p >= 8) {
    std::memcpy(&window, p, 8);
  } else if (end > p) {
    std::memcpy(&window, p, static_cast<size_t>(end - p));
  }
  return window;
}

inline uint32_t maskOf(uint8_t width) { return static_cast<uint32_t>((uint64_t{1} << width) - 1); }

// Checks what every decoder relies on: sane levels and widths, values that
// start within the body, and a count whose bits the body holds.
bool checkLayout(const ArrayHeader& header, size_t bodySize, Error* error) {
  if (header.levels == 0 || header.levels > kMaxLevels) return fail("Invalid number array levels!", error);
  uint64_t bitsPerRound = 0;
  for (size_t level = 0; level < header.levels; ++level) {
    if (header.widths[level] > kMaxWidth) return fail("Invalid number array bit width!", error);
    bitsPerRound += header.widths[level];
  }
  if (header.headerSize > bodySize) return fail("Number array values lie past the end of the file!", error);
  uint64_t bitsNeeded = header.count / header.levels * bitsPerRound;
  for (size_t level = 0; level < header.count % header.levels; ++level) bitsNeeded += header.widths[level];
  const uint64_t bitsHeld = static_cast<uint64_t>(bodySize - header.headerSize) * 8;
  if (bitsNeeded > bitsHeld || (bitsPerRound == 0 && header.count > kMaxCountWithoutBits)) {
    return fail("Number array count exceeds its data!", error);
  }
  return true;
}

// Eight values of width W fill exactly W bytes, so within a group every
// value's byte and shift are constants.
template <uint32_t W, size_t... K>
inline void decodeGroupOfEight(const uint8_t* p, uint32_t* out, std::index_sequence<K...>) {
  constexpr uint32_t mask = static_cast<uint32_t>((uint64_t{1} << W) - 1);
  uint64_t window;
  ((std::memcpy(&window, p + K * W / 8, 8), out[K] = static_cast<uint32_t>(window >> (K * W % 8)) & mask), ...);
}

// One-level arrays: value i is the 8 bytes at bit i x W, shifted and masked.
// The values whose window would reach past the data use a checked load.
template <uint32_t W>
void decodeFixedWidth(const uint8_t* begin, const uint8_t* end, uint32_t* out, size_t count) {
  constexpr uint32_t mask = static_cast<uint32_t>((uint64_t{1} << W) - 1);
  if constexpr (W == 0) {
    std::fill(out, out + count, 0u);
  } else {
    const size_t bytes = static_cast<size_t>(end - begin);
    const size_t unchecked = bytes < 8 ? 0 : std::min(count, ((bytes - 8) * 8 + 7) / W + 1);
    const size_t groups = unchecked / 8;
    for (size_t g = 0; g < groups; ++g) {
      decodeGroupOfEight<W>(begin + g * W, out + g * 8, std::make_index_sequence<8>());
    }
    for (size_t i = groups * 8; i < count; ++i) {
      const uint64_t bit = static_cast<uint64_t>(i) * W;
      out[i] = static_cast<uint32_t>(loadWindow(begin + bit / 8, end) >> (bit % 8)) & mask;
    }
  }
}

using FixedWidthDecoder = void (*)(const uint8_t*, const uint8_t*, uint32_t*, size_t);

template <size_t... W>
constexpr std::array<FixedWidthDecoder, sizeof...(W)> fixedWidthDecoders(std::index_sequence<W...>) {
  return {&decodeFixedWidth<static_cast<uint32_t>(W)>...};
}

constexpr auto kFixedWidthDecoders = fixedWidthDecoders(std::make_index_sequence<kMaxWidth + 1>());

void decodeOneLevel(const uint8_t* p, const uint8_t* end, uint8_t width, std::vector<uint32_t>& values) {
  kFixedWidthDecoders[width](p, end, values.data(), values.size());
}

// Several levels: a sliding 8-byte window, advanced by 4 bytes whenever the
// bit offset passes 32; with widths of at most 32 bits every value then lies
// within the window.
void decodeLevels(const uint8_t* p, const uint8_t* end, const ArrayHeader& header, std::vector<uint32_t>& values) {
  uint64_t window = loadWindow(p, end);
  uint32_t offset = 0;
  size_t level = 0;
  for (uint32_t& value : values) {
    const uint8_t width = header.widths[level];
    if (++level == header.levels) level = 0;
    if (offset > 32) {
      p += 4;
      window = loadWindow(p, end);
      offset -= 32;
    }
    value = static_cast<uint32_t>(window >> offset) & maskOf(width);
    offset += width;
  }
}

}  // namespace

std::optional<std::vector<uint32_t>> CompressedNumberArray::decompressArrayFromFile(const std::string& path,
                                                                                    Error* error) {
  auto reader = FileReader::fileHandleForReadingAtPath(path, error);
  if (!reader) {
    Log::error("Cannot open {} file for reading", PinnedFolder::shownPath(path));
    return std::nullopt;
  }
  const auto body = reader->readBody();
  if (!body) {
    setError(error, LocationFileError::truncated(path));
    return std::nullopt;
  }
  return decompressArray(*body, error);
}

std::optional<std::vector<uint32_t>> CompressedNumberArray::decompressArray(std::span<const uint8_t> body,
                                                                            Error* error) {
  if (body.size() < kHeaderSize) {
    fail("Number array is shorter than its header!", error);
    return std::nullopt;
  }
  const ArrayHeader header = parseHeader(body);
  if (header.bigEndian != 0) {
    fail("Big Endian not supported", error);
    return std::nullopt;
  }
  if (header.version != 1) {
    fail("Wrong Version", error);
    return std::nullopt;
  }
  if (!checkLayout(header, body.size(), error)) return std::nullopt;
  std::vector<uint32_t> values(header.count);
  const uint8_t* packed = body.data() + header.headerSize;
  const uint8_t* end = body.data() + body.size();
  if (header.levels == 1) {
    decodeOneLevel(packed, end, header.widths[0], values);
  } else {
    decodeLevels(packed, end, header, values);
  }
  return values;
}

std::unique_ptr<CompressedNumberArray> CompressedNumberArray::open(const std::string& path, Error* error) {
  std::unique_ptr<CompressedNumberArray> array(new CompressedNumberArray());
  if (!array->init(path, error)) return nullptr;
  return array;
}

bool CompressedNumberArray::init(const std::string& path, Error* error) {
  auto fileReader = FileReader::fileHandleForReadingAtPath(path, error);
  if (!fileReader) {
    Log::error("Cannot open {} file for reading", PinnedFolder::shownPath(path));
    return false;
  }
  // Read whole at opening: the record index is consulted for every record
  // decoded, and its packed bits are no larger than the decoded entries.
  auto read = fileReader->readBody();
  if (!read) {
    setError(error, LocationFileError::truncated(path));
    return false;
  }
  std::span<const uint8_t> body = *read;
  if (body.size() < kHeaderSize) return fail("Number array is shorter than its header!", error);
  const ArrayHeader header = parseHeader(body);
  if (header.bigEndian != 0) return fail("Big Endian not supported", error);
  if (header.version != 1) return fail("Wrong Version!", error);
  if (header.levels != 1) return fail("Multi-level Compressed Array is supported only in static method!", error);
  if (!checkLayout(header, body.size(), error)) return false;
  headerSize_ = header.headerSize;
  levels_ = header.levels;
  bitsPerValue_ = header.widths[0];
  count_ = header.count;
  mask_ = maskOf(bitsPerValue_);
  read->erase(read->begin(), read->begin() + headerSize_);
  packed_ = std::move(*read);
  return true;
}

uint32_t CompressedNumberArray::get(int32_t index) const {
  if (static_cast<uint32_t>(index) >= count_) return kAbsent;
  const uint64_t bit = static_cast<uint64_t>(static_cast<uint32_t>(index)) * bitsPerValue_;
  const uint8_t* end = packed_.data() + packed_.size();
  const uint64_t window = loadWindow(packed_.data() + bit / 8, end);
  return static_cast<uint32_t>(window >> (bit % 8)) & mask_;
}

}  // namespace kestrova
