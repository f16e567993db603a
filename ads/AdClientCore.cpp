/*
 * Implements the ad client. create wires the location manager's delegate and one event sender
 * shared by the banner and popup controllers. start reads the default and downloaded adverts and
 * runs an update due test on a repeating timer. An update waits for a location fix when permission
 * allows, then downloads the smart-banner file, exports tracker counts, uploads the device token
 * and fetches beacons. A downloaded file is moved into the live folder, parsed on the parse queue
 * into each controller's rotation, taken in on the main thread and announced with
 * AdvertsReadNotification, while generation counters drop superseded reads and stale address
 * lookups.
 */
#include "ads/AdClientCore.h"

#include "ads/AdServerEventSender.h"
#include "ads/AdServerFields.h"
#include "ads/BeaconManager.h"
#include "ads/DownloadSmartBannerFile.h"
#include "ads/DownloadSmartBannerImages.h"
#include "ads/SmartBannerFile.h"
#include "ads/TrackerDatabase.h"
#include "ads/UploadDeviceToken.h"
#include "ads/UploadLocation.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NotificationCenter.h"

#include <cmath>
#include <utility>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// Whole hours from `since` to `now`, truncated toward zero.
int64_t wholeHoursSince(TimeInterval since, TimeInterval now) {
  // Truncation means 89 minutes count as 1 hour and 59 minutes as 0.
  return static_cast<int64_t>(std::trunc((now - since) / 3600.0));
}

bool isDenied(AuthorizationStatus status) {
  // NotDetermined counts as denied, so an update runs without waiting for a location while
  // permission has not been given.
  return status == AuthorizationStatus::NotDetermined || status == AuthorizationStatus::Restricted ||
         status == AuthorizationStatus::Denied;
}

}  // namespace

std::filesystem::path AdClientCore::defaultResourceFolder() { return Bundle::resourceFolder(); }

std::shared_ptr<AdClientCore> AdClientCore::create(Collaborators collaborators) {
  // The location manager's delegate and the sender's callback need a shared owner, so they are
  // wired here after construction.
  std::shared_ptr<AdClientCore> client(new AdClientCore(std::move(collaborators)));
  client->locationManager_->setDelegate(client);
  std::weak_ptr<AdClientCore> weak = client;
  client->eventSender_ = std::make_shared<AdServerEventSender>(
      getMaxSupportedVersion(),
      [weak] {
        auto self = weak.lock();
        return self ? self->locationFields() : FormFields{};
      },
      client->transport_);
  // Both controllers send their events through this one sender.
  client->bannerController_.setEventSender(client->eventSender_);
  client->popupController_.setEventSender(client->eventSender_);
  return client;
}

AdClient::Factory AdClientCore::factory(Collaborators collaborators) {
  return [collaborators]() -> std::shared_ptr<AdClient> { return create(collaborators); };
}

AdClientCore::AdClientCore(Collaborators collaborators)
    : collaborators_(std::move(collaborators)),
      transport_(collaborators_.transport ? *collaborators_.transport : HttpTransport::shared()),
      bannerController_('b', collaborators_.random),
      popupController_('p', collaborators_.random),
      locationManager_(collaborators_.locationManager ? collaborators_.locationManager : LocationManager::create()),
      geocoder_(collaborators_.geocoder ? collaborators_.geocoder : Geocoder::withoutService()) {
  // An empty resourceFolder collaborator means the bundle's resource folder.
  const fs::path resources =
      collaborators_.resourceFolder.empty() ? defaultResourceFolder() : collaborators_.resourceFolder;
  bannerController_.setDefaultAdvertFolders(resources, getImageDirectory());
  popupController_.setDefaultAdvertFolders(resources, getImageDirectory());
  beaconManager_ = BeaconManager::create(
      BeaconManager::Services{collaborators_.beaconLocationManager, collaborators_.notificationCenter, &transport_});
}

