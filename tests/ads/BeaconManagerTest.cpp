/*
 * Drives BeaconManager through a loopback ad network, a fake clock and the shared location and
 * notification services. Each test writes a rules file and builds a manager whose rules read has
 * finished. It then feeds sightings, region states or downloads and checks messages posted, server
 * notices, bookkeeping order and saved state. writeRules puts JSON where the manager reads it,
 * makeManager waits for that read, messagesPosted counts scheduled local notifications, and keys
 * lists the ranged beacons by their uuid:major:minor key.
 */
#include "ads/BeaconManager.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "testkit/AdNetworkTest.h"
#include "testkit/BeaconRuleSamples.h"

namespace kestrova {
namespace {

using nlohmann::json;
using test::AdNetworkServer;
using test::BeaconRuleSamples;
using test::LoopbackServer;

constexpr const char* kUuid = BeaconRuleSamples::kUuid;

// A sighting of the sample UUID with major 1 by default; accuracy and rssi are fixed so that the
// server notice fields can be checked as text.
Beacon beacon(int32_t minor, int32_t proximity = Beacon::kProximityNear, int32_t major = 1, std::string uuid = kUuid) {
  Beacon b;
  b.proximityUUID = std::move(uuid);
  b.major = major;
  b.minor = minor;
  b.proximity = proximity;
  b.accuracy = 1.5;
  b.rssi = -67;
  return b;
}

class BeaconManagerTest : public test::AdNetworkTest {
 protected:
  void writeRules(const json& rules) {
    ASSERT_TRUE(FileLocations::createFolder(BeaconManager::getBeaconJSONDirectoryPath()));
    ASSERT_TRUE(FileLocations::writeAtomically(BeaconManager::getBeaconJSONFilePath(), rules.dump()));
  }

  // A manager whose reading of the rules file has been handed back.
  std::shared_ptr<BeaconManager> makeManager() {
    auto manager = BeaconManager::create(BeaconManager::Services{LocationManager::create(), nullptr, &transport()});
    settleParsing();
    return manager;
  }

  static size_t messagesPosted() { return LocalNotificationCenter::shared().scheduled().size(); }

  static std::vector<std::string> keys(const BeaconManager& manager) {
    std::vector<std::string> result;
    for (const auto& entry : manager.getRangedBeacons()) result.push_back(entry.key);
    return result;
  }

