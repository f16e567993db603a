/*
 * Lays out a location file as a 16-byte prologue (six 16-bit fields and a 32-bit size), zero
 * padding up to the header size, then the body.
 */
#include "testkit/LocationFileWriter.h"

#include "testkit/ByteWriter.h"

#include <fmt/core.h>

#include <fstream>

namespace kestrova::test {

std::string LocationFileWriter::bytes(std::string_view body) const {
  // A header size of 32 puts the body at 32 after 16 zero bytes; a size of 8 still puts it at 16.
  const size_t bodyStart = std::max<size_t>(headerSize_, 16);
  ByteWriter out;
  out.u16(mark_).u16(version_).u16(headerSize_).u16(fileType_).u16(fileIncrement_).u16(fileFormat_);
  // Unless overridden, the size is the whole file: for a 100-byte body, 16 + 100 = 116.
  out.u32(fileSize_.value_or(static_cast<uint32_t>(bodyStart + body.size())));
  // A header size below 16 still leaves the whole prologue in place.
  return out.padTo(bodyStart).bytes(body).str();
}

void LocationFileWriter::write(const std::filesystem::path& path, std::string_view body) const {
  writeRaw(path, bytes(body));
}

std::filesystem::path LocationFileWriter::path(const std::filesystem::path& folder, uint8_t type, uint8_t increment) {
  // Type 0x1D and increment 0 give "1D00.dat".
  return folder / fmt::format("{:02X}{:02X}.dat", type, increment);
}

void LocationFileWriter::writeRaw(const std::filesystem::path& path, std::string_view bytes) {
  // A bare file name has no folder to create, and trunc replaces any older contents.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kestrova::test
