#pragma once

#include "engine/CustomTableReader.h"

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
class LinkTypesReader : public CustomTableReader {
 public:
  static std::unique_ptr<LinkTypesReader> open(const std::string& path,
                                               std::shared_ptr<const StringManager> stringManager,
                                               Error* error = nullptr);

  // The row, or none outside 0 to getCount() - 1.
  const LinkTypeRow* getDataP(int64_t row) const;
  // The row's fields; none or -1 for a row the table lacks.
  std::optional<std::string> getLinkType(int64_t row) const;
  int32_t getLinkOrder(int64_t row) const;
  int32_t getLinkDisplayIndicator(int64_t row) const;
  int32_t getLinkClassCode(int64_t row) const;

 protected:
  void handleColumn(uint16_t tag, int index) override;
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  LinkTypesReader() = default;

  std::vector<LinkTypeRow> dataArray_;
  LinkTypeRow* currentDataP_ = nullptr;
  int columnId_ = -1;
};

}  // namespace kestrova