void AdClientCore::start() {
  // Default adverts are read first, so the controllers hold adverts while the downloaded file is
  // parsed off the main thread. The due test then runs once now and again every kDueTestInterval.
  bannerController_.readDefaultSmartBannerAds();
  popupController_.readDefaultSmartBannerAds();
  readSmartBannerData();
  checkIfSmartBannerUpdateNeeded();
  std::weak_ptr<AdClientCore> weak = shared_from_this();
  timer_ = Timer::scheduled(kDueTestInterval, true, [weak](Timer&) {
    if (auto self = weak.lock()) self->checkIfSmartBannerUpdateNeeded();
  });
}

void AdClientCore::setWebViewPresenter(std::shared_ptr<AdClientWebViewPresenter> presenter) {
  presenter_ = std::move(presenter);
}

// Options and application data.

void AdClientCore::setOptions(const nlohmann::json& options) {
  // Options that are not an object are ignored, and a databaseBannersFilePath that is not a string
  // is skipped.
  if (!options.is_object()) return;
  if (auto path = options.find("databaseBannersFilePath"); path != options.end() && path->is_string()) {
    defaultDatabaseBannersFilePath_ = path->get<std::string>();
    // A new default copy path starts a fresh read, which supersedes any read in progress.
    readSmartBannerData();
  }
  // Any value of notifyAppDataChange, even false, forces an update.
  if (options.contains("notifyAppDataChange")) updateSmartBanner(true);
}

nlohmann::json AdClientCore::getAppData(const std::vector<std::string>& keys) {
  return AdClientCallBack(collaborators_.installedLocationNames).getAppInfo(keys);
}

std::vector<std::string> AdClientCore::getCategories() {
  return AdClientCallBack(collaborators_.installedLocationNames).categories();
}

// The due test and updates.

void AdClientCore::checkIfSmartBannerUpdateNeeded() {
  UserDefaults& defaults = UserDefaults::standard();
  const TimeInterval now = Clock::current();
  // This is the attempt gate: fewer than kAttemptGateHours whole hours since the last attempt ends
  // the test, whether that attempt succeeded or not.
  if (auto attempted = defaults.dateForKey(kUpdateAttemptedKey);
      attempted && wholeHoursSince(*attempted, now) < kAttemptGateHours) {
    return;
  }
  auto done = defaults.dateForKey(kUpdateDoneKey);
  // A download done within kRefreshAfterHours whole hours, the bound included, needs no update.
  if (done && wholeHoursSince(*done, now) <= kRefreshAfterHours) return;
  // The attempt is stored before the update, so a failing download is not retried before the gate
  // opens again.
  defaults.setDate(kUpdateAttemptedKey, now);
  defaults.synchronize();
  updateSmartBanner(false);
}

void AdClientCore::updateSmartBanner(bool force) {
  // The flag tells the location callbacks that an update is waiting for a fix.
  smartBannerUpdateNeeded_ = true;
  locationManager_->requestAlwaysAuthorization();
  if (isDenied(locationManager_->authorizationStatus())) {
    // Without location permission the update runs at once, with no location fields.
    runSmartBannerUpdates();
    return;
  }
  locationManager_->setDesiredAccuracy(LocationManager::kAccuracyBest);
  // A forced update runs now and clears the flag, so the fix that follows only uploads the
  // location.
  locationManager_->startMonitoringSignificantLocationChanges();
  // An unforced update waits for the location callback.
  if (force) runSmartBannerUpdates();
}

void AdClientCore::runSmartBannerUpdates() {
  downloadSmartBannerFiles();
  exportAdvertTracking();
  UploadDeviceToken(shared_from_this(), transport_).uploadDeviceTokenToServer();
  beaconManager_->downloadBeaconJSONFile();
  // Cleared once the requests are started, so didUpdateLocations and didFailWithError do not start
  // them a second time.
  smartBannerUpdateNeeded_ = false;
}

void AdClientCore::downloadSmartBannerFiles() {
  DownloadSmartBannerFile::create(shared_from_this(), requestFields(), transport_)
      ->downloadSmartBannerFile(getCategories());
}

