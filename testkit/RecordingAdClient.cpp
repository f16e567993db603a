/*
 * Implements the recording ad client. install gives AdClient a factory for it, and shared fetches
 * and downcasts the shared instance. Each override appends to the public vectors tests inspect,
 * while advert queries answer from adverts or advertisedListingIds as tests set them.
 */
#include "testkit/RecordingAdClient.h"

#include "ads/AdClientAdvert.h"

#include <nlohmann/json.hpp>

namespace kestrova::test {

RecordingAdClient::RecordingAdClient() = default;
RecordingAdClient::~RecordingAdClient() = default;

void RecordingAdClient::install() {
  AdClient::installFactory([] { return std::make_shared<RecordingAdClient>(); });
}

std::shared_ptr<RecordingAdClient> RecordingAdClient::shared() {
  // Yields null when the shared client is some other AdClient type, as dynamic_pointer_cast does
  // on a failed cast.
  return std::dynamic_pointer_cast<RecordingAdClient>(AdClient::sharedAdClient());
}

void RecordingAdClient::start() {
  // Counted on every call, so tests can check how many times start ran.
  ++startCount;
  // A start-up that asks for the shared client again must get this one.
  if (AdClient::sharedAdClient().get() != this) calls.push_back("start saw another instance");
}

void RecordingAdClient::setOptions(const nlohmann::json& o) { options.push_back(o); }

nlohmann::json RecordingAdClient::getAppData(const std::vector<std::string>&) { return nlohmann::json::object(); }

nlohmann::json RecordingAdClient::getLocationParams() { return nlohmann::json::object(); }

void RecordingAdClient::sendPushNotificationLiveTrackingToServer(const std::string& notificationId,
                                                                 const std::string& action) {
  calls.push_back("push:" + action);
  pushEvents.push_back({notificationId, action});
}

void RecordingAdClient::displayAdClientWebView(const std::string& url, bool includeDimensions,
                                               const std::string& title, const std::string& info,
                                               const std::string& notificationId) {
  calls.push_back("webView:" + url);
  // An address request stores an empty html and isHtml false; the page-text variant below stores
  // the opposite and always records includeDimensions false.
  webViews.push_back({url, {}, false, includeDimensions, title, info, notificationId});
}

void RecordingAdClient::displayAdClientWebViewHtml(const std::string& html, const std::string& title,
                                                   const std::string& info, const std::string& notificationId) {
  calls.push_back("webViewHtml:" + title);
  webViews.push_back({{}, html, true, false, title, info, notificationId});
}

void RecordingAdClient::smartBannerDownloadRequestDone(const nlohmann::json&) {
  calls.push_back("smartBannerDownloadRequestDone");
}

void RecordingAdClient::filterBanners(char kind, const std::string& category, bool force) {
  filters.push_back({kind, category, force});
}

AdClient::Advert RecordingAdClient::findAdvert(int64_t listingId, char kind) {
  calls.push_back(std::string("findAd:") + kind);
  // A non-empty advertisedListingIds takes precedence over adverts. Listed ids get a fresh advert
  // carrying only the listing id, narrowed to 32 bits, and all others get null.
  if (!advertisedListingIds.empty()) {
    if (advertisedListingIds.count(listingId) == 0) return nullptr;
    auto advert = std::make_shared<AdClientAdvert>();
    advert->listingId = static_cast<int32_t>(listingId);
    return advert;
  }
  // Without that set, the answer is the first of adverts, or null when it is empty; kind does not
  // change the answer.
  return adverts.empty() ? nullptr : adverts.front();
}

AdClient::Advert RecordingAdClient::nextAdvert(char kind, int64_t listingId, const AdvertList&) {
  calls.push_back(std::string("next:") + kind);
  // Only the preferred listing is kept; the passed list is ignored.
  nextListingIds.push_back(listingId);
  return adverts.empty() ? nullptr : adverts.front();
}

AdClient::AdvertList RecordingAdClient::currentAdverts(char kind) {
  calls.push_back(std::string("current:") + kind);
  return adverts;
}

int32_t RecordingAdClient::currentAdvertIndex(char kind) {
  calls.push_back(std::string("index:") + kind);
  return currentIndex;
}

void RecordingAdClient::sendAdvertLiveTracking(const Advert& advert, char kind, const std::string& action) {
  calls.push_back(std::string("tracking:") + kind + ":" + action);
  // A null advert is recorded with advert id 0.
  advertEvents.push_back({advert ? advert->advertId : 0, kind, action});
}

}  // namespace kestrova::test
