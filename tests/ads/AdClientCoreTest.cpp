/*
 * Tests for the advert client core: when the smart-banner update runs, how location permission and
 * fixes shape its request, how a reply is checked, installed and followed by image downloads, and
 * how stored files are read on the parse queue. Each test builds the client through the factory
 * with test collaborators, so the category names, geocoder, network transport, resource folder and
 * random picks are all in the test's hands. The update gate rests on two dates in UserDefaults,
 * the last attempt and the last success, and the fake clock is advanced to move past it. Requests
 * are read back from the loopback ad server, and reads of stored files are waited for with
 * settleParsing before any advert is looked at.
 */
#include "ads/AdClientCore.h"

#include "ads/BeaconManager.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/CookieStorage.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NotificationCenter.h"
#include "testkit/AdNetworkTest.h"
#include "testkit/BeaconRuleSamples.h"
#include "testkit/FirstBytesListener.h"

#include <algorithm>
#include <future>
#include <set>

namespace kestrova {
// Named after the file: a unity build compiles it together with other tests.
namespace ad_client_core_test {

namespace fs = std::filesystem;
using nlohmann::json;
using test::AdNetworkServer;
using test::LoopbackServer;
using test::SmartBannerFileBuilder;

// Durations in seconds, matching TimeInterval on the fake clock.
constexpr TimeInterval kHour = 3600;
constexpr TimeInterval kMinute = 60;

// Reduces an advert list to its ids in order, for comparing with expected lists.
std::vector<int32_t> ids(const AdClient::AdvertList& adverts) {
  std::vector<int32_t> result;
  for (const auto& advert : adverts) result.push_back(advert->advertId);
  return result;
}

// Lists a folder's entry names; a missing or unreadable folder gives an empty set instead of
// throwing, because the error code stops the loop.
std::set<std::string> folderNames(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.insert(it->path().filename().string());
  }
  return names;
}

// Records each browser request as one string so a test can compare the whole sequence; "sized"
// marks a request that includes dimensions.
struct RecordingPresenter : AdClientWebViewPresenter {
  std::vector<std::string> shown;
  void present(const std::string& url, bool includeDimensions, const std::string& title, const std::string& info,
               const std::string& notificationId) override {
    shown.push_back(url + (includeDimensions ? " sized " : " ") + title + "/" + info + "/" + notificationId);
  }
  void presentHtml(const std::string& html, const std::string& title, const std::string& info,
                   const std::string& notificationId) override {
    shown.push_back("html " + html + " " + title + "/" + info + "/" + notificationId);
  }
};

class AdClientCoreTest : public test::AdNetworkTest {
 protected:
  // The default-adverts resource holds advert 900 with an image that exists in the same folder, so
  // defaults are available in every test.
  void SetUp() override {
    AdNetworkTest::SetUp();
    resources_ = root() / "Resources";
    ASSERT_TRUE(SmartBannerFileBuilder()
                    .banner(SmartBannerFileBuilder::advert(900).image("R_0320_0050", "default.png"))
                    .writeTo(resources_ / AdClientBannerController::kDefaultAdvertsResource));
    ASSERT_TRUE(FileLocations::writeAtomically(resources_ / "default.png", "default bytes"));
  }

  // Collaborators that let a test pick the installed names, answer the geocoder by hand and reach
  // the loopback server; random always returning 0 makes picks repeatable.
  AdClientCore::Collaborators collaborators() {
    AdClientCore::Collaborators c;
    c.installedLocationNames = [this] { return names_; };
    c.geocoder = geocoder_;
    c.transport = &transport();
    c.resourceFolder = resources_;
    c.random = [](uint32_t) { return 0u; };
    return c;
  }

  // Installs the client's factory and starts it, as the composition root does.
  // A started client whose reading of the stored files has been handed back.
  std::shared_ptr<AdClientCore> startClient(AdClientCore::Collaborators c) {
    // Installing the factory must come before sharedAdClient, which builds the client from it.
    AdClient::installFactory(AdClientCore::factory(std::move(c)));
    auto client = std::dynamic_pointer_cast<AdClientCore>(AdClient::sharedAdClient());
    // The client's start reads the stored files on the parse queue; settling waits for that read
    // to be handed back before the test looks at adverts.
    settleParsing();
    return client;
  }
  std::shared_ptr<AdClientCore> startClient() { return startClient(collaborators()); }