void AdClientCore::exportAdvertTracking() {
  std::shared_ptr<TrackerDatabase> store = tracker();
  if (!store) return;
  store->exportAdvertTrackerDatabaseToServer('b');
  store->exportAdvertTrackerDatabaseToServer('p');
}

std::shared_ptr<TrackerDatabase> AdClientCore::tracker() const {
  return collaborators_.tracker ? collaborators_.tracker : TrackerDatabase::sharedTracker();
}

void AdClientCore::smartBannerDownloadRequestDone(const nlohmann::json& result) {
  // A result that is not an object or lacks "Failed" counts as failed, and nothing is read.
  if (!result.is_object() || result.value("Failed", true)) return;
  // The images follow the adverts just read, so they wait for the reading.
  std::weak_ptr<AdClientCore> weak = shared_from_this();
  // The done date is set only in this callback, after a successful download and a finished read,
  // so until then the due test keeps trying again.
  loadSmartBannerFile([weak] {
    auto self = weak.lock();
    if (!self) return;
    const std::vector<std::string> categories = self->getCategories();
    DownloadSmartBannerImages::create(self, self->transport_)->downloadImages(categories);
    DownloadSmartBannerImages::create(self, self->transport_)->deleteUnusedImages(categories);
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setDate(kUpdateDoneKey, Clock::current());
    defaults.synchronize();
  });
}

// The smart-banner file.

void AdClientCore::readSmartBannerData() { loadSmartBannerFile({}); }

void AdClientCore::loadSmartBannerFile(std::function<void()> loaded) {
  // Downloaded files are moved into place first, so the read below sees the newest file.
  installJSONFile();
  // A callback waits in whenAdvertsRead_ until a current read finishes; one queued for a
  // superseded read runs after the read that superseded it.
  if (loaded) whenAdvertsRead_.push_back(std::move(loaded));
  // Read on the parse queue: a large file never holds up the screens, which
  // show what the controllers hold until the file's adverts are in. A later
  // read supersedes this one (at launch the registry names the default copy
  // just after the client's start has asked for a read): only the last is
  // loaded, and one that has not begun yet is not made at all.
  const uint64_t generation = latestRead_->fetch_add(1) + 1;
  // The controllers' rotations are made there too, for the category each is
  // filtered to when the file is in: the main thread only takes them in.
  std::weak_ptr<AdClientCore> weak = shared_from_this();
  // The worker gets copies of both paths and of each controller's random source and filter
  // category, so it touches no controller. With generation 2 issued after 1, read 1 returns empty
  // if it has not begun, or is released on the main thread if it already ran.
  ParseQueue::handOver(
      [live = getSmartBannerJSONFilePath(), copy = defaultDatabaseBannersFilePath_, latest = latestRead_, generation,
       banners = RotationSource::of(bannerController_), popups = RotationSource::of(popupController_)] {
        FileRead read;
        // A read superseded before it begins returns an empty FileRead without touching the file.
        if (generation != latest->load()) return read;
        read.contents = SmartBannerFile::read(live, copy);
        // A file that did not load yields no rotations, and the controllers keep what they hold.
        if (read.contents.outcome != SmartBannerFile::Outcome::Loaded) return read;
        const auto now = static_cast<int64_t>(Clock::current());
        read.banners = banners.make(std::move(read.contents.banners), now);
        read.popups = popups.make(std::move(read.contents.popups), now);
        return read;
      },
      [weak, generation](FileRead read) {
        auto self = weak.lock();
        if (!self) return;
        // A finished but superseded read is handed back to the parse queue rather than installed.
        if (generation != self->latestRead_->load()) return ParseQueue::release(std::move(read));
        // The notification and callbacks follow even when the file did not load, so strips redraw
        // from the adverts already held.
        if (SmartBannerFile::isLoaded(read.contents)) {
          self->bannerController_.takeRotation(std::move(read.banners));
          self->popupController_.takeRotation(std::move(read.popups));
        }
        NotificationCenter::defaultCenter().post(AdvertsReadNotification, static_cast<const AdClient*>(self.get()));
        // exchange empties the list before the callbacks run, so a callback that starts another
        // read queues for that read.
        for (const auto& done : std::exchange(self->whenAdvertsRead_, {})) done();
      });
}

