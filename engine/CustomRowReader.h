#pragma once

#include "engine/DataReader.h"

#include <cstdint>
#include <span>
#include <string>

namespace kestrova {

// A row file: a body that is one list of tagged items. init hands every item
// to handleData in file order before it returns; afterwards the reader is
// read-only.
//
// Body header: u16 mark 0xFEFF, u16 version (high byte 1), u16 first item
// offset, u16 item header size (4 or more), u16 item count, u16 custom value.
// Each item: u16 tag and u16 data size at the start of its header, then the
// data, padded to a multiple of 4.
class CustomRowReader : public DataReader {
 public:
  static constexpr size_t kHeaderSize = 12;

  uint16_t getVersion() const { return version_; }
  uint16_t getCustomValue() const { return customValue_; }

 protected:
  CustomRowReader() = default;
  // Opens the file, checks the header and walks the items. False, with the
  // file's error or a format violation in *error, when the file is unreadable,
  // breaks the format, or a hook called setFormatViolation.
  bool init(const std::string& path, std::shared_ptr<const StringManager> stringManager, Error* error);

  // One item; `data` holds exactly the item's data size bytes.
  virtual void handleData(uint16_t tag, std::span<const uint8_t> data);
  // Called from a hook: the file is rejected with this reason once the walk ends.
  void setFormatViolation(std::string reason);

 private:
  bool walkItems(std::span<const uint8_t> body, Error* error);

  uint16_t version_ = 0;
  uint16_t customValue_ = 0;
  std::string formatViolation_;
};

}  // namespace kestrova