  static std::optional<TimeInterval> date(const char* key) { return UserDefaults::standard().dateForKey(key); }
  static LocationServices& services() { return LocationServices::shared(); }

  std::vector<LoopbackServer::Request> fileRequests() {
    return network().requestsTo(AdNetworkServer::kSmartBannerPath);
  }

  // Fields every advert-network request must carry; both version fields are pinned to 3000.
  static void expectCommonFields(const LoopbackServer::Request& request) {
    const auto fields = fieldsOf(request);
    for (const char* name : {"deviceUuid", "os", "osVersion", "appName", "appVersion", "adclientVersion",
                             "bannerVersion", "languageCode"}) {
      EXPECT_TRUE(fields.contains(name)) << request.path << " lacks " << name;
    }
    EXPECT_EQ(fields.at("bannerVersion"), "3000");
    EXPECT_EQ(fields.at("adclientVersion"), "3000");
  }

  std::vector<std::string> names_;
  std::shared_ptr<Geocoder> geocoder_ = std::make_shared<Geocoder>();
  fs::path resources_;
};

// The cases fit this rule: an update runs when the last attempt is absent or at least 8 whole
// hours old, and the last success is absent or at least 13 whole hours old; 7 h 59 min counts as 7
// hours.
TEST_F(AdClientCoreTest, TheDueTestCountsWholeHoursSinceTheAttemptAndTheSuccess) {
  struct Case {
    const char* name;
    std::optional<TimeInterval> attemptedAgo;
    std::optional<TimeInterval> doneAgo;
    bool updates;
  };
  const Case cases[] = {
      {"first start", std::nullopt, std::nullopt, true},
      {"attempt 7 h 59 min ago", 7 * kHour + 59 * kMinute, std::nullopt, false},
      {"attempt 8 h ago, done 12 h 59 min ago", 8 * kHour, 12 * kHour + 59 * kMinute, false},
      {"attempt 8 h ago, done 13 h ago", 8 * kHour, 13 * kHour, true},
      {"attempt 8 h ago, never done", 8 * kHour, std::nullopt, true},
      {"no attempt, done 12 h ago", std::nullopt, 12 * kHour, false},
  };
  const TimeInterval now = clock().now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh in-memory store per case keeps one case's dates out of the next.
    UserDefaults::install(UserDefaults::inMemory());
    if (c.attemptedAgo) UserDefaults::standard().setDate(AdClientCore::kUpdateAttemptedKey, now - *c.attemptedAgo);
    if (c.doneAgo) UserDefaults::standard().setDate(AdClientCore::kUpdateDoneKey, now - *c.doneAgo);
    const auto before = date(AdClientCore::kUpdateAttemptedKey);
    startClient();
    // An update that runs writes now as its attempt date; one that does not leaves the date as it
    // was, absent or not.
    EXPECT_EQ(date(AdClientCore::kUpdateAttemptedKey), c.updates ? std::optional(now) : before);
    // Clearing the factory lets the next case's startClient build a new client.
    AdClient::installFactory(nullptr);
  }
}

// The first update fails, so only the attempt date is written, and the hourly timer retries once 8
// whole hours have passed since it.
TEST_F(AdClientCoreTest, TheHourlyTimerRetriesAFailedUpdateAfterEightWholeHours) {
  const TimeInterval start = clock().now();
  auto client = startClient();  // the reply is a server error: nothing is done
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kSmartBannerPath));
  EXPECT_EQ(date(AdClientCore::kUpdateAttemptedKey), start);

  // One second before the 8 hours the timer leaves the attempt date alone; at 8 hours the retry
  // writes the new time.
  advance(8 * kHour - 1);
  EXPECT_EQ(date(AdClientCore::kUpdateAttemptedKey), start);
  advance(1);
  EXPECT_EQ(date(AdClientCore::kUpdateAttemptedKey), start + 8 * kHour);
  EXPECT_FALSE(date(AdClientCore::kUpdateDoneKey));
}

