#pragma once

#include "platform/services/LocationManagerDelegate.h"
#include "platform/services/LocationServices.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrova {

// One client's view of location services: its own significant-change
// monitoring, monitored and ranged beacon regions, and a delegate (held
// weakly) that hears of them on the main run loop. Used on the main thread.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  // The best accuracy the device offers.
  static constexpr double kAccuracyBest = -1;
  static constexpr const char* kErrorDomain = "LocationManager";
  static constexpr int64_t kRegionMonitoringUnavailable = 5;

  static std::shared_ptr<LocationManager> create(LocationServices& services = LocationServices::shared());

  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate);

  AuthorizationStatus authorizationStatus() const { return services_.authorizationStatus(); }
  void requestAlwaysAuthorization() { services_.recordAuthorizationRequest(); }
  void setDesiredAccuracy(double metres);
  double desiredAccuracy() const;

  void startMonitoringSignificantLocationChanges();
  void stopMonitoringSignificantLocationChanges();
  bool isMonitoringSignificantLocationChanges() const;
  // The last fix the device had, whoever asked for it.
  std::optional<LocationFix> location() const { return services_.lastLocation(); }

  bool isMonitoringAvailableForBeaconRegions() const { return services_.isMonitoringAvailable(); }
  bool isRangingAvailable() const { return services_.isRangingAvailable(); }
  // A region replaces a monitored one of the same identifier. Without region
  // monitoring the delegate hears monitoringDidFail instead.
  void startMonitoring(const BeaconRegion& region);
  void stopMonitoring(const BeaconRegion& region);
  std::vector<BeaconRegion> monitoredRegions() const;
  // The delegate hears the region's present state.
  void requestState(const BeaconRegion& region);
  void startRangingBeacons(const BeaconRegion& region);
  void stopRangingBeacons(const BeaconRegion& region);
  std::vector<BeaconRegion> rangedRegions() const;

 private:
  friend class LocationServices;
  using Event = std::function<void(LocationManagerDelegate&, LocationManager&)>;

  explicit LocationManager(LocationServices& services) : services_(services) {}
  // Posts the event to the main run loop for the delegate of that moment.
  void tell(Event event);

  LocationServices& services_;
  mutable std::mutex mutex_;
  std::weak_ptr<LocationManagerDelegate> delegate_;
  double desiredAccuracy_ = 100;
  bool significantChanges_ = false;
  std::vector<BeaconRegion> monitored_;
  std::vector<BeaconRegion> ranged_;
};

}  // namespace kestrova
