/*
 * Encodes a uniformly mid-grey 8-bit greyscale PNG of the given size with zlib. The output is the
 * signature, an IHDR chunk with the size and format bytes, one IDAT chunk of compressed filtered
 * rows, and an empty IEND. writeTo creates the file's folder first and writes the bytes in binary
 * mode.
 */
#include "testkit/PngWriter.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace kestrova::test {
namespace {

void appendBigEndian(std::string& out, uint32_t value) {
  // PNG stores lengths, sizes and CRCs most significant byte first, so 300 becomes 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Length, type, data, then the CRC of type and data.
void appendPngChunk(std::string& out, const std::string& type, const std::string& data) {
  appendBigEndian(out, static_cast<uint32_t>(data.size()));
  const std::string typed = type + data;
  out += typed;
  // The CRC covers the four type bytes and the data but not the length, as the PNG format
  // requires.
  appendBigEndian(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                   static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string PngWriter::png(uint32_t width, uint32_t height) {
  std::string header;
  appendBigEndian(header, width);
  appendBigEndian(header, height);
  // Bit depth 8 and colour type 0, then compression, filter and interlace methods, all 0.
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit greyscale, no interlace

  // Each row: filter byte 0, then one grey byte per pixel.
  std::string raw;
  // A 2-by-1 picture gives the raw bytes 00 80 80: filter type 0 (none), then one 0x80 byte per
  // pixel.
  for (uint32_t y = 0; y < height; ++y) raw += '\0' + std::string(width, '\x80');
  // compressBound gives the worst-case output size; the buffer is trimmed to the real size once
  // compress reports it.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
               static_cast<uLong>(raw.size())) != Z_OK) {
    throw std::runtime_error("cannot compress the picture");
  }
  packed.resize(packedSize);

  std::string out("\x89PNG\r\n\x1a\n", 8);
  appendPngChunk(out, "IHDR", header);
  appendPngChunk(out, "IDAT", packed);
  appendPngChunk(out, "IEND", "");
  return out;
}

void PngWriter::writeTo(const std::filesystem::path& file, uint32_t width, uint32_t height) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << png(width, height);
}

}  // namespace kestrova::test
