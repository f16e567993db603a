/*
 * Keeps each manager's own accuracy, significant-change flag and region lists under its mutex.
 * Availability, authorization, region state and the last fix are asked of the LocationServices it
 * was created with. create registers the manager with those services, and because the constructor
 * is private, every manager is shared-owned, which tell relies on for weak_from_this. Every
 * delegate callback here goes through tell and reaches the delegate on the main run loop, never
 * during the call that caused it.
 */
#include "platform/services/LocationManager.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace kestrova {
namespace {

void replaceByIdentifier(std::vector<BeaconRegion>& regions, const BeaconRegion& region) {
  // Regions are the same when their identifiers match; a replacing region goes to the end of the
  // list.
  std::erase_if(regions, [&](const BeaconRegion& r) { return r.identifier == region.identifier; });
  regions.push_back(region);
}

void removeByIdentifier(std::vector<BeaconRegion>& regions, const BeaconRegion& region) {
  std::erase_if(regions, [&](const BeaconRegion& r) { return r.identifier == region.identifier; });
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::create(LocationServices& services) {
  std::shared_ptr<LocationManager> manager(new LocationManager(services));
  services.add(manager);
  return manager;
}

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void LocationManager::setDesiredAccuracy(double metres) {
  std::lock_guard lock(mutex_);
  desiredAccuracy_ = metres;
}

double LocationManager::desiredAccuracy() const {
  std::lock_guard lock(mutex_);
  return desiredAccuracy_;
}

void LocationManager::startMonitoringSignificantLocationChanges() {
  std::lock_guard lock(mutex_);
  significantChanges_ = true;
}

void LocationManager::stopMonitoringSignificantLocationChanges() {
  std::lock_guard lock(mutex_);
  significantChanges_ = false;
}

bool LocationManager::isMonitoringSignificantLocationChanges() const {
  std::lock_guard lock(mutex_);
  return significantChanges_;
}

void LocationManager::startMonitoring(const BeaconRegion& region) {
  // Without monitoring, the region is not kept, and the failure arrives later through the main run
  // loop.
  if (!services_.isMonitoringAvailable()) {
    tell([region](LocationManagerDelegate& delegate, LocationManager& self) {
      delegate.monitoringDidFail(
          self, region, Error(kRegionMonitoringUnavailable, "Region monitoring is not available", kErrorDomain));
    });
    return;
  }
  std::lock_guard lock(mutex_);
  replaceByIdentifier(monitored_, region);
}

void LocationManager::stopMonitoring(const BeaconRegion& region) {
  std::lock_guard lock(mutex_);
  removeByIdentifier(monitored_, region);
}

std::vector<BeaconRegion> LocationManager::monitoredRegions() const {
  std::lock_guard lock(mutex_);
  return monitored_;
}

void LocationManager::requestState(const BeaconRegion& region) {
  // The state is taken at call time; the delegate hears it later.
  const RegionState state = services_.regionState(region);
  tell([state, region](LocationManagerDelegate& delegate, LocationManager& self) {
    delegate.didDetermineState(self, state, region);
  });
}

void LocationManager::startRangingBeacons(const BeaconRegion& region) {
  // Without ranging, the request is dropped with no delegate message, unlike startMonitoring.
  if (!services_.isRangingAvailable()) return;
  std::lock_guard lock(mutex_);
  replaceByIdentifier(ranged_, region);
}

void LocationManager::stopRangingBeacons(const BeaconRegion& region) {
  std::lock_guard lock(mutex_);
  removeByIdentifier(ranged_, region);
}

std::vector<BeaconRegion> LocationManager::rangedRegions() const {
  std::lock_guard lock(mutex_);
  return ranged_;
}

void LocationManager::tell(Event event) {
  // A weak self keeps a queued event from prolonging the manager. The delegate is read at
  // delivery, so one set after posting still hears it. The lock is released before the call, so
  // the delegate may call back into the manager.
  RunLoop::main().post([weakSelf = weak_from_this(), event = std::move(event)] {
    std::shared_ptr<LocationManager> self = weakSelf.lock();
    if (!self) return;
    std::shared_ptr<LocationManagerDelegate> delegate;
    {
      std::lock_guard lock(self->mutex_);
      delegate = self->delegate_.lock();
    }
    if (delegate) event(*delegate, *self);
  });
}

}  // namespace kestrova
