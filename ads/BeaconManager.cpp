/*
 * Runs the beacon service: rules reach it from the rules file or the server through the parse
 * queue and go in use via takeRules, which restarts region monitoring. Region state callbacks
 * start and stop ranging, and each ranged beacon goes through evaluate, which finds its
 * bookkeeping entry, runs its rule's actions and files the new times with remember. Bookkeeping is
 * a list of entries plus a map from key to list position; bumping the rules generation makes every
 * cached rule index stale. The last five entries of the list are carried across launches in user
 * defaults.
 */
#include "ads/BeaconManager.h"

#include "ads/AdServerFields.h"
#include "ads/SmartBannerFields.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumericCompare.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace kestrova {
namespace {

std::string upperCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// ASCII only: proximity UUIDs are hexadecimal text.
void appendUpperCased(std::string& into, std::string_view text) {
  const size_t start = into.size();
  into.append(text);
  for (size_t i = start; i < into.size(); ++i) {
    if (into[i] >= 'a' && into[i] <= 'z') into[i] = static_cast<char>(into[i] - 'a' + 'A');
  }
}

void appendNumber(std::string& into, int32_t value) {
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  into.append(digits, end);
}

bool systemAtLeast7() { return compareNumeric(Device::current().systemVersion, "7.0") >= 0; }

int64_t wholeSeconds(TimeInterval t) { return static_cast<int64_t>(std::trunc(t)); }

// Whole seconds since `last`, truncated toward zero.
int64_t secondsSince(TimeInterval now, TimeInterval last) { return wholeSeconds(now - last); }

nlohmann::json dateList(const std::vector<TimeInterval>& dates) {
  nlohmann::json list = nlohmann::json::array();
  for (TimeInterval date : dates) list.push_back(PropertyList::makeDate(date));
  return list;
}

}  // namespace

// The manager must be owned by a shared_ptr before setDelegate and readBeaconJSONFile run, since
// both hand out pointers to it. Its rules arrive later, through takeRules, so monitoring starts
// only then.
std::shared_ptr<BeaconManager> BeaconManager::create(Services services) {
  std::shared_ptr<BeaconManager> manager(new BeaconManager(std::move(services)));
  manager->locationManager_->setDelegate(manager);
  manager->readBeaconJSONFile();
  manager->loadRangedBeacons();
  return manager;
}

BeaconManager::BeaconManager(Services services)
    : locationManager_(services.locationManager ? std::move(services.locationManager) : LocationManager::create()),
      notifications_(services.notifications ? *services.notifications : LocalNotificationCenter::shared()),
      transport_(services.transport ? *services.transport : HttpTransport::shared()) {}

bool BeaconManager::beaconMonitoringAvailable() const {
  return systemAtLeast7() && locationManager_->isMonitoringAvailableForBeaconRegions() &&
         locationManager_->authorizationStatus() == AuthorizationStatus::AuthorizedAlways;
}

void BeaconManager::turnOnBeaconMonitoring() {
  if (!beaconMonitoringAvailable() || rules_.regions.empty()) return;
  const int64_t now = wholeSeconds(Clock::current());
  for (const BeaconRegionInfo& region : rules_.regions) {
    // Each region's window is checked at whole seconds; its identifier is "UUID-major-minor", so
    // UUID "ABC" with major 3 and minor -1 gives "ABC-3--1".
    if (!region.isActiveAt(now)) continue;
    turnOnBeaconMonitoringForBeaconRegion(region.UUIDString, region.major, region.minor,
                                          fmt::format("{}-{}-{}", region.UUIDString, region.major, region.minor));
  }
}

