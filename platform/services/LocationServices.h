#pragma once

#include "platform/foundation/Error.h"
#include "platform/services/Beacon.h"
#include "platform/services/BeaconRegion.h"
#include "platform/services/LocationFix.h"
#include "platform/services/LocationManagerDelegate.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class LocationManager;

// Stand-in for the device's location services, shared by every location
// manager of the process: the authorization, the last fix, which beacon
// regions the device is in and which beacons are in range. Nothing here
// reaches a real device; tests (and a person at the terminal) drive it, and
// each event goes to the managers that asked for it, through the main run loop.
class LocationServices {
 public:
  static LocationServices& shared();
  // Not determined, no fix, monitoring and ranging available, every region's
  // state unknown, no managers and no authorization requests.
  void reset();

  AuthorizationStatus authorizationStatus() const;
  // Tells every manager's delegate when the status changes.
  void setAuthorizationStatus(AuthorizationStatus status);
  // How often an application asked for always-on authorization.
  size_t authorizationRequestCount() const;

  bool isMonitoringAvailable() const;
  void setMonitoringAvailable(bool available);
  bool isRangingAvailable() const;
  void setRangingAvailable(bool available);

  std::optional<LocationFix> lastLocation() const;
  // A significant change: the newest fix is the last one. It becomes the last
  // location, and every manager monitoring significant changes hears of it.
  void deliverLocations(std::vector<LocationFix> fixes);
  // Every manager monitoring significant changes hears of the failure.
  void failLocationUpdates(const Error& error);

  // Moves the device into or out of the beacon regions of one UUID. Managers
  // monitoring such a region hear of the entry or exit and of the new state.
  void setRegionState(const std::string& uuid, RegionState state);
  RegionState regionState(const BeaconRegion& region) const;
  // A ranging report: every manager ranging a region hears of the beacons
  // that region contains (possibly none), in the order given.
  void reportRangedBeacons(const std::vector<Beacon>& beacons);

 private:
  friend class LocationManager;
  void add(const std::shared_ptr<LocationManager>& manager);
  void recordAuthorizationRequest();
  std::vector<std::shared_ptr<LocationManager>> liveManagers() const;

  mutable std::mutex mutex_;
  AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
  size_t authorizationRequests_ = 0;
  bool monitoringAvailable_ = true;
  bool rangingAvailable_ = true;
  std::optional<LocationFix> lastLocation_;
  std::map<std::string, RegionState> regionStates_;  // by upper-case UUID
  std::vector<std::weak_ptr<LocationManager>> managers_;
};

}  // namespace kestrova
