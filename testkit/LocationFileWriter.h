#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::test {

// Writes the 16-byte prologue every location file starts with, followed by a
// body from one of the body writers (RowFileWriter, TableFileWriter,
// NumberArrayWriter, FlatNumberFileWriter, StringArrayWriter, ...). Every
// field can be set to any value, so tests can write malformed files.
class LocationFileWriter {
 public:
  LocationFileWriter& mark(uint16_t value) { mark_ = value; return *this; }
  LocationFileWriter& version(uint16_t value) { version_ = value; return *this; }
  // Where the body starts; the gap after the prologue is zero-filled.
  LocationFileWriter& headerSize(uint16_t value) { headerSize_ = value; return *this; }
  LocationFileWriter& fileType(uint16_t value) { fileType_ = value; return *this; }
  LocationFileWriter& fileIncrement(uint16_t value) { fileIncrement_ = value; return *this; }
  LocationFileWriter& fileFormat(uint16_t value) { fileFormat_ = value; return *this; }
  // Defaults to the real size of the file.
  LocationFileWriter& fileSize(uint32_t value) { fileSize_ = value; return *this; }

  // Prologue, padding up to the header size, then the body.
  std::string bytes(std::string_view body) const;
  // Writes bytes(body) to the path, creating its folder.
  void write(const std::filesystem::path& path, std::string_view body) const;

  // "<folder>/TTII.dat" with type and increment as upper-case hex.
  static std::filesystem::path path(const std::filesystem::path& folder, uint8_t type, uint8_t increment = 0);
  // Writes raw bytes (e.g. a truncated file) to the path, creating its folder.
  static void writeRaw(const std::filesystem::path& path, std::string_view bytes);

 private:
  uint16_t mark_ = 0xFEFF;
  uint16_t version_ = 0x0100;
  uint16_t headerSize_ = 16;
  uint16_t fileType_ = 0;
  uint16_t fileIncrement_ = 0;
  uint16_t fileFormat_ = 0;
  std::optional<uint32_t> fileSize_;
};

}  // namespace kestrova::test