  // Builds the bookkeeping key for major 1: minor 4 gives the UUID followed by ":1:4".
  static std::string key(int32_t minor) { return std::string(kUuid) + ":1:" + std::to_string(minor); }
};

TEST_F(BeaconManagerTest, TheFirstMatchingRuleRunsItsActionsWithinTheirFrequencies) {
  struct Sighting {
    TimeInterval after;  // seconds after the previous sighting
    Beacon beacon;
    size_t messages;  // messages posted by this sighting
    bool serverTold;
  };
  struct Case {
    const char* name;
    json rules;
    std::optional<bool> enableAlertsShul;
    std::vector<Sighting> sightings;
  };
  const json valid = BeaconRuleSamples::valid();  // message every 600 s, notice every 60 s
  // The first rule's end_date has passed on the test clock, and the second would match any beacon;
  // the table shows the lapsed first rule still ends the search.
  json lapsedFirst = BeaconRuleSamples::file(json::array({{{"uuid", kUuid},
                                                           {"major", "-1"},
                                                           {"minor", "-1"},
                                                           {"end_date", 1'600'000'000},
                                                           {"actions", {BeaconRuleSamples::action("message", 0)}},
                                                           {"beacons", json::array({json::object()})}},
                                                          {{"uuid", kUuid},
                                                           {"major", "-1"},
                                                           {"minor", "-1"},
                                                           {"actions", {BeaconRuleSamples::action("message", 0)}},
                                                           {"beacons", json::array({json::object()})}}}));
  // One rule with two message actions, each gated by its own 600 s frequency.
  json twoMessages = BeaconRuleSamples::file(
      json::array({{{"uuid", kUuid},
                    {"major", "1"},
                    {"minor", "1"},
                    {"actions", {BeaconRuleSamples::action("message", 600), BeaconRuleSamples::action("message", 600)}},
                    {"message", {{"body", "Twice"}}},
                    {"beacons", json::array({json::object()})}}}));

  // Trace of the first case, where each gate needs more than its frequency to pass: at 0 a message
  // and a notice; at 600 the notice (600 > 60) but no message (600 is not > 600); at 601 a message
  // but no notice (1 s); at 660 neither, exactly 60 s after the last notice. In the second case
  // Far gets the notice but not the message.
  const Case cases[] = {
      {"first sighting, then the frequency gate",
       valid,
       std::nullopt,
       {{0, beacon(1), 1, true}, {600, beacon(1), 0, true}, {1, beacon(1), 1, false}, {59, beacon(1), 0, false}}},
      {"unknown proximity matches no default list",
       valid,
       std::nullopt,
       {{0, beacon(1, Beacon::kProximityUnknown), 0, false}, {1, beacon(1, Beacon::kProximityFar), 0, true}}},
      {"a major beyond 32767 is not \"-1\"",
       valid,
       std::nullopt,
       {{0, beacon(1, Beacon::kProximityNear, 40000), 0, false}}},
      {"UUID case does not matter",
       valid,
       std::nullopt,
       {{0, beacon(2, Beacon::kProximityImmediate, 1, "e2c56db5-dffb-48d2-b060-d0f5a71096e0"), 1, true}}},
      {"a lapsed first rule hides the later ones", lapsedFirst, std::nullopt, {{0, beacon(1), 0, false}}},
      {"two message actions both post",
       twoMessages,
       std::nullopt,
       {{0, beacon(1), 2, false}, {10, beacon(1), 0, false}}},
      {"shul messages switched off, notices still sent", valid, false, {{0, beacon(1), 0, true}}},
      {"shul messages switched on", valid, true, {{0, beacon(1), 1, true}}},
  };
  // Notifications and the shul switch live in shared stores, so each case clears them before
  // writing its own rules and building a fresh manager.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalNotificationCenter::shared().reset();
    UserDefaults::standard().remove(BeaconManager::kEnableAlertsShulKey);
    // With no stored value, messages for the "shul" category still post, as the first case shows.
    if (c.enableAlertsShul) UserDefaults::standard().setBool(BeaconManager::kEnableAlertsShulKey, *c.enableAlertsShul);
    writeRules(c.rules);
    auto manager = makeManager();
    for (size_t i = 0; i < c.sightings.size(); ++i) {
      const Sighting& sighting = c.sightings[i];
      // The clock is fake, so each sighting lands exactly the given seconds after the previous
      // one.
      clock().advance(sighting.after);
      const size_t before = messagesPosted();
      manager->sendNotificationForBeacon(sighting.beacon);
      EXPECT_EQ(messagesPosted() - before, sighting.messages) << "sighting " << i;
      const auto entries = manager->getRangedBeacons();
      // A notice sets an entry's lastServerNotification to the current time, and the clock has not
      // moved since the sighting, so equality marks a notice sent by this sighting.
      const bool told = std::any_of(entries.begin(), entries.end(),
                                    [&](const auto& entry) { return entry.lastServerNotification == clock().now(); });
      EXPECT_EQ(told, sighting.serverTold) << "sighting " << i;
    }
  }
}

TEST_F(BeaconManagerTest, AMessagePostsTheRuleBodyWithItsExpiry) {
  writeRules(BeaconRuleSamples::valid());
  auto manager = makeManager();
  manager->sendNotificationForBeacon(beacon(3));
  const auto posted = LocalNotificationCenter::shared().scheduled();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].alertBody, "Welcome");
  EXPECT_FALSE(posted[0].fireDate);  // at once
  // The expiry is the rule's dismiss time of 300 s, kept in beaconInfo next to the post date.
  EXPECT_EQ(posted[0].userInfo["beaconInfo"]["notifExpire"], 300);
  EXPECT_EQ(PropertyList::dateValue(posted[0].userInfo["beaconInfo"]["notifDate"]), clock().now());
  // The post has no fire date, so draining lets it reach the delivered list.
  drain();
  EXPECT_EQ(LocalNotificationCenter::shared().delivered().size(), 1u);
}