// After one hour the gate would still block a scheduled update, but the notifyAppDataChange option
// sends a second request anyway without moving the attempt date.
TEST_F(AdClientCoreTest, AForcedUpdateRunsWithinTheGateAndWritesNoAttempt) {
  const TimeInterval start = clock().now();
  auto client = startClient();
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kSmartBannerPath));
  advance(kHour);
  client->setOptions({{"notifyAppDataChange", true}});
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kSmartBannerPath, 2));
  EXPECT_EQ(date(AdClientCore::kUpdateAttemptedKey), start);
}

// With permission denied the client asks for permission once and does not wait for a fix, so the
// request goes out at once, carrying the categories and no location fields, and the beacon rules
// are asked for as well.
TEST_F(AdClientCoreTest, WithoutPermissionTheUpdateRunsAtOnceWithoutLocation) {
  services().setAuthorizationStatus(AuthorizationStatus::Denied);
  names_ = {"alpha", "bravo"};
  auto client = startClient();
  EXPECT_EQ(services().authorizationRequestCount(), 1u);
  EXPECT_FALSE(client->isSmartBannerUpdateNeeded());
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kSmartBannerPath));
  const auto fields = fieldsOf(fileRequests()[0]);
  EXPECT_EQ(fields.at("categories"), "alpha|bravo");
  EXPECT_FALSE(fields.contains("latitude"));
  EXPECT_FALSE(fields.contains("locationAccuracy"));
  EXPECT_TRUE(waitForRequests(AdNetworkServer::kBeaconRulesPath));
}

// With permission granted the update waits for a first fix, watching significant location changes
// at the best accuracy until the fix arrives.
TEST_F(AdClientCoreTest, WithPermissionTheUpdateWaitsForTheFirstFix) {
  services().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
  auto client = startClient();
  EXPECT_TRUE(client->isSmartBannerUpdateNeeded());
  EXPECT_TRUE(client->getLocationManager().isMonitoringSignificantLocationChanges());
  EXPECT_EQ(client->getLocationManager().desiredAccuracy(), LocationManager::kAccuracyBest);

  // A fix five seconds old counts as the first fix, ends the waiting and stops the watch for
  // significant changes.
  services().deliverLocations({LocationFix{52.52, 13.405, 30, clock().now() - 5}});
  drain();
  EXPECT_FALSE(client->isSmartBannerUpdateNeeded());
  EXPECT_FALSE(client->getLocationManager().isMonitoringSignificantLocationChanges());
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kSmartBannerPath));
  const auto fields = fieldsOf(fileRequests()[0]);
  expectCommonFields(fileRequests()[0]);
  EXPECT_EQ(fields.at("categories"), "None");
  // Coordinates are sent as whole millionths of a degree: 52.52 becomes 52520000 and 13.405
  // becomes 13405000.
  EXPECT_EQ(fields.at("latitude"), "52520000");
  EXPECT_EQ(fields.at("longitude"), "13405000");
  EXPECT_EQ(fields.at("locationAccuracy"), "30");
  EXPECT_EQ(fields.at("method"), "apple-device");
  EXPECT_FALSE(fields.contains("city"));  // the address lookup has not answered yet
  // The fix started one address lookup that the test never answers, so the request has no address
  // fields.
  EXPECT_EQ(geocoder_->pendingCount(), 1u);
}

// A failed location update also ends the wait, and the request goes out without coordinates.
TEST_F(AdClientCoreTest, ALocationFailureRunsTheWaitingUpdate) {
  services().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
  auto client = startClient();
  services().failLocationUpdates(Error(0, "location unknown"));
  drain();
  EXPECT_FALSE(client->isSmartBannerUpdateNeeded());
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kSmartBannerPath));
  EXPECT_FALSE(fieldsOf(fileRequests()[0]).contains("latitude"));
}

// Beacon rules on disk are monitored only once Always permission is granted; denying stops the
// significant-change watch, and granting again starts it and sets up the region from the rules.
TEST_F(AdClientCoreTest, GrantingAlwaysStartsLocationUpdatesAndBeaconMonitoring) {
  ASSERT_TRUE(FileLocations::createFolder(BeaconManager::getBeaconJSONDirectoryPath()));
  ASSERT_TRUE(
      FileLocations::writeAtomically(BeaconManager::getBeaconJSONFilePath(), test::BeaconRuleSamples::valid().dump()));
  auto client = startClient();
  EXPECT_TRUE(client->getBeaconManager().getLocationManager().monitoredRegions().empty());

  services().setAuthorizationStatus(AuthorizationStatus::Denied);
  drain();
  EXPECT_FALSE(client->getLocationManager().isMonitoringSignificantLocationChanges());
  services().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
  drain();
  EXPECT_TRUE(client->getLocationManager().isMonitoringSignificantLocationChanges());
  EXPECT_EQ(client->getBeaconManager().getLocationManager().monitoredRegions().size(), 1u);
}

