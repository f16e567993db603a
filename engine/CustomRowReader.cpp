/*
 * Checks a row file's body header, then walks its tagged items and hands each item's bytes to the
 * subclass's handleData hook in file order. A hook can reject the file through setFormatViolation,
 * but the first reason it gives is only reported after the whole walk has finished, so every item
 * is still visited.
 */
#include "engine/CustomRowReader.h"

#include "platform/foundation/Log.h"

namespace kestrova {

bool CustomRowReader::init(const std::string& path, std::shared_ptr<const StringManager> stringManager,
                           Error* error) {
  if (!DataReader::init(path, std::move(stringManager), error)) return false;
  const auto read = fileReader().readBody();
  if (!read) return failTruncated(error);
  std::span<const uint8_t> body = *read;
  if (body.size() < kHeaderSize) return failFormat("Row file is shorter than its header!", error);
  // The first u16 is read little-endian, so a body written in the other byte order reads as a
  // different value and is rejected here.
  if (readUnsignedShort(body.data()) != FileReader::kByteOrderMark) {
    return failFormat("Only little Endian is supported!", error);
  }
  version_ = readUnsignedShort(body.data() + 2);
  // Only the high byte (the major version) is checked: 0x0103 passes and 0x0201 fails.
  if ((version_ >> 8) != 1) return failFormat("Wrong Version!", error);
  customValue_ = readUnsignedShort(body.data() + 10);
  if (!walkItems(body, error)) return false;
  if (!formatViolation_.empty()) return failFormat(formatViolation_, error);
  return true;
}

bool CustomRowReader::walkItems(std::span<const uint8_t> body, Error* error) {
  // Offsets and sizes are held in 64 bits, so adding an offset to a size cannot wrap around past
  // the body end in the bounds checks below.
  const uint64_t itemHeaderSize = readUnsignedShort(body.data() + 6);
  const uint16_t itemCount = readUnsignedShort(body.data() + 8);
  if (itemHeaderSize < 4) return failFormat("Row file item header is shorter than four bytes!", error);
  uint64_t itemStart = readUnsignedShort(body.data() + 4);
  for (uint16_t i = 0; i < itemCount; ++i) {
    if (itemStart + itemHeaderSize > body.size()) return failFormat("Row file item lies past the end of the file!", error);
    const uint16_t tag = readUnsignedShort(body.data() + itemStart);
    const uint16_t dataSize = readUnsignedShort(body.data() + itemStart + 2);
    const uint64_t dataStart = itemStart + itemHeaderSize;
    if (dataStart + dataSize > body.size()) return failFormat("Row file item lies past the end of the file!", error);
    handleData(tag, body.subspan(dataStart, dataSize));
    // The next item starts after this item's data, padded up to a multiple of 4: data size 5 at
    // dataStart 20 puts the next item at 28.
    itemStart = dataStart + ((static_cast<uint64_t>(dataSize) + 3) & ~uint64_t{3});
  }
  return true;
}

void CustomRowReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  Log::error("This method needs to be defined in the sub-class");
}

void CustomRowReader::setFormatViolation(std::string reason) {
  // Only the first reason is kept, so a later hook call cannot replace the one that is finally
  // reported.
  if (formatViolation_.empty()) formatViolation_ = std::move(reason);
}

}  // namespace kestrova