void BeaconManager::turnOnBeaconMonitoringForBeaconRegion(const std::string& uuid, int32_t major, int32_t minor,
                                                          const std::string& identifier) {
  if (!beaconMonitoringAvailable()) return;
  std::optional<uint16_t> regionMajor;
  std::optional<uint16_t> regionMinor;
  // With both negative neither value is set and the region covers the whole UUID; major 3 with
  // minor -1 gives major 3 and any minor.
  if (major >= 0 || minor >= 0) regionMajor = static_cast<uint16_t>(major);  // modulo 65536
  if (minor >= 0) regionMinor = static_cast<uint16_t>(minor);
  std::optional<BeaconRegion> region = BeaconRegion::make(uuid, identifier, regionMajor, regionMinor);
  if (!region) {
    Log::warning("Not monitoring beacon region {}: its UUID is not valid", identifier);
    return;
  }
  // requestState asks for the present state at once, so didDetermineState can start ranging for a
  // device already inside without waiting for a boundary crossing.
  region->notifyEntryStateOnDisplay = true;
  locationManager_->startMonitoring(*region);
  locationManager_->requestState(*region);
}

void BeaconManager::turnOffBeaconMonitoring() {
  for (const BeaconRegion& region : locationManager_->monitoredRegions()) locationManager_->stopMonitoring(region);
}

std::string BeaconManager::getBeaconProximityDesc(int32_t proximity) {
  switch (proximity) {
    case Beacon::kProximityUnknown:
      return "Unknown";
    case Beacon::kProximityImmediate:
      return "Immediate";
    case Beacon::kProximityNear:
      return "Near";
    case Beacon::kProximityFar:
      return "Far";
    default:
      return "?";
  }
}

int32_t BeaconManager::getBeaconProximityMap(int32_t proximity) {
  switch (proximity) {
    case Beacon::kProximityUnknown:
      return BeaconInfo::kUnknown;
    case Beacon::kProximityImmediate:
      return BeaconInfo::kImmediate;
    case Beacon::kProximityNear:
      return BeaconInfo::kNear;
    case Beacon::kProximityFar:
      return BeaconInfo::kFar;
    default:
      return -1;
  }
}

std::filesystem::path BeaconManager::getBeaconJSONDirectoryPath() {
  return FileLocations::documents() / "data" / "BeaconFiles";
}

std::filesystem::path BeaconManager::getBeaconJSONFilePath() { return getBeaconJSONDirectoryPath() / "beacons"; }

bool BeaconManager::isUsableRules(const nlohmann::json& document) { return BeaconRules::isUsable(document); }

void BeaconManager::downloadBeaconJSONFile() {
  const DeviceInfo device = Device::current();
  const FormFields fields = {
      {"app_name", device.displayName},
      {"app_version", device.shortVersion},
      {"os", "iphone"},
      {"osversion", device.systemVersion},
      {"advertiserId", AdServerFields::advertisingIdentifier()},
      {"beaconClientVersion", "1"},
  };
  HttpCallbacks callbacks;
  // The callbacks hold only a weak pointer, so a pending request does not keep the manager alive;
  // shared_from_this needs the manager owned by a shared_ptr, as create ensures.
  std::weak_ptr<BeaconManager> weak = shared_from_this();
  callbacks.success = [weak](HttpResponse& response) {
    // An empty body counts as no rules, and the rules in use stay.
    if (response.body.empty()) {
      Log::info("Keeping the beacon rules: the server sent none");
      return;
    }
    // Parsed, stored and read on the parse queue, once.
    ParseQueue::handOver(
        [body = std::move(response.body), folder = getBeaconJSONDirectoryPath(),
         file = getBeaconJSONFilePath()]() -> std::optional<BeaconRules> {
          const nlohmann::json document = JsonText::parse(body);
          if (!BeaconRules::isUsable(document)) {
            Log::warning("Keeping the beacon rules: the server sent rules that cannot be used");
            return std::nullopt;
          }
          // The file is written only after the body proves usable, and atomically, so an unusable
          // reply never replaces the stored file; when storing fails the new rules are not used
          // either.
          if (!FileLocations::createFolder(folder) || !FileLocations::writeAtomically(file, body)) {
            Log::warning("Could not store the beacon rules");
            return std::nullopt;
          }
          // The rules come from the document already parsed, not from a fresh read of the file.
          return BeaconRules::fromDocument(document);
        },
        [weak](std::optional<BeaconRules> rules) {
          auto self = weak.lock();
          if (self && rules) self->takeRules(std::move(*rules));
        });
  };
  callbacks.failure = [](const HttpResponse&, const Error& error) {
    Log::info("Beacon rules request failed: {}", error.message);
  };
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::ProductWebHost).url("/adclient/beacons"),
                    transport_);
  client.postForm("info.json", fields, std::move(callbacks));
}