// Fixes that arrive with no update waiting are each uploaded on their own, and the address lookups
// are answered in order; only the lookup for the newest fix is kept.
TEST_F(AdClientCoreTest, AFixWithoutAWaitingUpdateIsUploadedAndOnlyItsOwnAddressIsKept) {
  services().setAuthorizationStatus(AuthorizationStatus::Denied);
  auto client = startClient();
  const LocationFix first{40.7128, -74.006, 12, std::nullopt};
  const LocationFix second{40.73, -73.99, 8, clock().now()};
  // The first fix has no timestamp and the second is stamped now; both reach the location
  // endpoint, without the common version field.
  client->didUpdateLocations(client->getLocationManager(), {first});
  client->didUpdateLocations(client->getLocationManager(), {second});
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kLocationPath, 2));
  const auto uploaded = fieldsOf(network().requestsTo(AdNetworkServer::kLocationPath)[0]);
  EXPECT_TRUE(uploaded.contains("latitude"));
  EXPECT_FALSE(uploaded.contains("bannerVersion"));

  Placemark firstPlace;
  firstPlace.locality = "Manhattan";
  Placemark secondPlace;
  secondPlace.locality = "Union Square";
  secondPlace.administrativeArea = "NY";
  secondPlace.postalCode = "10003";
  secondPlace.isoCountryCode = "US";
  ASSERT_TRUE(geocoder_->answerNext({firstPlace}));  // about the earlier fix: dropped
  drain();
  EXPECT_FALSE(client->getCurrentPlacemark());
  // The second answer belongs to the current fix, so it becomes the current placemark.
  ASSERT_TRUE(geocoder_->answerNext({secondPlace}));
  drain();
  EXPECT_EQ(client->getCurrentPlacemark(), secondPlace);
  EXPECT_EQ(client->getCurrentLocation()->latitude, 40.73);
  // The location parameters join the newest fix and its address: its timestamp as whole seconds,
  // the accuracy, coordinates in millionths of a degree (-73.99 gives -73990000) and the address
  // parts.
  EXPECT_EQ(client->getLocationParams(), (json{{"locationDate", std::to_string(static_cast<int64_t>(clock().now()))},
                                               {"locationAccuracy", "8"},
                                               {"latitude", "40730000"},
                                               {"longitude", "-73990000"},
                                               {"method", "apple-device"},
                                               {"city", "Union Square"},
                                               {"statecode", "NY"},
                                               {"zip", "10003"},
                                               {"countrycode", "US"}}));

  // A push event carries the location parameters too, shown by the zip.
  client->sendPushNotificationLiveTrackingToServer("m-1", "opened");
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kPushEventPath));
  const auto push = network().requestsTo(AdNetworkServer::kPushEventPath)[0];
  expectCommonFields(push);
  EXPECT_EQ(fieldsOf(push).at("zip"), "10003");
}

