/*
 * Answers advert queries from two real controllers held as fields: kind 'p' goes to popups and any
 * other kind to banners. Each query override first appends a tag such as "next:b" to calls, then
 * delegates.
 */
#include "testkit/ControllerAdClient.h"

namespace kestrova::test {

void ControllerAdClient::install() {
  AdClient::installFactory([] { return std::make_shared<ControllerAdClient>(); });
}

std::shared_ptr<ControllerAdClient> ControllerAdClient::shared() {
  // Null when the shared client is of another type.
  return std::dynamic_pointer_cast<ControllerAdClient>(AdClient::sharedAdClient());
}

AdClient::AdvertList ControllerAdClient::getAllAdClientAdverts() {
  // Banner adverts come first, then pop-up ones.
  AdvertList all = banners.getUniqueAdClientAdverts();
  all.insert(all.end(), popups.getUniqueAdClientAdverts().begin(), popups.getUniqueAdClientAdverts().end());
  return all;
}

AdClient::AdvertList ControllerAdClient::getAllDefaultAdClientAdverts() {
  // Only banners supply default adverts.
  return banners.getUniqueDefaultAdClientAdverts();
}

void ControllerAdClient::filterBanners(char kind, const std::string& category, bool force) {
  // The base records the call; the controller then narrows its adverts to the category.
  RecordingAdClient::filterBanners(kind, category, force);
  controller(kind).filterAdvertsToCategory(category, force);
}

AdClient::Advert ControllerAdClient::findAdvert(int64_t listingId, char kind) {
  calls.push_back(std::string("findAd:") + kind);
  return controller(kind).findAdvert(listingId);
}

AdClient::Advert ControllerAdClient::nextAdvert(char kind, int64_t listingId, const AdvertList& siblingAdverts) {
  calls.push_back(std::string("next:") + kind);
  return controller(kind).getNextAdClientAdvert(listingId, siblingAdverts);
}

AdClient::AdvertList ControllerAdClient::currentAdverts(char kind) {
  calls.push_back(std::string("current:") + kind);
  return controller(kind).getCurrentAdClientAdverts();
}

int32_t ControllerAdClient::currentAdvertIndex(char kind) {
  calls.push_back(std::string("index:") + kind);
  return controller(kind).getCurrentAdvertIndex();
}

}  // namespace kestrova::test
