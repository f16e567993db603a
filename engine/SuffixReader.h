#pragma once

#include "engine/LoadedTableReader.h"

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
class SuffixReader : public LoadedTableReader<SuffixRow> {
 public:
  static std::unique_ptr<SuffixReader> open(const std::string& path, std::shared_ptr<const StringManager> stringManager,
                                            Error* error = nullptr);

 protected:
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  SuffixReader() = default;
};

}  // namespace kestrova