// Starts with what an earlier update left, an older live file, a stray file in its folder, an
// unused image and a folder for another version, then lets a due update install a new file and
// bring the image folder in line with it.
TEST_F(AdClientCoreTest, ADueUpdateDownloadsInstallsAndBringsTheImagesInStep) {
  names_ = {"alpha"};
  const std::string base = network().imageBaseURL();
  // What the last update left: a live file and an image no advert names any longer.
  ASSERT_TRUE(SmartBannerFileBuilder()
                  .banner(SmartBannerFileBuilder::advert(77))
                  .writeTo(AdClient::getSmartBannerJSONFilePath()));
  ASSERT_TRUE(FileLocations::writeAtomically(AdClient::getSmartBannerJSONDirectoryPath() / "notes", "kept"));
  ASSERT_TRUE(FileLocations::writeAtomically(AdClient::getImageDirectory() / "old.png", "old"));
  // The folder named 1000 sits beside the live file's version folder and must be gone after the
  // install.
  ASSERT_TRUE(FileLocations::createFolder(AdClient::getSmartBannerJSONDirectoryPath().parent_path() / "1000"));

  SmartBannerFileBuilder file;
  file.baseURL(base)
      .banner(SmartBannerFileBuilder::advert(1).categories({"alpha"}).image("R_0320_0050", "a.png"))
      .banner(SmartBannerFileBuilder::advert(2).categories({"beta"}).image("R_0320_0050", "b.png"))
      .banner(SmartBannerFileBuilder::advert(3).categories({"All"}).image("R_0320_0050", "../evil.png"))
      .popup(SmartBannerFileBuilder::advert(4, "POPUP").categories({"All"}).image("R_0320_0480", "p.png"));
  network().smartBannerFile(file);
  for (const char* name : {"a.png", "b.png", "p.png"}) network().image(name, std::string("bytes of ") + name);

  const TimeInterval start = clock().now();
  auto client = startClient();
  ASSERT_TRUE(waitFor([] {
    return fs::exists(AdClient::getImageDirectory() / "a.png") && fs::exists(AdClient::getImageDirectory() / "p.png");
  }));

  // Banners and pop-ups are split by kind; advert 3 stays although its image name leads outside
  // the image folder.
  EXPECT_EQ(ids(client->getBannerController().getUniqueAdClientAdverts()), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ids(client->getPopupController().getUniqueAdClientAdverts()), std::vector<int32_t>{4});
  std::string live;
  ASSERT_TRUE(FileLocations::readFile(AdClient::getSmartBannerJSONFilePath(), live));
  EXPECT_EQ(live, file.text());
  EXPECT_TRUE(fs::exists(AdClient::getSmartBannerJSONDirectoryPath() / "notes"));  // renamed over, not cleared
  EXPECT_TRUE(folderNames(AdClient::getSmartBannerTempJSONDirectoryPath()).empty());
  // Temp files are gone, the other version's folder is removed, and the image folder keeps only
  // the default image and the images of adverts whose categories match: b.png is for another
  // category, the stale image is deleted and the outside path is never fetched.
  EXPECT_FALSE(fs::exists(AdClient::getSmartBannerJSONDirectoryPath().parent_path() / "1000"));
  EXPECT_EQ(folderNames(AdClient::getImageDirectory()), (std::set<std::string>{"a.png", "default.png", "p.png"}));
  EXPECT_EQ(date(AdClientCore::kUpdateDoneKey), start);
  EXPECT_EQ(date(AdClientCore::kUpdateAttemptedKey), start);
  ASSERT_FALSE(fileRequests().empty());
  EXPECT_EQ(fieldsOf(fileRequests()[0]).at("categories"), "alpha");

  // Every advert event carries the common fields.
  client->sendAdvertLiveTrackingToServer(client->getBannerController().getUniqueAdClientAdverts()[0], 'b', "click");
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kAdvertEventPath));
  expectCommonFields(network().requestsTo(AdNetworkServer::kAdvertEventPath)[0]);
  expectCommonFields(fileRequests()[0]);

  // A later update that fails keeps the file, the adverts and the date of the last success.
  network().smartBannerReply(LoopbackServer::Reply::with(500, "{}"));
  advance(kHour);
  client->setOptions({{"notifyAppDataChange", 1}});
  ASSERT_TRUE(waitFor([&] { return logged("Smart-banner file request failed"); }));
  ASSERT_TRUE(FileLocations::readFile(AdClient::getSmartBannerJSONFilePath(), live));
  EXPECT_EQ(live, file.text());
  EXPECT_EQ(ids(client->getBannerController().getUniqueAdClientAdverts()), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(date(AdClientCore::kUpdateDoneKey), start);
}