AdClientCore::RotationSource AdClientCore::RotationSource::of(const AdClientBannerController& controller) {
  // Copies the random source and the shared category holder, so the category is read on the worker
  // when the rotation is made, not when the read was asked for.
  return RotationSource{controller.randomSource(), controller.sharedFilterCategory()};
}

AdClientBannerController::Rotation AdClientCore::RotationSource::make(AdClientBannerController::AdvertList adverts,
                                                                      int64_t now) const {
  return AdClientBannerController::makeRotation(std::move(adverts), now, category->get(), random);
}

void AdClientCore::installJSONFile() {
  const fs::path temporary = getSmartBannerTempJSONDirectoryPath();
  const fs::path live = getSmartBannerJSONDirectoryPath();
  std::error_code error;
  std::vector<fs::path> downloaded;
  // A missing temporary folder sets the error and leaves the list empty, so nothing is installed.
  for (fs::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error)) {
    downloaded.push_back(it->path());
  }
  if (downloaded.empty()) return;
  // If the live folder cannot be made, the downloads stay in the temporary folder for a later
  // install.
  if (!FileLocations::createFolder(live)) return;
  for (const fs::path& source : downloaded) {
    // Renamed over the live file, so a reader finds the old file or the new one.
    fs::rename(source, live / source.filename(), error);
    // A failed rename is logged, and the other files are still installed.
    if (error) Log::warning("Could not install the smart-banner file {}: {}", source.string(), error.message());
  }
  // Earlier versions are removed after every install that found downloads, including one where a
  // rename failed.
  removeEarlierSmartBannerVersions(live);
}

// Location.

std::optional<AdClient::Coordinate> AdClientCore::getCurrentLocation() {
  if (!currentLocation_) return std::nullopt;
  return Coordinate{currentLocation_->latitude, currentLocation_->longitude};
}

FormFields AdClientCore::locationFields() const {
  // No fix gives no location fields; the placemark is optional and may still be pending.
  return currentLocation_ ? AdServerFields::location(*currentLocation_, currentPlacemark_) : FormFields{};
}

FormFields AdClientCore::requestFields() const {
  FormFields fields = AdServerFields::common(getMaxSupportedVersion());
  FormFields location = locationFields();
  // Location fields follow the common fields.
  fields.insert(fields.end(), location.begin(), location.end());
  return fields;
}

nlohmann::json AdClientCore::getLocationParams() {
  // With no fix the answer is JSON null, not an empty object; a repeated field name keeps its last
  // value.
  if (!currentLocation_) return nullptr;
  nlohmann::json params = nlohmann::json::object();
  for (const auto& [name, value] : locationFields()) params[name] = value;
  return params;
}

void AdClientCore::didUpdateLocations(LocationManager& manager, const std::vector<LocationFix>& fixes) {
  if (fixes.empty()) return;
  currentLocation_ = fixes.back();
  // The old placemark is dropped at once, so the fields never pair this fix with an earlier fix's
  // address while the lookup is pending.
  currentPlacemark_.reset();
  const uint64_t generation = ++lookupGeneration_;
  std::weak_ptr<AdClientCore> weak = shared_from_this();
  geocoder_->reverseGeocodeLocation(
      *currentLocation_, [weak, generation](const std::vector<Placemark>& placemarks, const std::optional<Error>&) {
        auto self = weak.lock();
        // An answer about an earlier fix would put the wrong address beside this one.
        if (!self || generation != self->lookupGeneration_) return;
        if (placemarks.empty()) {
          self->currentPlacemark_.reset();
        } else {
          self->currentPlacemark_ = placemarks.front();
        }
      });
  // Monitoring stops after each fix; updateSmartBanner and an AuthorizedAlways change start it
  // again.
  manager.stopMonitoringSignificantLocationChanges();
  if (smartBannerUpdateNeeded_) {
    runSmartBannerUpdates();
  } else {
    // Without a waiting update, the fix is only uploaded.
    UploadLocation(shared_from_this(), transport_).uploadLocationToServer();
  }
}

