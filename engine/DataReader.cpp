/*
 * Base for the location file readers. It opens a file through FileReader, keeps an optional
 * StringManager for decoding text, and offers little-endian number decoding. Its failure helpers
 * log the problem, fill *error with a LocationFileError and return false, so subclass init code
 * can simply write return fail...(error).
 */
#include "engine/DataReader.h"

#include "engine/LocationFileError.h"
#include "engine/PinnedFolder.h"
#include "platform/foundation/Log.h"

#include <cstring>

namespace kestrova {

namespace {

// The identity code page, for readers built without a location's tables.
const StringManager& identityStringManager() {
  // Built on first use and shared by every reader that was given no string manager.
  static const StringManager manager;
  return manager;
}

}  // namespace

DataReader::~DataReader() = default;

bool DataReader::init(const std::string& path, std::shared_ptr<const StringManager> stringManager, Error* error) {
  // Stored before the open, so the manager is set even when opening the file fails.
  stringManager_ = std::move(stringManager);
  // On failure, fileHandleForReadingAtPath fills *error; this code only adds the log line.
  fileReader_ = FileReader::fileHandleForReadingAtPath(path, error);
  if (!fileReader_) {
    Log::error("Cannot open {} file for reading", PinnedFolder::shownPath(path));
    return false;
  }
  return true;
}

bool DataReader::failFormat(std::string_view reason, Error* error) {
  Log::error("{}", reason);
  setError(error, LocationFileError::formatViolation(reason));
  return false;
}

bool DataReader::failTruncated(Error* error) const {
  setError(error, LocationFileError::truncated(fileReader_->path()));
  return false;
}

bool DataReader::failShortRead(std::string_view reason, Error* error) const {
  // A read that came back short means the file is truncated; any other failure is reported as a
  // format violation with the given reason.
  return fileReader_->hasReadShort() ? failTruncated(error) : failFormat(reason, error);
}

// True when no read came back short; otherwise it records the truncated error and returns false.
bool DataReader::readWhole(Error* error) const { return !fileReader_->hasReadShort() || failTruncated(error); }

uint16_t DataReader::readUnsignedShort(const uint8_t* bytes) {
  // Little-endian: the bytes 0x34 0x12 give 0x1234.
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t DataReader::readInteger(const uint8_t* bytes, size_t size) {
  if (size != 4) {
    Log::error("Integer must be four bytes!");
    return 0;
  }
  return readNumber(bytes, 4);
}

uint64_t DataReader::readLongLong(const uint8_t* bytes, size_t size) {
  if (size != 8) {
    Log::error("Long must be eight bytes!");
    return 0;
  }
  // The low word comes first: the eight bytes are read as two little-endian u32 values, and the
  // second is shifted into the high half.
  return static_cast<uint64_t>(readNumber(bytes, 4)) | (static_cast<uint64_t>(readNumber(bytes + 4, 4)) << 32);
}

uint32_t DataReader::readNumber(const uint8_t* bytes, size_t size) {
  if (size > 4) {
    Log::error("Number cannot be larger than four bytes!");
    return 0;
  }
  uint32_t value = 0;
  // Byte i is shifted left by 8*i: the bytes 01 02 03 give 0x030201, and size 0 gives 0.
  for (size_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return value;
}

std::vector<uint32_t> DataReader::readIntegerArray(const uint8_t* bytes, size_t size) {
  if (size <= 3) {
    Log::error("Invalid Integer Array!");
    return {};
  }
  // Trailing bytes that do not make a whole integer are dropped: size 10 gives 2 values.
  std::vector<uint32_t> values(size / 4);
  for (size_t i = 0; i < values.size(); ++i) values[i] = readNumber(bytes + 4 * i, 4);
  return values;
}

std::vector<uint8_t> DataReader::readUnsignedCharArray(const uint8_t* bytes, size_t size) {
  return std::vector<uint8_t>(bytes, bytes + size);
}

std::string DataReader::readString(const uint8_t* bytes, size_t size) const {
  // Without a location's string manager, the text is converted through the identity code page.
  const StringManager& manager = stringManager_ ? *stringManager_ : identityStringManager();
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  return manager.cstringToUnicode(text);
}

}  // namespace kestrova
