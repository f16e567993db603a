#pragma once

#include "engine/AdClient.h"

#include <nlohmann/json_fwd.hpp>

#include <set>
#include <string>
#include <vector>

namespace kestrova::test {

// An ad client that records what it is asked, for tests of its callers.
// Every advert query answers the lists tests put in `adverts`.
class RecordingAdClient : public AdClient {
 public:
  struct Filter {
    char kind;
    std::string category;
    bool force;
    bool operator==(const Filter&) const = default;
  };

  RecordingAdClient();
  ~RecordingAdClient() override;

  // Installs a factory that makes a fresh RecordingAdClient; returns nothing
  // until sharedAdClient() is first called, as the real one.
  static void install();
  // The installed instance, made on demand.
  static std::shared_ptr<RecordingAdClient> shared();

  // One request to show the in-app browser: an address or (html set) a page text.
  struct WebViewRequest {
    std::string url;
    std::string html;
    bool isHtml = false;
    bool includeDimensions = false;
    std::string title;
    std::string info;
    std::string notificationId;
    bool operator==(const WebViewRequest&) const = default;
  };
  struct PushEvent {
    std::string notificationId;
    std::string action;
    bool operator==(const PushEvent&) const = default;
  };

  struct AdvertEvent {
    int32_t advertId;
    char kind;
    std::string action;
    bool operator==(const AdvertEvent&) const = default;
  };

  std::vector<nlohmann::json> options;
  std::vector<AdvertEvent> advertEvents;
  std::vector<WebViewRequest> webViews;
  std::vector<PushEvent> pushEvents;
  std::vector<Filter> filters;
  std::vector<std::string> calls;  // names of the other operations, in order
  AdvertList adverts;
  // When not empty, only these listings have an advert (findAd answers one
  // made for the listing); otherwise findAd answers the first of `adverts`.
  std::set<int64_t> advertisedListingIds;
  // The listing preferred by each request for the next advert, in order.
  std::vector<int64_t> nextListingIds;
  // What getCurrentAdvertIndex answers.
  int32_t currentIndex = 0;
  int startCount = 0;

  void setOptions(const nlohmann::json& o) override;
  nlohmann::json getAppData(const std::vector<std::string>&) override;
  AdvertList getAllAdClientAdverts() override { return adverts; }
  AdvertList getAllDefaultAdClientAdverts() override { return {}; }
  std::optional<Coordinate> getCurrentLocation() override { return std::nullopt; }
  nlohmann::json getLocationParams() override;
  void sendPushNotificationLiveTrackingToServer(const std::string& notificationId, const std::string& action) override;
  void displayAdClientWebView(const std::string& url, bool includeDimensions, const std::string& title,
                              const std::string& info, const std::string& notificationId) override;
  void displayAdClientWebViewHtml(const std::string& html, const std::string& title, const std::string& info,
                                  const std::string& notificationId) override;
  void turnOnBeaconMonitoring() override { calls.push_back("turnOnBeaconMonitoring"); }
  void saveBeaconInfo() override { calls.push_back("saveBeaconInfo"); }
  void smartBannerDownloadRequestDone(const nlohmann::json&) override;
  void readSmartBannerData() override { calls.push_back("readSmartBannerData"); }
  void installJSONFile() override { calls.push_back("installJSONFile"); }

 protected:
  void start() override;
  void filterBanners(char kind, const std::string& category, bool force) override;
  Advert findAdvert(int64_t, char kind) override;
  Advert nextAdvert(char kind, int64_t, const AdvertList&) override;
  AdvertList currentAdverts(char kind) override;
  int32_t currentAdvertIndex(char kind) override;
  void sendAdvertLiveTracking(const Advert& advert, char kind, const std::string& action) override;
};

}  // namespace kestrova::test
