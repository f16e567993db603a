/*
 * Fills each SuffixRow of the loaded table from its row's columns: tag 0x0101 gives the id and
 * 0x0201 the text, converted by readString.
 */
#include "engine/SuffixReader.h"

namespace kestrova {

std::unique_ptr<SuffixReader> SuffixReader::open(const std::string& path,
                                                 std::shared_ptr<const StringManager> stringManager, Error* error) {
  std::unique_ptr<SuffixReader> reader(new SuffixReader());
  if (!reader->init(path, std::move(stringManager), error) || !reader->loadRows(error)) return nullptr;
  return reader;
}

void SuffixReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  SuffixRow* const current = currentDataP();
  // Data that arrives with no current row is ignored.
  if (!current) return;
  if (tag == 0x0101) current->id = static_cast<int32_t>(readNumber(data.data(), data.size()));
  if (tag == 0x0201) current->text = readString(data.data(), data.size());
}

}  // namespace kestrova
