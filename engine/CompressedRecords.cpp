/*
 * Opens a record group file, checks its header and field descriptor table, and decodes single
 * records by bit offset. open reads the header through readHeader, which bounds the record data by
 * the body size before readDescriptors loads and checks the field widths. getRecord then reads
 * only the bytes one record spans and extracts each field with an 8-byte load, adding the
 * descriptor's base. Failures become format-violation or truncation errors, which logFailure
 * reports when the caller wants them logged.
 */
#include "engine/CompressedRecords.h"

#include "engine/DataReader.h"
#include "engine/LocationFileError.h"
#include "engine/PinnedFolder.h"
#include "platform/foundation/Log.h"

#include <array>
#include <cstring>
#include <span>
#include <vector>

namespace kestrova {

namespace {

// The bytes of the longest record (a 16-bit bit size starting at bit 7 of
// its first byte), and 8 bytes of zeros after them, so that every field is
// one unaligned 8-byte load.
constexpr size_t kMaxRecordBytes = (7 + 0xFFFF + 7) / 8;
// Zeros past the record's bytes, so the last field's 8-byte load stays inside the buffer whatever
// its bit position.
constexpr size_t kLoadSlack = 8;

uint64_t load64(const uint8_t* bytes) {
  uint64_t window;
  std::memcpy(&window, bytes, 8);
  return window;  // little-endian host
}

}  // namespace

std::unique_ptr<CompressedRecords> CompressedRecords::open(const std::string& path, Error* error,
                                                           FileReader::Failures failures) {
  Error failure;
  std::unique_ptr<CompressedRecords> group(new CompressedRecords());
  // Opened unlogged so that logFailure, below, writes the only messages, and only when `failures`
  // asks for them.
  group->fileReader_ = FileReader::fileHandleForReadingAtPath(path, &failure, FileReader::Failures::Unlogged);
  if (!group->fileReader_ || !group->readHeader(&failure)) {
    // What a read that came back short left out is missing, not malformed.
    if (group->fileReader_ && group->fileReader_->hasReadShort()) failure = LocationFileError::truncated(path);
    if (failures == FileReader::Failures::Logged) logFailure(path, failure);
    setError(error, std::move(failure));
    return nullptr;
  }
  return group;
}

void CompressedRecords::logFailure(const std::string& path, const Error& failure) {
  const std::string shown = PinnedFolder::shownPath(path);
  // A format violation gives one line naming the file; any other failure logs its message unless
  // it is kCannotOpen, then the cannot-open line.
  if (failure.code == LocationFileError::kFormatViolation) {
    Log::error("{} ({})", failure.message, shown);
    return;
  }
  if (failure.code != LocationFileError::kCannotOpen) Log::error("{}", failure.message);
  Log::error("Cannot open {} file for reading", shown);
}

bool CompressedRecords::fail(const char* reason, Error* error) {
  setError(error, LocationFileError::formatViolation(reason));
  return false;
}

bool CompressedRecords::readHeader(Error* error) {
  std::array<uint8_t, kGroupHeaderSize> header{};
  if (!fileReader_->readExactly(0, header)) return fail("Record group header is truncated!", error);
  const uint8_t* h = header.data();
  if (DataReader::readUnsignedShort(h) != FileReader::kByteOrderMark) {
    return fail("Supports only little endian!", error);
  }
  if (h[3] != 1) return fail("Invalid version!", error);
  const uint32_t tableOffset = DataReader::readUnsignedShort(h + 4);
  dataOffset_ = DataReader::readUnsignedShort(h + 6);
  recordBitsSize_ = DataReader::readUnsignedShort(h + 8);
  size_ = DataReader::readInteger(h + 12, 4);
  const uint64_t bodySize = fileReader_->bodySize();
  // tableOffset not above dataOffset_ keeps the subtraction in readDescriptors from wrapping;
  // dataOffset_ within the body keeps bodySize - dataOffset_ below from wrapping.
  if (tableOffset > dataOffset_ || dataOffset_ > bodySize) {
    return fail("Invalid record group layout!", error);
  }
  // A 32-bit count times a 16-bit size cannot overflow 64 bits. Example: 1000 records of 37 bits
  // need 37000 bits, 4625 bytes after dataOffset_.
  const uint64_t dataBits = static_cast<uint64_t>(size_) * recordBitsSize_;
  if ((dataBits + 7) / 8 > bodySize - dataOffset_) return fail("Record data runs past the end of the file!", error);
  return readDescriptors(tableOffset, error);
}

bool CompressedRecords::readDescriptors(uint32_t tableOffset, Error* error) {
  // The count comes from the gap between table and data, not the header's count; e.g. table at 16,
  // data at 44 gives 28 / 8 = 3 descriptors, the last 4 bytes unused.
  const size_t count = (dataOffset_ - tableOffset) / kDescriptorSize;
  std::vector<uint8_t> table(count * kDescriptorSize);
  if (!fileReader_->readExactly(tableOffset, table)) return fail("Record field descriptors are truncated!", error);
  descriptors_.reserve(count);
  uint64_t totalWidth = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* d = table.data() + i * kDescriptorSize;
    const uint16_t width = DataReader::readUnsignedShort(d + 2);
    if (width > 32) return fail("Field width is more than 32 bits!", error);
    totalWidth += width;
    descriptors_.push_back({RecordPacked::fieldPosition(DataReader::readUnsignedShort(d)),
                            static_cast<uint8_t>(width), DataReader::readInteger(d + 4, 4)});
  }
  // With the data bound from readHeader, this keeps every field's bits inside the bytes getRecord
  // reads for its record.
  if (totalWidth > recordBitsSize_) return fail("Record fields are larger than the record size!", error);
  return true;
}

bool CompressedRecords::getRecord(int64_t number, RecordPacked& record) const {
  if (number < 0 || number >= size_) return false;
  record.clear();
  // Example: data at byte 64, record 3 of 37 bits: bit 512 + 111 = 623, so byte 77, shift 7, and
  // (7 + 37 + 7) / 8 = 6 bytes are read.
  const uint64_t firstBit = static_cast<uint64_t>(dataOffset_) * 8 + static_cast<uint64_t>(number) * recordBitsSize_;
  const size_t shift = static_cast<size_t>(firstBit & 7);
  const size_t length = (shift + recordBitsSize_ + 7) / 8;
  std::array<uint8_t, kMaxRecordBytes + kLoadSlack> bytes;  // only the record's part is written and read
  // The record size is a 16-bit value, so length never exceeds kMaxRecordBytes and the span fits
  // the buffer.
  if (!fileReader_->readExactly(firstBit >> 3, std::span<uint8_t>(bytes.data(), length))) return false;
  std::memset(bytes.data() + length, 0, kLoadSlack);
  size_t bit = shift;
  for (const Descriptor& d : descriptors_) {
    uint32_t value = 0;
    if (d.width > 0) {
      const uint64_t mask = (uint64_t{1} << d.width) - 1;
      // A width of at most 32 at a shift of at most 7 needs at most 39 bits, which lie within one
      // 64-bit load.
      value = static_cast<uint32_t>((load64(bytes.data() + (bit >> 3)) >> (bit & 7)) & mask);
    }
    // The sum is taken in 32 bits, so a value plus base above 0xFFFFFFFF wraps.
    record.setField(d.position, value + d.base);
    bit += d.width;
  }
  return true;
}

std::optional<RecordPacked> CompressedRecords::getRecord(int64_t number) const {
  RecordPacked record;
  if (!getRecord(number, record)) return std::nullopt;
  return record;
}

}  // namespace kestrova