void BeaconManager::readBeaconJSONFile() {
  std::weak_ptr<BeaconManager> weak = weak_from_this();
  // Whatever fromFile returns is put in use through takeRules, whereas a download keeps the old
  // rules when its reply cannot be used.
  ParseQueue::handOver([file = getBeaconJSONFilePath()] { return BeaconRules::fromFile(file); },
                       [weak](BeaconRules rules) {
                         if (auto self = weak.lock()) self->takeRules(std::move(rules));
                       });
}

void BeaconManager::takeRules(BeaconRules rules) {
  // Order matters: monitoring stops first, the swap leaves the old rules in `rules`, the bump
  // makes every cached rule index (an index into the old list) stale, and monitoring restarts from
  // the new regions.
  turnOffBeaconMonitoring();
  std::swap(rules_, rules);
  ++rulesGeneration_;
  ParseQueue::release(std::move(rules));
  turnOnBeaconMonitoring();
}

void BeaconManager::readBeaconGroupInfo(const nlohmann::json& group) {
  // The bump makes each ranged beacon look up its rule again against the changed list; monitoring
  // is not restarted here.
  rules_.addGroup(group);
  ++rulesGeneration_;
}

bool BeaconManager::messagesAllowed(const BeaconInfo& rule) const {
  // Only rules of the "shul" category are gated: with the setting absent they may post, otherwise
  // its value decides.
  if (!rule.hasCategory("shul")) return true;
  const UserDefaults& defaults = UserDefaults::standard();
  return !defaults.contains(kEnableAlertsShulKey) || defaults.boolForKey(kEnableAlertsShulKey);
}

void BeaconManager::sendNotificationForBeacon(const Beacon& beacon) { evaluate(beacon, Clock::current()); }

void BeaconManager::evaluate(const Beacon& beacon, TimeInterval now) {
  // The key: "UUID:major:minor", the UUID in upper case.
  keyBuffer_.clear();
  // UUID "ab-1", major 3, minor 7 gives the key "AB-1:3:7"; the key's first part then serves as
  // the upper-cased UUID for matching.
  appendUpperCased(keyBuffer_, beacon.proximityUUID);
  const size_t uuidLength = keyBuffer_.size();
  keyBuffer_.push_back(':');
  appendNumber(keyBuffer_, beacon.major);
  keyBuffer_.push_back(':');
  appendNumber(keyBuffer_, beacon.minor);
  // Both views point into keyBuffer_, so they hold only until the next evaluation rewrites it;
  // remember copies the key for a new entry.
  const std::string_view beaconKey(keyBuffer_);
  const std::string_view uuid = beaconKey.substr(0, uuidLength);

  const auto found = rangedByKey_.find(beaconKey);
  // `known` is the beacon's list entry, or rangedBeacons_.end() for a beacon never seen; a new
  // beacon starts with both times at 0.
  const RangedList::iterator known = found == rangedByKey_.end() ? rangedBeacons_.end() : found->second;
  const bool isKnown = known != rangedBeacons_.end();
  TimeInterval lastUser = isKnown ? known->beacon.lastUserNotification : 0;
  TimeInterval lastServer = isKnown ? known->beacon.lastServerNotification : 0;

  bool userFired = false;
  bool serverFired = false;
  bool posted = false;
  // Only the first matching rule counts, even outside its window.
  const int64_t ruleIndex =
      isKnown && known->rulesGeneration == rulesGeneration_ ? known->rule : rules_.find(uuid, beacon.major, beacon.minor);
  const BeaconInfo* rule = ruleIndex < 0 ? nullptr : &rules_.rules[static_cast<size_t>(ruleIndex)];
  if (rule && rule->isActiveAt(wholeSeconds(now))) {
    // The raw proximity becomes a rule number and is looked for in each action's list; an action
    // whose list lacks it is skipped.
    const int32_t proximity = getBeaconProximityMap(beacon.proximity);
    for (size_t i = 0; i < rule->actions.size(); ++i) {
      const auto& proximities = rule->actionProximities[i];
      if (std::find(proximities.begin(), proximities.end(), proximity) == proximities.end()) continue;
      const int64_t frequency = rule->actionFrequencies[i];
      if (rule->actions[i] == "notify_server") {
        // Fires for a new beacon, when more whole seconds than the frequency have passed, or when
        // an earlier action of this kind fired in this pass, needed since lastServer was just set
        // to now. With frequency 60 and the last report at 1000.0, now 1060.5 gives 60 and waits;
        // 1061.0 gives 61 and fires.
        serverFired = !isKnown || secondsSince(now, lastServer) > frequency || serverFired;
        if (serverFired) {
          notifyServerBeaconFound(beacon);
          lastServer = now;
        }
      } else if (rule->actions[i] == "message" && messagesAllowed(*rule)) {
        // Same test as for the server; a message action of a gated rule is skipped and leaves the
        // times alone.
        userFired = !isKnown || secondsSince(now, lastUser) > frequency || userFired;
        if (userFired) {
          sendUserNotificationForBeacon(*rule);
          lastUser = now;
          posted = true;
        }
      }
    }
  }
  // The beacon is filed even with no rule or a rule outside its window, so it counts as known on
  // its next sighting, with times 0 unless an action ran.
  remember(beaconKey, known, posted, ruleIndex, lastUser, lastServer);
}

