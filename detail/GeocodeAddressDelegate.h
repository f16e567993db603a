#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// The answers of a GeocodeAddress request, on the main thread. Optional.
class GeocodeAddressDelegate {
 public:
  struct Done {
    double latitude = 0;
    double longitude = 0;
    int32_t listingId = 0;
  };
  struct Failed {
    std::string errorMessage;
    int32_t listingId = 0;
  };

  virtual ~GeocodeAddressDelegate() = default;
  virtual void geocodeRequestDone(const Done& answer) {}
  virtual void geocodeRequestFailed(const Failed& answer) {}
};

}  // namespace kestrova
