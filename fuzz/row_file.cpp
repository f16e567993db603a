// Row files (location header, statistics): prologue, row header and items.
#include "engine/CustomRowReader.h"
#include "fuzz/FuzzLocationFile.h"
#include "platform/foundation/Log.h"

namespace {

// Adds up every data byte and string length it receives, so each item's bytes are read in full.
class TouchingRowReader : public kestrova::CustomRowReader {
 public:
  static std::unique_ptr<TouchingRowReader> open(const std::string& path) {
    std::unique_ptr<TouchingRowReader> reader(new TouchingRowReader());
    if (!reader->init(path, nullptr, nullptr)) return nullptr;
    return reader;
  }
  uint32_t sum = 0;

 protected:
  // Adds each byte of the item and the length of the string read from the same bytes.
  void handleData(uint16_t tag, std::span<const uint8_t> data) override {
    for (uint8_t byte : data) sum += byte;
    sum += static_cast<uint32_t>(readString(data.data(), data.size()).size());
    // Tag 0xBAD makes the reader record a format violation, so the rejection path runs as well.
    if (tag == 0xBAD) setFormatViolation("rejected");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Only errors reach the sink, which then discards them.
  kestrova::Log::setMinimumLevel(kestrova::LogLevel::Error);
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  auto reader = TouchingRowReader::open(kestrova::fuzz::writeLocationFile(data, size, "row"));
  // getCustomValue is read only after a successful open.
  if (reader) reader->getCustomValue();
  return 0;
}
