/*
 * Builds, once at open, a map from banner id to that banner's 320 x 50 and 480 x 50 image names.
 * Reading a row calls handleData for each cell, which leaves the row's id, width, height and name
 * in member fields. buildMap clears those fields, reads each row in turn and files the name under
 * the id. get looks the id up in that map, and getIdfromRecord reads the id column that
 * handleColumn recorded.
 */
#include "engine/BannerImagesReader.h"

namespace kestrova {

std::unique_ptr<BannerImagesReader> BannerImagesReader::open(const std::string& path,
                                                             std::shared_ptr<const StringManager> stringManager,
                                                             Error* error) {
  std::unique_ptr<BannerImagesReader> reader(new BannerImagesReader());
  // The map is built only after init succeeds; if readWhole then fails, the reader and its map are
  // discarded.
  if (!reader->init(path, std::move(stringManager), error)) return nullptr;
  reader->buildMap();
  if (!reader->readWhole(error)) return nullptr;
  return reader;
}

void BannerImagesReader::buildMap() {
  for (uint32_t row = 0; row < getCount(); ++row) {
    // Fields are cleared for each row so that a cell missing from this row cannot keep the
    // previous row's value. For example, a row with no height cell leaves height 0 and stores no
    // image.
    id_ = 0;
    name_.clear();
    width_ = 0;
    height_ = 0;
    readRow(row);
    // operator[] adds an entry for a new id, so every row read creates one, even when neither size
    // matches; rows that share an id add to the same entry.
    BannerImageInfo& info = map_[id_];
    info.setBannerId(id_);
    if (width_ == 480 && height_ == 50) info.setImage480(name_);
    if (width_ == 320 && height_ == 50) info.setImage320(name_);
  }
}

void BannerImagesReader::handleColumn(uint16_t tag, int index) {
  // Keeps the column index of the id cell for getIdfromRecord; it stays -1 until such a column is
  // seen.
  if (tag == 0x0101) columnId_ = index;
}

void BannerImagesReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  // Each numeric cell is narrowed to 16 bits.
  const auto number = [&] { return static_cast<uint16_t>(readNumber(data.data(), data.size())); };
  switch (tag) {
    case 0x0101: id_ = number(); break;
    case 0x0301: width_ = number(); break;
    case 0x0302: height_ = number(); break;
    case 0x0601: name_ = readString(data.data(), data.size()); break;
    default: break;
  }
}

const BannerImageInfo* BannerImagesReader::get(int32_t bannerId) const {
  const auto found = map_.find(bannerId);
  // The pointer points into map_, which is not changed after open.
  return found == map_.end() ? nullptr : &found->second;
}

int32_t BannerImagesReader::getIdfromRecord(int64_t row) const {
  return static_cast<int32_t>(readNumberFromTable(row, columnId_));
}

}  // namespace kestrova