TEST_F(BeaconManagerTest, KeepsBeaconsInBookkeepingOrderAndSavesTheLastFive) {
  writeRules(BeaconRuleSamples::valid());  // minors 1 to 5 have a rule
  auto manager = makeManager();
  manager->saveBeaconInfo();  // nothing seen: nothing written
  EXPECT_FALSE(UserDefaults::standard().contains(BeaconManager::kRangedBeaconsKey));

  const TimeInterval start = clock().now();
  manager->sendNotificationForBeacon(beacon(1));  // message: to the end
  manager->sendNotificationForBeacon(beacon(6));  // no rule: to the front
  manager->sendNotificationForBeacon(beacon(2));
  manager->sendNotificationForBeacon(beacon(7));
  manager->sendNotificationForBeacon(beacon(3));
  clock().advance(10);
  manager->sendNotificationForBeacon(beacon(2));  // known, gated: keeps its place
  manager->sendNotificationForBeacon(beacon(4));
  clock().advance(600);
  manager->sendNotificationForBeacon(beacon(1));  // known, message again: moves to the end
  manager->sendNotificationForBeacon(beacon(5));
  // Trace: a beacon with a message goes to the end, one without a rule goes to the front, and a
  // gated known beacon stays. So 1, 6, 2, 7, 3 give 7 6 1 2 3, beacon 4 gives 7 6 1 2 3 4, and
  // beacon 1 at 610 s moves behind 4 before 5 is added.
  EXPECT_EQ(keys(*manager), (std::vector<std::string>{key(7), key(6), key(2), key(3), key(4), key(1), key(5)}));

  manager->saveBeaconInfo();
  const auto saved = UserDefaults::standard().arrayForKey(BeaconManager::kRangedBeaconsKey);
  ASSERT_TRUE(saved);
  // Only the last five keys are saved, dropping 7 and 6 from the front.
  EXPECT_EQ(*saved, json({key(2), key(3), key(4), key(1), key(5)}));
  const auto userDates = UserDefaults::standard().arrayForKey(BeaconManager::kUserNotificationDatesKey);
  ASSERT_TRUE(userDates && userDates->size() == 5);
  // Each saved date is that beacon's last message: beacon 2 keeps the start because its sighting
  // at 10 s was gated, and beacon 1, fourth in the list, has start + 610.
  EXPECT_EQ(PropertyList::dateValue((*userDates)[0]), start);
  EXPECT_EQ(PropertyList::dateValue((*userDates)[3]), start + 610);

  // The next launch knows the five: beacon 1 within its frequency gets no message.
  auto relaunched = makeManager();
  EXPECT_EQ(keys(*relaunched), (std::vector<std::string>{key(2), key(3), key(4), key(1), key(5)}));
  const size_t before = messagesPosted();
  // The clock is still at start + 610, the moment of beacon 1's last message, so its 600 s gate
  // holds after the relaunch.
  relaunched->sendNotificationForBeacon(beacon(1));
  EXPECT_EQ(messagesPosted(), before);
}

TEST_F(BeaconManagerTest, MonitorsActiveRegionsWithAlwaysAuthorizationAndRangesWhileInside) {
  json rules = BeaconRuleSamples::valid();
  // Adds a second group whose end_date has passed on the test clock, so its region must not be
  // monitored.
  rules["beacon_groups"].push_back({{"uuid", BeaconRuleSamples::kOtherUuid}, {"end_date", 1'600'000'000}});
  writeRules(rules);
  auto manager = makeManager();
  EXPECT_TRUE(manager->getLocationManager().monitoredRegions().empty());  // not authorized yet

  LocationServices::shared().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
  // Monitoring starts only under AuthorizedAlways; before this point nothing was monitored.
  manager->turnOnBeaconMonitoring();
  const auto monitored = manager->getLocationManager().monitoredRegions();
  ASSERT_EQ(monitored.size(), 1u);  // the lapsed group's region is skipped
  // The identifier joins the UUID with major and minor -1, and the monitored region sets no major.
  EXPECT_EQ(monitored[0].identifier, std::string(kUuid) + "--1--1");
  EXPECT_FALSE(monitored[0].major);
  EXPECT_TRUE(monitored[0].notifyEntryStateOnDisplay);

  // Entering the region starts ranging and leaving it stops ranging; each drain lets the services
  // deliver these events to the manager.
  LocationServices::shared().setRegionState(kUuid, RegionState::Inside);
  drain();
  ASSERT_EQ(manager->getLocationManager().rangedRegions().size(), 1u);
  LocationServices::shared().reportRangedBeacons({beacon(2), beacon(9)});
  drain();
  EXPECT_EQ(messagesPosted(), 1u);
  // Beacon 2 has a rule, posts and goes to the end; beacon 9 has none and goes to the front.
  EXPECT_EQ(keys(*manager), (std::vector<std::string>{key(9), key(2)}));

  LocationServices::shared().setRegionState(kUuid, RegionState::Outside);
  drain();
  EXPECT_TRUE(manager->getLocationManager().rangedRegions().empty());
  manager->turnOffBeaconMonitoring();
  EXPECT_TRUE(manager->getLocationManager().monitoredRegions().empty());
}

TEST_F(BeaconManagerTest, ServerNoticeDescribesTheBeaconAndTheLastFix) {
  DeviceInfo device;
  device.advertisingIdentifier = "abcdef00-1111-2222-3333-444455556666";
  device.preferredLanguages = {"de"};
  Device::set(device);
  // This fix has no time, so locationDate is sent as "0", accuracy 12.4 rounds to "12", and the
  // coordinates are sent times one million.
  LocationServices::shared().deliverLocations({LocationFix{10.5, -20.25, 12.4, std::nullopt}});
  writeRules(BeaconRuleSamples::valid());
  auto manager = makeManager();
  manager->notifyServerBeaconFound(beacon(4, Beacon::kProximityFar, 3));
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kBeaconNoticePath));
  const auto request = network().requestsTo(AdNetworkServer::kBeaconNoticePath)[0];
  // The beacon fields come before the location fields; proximity is sent by name and accuracy with
  // six decimals.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"deviceUuid", "ABCDEF00-1111-2222-3333-444455556666"},
      {"os", "iphone"},
      {"osVersion", device.systemVersion},
      {"appName", device.displayName},
      {"appVersion", device.shortVersion},
      {"beaconClientVersion", "1"},
      {"languageCode", "de"},
      {"beaconUUID", kUuid},
      {"beaconMajor", "3"},
      {"beaconMinor", "4"},
      {"beaconProximity", "Far"},
      {"beaconAccuracy", "1.500000"},
      {"beaconRSSI", "-67"},
      {"locationDate", "0"},
      {"locationAccuracy", "12"},
      {"latitude", "10500000"},
      {"longitude", "-20250000"},
      {"method", "apple-device"},
  };
  EXPECT_EQ(request.form, expected);
}

