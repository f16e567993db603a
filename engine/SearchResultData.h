#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// One row of the global search's results: a listing found in one location,
// with the texts the result list shows.
struct SearchResultData {
  bool boldIndicator = false;    // bit 0 of the listing's display style
  bool italicIndicator = false;  // bit 1 of the listing's display style
  int32_t listingDbId = -1;      // -1 when the listing could not be read
  int32_t recordIndex = -1;      // the listing's record number in its location
  int64_t dbIndex = -1;          // the location's database index
  std::string fullName;          // "Last, First & Spouse - Company"; a business alone "Company"
  std::string phoneNumber;       // phone 0, formatted without extension
  std::string databaseName;      // the location's display name
};

}  // namespace kestrova
