/*
 * Loads the link-types table whole at open. Once init succeeds, loadRows reads the rows, and
 * handleData writes each item into the row that currentDataP returns. The getters look a row up by
 * number and answer none or -1 when it is absent, so a stored -1 looks the same as a missing row.
 */
#include "engine/LinkTypesReader.h"

namespace kestrova {

std::unique_ptr<LinkTypesReader> LinkTypesReader::open(const std::string& path,
                                                       std::shared_ptr<const StringManager> stringManager,
                                                       Error* error) {
  std::unique_ptr<LinkTypesReader> reader(new LinkTypesReader());
  if (!reader->init(path, std::move(stringManager), error) || !reader->loadRows(error)) return nullptr;
  return reader;
}

void LinkTypesReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  LinkTypeRow* const current = currentDataP();
  // With no current row, the item is dropped.
  if (!current) return;
  // The lambda reads the number only for tags that hold one.
  const auto number = [&] { return static_cast<int32_t>(readNumber(data.data(), data.size())); };
  switch (tag) {
    case 0x0101: current->id = number(); break;
    case 0x0201: current->name = readString(data.data(), data.size()); break;
    case 0x0301: current->order = number(); break;
    case 0x0401: current->displayIndicator = number(); break;
    case 0x0501: current->classCode = number(); break;
    default: break;
  }
}

std::optional<std::string> LinkTypesReader::getLinkType(int64_t row) const {
  const LinkTypeRow* data = getDataP(row);
  // The name is copied into the result, so it does not borrow from the table.
  return data ? std::optional<std::string>(data->name) : std::nullopt;
}

int32_t LinkTypesReader::getLinkOrder(int64_t row) const {
  const LinkTypeRow* data = getDataP(row);
  return data ? data->order : -1;
}

int32_t LinkTypesReader::getLinkDisplayIndicator(int64_t row) const {
  const LinkTypeRow* data = getDataP(row);
  return data ? data->displayIndicator : -1;
}

int32_t LinkTypesReader::getLinkClassCode(int64_t row) const {
  const LinkTypeRow* data = getDataP(row);
  return data ? data->classCode : -1;
}

}  // namespace kestrova
