#include "engine/CompressedRecords.h"

#include "engine/DataReader.h"
#include "engine/LocationFileError.h"
#include "engine/PinnedFolder.h"
#include "platform/foundation/Log.h"

#include <cstring>

namespace kestrova {

std::unique_ptr<CompressedRecords> CompressedRecords::open(const std::string& path, Error* error) {
  std::unique_ptr<CompressedRecords> group(new CompressedRecords());
  group->fileReader_ = FileReader::fileHandleForReadingAtPath(path, error);
  if (!group->fileReader_) {
    Log::error("Cannot open {} file for reading", PinnedFolder::shownPath(path));
    return nullptr;
  }
  group->body_ = group->fileReader_->body();
  if (!group->readHeader(error)) return nullptr;
  return group;
}

bool CompressedRecords::fail(const char* reason, Error* error) const {
  Log::error("{} ({})", reason, PinnedFolder::shownPath(fileReader_->path()));
  setError(error, LocationFileError::formatViolation(reason));
  return false;
}

bool CompressedRecords::readHeader(Error* error) {
  if (body_.size() < kGroupHeaderSize) return fail("Record group header is truncated!", error);
  const uint8_t* h = body_.data();
  if (DataReader::readUnsignedShort(h) != FileReader::kByteOrderMark) {
    return fail("Supports only little endian!", error);
  }
  if (h[3] != 1) return fail("Invalid version!", error);
  const uint32_t tableOffset = DataReader::readUnsignedShort(h + 4);
  dataOffset_ = DataReader::readUnsignedShort(h + 6);
  recordBitsSize_ = DataReader::readUnsignedShort(h + 8);
  size_ = DataReader::readInteger(h + 12, 4);
  if (tableOffset > dataOffset_ || dataOffset_ > body_.size()) {
    return fail("Invalid record group layout!", error);
  }
  const uint64_t dataBits = static_cast<uint64_t>(size_) * recordBitsSize_;
  if ((dataBits + 7) / 8 > body_.size() - dataOffset_) return fail("Record data runs past the end of the file!", error);
  return readDescriptors(tableOffset, error);
}

bool CompressedRecords::readDescriptors(uint32_t tableOffset, Error* error) {
  const size_t count = (dataOffset_ - tableOffset) / kDescriptorSize;
  descriptors_.reserve(count);
  uint64_t totalWidth = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* d = body_.data() + tableOffset + i * kDescriptorSize;
    const uint16_t width = DataReader::readUnsignedShort(d + 2);
    if (width > 32) return fail("Field width is more than 32 bits!", error);
    totalWidth += width;
    descriptors_.push_back({RecordPacked::fieldPosition(DataReader::readUnsignedShort(d)),
                            static_cast<uint8_t>(width), DataReader::readInteger(d + 4, 4)});
  }
  if (totalWidth > recordBitsSize_) return fail("Record fields are larger than the record size!", error);
  return true;
}

uint64_t CompressedRecords::load64(uint64_t byteOffset) const {
  uint64_t window = 0;
  // Bytes beyond the end of the file read as zero; the opening checks keep
  // every field's own bits inside the file.
  const size_t available = byteOffset < body_.size() ? std::min<size_t>(8, body_.size() - byteOffset) : 0;
  if (available > 0) std::memcpy(&window, body_.data() + byteOffset, available);
  return window;  // little-endian host
}

bool CompressedRecords::getRecord(int64_t number, RecordPacked& record) const {
  if (number < 0 || number >= size_) return false;
  record.clear();
  uint64_t bit = static_cast<uint64_t>(dataOffset_) * 8 + static_cast<uint64_t>(number) * recordBitsSize_;
  for (const Descriptor& d : descriptors_) {
    uint32_t value = 0;
    if (d.width > 0) {
      const uint64_t mask = (uint64_t{1} << d.width) - 1;
      value = static_cast<uint32_t>((load64(bit >> 3) >> (bit & 7)) & mask);
    }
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