void AdClientCore::didFailWithError(LocationManager& manager, const Error& error) {
  Log::info("Location update failed: {}", error.message);
  manager.stopMonitoringSignificantLocationChanges();
  // A waiting update still runs, without location fields.
  if (smartBannerUpdateNeeded_) runSmartBannerUpdates();
}

void AdClientCore::didChangeAuthorizationStatus(LocationManager& manager, AuthorizationStatus status) {
  // Only always-authorization starts location and beacon monitoring; other status changes do
  // nothing here.
  if (status != AuthorizationStatus::AuthorizedAlways) return;
  manager.startMonitoringSignificantLocationChanges();
  beaconManager_->turnOnBeaconMonitoring();
}

// Adverts.

AdClient::AdvertList AdClientCore::getAllAdClientAdverts() {
  // Banners come first, then popups.
  AdvertList all = bannerController_.getUniqueAdClientAdverts();
  const AdvertList& popups = popupController_.getUniqueAdClientAdverts();
  all.insert(all.end(), popups.begin(), popups.end());
  return all;
}

AdClient::AdvertList AdClientCore::getAllDefaultAdClientAdverts() {
  AdvertList all = bannerController_.getUniqueDefaultAdClientAdverts();
  const AdvertList& popups = popupController_.getUniqueDefaultAdClientAdverts();
  all.insert(all.end(), popups.begin(), popups.end());
  return all;
}

void AdClientCore::filterBanners(char kind, const std::string& category, bool force) {
  controller(kind).filterAdvertsToCategory(category, force);
}

AdClient::Advert AdClientCore::findAdvert(int64_t listingId, char kind) {
  return controller(kind).findAdvert(listingId);
}

AdClient::Advert AdClientCore::nextAdvert(char kind, int64_t listingId, const AdvertList& siblingAdverts) {
  return controller(kind).getNextAdClientAdvert(listingId, siblingAdverts);
}

AdClient::AdvertList AdClientCore::currentAdverts(char kind) { return controller(kind).getCurrentAdClientAdverts(); }

size_t AdClientCore::currentAdvertCount(char kind) { return controller(kind).getCurrentAdvertCount(); }

AdClient::Advert AdClientCore::currentAdvertAt(char kind, size_t index) {
  return controller(kind).getCurrentAdvertAt(index);
}

int32_t AdClientCore::currentAdvertIndex(char kind) { return controller(kind).getCurrentAdvertIndex(); }

void AdClientCore::sendAdvertLiveTracking(const Advert& advert, char kind, const std::string& action) {
  controller(kind).sendAdvertLiveTrackingToServer(advert, action);
}

// Other services.

void AdClientCore::sendPushNotificationLiveTrackingToServer(const std::string& notificationId,
                                                            const std::string& action) {
  eventSender_->sendPushMessageEvent(notificationId, action);
}

void AdClientCore::displayAdClientWebView(const std::string& url, bool includeDimensions, const std::string& title,
                                          const std::string& info, const std::string& notificationId) {
  // Without a presenter the address is only logged and nothing is shown.
  if (!presenter_) {
    Log::warning("No in-app browser to show {}", url);
    return;
  }
  presenter_->present(url, includeDimensions, title, info, notificationId);
}

void AdClientCore::displayAdClientWebViewHtml(const std::string& html, const std::string& title,
                                              const std::string& info, const std::string& notificationId) {
  if (!presenter_) {
    Log::warning("No in-app browser to show the page \"{}\"", title);
    return;
  }
  presenter_->presentHtml(html, title, info, notificationId);
}

void AdClientCore::turnOnBeaconMonitoring() { beaconManager_->turnOnBeaconMonitoring(); }

void AdClientCore::saveBeaconInfo() { beaconManager_->saveBeaconInfo(); }

}  // namespace kestrova
