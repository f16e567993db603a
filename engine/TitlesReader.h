#pragma once

#include "engine/LoadedTableReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// One row of the titles table; a record's title code is its row number.
struct TitleRow {
  int32_t id = 0;
  std::string title;
  std::string spouseTitle;
  int32_t showTitle = 0;
};

// The titles table (0300.dat), loaded whole during construction.
class TitlesReader : public LoadedTableReader<TitleRow> {
 public:
  static std::unique_ptr<TitlesReader> open(const std::string& path, std::shared_ptr<const StringManager> stringManager,
                                            Error* error = nullptr);

 protected:
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  TitlesReader() = default;
};

}  // namespace kestrova
