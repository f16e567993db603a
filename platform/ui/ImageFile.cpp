/*
 * Reads a picture's pixel size from the header bytes of a PNG, GIF or JPEG, without decoding it.
 * load checks that the file is regular, not empty and within a size limit, reads it whole, and
 * passes the bytes to pixelSize. pixelSize tries each format in turn. A width or height of zero
 * counts as no picture.
 */
#include "platform/ui/ImageFile.h"

#include <cstdint>
#include <fstream>

namespace kestrova {
namespace {

// 32 × 2^20 bytes; larger files are refused before anything is read.
constexpr uintmax_t MaxImageBytes = 32u << 20;

// Reads `width` bytes from `at` as one big-endian number; callers check the bounds first, e.g.
// bytes 00 00 01 F4 give 500.
uint32_t bigEndian(std::string_view bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Two bytes with the low byte first, the order GIF uses for its screen size.
uint32_t littleEndian16(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8);
}

std::optional<Size> sized(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  return Size{static_cast<float>(width), static_cast<float>(height)};
}

std::optional<Size> pngSize(std::string_view bytes) {
  // Signature, then the IHDR chunk: length, type, width, height.
  if (bytes.size() < 24 || bytes.substr(0, 8) != "\x89PNG\r\n\x1a\n" || bytes.substr(12, 4) != "IHDR") {
    return std::nullopt;
  }
  // The 8-byte signature and IHDR's length and type come first, so the width starts at byte 16 and
  // the height at 20, four bytes each.
  return sized(bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4));
}

std::optional<Size> gifSize(std::string_view bytes) {
  // Width and height follow the 6-byte signature, two bytes each, hence at least 10 bytes.
  if (bytes.size() < 10 || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")) return std::nullopt;
  return sized(littleEndian16(bytes, 6), littleEndian16(bytes, 8));
}

bool isStartOfFrame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<Size> jpegSize(std::string_view bytes) {
  if (bytes.size() < 4 || static_cast<uint8_t>(bytes[0]) != 0xFF || static_cast<uint8_t>(bytes[1]) != 0xD8) {
    return std::nullopt;
  }
  // Walk the segments up to the frame header, which holds the size.
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (static_cast<uint8_t>(bytes[at]) != 0xFF) return std::nullopt;
    const uint8_t marker = static_cast<uint8_t>(bytes[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const uint32_t length = bigEndian(bytes, at + 2, 2);
    // A segment's length counts its own two bytes, so less than 2 is taken as no JPEG.
    if (length < 2) return std::nullopt;
    if (isStartOfFrame(marker)) {
      if (at + 9 > bytes.size()) return std::nullopt;
      // The frame header stores the height before the width, so they are passed to sized in
      // reverse order.
      return sized(bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2));
    }
    // Skips the two marker bytes and then the segment, whose length includes its own two length
    // bytes.
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Size> ImageFile::pixelSize(std::string_view bytes) {
  // Their first bytes differ, so at most one format recognises the bytes.
  if (auto size = pngSize(bytes)) return size;
  if (auto size = gifSize(bytes)) return size;
  return jpegSize(bytes);
}

std::optional<Image> ImageFile::load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const uintmax_t length = std::filesystem::file_size(file, ec);
  if (ec || length == 0 || length > MaxImageBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<size_t>(length), '\0');
  // A short read, such as a file that shrank after it was measured, gives none.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(length))) return std::nullopt;
  auto size = pixelSize(bytes);
  if (!size) return std::nullopt;
  return Image::named(file.filename().string(), *size);
}

}  // namespace kestrova
