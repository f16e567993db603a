/*
 * Passes one address to the shared geocoder and answers the delegate from the first placemark with
 * coordinates, else with a failure message.
 */
#include "detail/GeocodeAddress.h"

#include "platform/services/Geocoder.h"

namespace kestrova {

void GeocodeAddress::getCoordinates(const std::string& address, int32_t listingDbId) {
  auto self = shared_from_this();
  Geocoder::shared()->geocodeAddressString(
      address, [self, address, listingDbId](const std::vector<Placemark>& placemarks, const std::optional<Error>& error) {
        // Moving the delegate out answers it at most once and releases it; with no delegate the
        // result is dropped.
        auto delegate = std::move(self->delegate_);
        if (!delegate) return;
        if (error || placemarks.empty() || !placemarks.front().location) {
          delegate->geocodeRequestFailed({"Unable to get coordinates for address " + address, listingDbId});
          return;
        }
        const LocationFix& location = *placemarks.front().location;
        delegate->geocodeRequestDone({location.latitude, location.longitude, listingDbId});
      });
}

}  // namespace kestrova
