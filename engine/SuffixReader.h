#pragma once

#include "engine/CustomTableReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// One row of the suffix table; a record's suffix code is its row number.
struct SuffixRow {
  int32_t id = 0;
  std::string text;
};

// The name suffix table (0900.dat), loaded whole during construction.
class SuffixReader : public CustomTableReader {
 public:
  static std::unique_ptr<SuffixReader> open(const std::string& path, std::shared_ptr<const StringManager> stringManager,
                                            Error* error = nullptr);

  // The row, or none outside 0 to getCount() - 1.
  const SuffixRow* getDataP(int64_t row) const;

 protected:
  void handleColumn(uint16_t tag, int index) override;
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  SuffixReader() = default;

  std::vector<SuffixRow> dataArray_;
  SuffixRow* currentDataP_ = nullptr;
  int columnId_ = -1;
};

}  // namespace kestrova
