/*
 * Holds the process-wide client slot and the file paths under Documents/data, and checks the
 * advert kind before passing each advert query to the subclass's protected hook. sharedAdClient
 * builds the instance lazily from the installed factory under one recursive mutex, which it shares
 * with installFactory, so the two always see a consistent factory and instance.
 */
#include "engine/AdClient.h"

#include "platform/foundation/FileLocations.h"

#include <algorithm>
#include <climits>
#include <mutex>

namespace kestrova {
namespace {

struct SharedState {
  std::recursive_mutex mutex;  // recursive: the start-up may ask for the instance again
  AdClient::Factory factory;
  std::shared_ptr<AdClient> instance;
};

// A function-local static is built on its first call, so the state does not depend on the order in
// which static objects of other files are initialized.
SharedState& shared() {
  static SharedState state;
  return state;
}

std::filesystem::path dataFolder() { return FileLocations::documents() / "data"; }

}  // namespace

std::shared_ptr<AdClient> AdClient::sharedAdClient() {
  SharedState& state = shared();
  std::lock_guard lock(state.mutex);
  // The instance is created only when none exists and a factory is set. A factory that returns
  // null leaves the slot empty, so the next call tries again.
  if (!state.instance && state.factory) {
    state.instance = state.factory();
    // start runs after the instance is stored and while the lock is still held. A nested
    // sharedAdClient call from start on the same thread re-enters the recursive mutex and gets
    // this instance instead of building a second one.
    if (state.instance) state.instance->start();
  }
  return state.instance;
}

void AdClient::installFactory(Factory factory) {
  SharedState& state = shared();
  std::lock_guard lock(state.mutex);
  state.factory = std::move(factory);
  // Dropping the instance makes the next sharedAdClient call build from the new factory; callers
  // still holding the old pointer keep that instance alive.
  state.instance.reset();
}

std::filesystem::path AdClient::getImageDirectory() {
  std::filesystem::path folder = dataFolder() / "images";
  FileLocations::createFolder(folder);
  return folder;
}

std::filesystem::path AdClient::getSmartBannerJSONDirectoryPath() {
  return dataFolder() / "SmartBannerJsonFiles" / "3000";
}

std::filesystem::path AdClient::getSmartBannerJSONFilePath() { return getSmartBannerJSONDirectoryPath() / "banners"; }

std::filesystem::path AdClient::getSmartBannerTempJSONDirectoryPath() {
  return dataFolder() / "tempSmartBanner" / "SmartBannerJsonFiles" / "3000";
}

std::filesystem::path AdClient::getSmartBannerTempJSONFilePath() {
  return getSmartBannerTempJSONDirectoryPath() / "banners";
}

void AdClient::removeEarlierSmartBannerVersions(const std::filesystem::path& versionFolder) {
  std::error_code error;
  // Failures are written into error and ignored, so a missing folder is no failure; for example,
  // for .../SmartBannerJsonFiles/3000 this removes .../SmartBannerJsonFiles/2000 and .../1000.
  for (const char* earlier : {"2000", "1000"}) std::filesystem::remove_all(versionFolder.parent_path() / earlier, error);
}

AdClient::BannerSize AdClient::getSuggestedBannerAdSize(double frameWidth) {
  // A frame 414 or more wide gets a 480 by 50 banner, a narrower one 320 by 50; for example a
  // width of 375 gives 320.
  return BannerSize{frameWidth >= 414 ? 480.0 : 320.0, 50.0};
}

void AdClient::filterBannersToCategory(const std::string& category, bool force) {
  // Both the banner and the pop-up adverts narrow to the same category.
  filterBanners('b', category, force);
  filterBanners('p', category, force);
}

AdClient::Advert AdClient::findAd(int64_t listingId, char kind) {
  return isAdvertKind(kind) ? findAdvert(listingId, kind) : nullptr;
}

AdClient::Advert AdClient::getNextAdClientAdvert(char kind, int64_t listingId, const AdvertList& siblingAdverts) {
  return isAdvertKind(kind) ? nextAdvert(kind, listingId, siblingAdverts) : nullptr;
}

AdClient::AdvertList AdClient::getCurrentAdClientAdverts(char kind) {
  return isAdvertKind(kind) ? currentAdverts(kind) : AdvertList{};
}

int32_t AdClient::getCurrentAdvertCount(char kind) {
  if (!isAdvertKind(kind)) return 0;
  // The count is clamped to INT32_MAX so that a larger count cannot wrap to a negative value.
  return static_cast<int32_t>(std::min<size_t>(currentAdvertCount(kind), INT32_MAX));
}

AdClient::Advert AdClient::getCurrentAdvertAt(char kind, int32_t index) {
  // A negative index gets no advert before the cast, which would otherwise turn it into a huge
  // size_t.
  return isAdvertKind(kind) && index >= 0 ? currentAdvertAt(kind, static_cast<size_t>(index)) : nullptr;
}

int32_t AdClient::getCurrentAdvertIndex(char kind) { return isAdvertKind(kind) ? currentAdvertIndex(kind) : -1; }

void AdClient::sendAdvertLiveTrackingToServer(const Advert& advert, char kind, const std::string& action) {
  if (isAdvertKind(kind)) sendAdvertLiveTracking(advert, kind, action);
}

}  // namespace kestrova
