#pragma once

#include "ads/AdClientBannerController.h"
#include "ads/AdClientCallBack.h"
#include "ads/AdClientWebViewPresenter.h"
#include "ads/DownloadSmartBannerFilesDelegate.h"
#include "ads/SmartBannerFile.h"
#include "engine/AdClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpTransport.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocalNotificationCenter.h"
#include "platform/services/LocationManager.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class AdServerEventSender;
class BeaconManager;
class TrackerDatabase;

// The process-wide ad client: holds the banner and pop-up adverts, keeps the
// smart-banner file up to date with an hourly due test, follows the device's
// location for the ad server, runs the beacon service, answers the advert
// views and presents the in-app advert browser.
//
// Creation order: the composition root installs factory() and calls
// AdClient::sharedAdClient() before it builds the registry, so the client's
// start (which may ask the registry for the installed locations) runs on the
// main thread before any queue opens a location. Everything else runs on the
// main thread too, but for the reading of the smart-banner and beacon files,
// which the parse queue does and hands back.
class AdClientCore : public AdClient,
                     public DownloadSmartBannerFilesDelegate,
                     public LocationManagerDelegate,
                     public std::enable_shared_from_this<AdClientCore> {
 public:
  static constexpr const char* kUpdateAttemptedKey = "DateSmartBannerUpdateAttempted";
  static constexpr const char* kUpdateDoneKey = "DateSmartBannerUpdateDone";
  static constexpr TimeInterval kDueTestInterval = 3600;
  // A due test does nothing within this many whole hours of the last attempt...
  static constexpr int64_t kAttemptGateHours = 8;
  // ...and updates once more than this many whole hours passed since the last success.
  static constexpr int64_t kRefreshAfterHours = 12;

  // What the client works with. Every member left empty takes the process's
  // own: the registry's location names, new location managers, a geocoder
  // without an address service, the shared notification centre, tracker and
  // HTTP transport, and the application resources of this build.
  struct Collaborators {
    AdClientCallBack::LocationNames installedLocationNames;
    std::shared_ptr<LocationManager> locationManager;
    std::shared_ptr<LocationManager> beaconLocationManager;
    std::shared_ptr<Geocoder> geocoder;
    LocalNotificationCenter* notificationCenter = nullptr;
    std::shared_ptr<TrackerDatabase> tracker;
    HttpTransport* transport = nullptr;
    std::filesystem::path resourceFolder;
    AdClientBannerController::RandomNumber random;
  };

  // A client that is not started yet; sharedAdClient() starts what the factory makes.
  static std::shared_ptr<AdClientCore> create(Collaborators collaborators);
  static Factory factory(Collaborators collaborators);
  // The application resources (the bundle's resource folder).
  static std::filesystem::path defaultResourceFolder();

  // The in-app browser; without one, a request to show it is logged and dropped.
  void setWebViewPresenter(std::shared_ptr<AdClientWebViewPresenter> presenter);

  // The public face.
  void setOptions(const nlohmann::json& options) override;
  nlohmann::json getAppData(const std::vector<std::string>& keys) override;
  AdvertList getAllAdClientAdverts() override;
  AdvertList getAllDefaultAdClientAdverts() override;
  std::optional<Coordinate> getCurrentLocation() override;
  nlohmann::json getLocationParams() override;  // null without a fix
  void sendPushNotificationLiveTrackingToServer(const std::string& notificationId, const std::string& action) override;
  void displayAdClientWebView(const std::string& url, bool includeDimensions, const std::string& title,
                              const std::string& info, const std::string& notificationId) override;
  void displayAdClientWebViewHtml(const std::string& html, const std::string& title, const std::string& info,
                                  const std::string& notificationId) override;
  void turnOnBeaconMonitoring() override;
  void saveBeaconInfo() override;
  void smartBannerDownloadRequestDone(const nlohmann::json& result) override;
  void readSmartBannerData() override;
  void installJSONFile() override;

  // The hourly due test, updates and their steps.
  void checkIfSmartBannerUpdateNeeded();
  void updateSmartBanner(bool force);
  void runSmartBannerUpdates();
  void downloadSmartBannerFiles();
  void exportAdvertTracking();
  // The "Categories" answer as a list.
  std::vector<std::string> getCategories();
  // The common fields of an ad-server request and, with a fix, its location fields.
  FormFields requestFields() const;
  FormFields locationFields() const;

  AdClientBannerController& getBannerController() { return bannerController_; }
  AdClientBannerController& getPopupController() { return popupController_; }
  BeaconManager& getBeaconManager() { return *beaconManager_; }
  LocationManager& getLocationManager() { return *locationManager_; }
  std::optional<LocationFix> getCurrentFix() const { return currentLocation_; }
  std::optional<Placemark> getCurrentPlacemark() const { return currentPlacemark_; }
  bool isSmartBannerUpdateNeeded() const { return smartBannerUpdateNeeded_; }
  const std::filesystem::path& getDefaultDatabaseBannersFilePath() const { return defaultDatabaseBannersFilePath_; }

  // Location manager callbacks.
  void didUpdateLocations(LocationManager& manager, const std::vector<LocationFix>& fixes) override;
  void didFailWithError(LocationManager& manager, const Error& error) override;
  void didChangeAuthorizationStatus(LocationManager& manager, AuthorizationStatus status) override;

 protected:
  void start() override;
  void filterBanners(char kind, const std::string& category, bool force) override;
  Advert findAdvert(int64_t listingId, char kind) override;
  Advert nextAdvert(char kind, int64_t listingId, const AdvertList& siblingAdverts) override;
  AdvertList currentAdverts(char kind) override;
  size_t currentAdvertCount(char kind) override;
  Advert currentAdvertAt(char kind, size_t index) override;
  int32_t currentAdvertIndex(char kind) override;
  void sendAdvertLiveTracking(const Advert& advert, char kind, const std::string& action) override;

 private:
  explicit AdClientCore(Collaborators collaborators);
  // Installs a downloaded file, then reads the smart-banner file on the parse
  // queue and loads its adverts; `loaded` runs once they are in (those of a
  // later read, when one supersedes this one).
  void loadSmartBannerFile(std::function<void()> loaded);
  AdClientBannerController& controller(char kind) { return kind == 'b' ? bannerController_ : popupController_; }

  // What the parse queue needs to make a controller's rotation.
  struct RotationSource {
    AdClientBannerController::RandomNumber random;
    std::shared_ptr<const AdClientBannerController::SharedCategory> category;

    static RotationSource of(const AdClientBannerController& controller);
    AdClientBannerController::Rotation make(AdClientBannerController::AdvertList adverts, int64_t now) const;
  };
  // A smart-banner file read, with the controllers' rotations made of it.
  struct FileRead {
    SmartBannerFile::Contents contents;
    AdClientBannerController::Rotation banners;
    AdClientBannerController::Rotation popups;
  };
  std::shared_ptr<TrackerDatabase> tracker() const;

  Collaborators collaborators_;
  HttpTransport& transport_;
  AdClientBannerController bannerController_;
  AdClientBannerController popupController_;
  std::shared_ptr<AdServerEventSender> eventSender_;
  std::shared_ptr<BeaconManager> beaconManager_;
  std::shared_ptr<LocationManager> locationManager_;
  std::shared_ptr<Geocoder> geocoder_;
  std::shared_ptr<AdClientWebViewPresenter> presenter_;
  // The hourly due test; it holds the client weakly, so it needs no stopping.
  std::shared_ptr<Timer> timer_;

  std::filesystem::path defaultDatabaseBannersFilePath_;
  std::optional<LocationFix> currentLocation_;
  std::optional<Placemark> currentPlacemark_;
  // Counts the fixes looked up, so an answer about an older fix is dropped.
  uint64_t lookupGeneration_ = 0;
  bool smartBannerUpdateNeeded_ = false;
  // Counts the reads of the smart-banner file asked for; the parse queue
  // skips a read that a later one superseded before it began.
  std::shared_ptr<std::atomic<uint64_t>> latestRead_ = std::make_shared<std::atomic<uint64_t>>(0);
  // What waits for the adverts of the reads in flight.
  std::vector<std::function<void()>> whenAdvertsRead_;
};

}  // namespace kestrova
