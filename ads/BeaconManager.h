#pragma once

#include "ads/BeaconInfo.h"
#include "ads/BeaconRegionInfo.h"
#include "ads/BeaconRules.h"
#include "platform/net/HttpTransport.h"
#include "platform/services/LocalNotificationCenter.h"
#include "platform/services/LocationManager.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrova {

// The beacon service. Downloads the beacon rules of the product web host,
// monitors the region of each proximity UUID they name, ranges the beacons of
// a region while the device is inside it, and for every ranged beacon runs
// the actions of the first rule that matches it: posts a local notification
// with the rule's message, or tells the server the beacon was found, each at
// most once per the action's frequency. It remembers, per beacon, when each
// kind of action last ran, and saves the last five beacons across launches.
// Used on the main thread; it is its own location manager's delegate. The
// rules file and a downloaded rules reply are read on the parse queue, and
// the rules they hold replace the rules in use once handed back.
class BeaconManager : public LocationManagerDelegate, public std::enable_shared_from_this<BeaconManager> {
 public:
  static constexpr const char* kRangedBeaconsKey = "RangedBeacons";
  static constexpr const char* kUserNotificationDatesKey = "RangedBeaconsUserNotificationDates";
  static constexpr const char* kServerNotificationDatesKey = "RangedBeaconsServerNotificationDates";
  static constexpr const char* kEnableAlertsShulKey = "EnableAlertsShul";
  static constexpr size_t kSavedBeacons = 5;

  struct Services {
    std::shared_ptr<LocationManager> locationManager;  // its own; made when none is given
    LocalNotificationCenter* notifications = nullptr;  // the shared centre when none is given
    HttpTransport* transport = nullptr;                // the shared transport when none is given
  };

  // One beacon seen: its key ("UUID:major:minor") and when a message was last
  // posted and the server last told for it (0: never).
  struct RangedBeacon {
    std::string key;
    TimeInterval lastUserNotification = 0;
    TimeInterval lastServerNotification = 0;
    bool operator==(const RangedBeacon&) const = default;
  };

  // Starts reading the rules file (monitoring turns on once they are in), and reads the saved beacons.
  static std::shared_ptr<BeaconManager> create(Services services);

  // Beacon monitoring runs on system 7.0 or later, where the device monitors
  // beacon regions and the authorization is "always".
  bool beaconMonitoringAvailable() const;
  // Monitors every region whose window holds the present time.
  void turnOnBeaconMonitoring();
  // A negative major (or minor) means any value.
  void turnOnBeaconMonitoringForBeaconRegion(const std::string& uuid, int32_t major, int32_t minor,
                                             const std::string& identifier);
  void turnOffBeaconMonitoring();

  // Raw proximity (0 unknown, 1 immediate, 2 near, 3 far) to its description
  // and to the rules' proximity number (4, 1, 2, 3; -1 for anything else).
  static std::string getBeaconProximityDesc(int32_t proximity);
  static int32_t getBeaconProximityMap(int32_t proximity);
  // Documents/data/BeaconFiles and its file "beacons".
  static std::filesystem::path getBeaconJSONDirectoryPath();
  static std::filesystem::path getBeaconJSONFilePath();
  // A rules body that is a JSON object with "VERSION" 1 (a number or text).
  static bool isUsableRules(const nlohmann::json& document);

  // Fetches the rules; a usable body replaces the rules file (atomically) and
  // its rules replace those in use. Anything else leaves the file and the
  // rules as they are.
  void downloadBeaconJSONFile();
  // Reads the rules file on the parse queue; once read, its regions and rules
  // replace those in use and monitoring restarts.
  void readBeaconJSONFile();
  // Adds one group's region (or widens the region of its UUID) and its rules.
  void readBeaconGroupInfo(const nlohmann::json& group);

  // Runs the first matching rule's actions for one ranged beacon.
  void sendNotificationForBeacon(const Beacon& beacon);
  void sendUserNotificationForBeacon(const BeaconInfo& rule);
  void notifyServerBeaconFound(const Beacon& beacon);
  // Stores the last five beacons seen (nothing when none was seen).
  void saveBeaconInfo();

  const std::vector<BeaconRegionInfo>& getBeaconRegionList() const { return rules_.regions; }
  const std::vector<BeaconInfo>& getBeaconList() const { return rules_.rules; }
  // Every beacon seen, in bookkeeping order.
  std::vector<RangedBeacon> getRangedBeacons() const;
  LocationManager& getLocationManager() { return *locationManager_; }

  // Location manager callbacks.
  void didDetermineState(LocationManager& manager, RegionState state, const BeaconRegion& region) override;
  void didRangeBeacons(LocationManager& manager, const std::vector<Beacon>& beacons,
                       const BeaconRegion& region) override;

 private:
  template <typename Value>
  using TextMap = BeaconRules::TextMap<Value>;
  // A beacon seen, with the first rule that matched it (an index into the
  // rules, -1 for none) as of a generation of the rules.
  struct RangedEntry {
    RangedBeacon beacon;
    uint64_t rulesGeneration = 0;
    int64_t rule = -1;
  };
  using RangedList = std::list<RangedEntry>;

  explicit BeaconManager(Services services);
  // Puts `rules` in use (the old ones are freed on the parse queue) and restarts monitoring.
  void takeRules(BeaconRules rules);
  // Evaluates one ranged beacon at `now`.
  void evaluate(const Beacon& beacon, TimeInterval now);
  bool messagesAllowed(const BeaconInfo& rule) const;
  // Files the evaluation of a beacon: `known` is its entry, or end() for a new one.
  void remember(std::string_view key, RangedList::iterator known, bool posted, int64_t rule, TimeInterval lastUser,
                TimeInterval lastServer);
  void loadRangedBeacons();

  std::shared_ptr<LocationManager> locationManager_;
  LocalNotificationCenter& notifications_;
  HttpTransport& transport_;

  BeaconRules rules_;
  // Changes whenever the rules do, so a beacon's remembered rule is looked up again.
  uint64_t rulesGeneration_ = 1;

  RangedList rangedBeacons_;
  TextMap<RangedList::iterator> rangedByKey_;
  // The key of the beacon being evaluated, kept to spare an allocation per beacon.
  std::string keyBuffer_;
};

}  // namespace kestrova