// The images' base address is read from the ad server's reply. Plain http
// there to another machine (this machine's own outside address stands for
// one) is fetched over TLS: each image's connection begins with a TLS
// handshake, so neither the GET nor the advertising identifier's cookie for
// that host crosses a network in the clear.
TEST_F(AdClientCoreTest, AdvertImagesOnPlainHttpElsewhereAreFetchedOverTls) {
  // A machine address other than loopback lets the test see how a connection to another machine
  // begins; without one the test is skipped.
  const auto outside = test::FirstBytesListener::nonLoopbackIPv4();
  if (!outside) GTEST_SKIP() << "this machine has no address but loopback";
  test::FirstBytesListener listener(*outside);
  ASSERT_NE(listener.port(), 0);
  CookieStorage::shared().setCookie({"aid", "6D92078A-8246-4BA4-AE5B-76104861E7DC", *outside, "/", std::nullopt});
  names_ = {"alpha"};
  SmartBannerFileBuilder file;
  file.baseURL("http://" + *outside + ":" + std::to_string(listener.port()) + "/files/")
      .banner(SmartBannerFileBuilder::advert(1)
                  .categories({"alpha"})
                  .image("R_0320_0050", "banner320.png")
                  .image("R_0480_0050", "banner480.png"));
  network().smartBannerFile(file);

  auto client = startClient();
  // Two adverts' images mean two connections; the test waits until both have sent their first
  // bytes.
  ASSERT_TRUE(waitFor([&] { return listener.received().size() == 2; }));
  for (const std::string& first : listener.received()) {
    ASSERT_FALSE(first.empty());
    // 0x16 is the record type that opens a TLS handshake, so each connection started with TLS
    // rather than with a plain request.
    EXPECT_EQ(first.front(), '\x16') << "not a TLS handshake: " << testing::PrintToString(first);
  }
  // The listener serves no images, so only the default image is in the folder.
  EXPECT_EQ(folderNames(AdClient::getImageDirectory()), std::set<std::string>{"default.png"});
}

// A reply the reader would not use never replaces the live file nor counts
// as done; an empty reply changes no file and counts as done.
TEST_F(AdClientCoreTest, AnUnusableReplyKeepsTheLiveFileAndAnEmptyOneCountsAsDone) {
  // The live file holds advert 77, and the reply is a file with version 2000 that the reader does
  // not accept.
  const SmartBannerFileBuilder good = SmartBannerFileBuilder().banner(SmartBannerFileBuilder::advert(77));
  ASSERT_TRUE(good.writeTo(AdClient::getSmartBannerJSONFilePath()));
  network().smartBannerReply(
      LoopbackServer::Reply::with(200, SmartBannerFileBuilder().version(2000).banner(SmartBannerFileBuilder::advert(5)).text()));
  const TimeInterval start = clock().now();
  auto client = startClient();
  ASSERT_TRUE(waitFor([&] { return logged("Smart-banner reply not stored"); }));
  drain();
  std::string live;
  ASSERT_TRUE(FileLocations::readFile(AdClient::getSmartBannerJSONFilePath(), live));
  EXPECT_EQ(live, good.text());
  EXPECT_EQ(ids(client->getBannerController().getUniqueAdClientAdverts()), std::vector<int32_t>{77});
  EXPECT_FALSE(date(AdClientCore::kUpdateDoneKey));

  // An empty 200 reply at the next retry counts as done, with the retry's time, and touches no
  // file.
  network().smartBannerReply(LoopbackServer::Reply::with(200));
  advance(8 * kHour);
  ASSERT_TRUE(waitFor([] { return date(AdClientCore::kUpdateDoneKey).has_value(); }));
  EXPECT_EQ(date(AdClientCore::kUpdateDoneKey), start + 8 * kHour);
  ASSERT_TRUE(FileLocations::readFile(AdClient::getSmartBannerJSONFilePath(), live));
  EXPECT_EQ(live, good.text());
  EXPECT_EQ(ids(client->getBannerController().getUniqueAdClientAdverts()), std::vector<int32_t>{77});
}

