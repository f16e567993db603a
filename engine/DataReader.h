#pragma once

#include "engine/FileReader.h"
#include "engine/StringManager.h"
#include "platform/foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Base of every reader that interprets a location file's body: owns the
// FileReader, knows the location's StringManager and decodes little-endian
// fields.
//
// Subclasses have a protected constructor and a static factory that calls
// init (or the init of CustomRowReader / CustomTableReader) and drops the
// reader when it returns false.
class DataReader {
 public:
  virtual ~DataReader();
  DataReader(const DataReader&) = delete;
  DataReader& operator=(const DataReader&) = delete;

  FileReader& fileReader() const { return *fileReader_; }
  const std::shared_ptr<const StringManager>& stringManager() const { return stringManager_; }

  // Little-endian fields. REQUIRES: `bytes` holds at least `size` bytes.
  static uint16_t readUnsignedShort(const uint8_t* bytes);
  // Logs "Integer must be four bytes!" and gives 0 for any size but 4.
  static uint32_t readInteger(const uint8_t* bytes, size_t size);
  // Logs "Long must be eight bytes!" and gives 0 for any size but 8.
  static uint64_t readLongLong(const uint8_t* bytes, size_t size);
  // Unsigned number of 0-4 bytes; logs "Number cannot be larger than four bytes!" above 4.
  static uint32_t readNumber(const uint8_t* bytes, size_t size);
  // size / 4 little-endian u32; none (and "Invalid Integer Array!") for a size of 3 or less.
  static std::vector<uint32_t> readIntegerArray(const uint8_t* bytes, size_t size);
  static std::vector<uint8_t> readUnsignedCharArray(const uint8_t* bytes, size_t size);
  // The text up to the first zero byte, at most `size` bytes, through the code page.
  std::string readString(const uint8_t* bytes, size_t size) const;

 protected:
  DataReader() = default;
  // Opens the file; false with the file reader's error (and a log line) when
  // it cannot be opened.
  bool init(const std::string& path, std::shared_ptr<const StringManager> stringManager, Error* error);
  // Logs the reason and reports it as a format violation of this file.
  static bool failFormat(std::string_view reason, Error* error);
  // Reports this file as truncated: a read came back short because the file
  // has become shorter since it was opened (the file reader logged it).
  bool failTruncated(Error* error) const;
  // For a read at opening that did not get its bytes: truncated when it came
  // back short (the file has become shorter since it was opened), otherwise
  // a format violation for `reason` (the body as opened is too short).
  bool failShortRead(std::string_view reason, Error* error) const;
  // True when every read so far got its bytes; otherwise reports the file as
  // truncated. Readers that load rows at opening end with it, since a row
  // read that came back short leaves its row empty.
  bool readWhole(Error* error) const;

 private:
  std::unique_ptr<FileReader> fileReader_;
  std::shared_ptr<const StringManager> stringManager_;
};

}  // namespace kestrova
