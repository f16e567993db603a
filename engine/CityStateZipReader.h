#pragma once

#include "engine/LoadedTableReader.h"
#include "engine/StringArrayReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova {

// One row of the city/state/zip table; a record's city code is its row number.
struct CityStateZipRow {
  int32_t id = 0;
  std::string city;
  std::string state;
  std::string zip;
  std::string countryCode;
  std::string neighborhood;
};

// The city/state/zip table (4400.dat) with its texts (4500.dat), loaded whole
// during construction. Each text recurring over rows is read once.
class CityStateZipReader : public LoadedTableReader<CityStateZipRow> {
 public:
  // None when the table cannot be read. A text file that cannot be read
  // leaves its error in *error and every city, state, zip and neighbourhood
  // empty.
  static std::unique_ptr<CityStateZipReader> open(const std::string& path, const std::string& textPath,
                                                  std::shared_ptr<const StringManager> stringManager,
                                                  Error* error = nullptr);

  // The text of the string number in a column's bytes; empty when it has none.
  std::string readOffsetString(std::span<const uint8_t> column);
  // How many distinct texts were read from the text file.
  size_t heldStringCount() const { return stringHolder_.size(); }

 protected:
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  CityStateZipReader() = default;

  std::unique_ptr<StringArrayReader> stringArrayReader_;
  std::unordered_map<uint32_t, std::string> stringHolder_;
};

}  // namespace kestrova
