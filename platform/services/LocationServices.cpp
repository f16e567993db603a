/*
 * Keeps the location state that every manager shares, guarded by one mutex, and passes each change
 * on to the registered managers. Each setter updates state under the lock and then releases it. It
 * then takes strong copies of the live managers from liveManagers and hands each one a delegate
 * call through tell. Managers are held weakly. add drops expired entries and liveManagers skips
 * them, so a destroyed manager stops hearing events without unregistering.
 */
#include "platform/services/LocationServices.h"

#include "platform/services/LocationManager.h"

#include <algorithm>

namespace kestrova {

// A function-local static is built on first use, and its initialisation is thread-safe.
LocationServices& LocationServices::shared() {
  static LocationServices services;
  return services;
}

// Delegates are not notified. Existing managers hear nothing more until they are added again.
void LocationServices::reset() {
  std::lock_guard lock(mutex_);
  status_ = AuthorizationStatus::NotDetermined;
  authorizationRequests_ = 0;
  monitoringAvailable_ = true;
  rangingAvailable_ = true;
  lastLocation_.reset();
  regionStates_.clear();
  managers_.clear();
}

AuthorizationStatus LocationServices::authorizationStatus() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void LocationServices::setAuthorizationStatus(AuthorizationStatus status) {
  {
    std::lock_guard lock(mutex_);
    // Setting the current status again is silent, so delegates only hear real changes.
    if (status_ == status) return;
    status_ = status;
  }
  // The lock has been released first: liveManagers takes the same non-recursive mutex, and calling
  // it while holding the lock would deadlock.
  for (const auto& manager : liveManagers()) {
    manager->tell([status](LocationManagerDelegate& delegate, LocationManager& self) {
      delegate.didChangeAuthorizationStatus(self, status);
    });
  }
}

size_t LocationServices::authorizationRequestCount() const {
  std::lock_guard lock(mutex_);
  return authorizationRequests_;
}

void LocationServices::recordAuthorizationRequest() {
  std::lock_guard lock(mutex_);
  ++authorizationRequests_;
}

bool LocationServices::isMonitoringAvailable() const {
  std::lock_guard lock(mutex_);
  return monitoringAvailable_;
}

void LocationServices::setMonitoringAvailable(bool available) {
  std::lock_guard lock(mutex_);
  monitoringAvailable_ = available;
}

bool LocationServices::isRangingAvailable() const {
  std::lock_guard lock(mutex_);
  return rangingAvailable_;
}

void LocationServices::setRangingAvailable(bool available) {
  std::lock_guard lock(mutex_);
  rangingAvailable_ = available;
}

std::optional<LocationFix> LocationServices::lastLocation() const {
  std::lock_guard lock(mutex_);
  return lastLocation_;
}

void LocationServices::deliverLocations(std::vector<LocationFix> fixes) {
  // An empty report leaves the last location unchanged and notifies no one.
  if (fixes.empty()) return;
  {
    std::lock_guard lock(mutex_);
    lastLocation_ = fixes.back();
  }
  for (const auto& manager : liveManagers()) {
    if (!manager->isMonitoringSignificantLocationChanges()) continue;
    // Each manager's closure captures its own copy of the fixes.
    manager->tell([fixes](LocationManagerDelegate& delegate, LocationManager& self) {
      delegate.didUpdateLocations(self, fixes);
    });
  }
}

// The last location is left unchanged.
void LocationServices::failLocationUpdates(const Error& error) {
  for (const auto& manager : liveManagers()) {
    if (!manager->isMonitoringSignificantLocationChanges()) continue;
    manager->tell(
        [error](LocationManagerDelegate& delegate, LocationManager& self) { delegate.didFailWithError(self, error); });
  }
}

void LocationServices::setRegionState(const std::string& uuid, RegionState state) {
  const std::optional<std::string> canonical = BeaconRegion::canonicalUUID(uuid);
  // A UUID that has no canonical form is ignored.
  if (!canonical) return;
  {
    std::lock_guard lock(mutex_);
    RegionState& current = regionStates_[*canonical];
    // Repeating the current state sends no events.
    if (current == state) return;
    current = state;
  }
  for (const auto& manager : liveManagers()) {
    // Each matching region gets its own call, so a manager monitoring two regions of one UUID
    // hears twice.
    for (const BeaconRegion& region : manager->monitoredRegions()) {
      if (region.proximityUUID != *canonical) continue;
      manager->tell([state, region](LocationManagerDelegate& delegate, LocationManager& self) {
        // Inside gives enter then determine, and Outside gives exit then determine. Any other
        // state only reports determine.
        if (state == RegionState::Inside) delegate.didEnterRegion(self, region);
        if (state == RegionState::Outside) delegate.didExitRegion(self, region);
        delegate.didDetermineState(self, state, region);
      });
    }
  }
}

RegionState LocationServices::regionState(const BeaconRegion& region) const {
  std::lock_guard lock(mutex_);
  // The UUID is looked up exactly as the region stores it, and a UUID never set reports Unknown.
  auto found = regionStates_.find(region.proximityUUID);
  return found == regionStates_.end() ? RegionState::Unknown : found->second;
}

void LocationServices::reportRangedBeacons(const std::vector<Beacon>& beacons) {
  for (const auto& manager : liveManagers()) {
    // Every ranged region gets a call, even when no beacon matches it. No state is stored.
    for (const BeaconRegion& region : manager->rangedRegions()) {
      std::vector<Beacon> inRegion;
      std::copy_if(beacons.begin(), beacons.end(), std::back_inserter(inRegion),
                   [&](const Beacon& beacon) { return region.contains(beacon); });
      manager->tell([inRegion = std::move(inRegion), region](LocationManagerDelegate& delegate, LocationManager& self) {
        delegate.didRangeBeacons(self, inRegion, region);
      });
    }
  }
}

void LocationServices::add(const std::shared_ptr<LocationManager>& manager) {
  std::lock_guard lock(mutex_);
  // Pruning on each add keeps dead entries from piling up. A duplicate manager is not checked for.
  std::erase_if(managers_, [](const auto& weak) { return weak.expired(); });
  managers_.push_back(manager);
}

// Strong pointers keep each manager alive while it is told, even if it is released elsewhere
// mid-loop.
std::vector<std::shared_ptr<LocationManager>> LocationServices::liveManagers() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<LocationManager>> live;
  for (const auto& weak : managers_) {
    if (auto manager = weak.lock()) live.push_back(std::move(manager));
  }
  return live;
}

}  // namespace kestrova
