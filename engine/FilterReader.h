#pragma once

#include "engine/CustomTableReader.h"
#include "engine/FilterInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// The filter table (0700.dat): the visible filters of a location in display
// order, with the show-in defaults applied for columns the table lacks.
// Read whole during construction; read-only afterwards.
class FilterReader : public CustomTableReader {
 public:
  static std::unique_ptr<FilterReader> open(const std::string& path, std::shared_ptr<const StringManager> stringManager,
                                            Error* error = nullptr);

  // The filter at a display position, or none outside 0 to getCount() - 1.
  const FilterInfo* getDataP(int position) const;
  int getCount() const { return static_cast<int>(filterMap_.size()); }
  const std::vector<FilterInfo>& filters() const { return filterMap_; }

 protected:
  void handleColumn(uint16_t tag, int index) override {}
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  FilterReader() = default;
  void loadFilters();
  void applyShowInDefaults(FilterInfo& filter) const;

  std::vector<FilterInfo> filterMap_;
  FilterInfo currentData_;
  bool showInWhitePagesSet_ = false;
  bool showInYellowPagesSet_ = false;
  bool showInBluePagesSet_ = false;
};

}  // namespace kestrova
