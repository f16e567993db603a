/*
 * Exercises location managers against the shared location services, which the test drives. The
 * test pushes authorization, fixes, errors, region states and ranged beacons into the services,
 * then runs the main loop with drain(). It reads back what each manager's recording delegate was
 * told, one string per callback. Callbacks arrive only when the loop runs, and only at managers
 * that asked for that kind of event. BeaconRegion's UUID checking and beacon matching are tested
 * without a manager.
 */
#include "platform/services/LocationManager.h"

#include "testkit/PlatformTest.h"

#include <string>
#include <vector>

namespace kestrova {
// Named after the file: a unity build compiles it together with other tests.
namespace location_manager_test {

// Written in lower case; canonicalUUID gives it back in upper case, as the last test shows.
constexpr const char* kUuid = "e2c56db5-dffb-48d2-b060-d0f5a71096e0";
constexpr const char* kOtherUuid = "F7826DA6-4FA2-4E98-8024-BC5B71E0893E";

// Writes down every callback as one line.
struct RecordingDelegate : LocationManagerDelegate {
  std::vector<std::string> events;

  void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus status) override {
    events.push_back("authorization " + std::to_string(static_cast<int>(status)));
  }
  void didUpdateLocations(LocationManager&, const std::vector<LocationFix>& fixes) override {
    // Reads back() with no check, so every delivery must carry at least one fix. to_string of a
    // double gives six decimals, as in "last 3.000000".
    events.push_back("locations " + std::to_string(fixes.size()) + " last " + std::to_string(fixes.back().latitude));
  }
  void didFailWithError(LocationManager&, const Error& error) override {
    events.push_back("failed " + std::to_string(error.code));
  }
  void didDetermineState(LocationManager&, RegionState state, const BeaconRegion& region) override {
    events.push_back("state " + std::to_string(static_cast<int>(state)) + " " + region.identifier);
  }
  void didEnterRegion(LocationManager&, const BeaconRegion& region) override {
    events.push_back("enter " + region.identifier);
  }
  void didExitRegion(LocationManager&, const BeaconRegion& region) override {
    events.push_back("exit " + region.identifier);
  }
  void monitoringDidFail(LocationManager&, const BeaconRegion& region, const Error&) override {
    events.push_back("monitoring failed " + region.identifier);
  }
  void didRangeBeacons(LocationManager&, const std::vector<Beacon>& beacons, const BeaconRegion& region) override {
    std::string line = "ranged " + region.identifier + ":";
    for (const Beacon& beacon : beacons)
      line += " " + std::to_string(beacon.major) + "/" + std::to_string(beacon.minor);
    events.push_back(line);
  }
};

class LocationManagerTest : public test::PlatformTest {
 protected:
  LocationServices& services() { return LocationServices::shared(); }

  std::shared_ptr<LocationManager> managerWith(const std::shared_ptr<RecordingDelegate>& delegate) {
    auto manager = LocationManager::create();
    manager->setDelegate(delegate);
    return manager;
  }

  static BeaconRegion region(const char* uuid, std::string identifier, std::optional<uint16_t> major = std::nullopt) {
    // make returns an optional that is empty for text that is not a UUID. The tests pass only
    // valid UUIDs, so it is dereferenced directly.
    return *BeaconRegion::make(uuid, std::move(identifier), major);
  }

  static Beacon beacon(const char* uuid, int32_t major, int32_t minor) {
    Beacon b;
    b.proximityUUID = uuid;
    b.major = major;
    b.minor = minor;
    return b;
  }
};

TEST_F(LocationManagerTest, AuthorizationChangesReachEveryDelegateOnTheMainLoopOnlyWhenTheyChange) {
  auto first = std::make_shared<RecordingDelegate>();
  auto second = std::make_shared<RecordingDelegate>();
  auto a = managerWith(first);
  auto b = managerWith(second);
  EXPECT_EQ(a->authorizationStatus(), AuthorizationStatus::NotDetermined);

  a->requestAlwaysAuthorization();
  EXPECT_EQ(services().authorizationRequestCount(), 1u);
  services().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
  EXPECT_TRUE(first->events.empty());  // not before the loop runs
  drain();
  // Both managers hear the change, though only a asked for it. AuthorizedAlways is written as 3.
  EXPECT_EQ(first->events, std::vector<std::string>{"authorization 3"});
  EXPECT_EQ(second->events, std::vector<std::string>{"authorization 3"});
  EXPECT_EQ(b->authorizationStatus(), AuthorizationStatus::AuthorizedAlways);

  // Setting the status it already has sends nothing: first still holds one line after the loop
  // runs.
  services().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
  drain();
  EXPECT_EQ(first->events.size(), 1u);
}

TEST_F(LocationManagerTest, SignificantChangesGoOnlyToManagersMonitoringThem) {
  auto watching = std::make_shared<RecordingDelegate>();
  auto idle = std::make_shared<RecordingDelegate>();
  auto a = managerWith(watching);
  auto b = managerWith(idle);
  a->startMonitoringSignificantLocationChanges();

  // Two fixes arrive in one call. Only a, which started significant-change monitoring, hears them
  // and then the failure, in that order.
  services().deliverLocations({LocationFix{1, 2, 10, 100.0}, LocationFix{3, 4, 5, std::nullopt}});
  services().failLocationUpdates(Error(1, "denied"));
  drain();
  EXPECT_EQ(watching->events, (std::vector<std::string>{"locations 2 last 3.000000", "failed 1"}));
  EXPECT_TRUE(idle->events.empty());
  ASSERT_TRUE(b->location());  // the last fix is the device's, whoever asked
  EXPECT_EQ(b->location()->longitude, 4);

  a->stopMonitoringSignificantLocationChanges();
  // After stopping, a new fix reaches no delegate: watching keeps its two lines.
  services().deliverLocations({LocationFix{5, 6, 1, std::nullopt}});
  drain();
  EXPECT_EQ(watching->events.size(), 2u);
}

TEST_F(LocationManagerTest, MonitoredRegionsHearTheirStateAndRangedRegionsTheirBeacons) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto manager = managerWith(delegate);
  const BeaconRegion whole = region(kUuid, "whole");
  manager->startMonitoring(whole);
  manager->startMonitoring(region(kOtherUuid, "other"));
  manager->startMonitoring(region(kUuid, "whole"));  // same identifier: replaced, not added
  EXPECT_EQ(manager->monitoredRegions().size(), 2u);

