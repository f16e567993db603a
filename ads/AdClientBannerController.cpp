/*
 * Builds and rotates the adverts of one kind. Advert arrays become typed adverts, and makeRotation
 * keeps those live now, repeats each by its weight and shuffles. takeRotation swaps these lists
 * in, falls back to the bundled defaults when nothing is live, and narrows to the filter category.
 * getNextAdClientAdvert walks the current list with currentAdvertIndex_, reshuffling at each wrap
 * and skipping what sibling views show. makeRotation and createAdverts touch no controller, so
 * they may run on the parse queue with the random source and shared category the controller hands
 * out.
 */
#include "ads/AdClientBannerController.h"

#include "ads/AdClientAdvertBanner.h"
#include "ads/AdClientAdvertPopup.h"
#include "ads/AdvertEventSender.h"
#include "ads/SmartBannerFields.h"
#include "ads/SmartBannerFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ParseQueue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <random>

namespace kestrova {
namespace {

// One engine for the process, drawn from by the main thread and the parse queue.
AdClientBannerController::RandomNumber processRandom() {
  // Copies of the returned function share this engine and its lock, so the main thread and the
  // parse queue may call them at once.
  struct Engine {
    std::mutex mutex;
    std::mt19937 generator{std::random_device{}()};
  };
  auto engine = std::make_shared<Engine>();
  return [engine](uint32_t bound) {
    std::lock_guard lock(engine->mutex);
    // Uniform over 0 to bound - 1, so bound must be above 0.
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(engine->generator);
  };
}

// Empty and "All" both mean unfiltered.
bool isFilter(const std::string& category) { return !category.empty() && category != "All"; }

// The adverts of a rotation that match the category, in its order.
AdClientBannerController::AdvertList inCategory(const AdClientBannerController::AdvertList& rotation,
                                                const std::string& category) {
  AdClientBannerController::AdvertList matching;
  for (const auto& advert : rotation) {
    // Keeps the rotation's shuffled order and each matching advert's weighted repeats.
    if (advert->matchesCategory(category)) matching.push_back(advert);
  }
  return matching;
}

}  // namespace

AdClientBannerController::AdClientBannerController(char bannerType, RandomNumber random)
    : bannerType_(bannerType), random_(random ? std::move(random) : processRandom()) {}

void AdClientBannerController::setDefaultAdvertFolders(std::filesystem::path resourceFolder,
                                                       std::filesystem::path imageFolder) {
  resourceFolder_ = std::move(resourceFolder);
  imageFolder_ = std::move(imageFolder);
}

AdClientBannerController::Advert AdClientBannerController::createAdClientAdvert(
    const nlohmann::json& advertObject) const {
  return createAdClientAdvert(bannerType_, advertObject);
}

AdClientBannerController::Advert AdClientBannerController::createAdClientAdvert(char bannerType,
                                                                               const nlohmann::json& advertObject) {
  std::string type = SmartBannerFields::text(advertObject, "TYPE");
  Advert advert;
  // Kind and TYPE must agree: a POPUP object read by a banner controller, or an unknown TYPE,
  // gives no advert.
  if (bannerType == 'b' && type == "BANNER") {
    advert = std::make_shared<AdClientAdvertBanner>();
  } else if (bannerType == 'p' && type == "POPUP") {
    advert = std::make_shared<AdClientAdvertPopup>();
  } else {
    return nullptr;
  }
  advert->setValuesFromDict(advertObject);
  return advert;
}

AdClientBannerController::AdvertList AdClientBannerController::createAdverts(char bannerType,
                                                                             const nlohmann::json& adverts,
                                                                             const std::string& baseURL,
                                                                             const std::string& quillaryURL) {
  AdvertList result;
  if (!adverts.is_array()) return result;
  // An advert's own base address holds for it and every later advert of the
  // array that has none of its own.
  std::string currentBaseURL = baseURL;
  for (const nlohmann::json& object : adverts) {
    Advert advert = createAdClientAdvert(bannerType, object);
    // Objects of the other kind are skipped before their BASE_URL is read, so their address never
    // carries forward.
    if (!advert) continue;
    // Example: array base A, then adverts carrying no base, B, and none, get A, B and B.
    if (SmartBannerFields::hasText(object, "BASE_URL")) currentBaseURL = SmartBannerFields::text(object, "BASE_URL");
    advert->baseURL = currentBaseURL;
    advert->quillaryURL = quillaryURL;
    result.push_back(std::move(advert));
  }
  return result;
}

void AdClientBannerController::readJSONBannerData(const nlohmann::json& adverts, const std::string& baseURL,
                                                  const std::string& quillaryURL) {
  readAdverts(createAdverts(adverts, baseURL, quillaryURL));
}

std::string AdClientBannerController::SharedCategory::get() const {
  // Locked because the parse queue reads the category while the main thread may set it.
  std::lock_guard lock(mutex_);
  return category_;
}

void AdClientBannerController::SharedCategory::set(const std::string& category) {
  std::lock_guard lock(mutex_);
  category_ = category;
}

void AdClientBannerController::readAdverts(AdvertList adverts) {
  // The category and random source go in as for a background load, so a main-thread load builds
  // its lists the same way.
  takeRotation(makeRotation(std::move(adverts), static_cast<int64_t>(Clock::current()), currentFilterCategory_, random_));
}

AdClientBannerController::Rotation AdClientBannerController::makeRotation(AdvertList adverts, int64_t now,
                                                                          const std::string& category,
                                                                          const RandomNumber& random) {
  Rotation made;
  for (Advert& advert : adverts) {
    // Adverts that are not live are dropped here, so every list sees only live adverts until the
    // next load.
    if (advert->isActiveAt(now)) made.live.push_back(std::move(advert));
  }
  // When no advert is live, every list stays empty and takeRotation supplies the defaults.
  if (made.live.empty()) return made;
  appendWeighted(made.live, made.rotation);
  shuffle(made.rotation, random);
  if (!isFilter(category)) return made;
  // As filterAdvertsToCategory does: shuffled again, then narrowed.
  made.category = category;
  shuffle(made.rotation, random);
  made.filtered = inCategory(made.rotation, category);
  return made;
}

void AdClientBannerController::takeRotation(Rotation made) {
  // A large file's old adverts are freed off the main thread: every list that
  // holds them goes there at once, so the last reference is not dropped here.
  ParseQueue::release(std::array<AdvertList, 3>{std::move(uniqueAdClientAdverts_), std::move(adClientAdverts_),
                                                std::move(filteredAdClientAdverts_)});
  uniqueAdClientAdverts_ = std::move(made.live);
  adClientAdverts_ = std::move(made.rotation);
  filteredAdClientAdverts_.clear();
  if (uniqueAdClientAdverts_.empty()) {
    // Nothing live in the file: rotate the adverts of last resort as they stand.
    if (defaultAdClientAdverts_.empty()) readDefaultSmartBannerAds();
    // The defaults are copied, not moved, so defaultAdClientAdverts_ stays available as the
    // fallback for picks and filters.
    adClientAdverts_ = defaultAdClientAdverts_;
  }
  if (!isFiltered()) return;
  // A rotation made for a category the controller has since left, or the default fallback, is
  // narrowed again on the main thread.
  if (uniqueAdClientAdverts_.empty() || made.category != currentFilterCategory_) {
    filterAdvertsToCategory(currentFilterCategory_, true);
    return;
  }
  // The walk restarts at the front of the new filtered list.
  currentAdvertIndex_ = -1;
  filteredAdClientAdverts_ = std::move(made.filtered);
  if (filteredAdClientAdverts_.empty()) filteredAdClientAdverts_ = defaultAdClientAdverts_;
}

void AdClientBannerController::readDefaultSmartBannerAds() {
  // Only the banner kind has defaults; a pop-up controller with nothing live answers null picks.
  if (bannerType_ != 'b') return;
  // Cleared before the folder and file checks, so a missing resource folder or unreadable file
  // leaves empty defaults.
  uniqueDefaultAdClientAdverts_.clear();
  defaultAdClientAdverts_.clear();
  if (resourceFolder_.empty()) return;

  std::optional<nlohmann::json> document = SmartBannerFile::readDocument(resourceFolder_ / kDefaultAdvertsResource);
  if (!document) return;
  const nlohmann::json& data = SmartBannerFields::member(*document, "DATA");
  uniqueDefaultAdClientAdverts_ = createAdverts(SmartBannerFields::member(data, "BANNERAD"),
                                                SmartBannerFields::text(data, "BASE_URL"),
                                                SmartBannerFields::text(data, "QUILLARY_URL"));
  copyDefaultImages();
  appendWeighted(uniqueDefaultAdClientAdverts_, defaultAdClientAdverts_);
  shuffleAdvertArray(defaultAdClientAdverts_);
}

void AdClientBannerController::copyDefaultImages() const {
  // Nothing is copied unless the image folder exists or can be created.
  if (imageFolder_.empty() || !FileLocations::createFolder(imageFolder_)) return;
  for (const Advert& advert : uniqueDefaultAdClientAdverts_) {
    for (const auto& [sizeKey, name] : advert->imageNames) {
      if (name.empty()) continue;
      std::optional<std::filesystem::path> target = AdClientAdvert::imagePath(imageFolder_, name);
      if (!target) {
        Log::warning("Skipping default advert image with an unusable name: {}", name);
        continue;
      }
      std::error_code error;
      // symlink_status treats any entry at the target, even a dangling link, as present, so an
      // existing file is never overwritten.
      if (std::filesystem::exists(std::filesystem::symlink_status(*target, error))) continue;
      std::string bytes;
      // An image missing from the resources is skipped quietly; only a failed write is logged.
      if (!FileLocations::readFile(resourceFolder_ / name, bytes)) continue;
      if (!FileLocations::writeAtomically(*target, bytes)) Log::warning("Could not copy default advert image {}", name);
    }
  }
}

void AdClientBannerController::appendWeighted(const AdvertList& unique, AdvertList& rotation) {
  // A weight above kMaxDisplayWeight counts as the cap, both in the total and in the places.
  const auto weightOf = [](const Advert& advert) { return std::min(advert->displayWeight, kMaxDisplayWeight); };
  int64_t total = 0;
  for (const Advert& advert : unique) total += std::max(weightOf(advert), 0);
  const auto bound = static_cast<int64_t>(kMaxRotationPlaces);
  for (const Advert& advert : unique) {
    const int64_t weight = weightOf(advert);
    if (weight <= 0) continue;
    // Example: weights 6000, 3000, 1000 and 1 total 10001, which is over 10000, so they get 5999,
    // 2999, 999 and 1 places, the last raised from 0. With a total of 10000 or less, each advert
    // gets its weight.
    const int64_t places = total > bound ? std::max<int64_t>(1, weight * bound / total) : weight;
    rotation.insert(rotation.end(), static_cast<size_t>(places), advert);
  }
}

// The modulo keeps the pick in range even if a supplied source answers bound or more.
uint32_t AdClientBannerController::randomBelow(uint32_t bound) { return random_(bound) % bound; }

void AdClientBannerController::shuffleAdvertArray(AdvertList& adverts) { shuffle(adverts, random_); }

void AdClientBannerController::shuffle(AdvertList& adverts, const RandomNumber& random) {
  const size_t count = adverts.size();
  // Forward Fisher-Yates: position i takes an element drawn from positions i to count - 1.
  // Example: four adverts draw over bounds 4, 3, 2 and 1, and the last swap is always with itself.
  for (size_t i = 0; i < count; ++i) {
    const auto bound = static_cast<uint32_t>(count - i);
    const size_t offset = random(bound) % bound;
    std::swap(adverts[i], adverts[i + offset]);
  }
}

void AdClientBannerController::filterAdvertsToCategory(const std::string& category, bool force) {
  // Unforced, asking again for the current category changes nothing and keeps the walk's position.
  if (!force && category == currentFilterCategory_) return;
  filteredAdClientAdverts_.clear();
  currentAdvertIndex_ = -1;
  // A new filter therefore also starts the unfiltered rotation in a new order.
  shuffleAdvertArray(adClientAdverts_);
  // The filter is stored before the early return, so "All" or empty clears it, in the shared copy
  // too.
  setFilterCategory(isFilter(category) ? category : std::string());
  if (!isFiltered()) return;
  // Narrowed from the whole rotation, so a matching advert keeps its weighted repeats.
  filteredAdClientAdverts_ = inCategory(adClientAdverts_, category);
  if (filteredAdClientAdverts_.empty()) filteredAdClientAdverts_ = defaultAdClientAdverts_;
}

void AdClientBannerController::setFilterCategory(std::string category) {
  sharedCategory_->set(category);
  currentFilterCategory_ = std::move(category);
}

AdClientBannerController::Advert AdClientBannerController::getNextAdClientAdvert(int64_t listingId,
                                                                                const AdvertList& siblingAdverts) {
  // The list is walked in place: a pick copies nothing.
  AdvertList& adverts = currentList();
  // An empty current list means nothing live or no match and no defaults, so the answer is a
  // random default or null.
  if (adverts.empty()) return randomDefaultAdvert();

  if (listingId != -1) {
    // A requested listing is returned directly, without moving the walk and without the sibling
    // check.
    if (Advert advert = findAdvert(listingId)) return advert;
  }

  const int64_t count = static_cast<int64_t>(adverts.size());
  // first is where the walk lands next, and the loop stops on reaching it a second time. Example:
  // 3 places at index 1 gives first 2; the walk tries 2, reshuffles, tries 0 and 1, then stops
  // back at 2.
  const int64_t first = currentAdvertIndex_ + 1 < count ? currentAdvertIndex_ + 1 : 0;
  bool passedFirst = false;
  for (;;) {
    ++currentAdvertIndex_;
    if (currentAdvertIndex_ >= count) {
      shuffleAdvertArray(adverts);
      currentAdvertIndex_ = 0;
    }
    if (currentAdvertIndex_ == first) {
      if (passedFirst) break;  // every position has been tried
      passedFirst = true;
    }
    const Advert& candidate = adverts[static_cast<size_t>(currentAdvertIndex_)];
    if (!isShownBySibling(*candidate, siblingAdverts)) return candidate;
  }
  // Every place is shown by a sibling, so a random default is returned, and it is not checked
  // against the siblings.
  return randomDefaultAdvert();
}

bool AdClientBannerController::isShownBySibling(const AdClientAdvert& advert, const AdvertList& siblingAdverts) {
  return std::any_of(siblingAdverts.begin(), siblingAdverts.end(),
                     [&](const Advert& sibling) { return sibling && sibling->advertId == advert.advertId; });
}

AdClientBannerController::Advert AdClientBannerController::randomDefaultAdvert() {
  if (defaultAdClientAdverts_.empty()) return nullptr;
  // Uniform over places, so a default is picked in proportion to its weight.
  return defaultAdClientAdverts_[randomBelow(static_cast<uint32_t>(defaultAdClientAdverts_.size()))];
}

AdClientBannerController::Advert AdClientBannerController::findAdvert(int64_t listingId) const {
  // Searches the current list, so under a filter a listing outside the category is not found; the
  // first place holding it wins.
  for (const Advert& advert : currentList()) {
    if (advert->listingId == listingId) return advert;
  }
  return nullptr;
}

void AdClientBannerController::sendAdvertLiveTrackingToServer(const Advert& advert, const std::string& action) {
  // Adverts without an id (the built-in default banner) are not tracked live.
  if (!advert || advert->advertId == 0 || !eventSender_) return;
  eventSender_->sendAdvertEvent(*advert, action);
}

}  // namespace kestrova
