#pragma once

#include "engine/LoadedTableReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// One row of the link-types table; a record's link type id is its row number.
struct LinkTypeRow {
  int32_t id = 0;
  std::string name;
  int32_t order = 0;
  int32_t displayIndicator = 0;
  int32_t classCode = 0;
};

// The link-types table (0A00.dat), loaded whole during construction.
class LinkTypesReader : public LoadedTableReader<LinkTypeRow> {
 public:
  static std::unique_ptr<LinkTypesReader> open(const std::string& path,
                                               std::shared_ptr<const StringManager> stringManager,
                                               Error* error = nullptr);

  // The row's fields; none or -1 for a row the table lacks.
  std::optional<std::string> getLinkType(int64_t row) const;
  int32_t getLinkOrder(int64_t row) const;
  int32_t getLinkDisplayIndicator(int64_t row) const;
  int32_t getLinkClassCode(int64_t row) const;

 protected:
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  LinkTypesReader() = default;
};

}  // namespace kestrova
