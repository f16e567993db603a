/*
 * Builds a SmartReplace from a rule table: readRules walks every row, collecting the row's search
 * and replacement texts through handleData, and adds a rule only when both arrived.
 */
#include "engine/SmartReplaceReader.h"

#include <algorithm>

namespace kestrova {

std::unique_ptr<SmartReplaceReader> SmartReplaceReader::open(const std::string& path,
                                                             std::shared_ptr<const StringManager> stringManager,
                                                             Error* error) {
  std::unique_ptr<SmartReplaceReader> reader(new SmartReplaceReader());
  if (!reader->init(path, std::move(stringManager), error)) return nullptr;
  reader->readRules();
  if (!reader->readWhole(error)) return nullptr;
  return reader;
}

void SmartReplaceReader::readRules() {
  for (int64_t row = 0; row < getCount(); ++row) {
    readRow(row);
    if (searchString_ && replaceString_) smartReplace_->addNodes(*searchString_, *replaceString_);
    // Clearing both texts keeps a text from one row from pairing with the other text of a later
    // row.
    searchString_.reset();
    replaceString_.reset();
  }
}

void SmartReplaceReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  if (tag != kSearchStringTag && tag != kReplaceStringTag) return;
  // A text fills its column when no zero byte ends it earlier.
  const auto end = std::find(data.begin(), data.end(), uint8_t{0});
  // The bytes are kept raw, with no code page conversion; for data "ab", 0, "c" the text is "ab".
  std::string text(data.begin(), end);
  (tag == kSearchStringTag ? searchString_ : replaceString_) = std::move(text);
}

}  // namespace kestrova
