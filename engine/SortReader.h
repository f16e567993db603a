#pragma once

#include "engine/CustomTableReader.h"
#include "engine/SortInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// The sort-order table (0800.dat): the visible sort tabs of a location in
// display order. Read whole during construction; read-only afterwards.
class SortReader : public CustomTableReader {
 public:
  static std::unique_ptr<SortReader> open(const std::string& path, std::shared_ptr<const StringManager> stringManager,
                                          Error* error = nullptr);

  // The tab at a display position, or none outside 0 to getCount() - 1.
  const SortInfo* getDataP(int position) const;
  int getCount() const { return static_cast<int>(sortMap_.size()); }
  const std::vector<SortInfo>& sorts() const { return sortMap_; }

 protected:
  void handleColumn(uint16_t tag, int index) override {}
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  SortReader() = default;
  void loadSorts();

  std::vector<SortInfo> sortMap_;
  SortInfo currentData_;
};

}  // namespace kestrova
