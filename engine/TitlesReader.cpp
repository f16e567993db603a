/*
 * Fills each TitleRow of the loaded table from its row's columns: the id, the title and spouse
 * title as converted texts, and the showTitle number. Other tags are ignored.
 */
#include "engine/TitlesReader.h"

namespace kestrova {

std::unique_ptr<TitlesReader> TitlesReader::open(const std::string& path,
                                                 std::shared_ptr<const StringManager> stringManager, Error* error) {
  std::unique_ptr<TitlesReader> reader(new TitlesReader());
  if (!reader->init(path, std::move(stringManager), error) || !reader->loadRows(error)) return nullptr;
  return reader;
}

void TitlesReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  TitleRow* const current = currentDataP();
  // Without a current row there is nowhere to store the value, so it is dropped.
  if (!current) return;
  switch (tag) {
    case 0x0101: current->id = static_cast<int32_t>(readNumber(data.data(), data.size())); break;
    case 0x0201: current->title = readString(data.data(), data.size()); break;
    case 0x0301: current->spouseTitle = readString(data.data(), data.size()); break;
    case 0x0401: current->showTitle = static_cast<int32_t>(readNumber(data.data(), data.size())); break;
    default: break;
  }
}

}  // namespace kestrova