// With no live file the banner list is empty and only the defaults exist; giving a copy's path
// reads that copy, and the client posts one adverts-read notification from itself when it is in.
TEST_F(AdClientCoreTest, TheDefaultCopyIsReadWhenItsPathIsGivenAndNoLiveFileExists) {
  auto client = startClient();
  EXPECT_TRUE(client->getBannerController().getUniqueAdClientAdverts().empty());
  EXPECT_EQ(ids(client->getAllDefaultAdClientAdverts()), std::vector<int32_t>{900});

  const fs::path copy = root() / "Documents/data/SmartBannerDatabasesDefaultJSONFiles/3000/databaseBanners";
  ASSERT_TRUE(SmartBannerFileBuilder().banner(SmartBannerFileBuilder::advert(55)).writeTo(copy));
  // Strips hear when the adverts read in the background are in, from this client.
  int readNotices = 0;
  NotificationCenter::defaultCenter().addObserver(this, AdClient::AdvertsReadNotification,
                                                  static_cast<const AdClient*>(client.get()),
                                                  [&readNotices](const Notification&) { ++readNotices; });
  // The option causes a new read on the parse queue, so settling is needed before the notice and
  // the adverts are checked.
  client->setOptions({{"databaseBannersFilePath", copy.string()}});
  settleParsing();
  NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(readNotices, 1);
  EXPECT_EQ(client->getDefaultDatabaseBannersFilePath(), copy);
  EXPECT_EQ(ids(client->getAllAdClientAdverts()), std::vector<int32_t>{55});
}

// At launch the client's start asks for the file, and at once the registry
// names the default copy and the open location: only the last read is made
// and loaded, filtered to the location, and what waited for the first runs
// when the last is in.
TEST_F(AdClientCoreTest, AReadOfTheFileSupersededBeforeItIsInIsNeitherMadeNorLoaded) {
  // Odd banner ids are for the first category and even ids for the second; every pop-up is for the
  // first, so filtering to it keeps banners 1 and 3 and all four pop-ups.
  SmartBannerFileBuilder live;
  for (int id = 1; id <= 4; ++id) {
    live.banner(SmartBannerFileBuilder::advert(id).categories({id % 2 ? "Springfield" : "Shelbyville"}));
    live.popup(SmartBannerFileBuilder::advert(100 + id, "POPUP").categories({"Springfield"}));
  }
  ASSERT_TRUE(live.writeTo(AdClient::getSmartBannerJSONFilePath()));
  const fs::path copy = root() / "Documents/data/SmartBannerDatabasesDefaultJSONFiles/3000/databaseBanners";
  ASSERT_TRUE(SmartBannerFileBuilder().banner(SmartBannerFileBuilder::advert(55)).writeTo(copy));
  // The gate blocks the parse queue, so the start's read, the option's read and the filter all
  // queue up behind it.
  std::promise<void> gate;
  // The blocking job is queued before the client exists, so no read can run until the gate opens.
  ParseQueue::shared().addOperation([held = gate.get_future().share()](const Operation&) { held.wait(); });
  int readNotices = 0;
  NotificationCenter::defaultCenter().addObserver(this, AdClient::AdvertsReadNotification, nullptr,
                                                  [&readNotices](const Notification&) { ++readNotices; });
  AdClient::installFactory(AdClientCore::factory(collaborators()));
  auto client = std::dynamic_pointer_cast<AdClientCore>(AdClient::sharedAdClient());
  ASSERT_TRUE(client);
  // Because a live file exists, the read that wins still loads the live file and not the copy, as
  // the adverts below show.
  client->setOptions({{"databaseBannersFilePath", copy.string()}});
  client->filterBannersToCategory("Springfield", false);
  // Opening the gate lets the queue run; only the last read is carried out.
  gate.set_value();
  settleParsing();
  NotificationCenter::defaultCenter().removeObserver(this);
  // A single notice shows that the superseded read was neither made nor announced.
  EXPECT_EQ(readNotices, 1);
  EXPECT_EQ(ids(client->getBannerController().getUniqueAdClientAdverts()), (std::vector<int32_t>{1, 2, 3, 4}));
  // The current list's order can differ from the file's, so it is sorted before comparing.
  std::vector<int32_t> current = ids(client->getCurrentAdClientAdverts('b'));
  std::sort(current.begin(), current.end());
  EXPECT_EQ(current, (std::vector<int32_t>{1, 3}));
  // Indexes run from 0 to count minus 1; index 4 of four pop-ups and any index of an unknown kind
  // give null.
  EXPECT_EQ(client->getCurrentAdvertCount('p'), 4);
  EXPECT_EQ(client->getCurrentAdvertAt('p', 3), client->getCurrentAdClientAdverts('p')[3]);
  EXPECT_EQ(client->getCurrentAdvertAt('p', 4), nullptr);
  EXPECT_EQ(client->getCurrentAdvertAt('x', 0), nullptr);
}

