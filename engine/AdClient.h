#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class AdClientAdvert;

// The public face of the process-wide ad client. The engine, the shell and the
// advert views call it; the client itself lives in the ads library, which sits
// above the engine, so the engine only sees this abstract class. The
// composition root (and each test) installs a factory; sharedAdClient()
// creates and starts the one instance on first use.
//
// Advert kinds are the characters 'b' (banner) and 'p' (pop-up); the advert
// queries answer nothing for any other kind without asking the client.
// All operations are called on the main thread.
class AdClient {
 public:
  using Factory = std::function<std::shared_ptr<AdClient>()>;
  using Advert = std::shared_ptr<AdClientAdvert>;
  using AdvertList = std::vector<Advert>;

  struct BannerSize {
    double width = 0;
    double height = 0;
    bool operator==(const BannerSize&) const = default;
  };
  struct Coordinate {
    double latitude = 0;
    double longitude = 0;
  };

  // Posted (sender: the client) once the stored adverts read in the
  // background are loaded, so strips showing the built-in banner take one.
  static constexpr const char* AdvertsReadNotification = "AdClientAdvertsRead";

  virtual ~AdClient() = default;

  // The instance, created by the installed factory and started on first use.
  // A call made while the instance is starting (on the same thread) gets that
  // instance. Empty when no factory is installed.
  static std::shared_ptr<AdClient> sharedAdClient();
  // Installs the factory and drops any instance made by an earlier one.
  static void installFactory(Factory factory);

  // Folders and files, all under Documents/data.
  static std::filesystem::path getImageDirectory();  // created when missing
  static std::filesystem::path getSmartBannerJSONDirectoryPath();
  static std::filesystem::path getSmartBannerJSONFilePath();
  static std::filesystem::path getSmartBannerTempJSONDirectoryPath();
  static std::filesystem::path getSmartBannerTempJSONFilePath();
  // Removes the folders of earlier file versions ("2000", "1000") beside a
  // smart-banner "3000" folder.
  static void removeEarlierSmartBannerVersions(const std::filesystem::path& versionFolder);
  static int32_t getMaxSupportedVersion() { return 3000; }
  static BannerSize getSuggestedBannerAdSize(double frameWidth);
  static bool isAdvertKind(char kind) { return kind == 'b' || kind == 'p'; }

  // Options: "databaseBannersFilePath" (text) and "notifyAppDataChange" (any).
  virtual void setOptions(const nlohmann::json& options) = 0;
  virtual nlohmann::json getAppData(const std::vector<std::string>& keys) = 0;

  // Advert queries; a kind other than 'b' or 'p' changes nothing and answers
  // none, an empty list or -1.
  void filterBannersToCategory(const std::string& category, bool force);
  Advert findAd(int64_t listingId, char kind);
  Advert getNextAdClientAdvert(char kind, int64_t listingId, const AdvertList& siblingAdverts);
  AdvertList getCurrentAdClientAdverts(char kind);
  // The current list's length, and its advert at `index` (none past the end),
  // without a copy of a list that may hold many thousands.
  int32_t getCurrentAdvertCount(char kind);
  Advert getCurrentAdvertAt(char kind, int32_t index);
  int32_t getCurrentAdvertIndex(char kind);
  void sendAdvertLiveTrackingToServer(const Advert& advert, char kind, const std::string& action);

  virtual AdvertList getAllAdClientAdverts() = 0;
  virtual AdvertList getAllDefaultAdClientAdverts() = 0;

  virtual std::optional<Coordinate> getCurrentLocation() = 0;
  virtual nlohmann::json getLocationParams() = 0;
  virtual void sendPushNotificationLiveTrackingToServer(const std::string& notificationId,
                                                        const std::string& action) = 0;
  virtual void displayAdClientWebView(const std::string& url, bool includeDimensions, const std::string& title,
                                      const std::string& info, const std::string& notificationId) = 0;
  virtual void displayAdClientWebViewHtml(const std::string& html, const std::string& title,
                                          const std::string& info, const std::string& notificationId) = 0;
  virtual void turnOnBeaconMonitoring() = 0;
  virtual void saveBeaconInfo() = 0;
  virtual void smartBannerDownloadRequestDone(const nlohmann::json& result) = 0;
  virtual void readSmartBannerData() = 0;
  virtual void installJSONFile() = 0;

 protected:
  // Called once, after the instance is published, so that a start-up that
  // asks for sharedAdClient() again gets this instance.
  virtual void start() {}

  // The advert queries for a kind already checked to be 'b' or 'p'.
  virtual void filterBanners(char kind, const std::string& category, bool force) = 0;
  virtual Advert findAdvert(int64_t listingId, char kind) = 0;
  virtual Advert nextAdvert(char kind, int64_t listingId, const AdvertList& siblingAdverts) = 0;
  virtual AdvertList currentAdverts(char kind) = 0;
  // By default from currentAdverts; a client of long lists answers without the copy.
  virtual size_t currentAdvertCount(char kind) { return currentAdverts(kind).size(); }
  virtual Advert currentAdvertAt(char kind, size_t index) {
    const AdvertList adverts = currentAdverts(kind);
    return index < adverts.size() ? adverts[index] : nullptr;
  }
  virtual int32_t currentAdvertIndex(char kind) = 0;
  virtual void sendAdvertLiveTracking(const Advert& advert, char kind, const std::string& action) = 0;
};

}  // namespace kestrova