TEST_F(BeaconManagerTest, ADownloadReplacesTheRulesOnlyWithUsableRules) {
  writeRules(BeaconRuleSamples::valid());
  auto manager = makeManager();
  // A rules file with two rules, used at the end as the usable download.
  json newer = BeaconRuleSamples::groupWithOverrides();
  struct Case {
    const char* name;
    LoopbackServer::Reply reply;
    const char* logLine;
  };
  // Each reply must leave the stored file and the single loaded rule untouched, and each is told
  // apart by the line logged for it.
  const Case kept[] = {
      {"version 2", LoopbackServer::Reply::with(200, BeaconRuleSamples::withVersion(2).dump()), "cannot be used"},
      {"not JSON", LoopbackServer::Reply::with(200, BeaconRuleSamples::notJson()), "cannot be used"},
      {"empty", LoopbackServer::Reply::with(200), "sent none"},
      {"server error", LoopbackServer::Reply::with(500, newer.dump()), "request failed"},
  };
  const std::string original = BeaconRuleSamples::valid().dump();
  for (const auto& c : kept) {
    SCOPED_TRACE(c.name);
    network().beaconRulesReply(c.reply);
    manager->downloadBeaconJSONFile();
    // The download completes later, so the test waits for the log line before it checks the file.
    ASSERT_TRUE(waitFor([&] { return logged(c.logLine); }));
    std::string stored;
    ASSERT_TRUE(FileLocations::readFile(BeaconManager::getBeaconJSONFilePath(), stored));
    EXPECT_EQ(stored, original);
    EXPECT_EQ(manager->getBeaconList().size(), 1u);
  }

  network().beaconRules(newer.dump());
  manager->downloadBeaconJSONFile();
  // Only a usable download rewrites the file with the downloaded text and reloads the rules,
  // giving two.
  ASSERT_TRUE(waitFor([&] { return manager->getBeaconList().size() == 2; }));
  std::string stored;
  ASSERT_TRUE(FileLocations::readFile(BeaconManager::getBeaconJSONFilePath(), stored));
  EXPECT_EQ(stored, newer.dump());
  ASSERT_FALSE(network().requestsTo(AdNetworkServer::kBeaconRulesPath).empty());
  const auto request = network().requestsTo(AdNetworkServer::kBeaconRulesPath).back();
  // The rules request carries the beacon client version and the app's short version.
  EXPECT_EQ(fieldsOf(request).at("beaconClientVersion"), "1");
  EXPECT_EQ(fieldsOf(request).at("app_version"), Device::current().shortVersion);
  EXPECT_EQ(fieldsOf(request).at("advertiserId"), "00000000-0000-0000-0000-000000000000");
}

}  // namespace
}  // namespace kestrova