// Clearing the resource folder loads the defaults shipped with the build, and each default's
// images must have been copied into the image folder at start.
TEST_F(AdClientCoreTest, TheBuiltInDefaultAdvertsAndTheirImagesLoad) {
  AdClientCore::Collaborators c = collaborators();
  c.resourceFolder.clear();  // this build's own resources
  auto client = startClient(c);
  const auto defaults = client->getBannerController().getUniqueDefaultAdClientAdverts();
  ASSERT_FALSE(defaults.empty());
  for (const auto& advert : defaults) {
    ASSERT_FALSE(advert->imageNames.empty());
    // Each default's image names map sizes to file names; every one must be a regular file.
    for (const auto& [size, name] : advert->imageNames) {
      EXPECT_TRUE(fs::is_regular_file(AdClient::getImageDirectory() / name)) << name;
    }
  }
  // With no file adverts, the banner views rotate the defaults.
  EXPECT_NE(client->getNextAdClientAdvert('b', -1, {}), nullptr);
}

// Without a presenter a browser request is only logged; with one, URL and HTML requests pass
// through with their titles, info and notification ids.
TEST_F(AdClientCoreTest, TheBrowserIsPresentedThroughThePresenterWhenOneIsSet) {
  auto client = startClient();
  client->displayAdClientWebView("https://www.example.test/a", true, "Title", "Info", "");
  EXPECT_TRUE(logged("No in-app browser"));

  auto presenter = std::make_shared<RecordingPresenter>();
  // The presenter is set after start, and the requests made after that go to it.
  client->setWebViewPresenter(presenter);
  client->displayAdClientWebView("https://www.example.test/a", true, "Title", "Info", "");
  client->displayAdClientWebViewHtml("<p>x</p>", "Push", "Body", "pn-9");
  EXPECT_EQ(presenter->shown,
            (std::vector<std::string>{"https://www.example.test/a sized Title/Info/", "html <p>x</p> Push/Body/pn-9"}));
}

// With no installed-names function the client asks the location registry, which is built during
// start and lists the database folders in name order.
TEST_F(AdClientCoreTest, TheRegistryBuiltDuringTheStartAnswersTheCategories) {
  ASSERT_TRUE(FileLocations::createFolder(root() / "Documents/data/databases/bravo/data"));
  ASSERT_TRUE(FileLocations::createFolder(root() / "Documents/data/databases/alpha/data"));
  AdClientCore::Collaborators c = collaborators();
  c.installedLocationNames = nullptr;  // ask the registry
  auto client = startClient(c);        // its first update asks for the categories
  auto registry = ContactsDBController::getController();
  EXPECT_EQ(registry->getAdClient(), client);
  // Only the keys the client can answer are in the reply; UserLevel is left out.
  EXPECT_EQ(client->getAppData({"Categories", "UserLevel"}), (json{{"Categories", {"alpha", "bravo"}}}));
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kSmartBannerPath));
  EXPECT_EQ(fieldsOf(fileRequests()[0]).at("categories"), "alpha|bravo");
}

// Filtering sets one category on both the banner and the pop-up controller, and any query for a
// kind other than 'b' or 'p' gives null or -1.
TEST_F(AdClientCoreTest, AdvertQueriesOfAnUnknownKindAnswerNothing) {
  auto client = startClient();
  // The second argument does not stop the category from reaching both controllers.
  client->filterBannersToCategory("alpha", true);
  EXPECT_EQ(client->getBannerController().getCurrentFilterCategory(), "alpha");
  EXPECT_EQ(client->getPopupController().getCurrentFilterCategory(), "alpha");
  EXPECT_EQ(client->findAd(1, 'x'), nullptr);
  EXPECT_EQ(client->getNextAdClientAdvert('x', -1, {}), nullptr);
  // -1 is the index an unknown kind reports.
  EXPECT_EQ(client->getCurrentAdvertIndex('x'), -1);
  EXPECT_NE(client->getNextAdClientAdvert('b', -1, {}), nullptr);  // the default advert
  EXPECT_EQ(client->getNextAdClientAdvert('p', -1, {}), nullptr);  // pop-ups have none
}

}  // namespace ad_client_core_test
}  // namespace kestrova
