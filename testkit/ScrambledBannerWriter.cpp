/*
 * Builds a location's banner table and banner text bodies, scrambling every stored byte with one
 * key, and writes both as location files. addTexts gives both bodies the same string numbering, so
 * the table's line cells name the strings textBody() writes.
 */
#include "testkit/ScrambledBannerWriter.h"

#include "testkit/ByteWriter.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/StringArrayWriter.h"

#include <algorithm>

namespace kestrova::test {

ScrambledBannerWriter& ScrambledBannerWriter::banner(BannerRow row) {
  banners_.push_back(std::move(row));
  return *this;
}

uint8_t ScrambledBannerWriter::scramble(uint8_t plain, uint16_t key) {
  // Zero stays zero, so a stored 0 always reads as 0.
  if (plain == 0) return 0;
  if (key <= 0xFF && plain == key) return plain;  // the key itself is stored as is
  // With key 0x21, 'A' (0x41) is stored as 0x60; with key 0x121, 0x21 is stored as 0 and reads
  // back as 0.
  return plain ^ static_cast<uint8_t>(key & 0xFF);
}

std::string ScrambledBannerWriter::scramble(std::string_view plain, uint16_t key) {
  std::string out(plain);
  for (char& c : out) c = static_cast<char>(scramble(static_cast<uint8_t>(c), key));
  return out;
}

std::string ScrambledBannerWriter::scrambledNumber(uint64_t value, size_t width, uint16_t key) {
  // Each byte of the number is scrambled on its own, and its zero bytes stay 0.
  return scramble(ByteWriter().number(value, width).str(), key);
}

std::vector<std::pair<uint32_t, uint32_t>> ScrambledBannerWriter::addTexts(StringArrayWriter& texts) const {
  std::vector<std::pair<uint32_t, uint32_t>> numbers;
  texts.add("");  // string number 0 stays unused
  for (const BannerRow& row : banners_) {
    const uint32_t lineOne = texts.add(scramble(row.lineOne, key_));
    numbers.emplace_back(lineOne, texts.add(scramble(row.lineTwo, key_)));
  }
  return numbers;
}

std::string ScrambledBannerWriter::textBody() const {
  StringArrayWriter texts;
  addTexts(texts);
  return texts.body();
}

std::string ScrambledBannerWriter::tableBody() const {
  size_t phoneColumns = 0;
  // Every row gets as many phone columns as the longest matchingPhones list, with shorter lists
  // filled with 0: banners with 1 and 3 phones both get columns 0x0401 to 0x0403.
  for (const BannerRow& row : banners_) phoneColumns = std::max(phoneColumns, row.matchingPhones.size());
  TableFileWriter table;
  // The key goes into the table header as its custom value.
  table.customValue(key_).column(0x0101, 4).column(0x0102, 4).column(0x0201, 8).column(0x0301, 4).column(0x0302, 1);
  for (size_t i = 0; i < phoneColumns; ++i) table.column(static_cast<uint16_t>(0x0401 + i), 8);
  table.column(0x0501, 4).column(0x0502, 4).column(0x0601, 4).column(0x0602, 4).column(0x0603, 4);

  StringArrayWriter texts;
  // Rebuilds the same strings as textBody() to learn each banner's line numbers: after the unused
  // string 0, banner 0's lines are 1 and 2.
  const auto lines = addTexts(texts);
  const auto cell = [this](uint64_t value, size_t width) {
    return TableFileWriter::Cell(scrambledNumber(value, width, key_));
  };
  for (size_t b = 0; b < banners_.size(); ++b) {
    const BannerRow& row = banners_[b];
    std::vector<TableFileWriter::Cell> cells{cell(row.id, 4), cell(row.dbId, 4), cell(row.phone, 8),
                                             cell(row.showValue, 4), cell(row.showHomeScreen, 1)};
    for (size_t i = 0; i < phoneColumns; ++i) {
      cells.push_back(cell(i < row.matchingPhones.size() ? row.matchingPhones[i] : 0, 8));
    }
    for (uint64_t value : {uint64_t{lines[b].first}, uint64_t{lines[b].second}, uint64_t{row.backColor},
                           uint64_t{row.textColorOne}, uint64_t{row.textColorTwo}}) {
      cells.push_back(cell(value, 4));
    }
    table.row(std::move(cells));
  }
  return table.body();
}

void ScrambledBannerWriter::write(const std::filesystem::path& folder) const {
  LocationFileWriter().fileType(0x54).write(LocationFileWriter::path(folder, 0x54), tableBody());
  LocationFileWriter().fileType(0x55).write(LocationFileWriter::path(folder, 0x55), textBody());
}

}  // namespace kestrova::test
