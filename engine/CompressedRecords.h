#pragma once

#include "engine/FileReader.h"
#include "engine/RecordPacked.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// One record group file: bit-packed records of equal size whose fields are
// laid out by the group's field descriptor table.
//
// Group header (body offset 0, 16 bytes): u16 mark 0xFEFF, u8 version low,
// u8 version high (1), u16 descriptor table offset, u16 record data offset,
// u16 record size in bits, u16 descriptor count (not relied on), u32 record
// count. Descriptors: u16 field code, u16 width in bits (0-32), u32 base.
//
// Opening checks that every record lies inside the file and that the field
// widths fit the record size, so decoding never reads outside the group.
// Decoding reads the record's bytes with one positional read (through the
// block cache) and then loops over the descriptors without allocation; any
// number of threads may decode at once. A record whose read comes back short
// (the file has become shorter since it was opened) is not decoded.
class CompressedRecords {
 public:
  static constexpr size_t kGroupHeaderSize = 16;
  static constexpr size_t kDescriptorSize = 8;

  // The group, or none (logged unless `failures` says otherwise; the error,
  // when given, holds the reason).
  static std::unique_ptr<CompressedRecords> open(const std::string& path, Error* error = nullptr,
                                                 FileReader::Failures failures = FileReader::Failures::Logged);
  // Logs why the group at `path` could not be opened, as open() does: the
  // reason, and that the file cannot be opened when it is no location file.
  static void logFailure(const std::string& path, const Error& failure);

  // Clears `record` and decodes record `number` into it; false when the number
  // is not below getSize().
  bool getRecord(int64_t number, RecordPacked& record) const;
  std::optional<RecordPacked> getRecord(int64_t number) const;

  uint32_t getSize() const { return size_; }
  uint32_t recordBitsSize() const { return recordBitsSize_; }
  uint32_t dataOffset() const { return dataOffset_; }
  size_t indexCount() const { return descriptors_.size(); }

 private:
  struct Descriptor {
    uint8_t position;  // in the record field table; 0 = not stored
    uint8_t width;
    uint32_t base;
  };

  CompressedRecords() = default;
  bool readHeader(Error* error);
  bool readDescriptors(uint32_t tableOffset, Error* error);
  static bool fail(const char* reason, Error* error);

  std::unique_ptr<FileReader> fileReader_;
  std::vector<Descriptor> descriptors_;
  uint32_t size_ = 0;
  uint32_t recordBitsSize_ = 0;
  uint32_t dataOffset_ = 0;
};

}  // namespace kestrova