  // requestState answers first with the state held before any was set, written 0. Moving inside
  // then gives an enter, followed by the new state, written 1. The region with the other UUID
  // hears nothing.
  manager->requestState(whole);
  services().setRegionState(kUuid, RegionState::Inside);
  drain();
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"state 0 whole", "enter whole", "state 1 whole"}));

  delegate->events.clear();
  // "whole" takes every beacon of its UUID, whatever the major; "major 7" narrows to major 7. The
  // beacon with the other UUID matches neither, and regions are reported in the order ranging
  // started.
  manager->startRangingBeacons(whole);
  manager->startRangingBeacons(region(kUuid, "major 7", 7));
  services().reportRangedBeacons({beacon(kUuid, 7, 1), beacon(kOtherUuid, 7, 2), beacon(kUuid, 8, 3)});
  drain();
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"ranged whole: 7/1 8/3", "ranged major 7: 7/1"}));

  delegate->events.clear();
  // With whole no longer ranged or monitored, the Outside state brings no exit, and only the
  // narrowed region still ranges.
  manager->stopRangingBeacons(whole);
  manager->stopMonitoring(whole);
  services().setRegionState(kUuid, RegionState::Outside);
  services().reportRangedBeacons({beacon(kUuid, 7, 1)});
  drain();
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"ranged major 7: 7/1"}));
}

TEST_F(LocationManagerTest, UnavailableMonitoringFailsTheRegionAndAGoneDelegateHearsNothing) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto manager = managerWith(delegate);
  // With monitoring unavailable, startMonitoring reports failure through the delegate and keeps no
  // region.
  services().setMonitoringAvailable(false);
  manager->startMonitoring(region(kUuid, "r"));
  drain();
  EXPECT_EQ(delegate->events, std::vector<std::string>{"monitoring failed r"});
  EXPECT_TRUE(manager->monitoredRegions().empty());

  manager->startMonitoringSignificantLocationChanges();
  services().deliverLocations({LocationFix{}});
  // The delegate is released while a fix is still queued, so the drain that follows must neither
  // call into it nor fail.
  delegate.reset();
  EXPECT_NO_FATAL_FAILURE(drain());
}

TEST(BeaconRegionTest, AcceptsOnlyUuidTextAndMatchesItsBeacons) {
  EXPECT_EQ(BeaconRegion::canonicalUUID(kUuid), "E2C56DB5-DFFB-48D2-B060-D0F5A71096E0");
  // Refused: empty text, no hyphens, a non-hex digit, a trailing space, and braces around a short
  // last group.
  for (const char* bad : {"", "E2C56DB5DFFB48D2B060D0F5A71096E0", "E2C56DB5-DFFB-48D2-B060-D0F5A71096EX",
                          "E2C56DB5-DFFB-48D2-B060-D0F5A71096E0 ", "{E2C56DB5-DFFB-48D2-B060-D0F5A71096E}"}) {
    EXPECT_FALSE(BeaconRegion::canonicalUUID(bad)) << bad;
  }
  BeaconRegion narrowed = *BeaconRegion::make(kUuid, "n", 7, 9);
  Beacon match;
  match.proximityUUID = kUuid;  // lower case still matches
  match.major = 7;
  match.minor = 9;
  EXPECT_TRUE(narrowed.contains(match));
  match.minor = 8;
  EXPECT_FALSE(narrowed.contains(match));
  // Given a minor but no major, make drops the minor.
  EXPECT_FALSE(BeaconRegion::make(kUuid, "m", std::nullopt, 3)->minor);  // a minor needs a major
}

}  // namespace location_manager_test
}  // namespace kestrova
