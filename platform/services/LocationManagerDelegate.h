#pragma once

#include "platform/foundation/Error.h"
#include "platform/services/Beacon.h"
#include "platform/services/BeaconRegion.h"
#include "platform/services/LocationFix.h"

#include <cstdint>
#include <vector>

namespace kestrova {

class LocationManager;

// Location authorization, with the platform's numbers.
enum class AuthorizationStatus : int32_t { NotDetermined = 0, Restricted = 1, Denied = 2, AuthorizedAlways = 3 };

// What a location manager tells its owner, always on the main run loop.
// Every method is optional.
class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;

  virtual void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus) {}
  // The newest fix is the last one.
  virtual void didUpdateLocations(LocationManager&, const std::vector<LocationFix>&) {}
  virtual void didFailWithError(LocationManager&, const Error&) {}

  virtual void didDetermineState(LocationManager&, RegionState, const BeaconRegion&) {}
  virtual void didEnterRegion(LocationManager&, const BeaconRegion&) {}
  virtual void didExitRegion(LocationManager&, const BeaconRegion&) {}
  virtual void monitoringDidFail(LocationManager&, const BeaconRegion&, const Error&) {}
  // The beacons of the region in range now, in the order reported.
  virtual void didRangeBeacons(LocationManager&, const std::vector<Beacon>&, const BeaconRegion&) {}
};

}  // namespace kestrova