void BeaconManager::remember(std::string_view key, RangedList::iterator known, bool posted, int64_t rule,
                             TimeInterval lastUser, TimeInterval lastServer) {
  // std::list::splice keeps iterators valid, so the iterator stored in rangedByKey_ still finds
  // the moved entry.
  if (known != rangedBeacons_.end()) {
    known->beacon.lastUserNotification = lastUser;
    known->beacon.lastServerNotification = lastServer;
    known->rulesGeneration = rulesGeneration_;
    known->rule = rule;
    // A beacon that just got a message moves to the end, where the saved five are taken.
    if (posted) rangedBeacons_.splice(rangedBeacons_.end(), rangedBeacons_, known);
    return;
  }
  // A new beacon goes to the end only if it got a message; otherwise it goes to the front, where
  // saveBeaconInfo drops it first.
  RangedEntry entry{RangedBeacon{std::string(key), lastUser, lastServer}, rulesGeneration_, rule};
  auto position = rangedBeacons_.insert(posted ? rangedBeacons_.end() : rangedBeacons_.begin(), std::move(entry));
  rangedByKey_.emplace(position->beacon.key, position);
}

void BeaconManager::sendUserNotificationForBeacon(const BeaconInfo& rule) {
  const TimeInterval now = Clock::current();
  LocalNotification notification;
  notification.alertBody = rule.messageBody;
  notification.userInfo = {
      {"beaconInfo", {{"notifExpire", rule.messageDismissTime}, {"notifDate", PropertyList::makeDate(now)}}}};
  // A dismiss time of 300 set at time T makes the notice expire at T + 300; 0 or less sets no
  // expiration.
  if (rule.messageDismissTime > 0) notification.expirationDate = now + rule.messageDismissTime;
  notifications_.schedule(std::move(notification));
}

void BeaconManager::notifyServerBeaconFound(const Beacon& beacon) {
  const DeviceInfo device = Device::current();
  FormFields fields = {
      {"deviceUuid", AdServerFields::advertisingIdentifier()},
      {"os", "iphone"},
      {"osVersion", device.systemVersion},
      {"appName", device.displayName},
      {"appVersion", device.shortVersion},
      {"beaconClientVersion", "1"},
      {"languageCode", AdServerFields::languageCode()},
      {"beaconUUID", upperCased(beacon.proximityUUID)},
      {"beaconMajor", std::to_string(beacon.major)},
      {"beaconMinor", std::to_string(beacon.minor)},
      {"beaconProximity", getBeaconProximityDesc(beacon.proximity)},
      {"beaconAccuracy", fmt::format("{:f}", beacon.accuracy)},
      {"beaconRSSI", std::to_string(beacon.rssi)},
  };
  if (std::optional<LocationFix> fix = locationManager_->location()) {
    // alwaysDate sends "locationDate" even for a fix without a time stamp; no placemark is sent.
    FormFields location = AdServerFields::location(*fix, std::nullopt, /*alwaysDate=*/true);
    fields.insert(fields.end(), location.begin(), location.end());
  }
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::ProductWebHost).url("/adclient/beacons"),
                    transport_);
  client.postForm("notify", fields, HttpCallbacks{});
}

