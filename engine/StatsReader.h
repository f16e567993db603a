#pragma once

#include "engine/CustomRowReader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kestrova {

// The statistics of a location (6100.dat): totals the information screen
// shows, each 0 until its item is read. Read-only once built.
class StatsReader : public CustomRowReader {
 public:
  static constexpr int kFilterCount = 16;

  static std::unique_ptr<StatsReader> open(const std::string& path, std::shared_ptr<const StringManager> stringManager,
                                           Error* error = nullptr);

  int32_t getTotalRecords() const { return totalRecords_; }
  int32_t getTotalLastNames() const { return totalLastNames_; }
  int32_t getTotalFirstNames() const { return totalFirstNames_; }
  int32_t getTotalSpouseNames() const { return totalSpouseNames_; }
  int32_t getTotalCompanyNames() const { return totalCompanyNames_; }
  int32_t getTotalStreetNames() const { return totalStreetNames_; }
  // The listings of filter 0-15; 0 for any other number.
  int32_t getTotalFilters(int filter) const;
  std::string description() const;

 protected:
  void handleData(uint16_t tag, std::span<const uint8_t> data) override;

 private:
  StatsReader() = default;

  int32_t totalRecords_ = 0;
  int32_t totalLastNames_ = 0;
  int32_t totalFirstNames_ = 0;
  int32_t totalSpouseNames_ = 0;
  int32_t totalCompanyNames_ = 0;
  int32_t totalStreetNames_ = 0;
  std::array<int32_t, kFilterCount> filterTotals_{};
};

}  // namespace kestrova
