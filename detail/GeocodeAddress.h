#pragma once

#include "detail/GeocodeAddressDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrova {

// One forward geocoding of a listing's address through the platform's
// geocoder. Made, given a delegate, asked once and dropped: the pending
// request keeps it and its delegate alive until it answers. Every answer
// carries the listing id it was asked with.
class GeocodeAddress : public std::enable_shared_from_this<GeocodeAddress> {
 public:
  static std::shared_ptr<GeocodeAddress> make() { return std::shared_ptr<GeocodeAddress>(new GeocodeAddress()); }

  void setDelegate(std::shared_ptr<GeocodeAddressDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<GeocodeAddressDelegate>& delegate() const { return delegate_; }

  void getCoordinates(const std::string& address, int32_t listingDbId);

 private:
  GeocodeAddress() = default;

  std::shared_ptr<GeocodeAddressDelegate> delegate_;
};

}  // namespace kestrova