std::vector<BeaconManager::RangedBeacon> BeaconManager::getRangedBeacons() const {
  std::vector<RangedBeacon> beacons;
  for (const RangedEntry& entry : rangedBeacons_) beacons.push_back(entry.beacon);
  return beacons;
}

void BeaconManager::saveBeaconInfo() {
  // With nothing seen, the lists saved before stay as they are.
  if (rangedBeacons_.empty()) return;
  nlohmann::json keys = nlohmann::json::array();
  std::vector<TimeInterval> userDates;
  std::vector<TimeInterval> serverDates;
  // Eight entries skip three and save the last five; five or fewer are all saved.
  const size_t skipped = rangedBeacons_.size() - std::min(rangedBeacons_.size(), kSavedBeacons);
  for (auto entry = std::next(rangedBeacons_.begin(), static_cast<ptrdiff_t>(skipped)); entry != rangedBeacons_.end();
       ++entry) {
    keys.push_back(entry->beacon.key);
    userDates.push_back(entry->beacon.lastUserNotification);
    serverDates.push_back(entry->beacon.lastServerNotification);
  }
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setObject(kRangedBeaconsKey, std::move(keys));
  defaults.setObject(kUserNotificationDatesKey, dateList(userDates));
  defaults.setObject(kServerNotificationDatesKey, dateList(serverDates));
  defaults.synchronize();
}

void BeaconManager::loadRangedBeacons() {
  const UserDefaults& defaults = UserDefaults::standard();
  const nlohmann::json keys = defaults.arrayForKey(kRangedBeaconsKey).value_or(nlohmann::json::array());
  const nlohmann::json userDates = defaults.arrayForKey(kUserNotificationDatesKey).value_or(nlohmann::json::array());
  const nlohmann::json serverDates =
      defaults.arrayForKey(kServerNotificationDatesKey).value_or(nlohmann::json::array());
  auto dateAt = [](const nlohmann::json& list, size_t i) {
    // A missing entry, or one that is not a date, gives 0, the time for "never".
    return i < list.size() ? PropertyList::dateValue(list[i]).value_or(0) : 0;
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    // Keys that are not text, or that repeat an earlier key, are skipped.
    if (!keys[i].is_string() || rangedByKey_.contains(keys[i].get<std::string>())) continue;
    // Loaded entries keep their saved order and carry generation 0 and rule -1; since the count
    // starts at 1, evaluate looks their rule up on first sighting.
    RangedEntry entry{RangedBeacon{keys[i].get<std::string>(), dateAt(userDates, i), dateAt(serverDates, i)}};
    auto position = rangedBeacons_.insert(rangedBeacons_.end(), std::move(entry));
    rangedByKey_.emplace(position->beacon.key, position);
  }
}

void BeaconManager::didDetermineState(LocationManager& manager, RegionState state, const BeaconRegion& region) {
  // Ranging needs system 7.0 and ranging support; states other than inside and outside change
  // nothing.
  if (!systemAtLeast7() || !manager.isRangingAvailable()) return;
  if (state == RegionState::Inside) manager.startRangingBeacons(region);
  if (state == RegionState::Outside) manager.stopRangingBeacons(region);
}

void BeaconManager::didRangeBeacons(LocationManager&, const std::vector<Beacon>& beacons, const BeaconRegion&) {
  // One report is one moment.
  const TimeInterval now = Clock::current();
  for (const Beacon& beacon : beacons) evaluate(beacon, now);
}

}  // namespace kestrova
