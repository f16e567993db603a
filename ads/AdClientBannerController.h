#pragma once

#include "ads/AdClientAdvert.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kestrova {

class AdvertEventSender;

// Holds the adverts of one kind ('b' banner, 'p' pop-up) and decides which one
// a view shows next: weighted, shuffled rotation lists narrowed to the current
// location's category, walked round-robin with a reshuffle at every wrap,
// skipping what sibling views show, falling back to a random default advert.
// Main thread only.
class AdClientBannerController {
 public:
  using Advert = std::shared_ptr<AdClientAdvert>;
  using AdvertList = std::vector<Advert>;
  // Answers a number drawn uniformly from 0 to bound - 1. REQUIRES: bound > 0.
  // Called on the main thread and, for a file read in the background, on the
  // parse queue too: it must be safe to call from both at once.
  using RandomNumber = std::function<uint32_t(uint32_t bound)>;

  // The lists a file's adverts give a controller: those live at a time, their
  // rotation (each as many times as its weight, shuffled) and, for a
  // controller filtered to a category, the rotation narrowed to it. Made
  // without touching a controller, so a large file's are made on the parse
  // queue and the main thread only takes them in (takeRotation).
  struct Rotation {
    AdvertList live;
    AdvertList rotation;
    std::string category;  // the category `filtered` was made for; empty: none
    AdvertList filtered;
  };

  // The category a controller is filtered to, readable from any thread.
  class SharedCategory {
   public:
    std::string get() const;
    void set(const std::string& category);

   private:
    mutable std::mutex mutex_;
    std::string category_;
  };

  // No advert takes more places than this in a rotation list, whatever its weight.
  static constexpr int32_t kMaxDisplayWeight = 1000;
  // The places of a rotation list in all, unless it holds more adverts than
  // that: then each advert has one. Beyond it, weights are scaled down to
  // their share of it (each live advert keeping at least one place), so a
  // file of many heavy adverts cannot make the list, or a pick, large.
  static constexpr size_t kMaxRotationPlaces = 10'000;
  // Application resource holding the adverts of last resort (banner kind).
  static constexpr const char* kDefaultAdvertsResource = "DefaultSmartBannerAds.txt";

  // An empty `random` uses a seeded generator of the process.
  explicit AdClientBannerController(char bannerType, RandomNumber random = {});

  // Where the application resources are (the default adverts and their
  // images), and the image folder the default images are copied into.
  void setDefaultAdvertFolders(std::filesystem::path resourceFolder, std::filesystem::path imageFolder);
  void setEventSender(std::shared_ptr<AdvertEventSender> sender) { eventSender_ = std::move(sender); }

  // Loading.
  void readDefaultSmartBannerAds();
  void readJSONBannerData(const nlohmann::json& adverts, const std::string& baseURL, const std::string& quillaryURL);
  // Loads the lists from adverts made by createAdverts (of this kind): those
  // live now, their rotation, the defaults when none is live, the filter.
  void readAdverts(AdvertList adverts);
  // The lists of `adverts` live at `now`, for a controller filtered to
  // `category`, shuffled with `random` as readAdverts shuffles them.
  static Rotation makeRotation(AdvertList adverts, int64_t now, const std::string& category, const RandomNumber& random);
  // Loads a rotation as readAdverts does; a filtered list made for another
  // category than the controller's own now is made again.
  void takeRotation(Rotation made);
  // What makeRotation needs of this controller, to take to another thread.
  RandomNumber randomSource() const { return random_; }
  std::shared_ptr<const SharedCategory> sharedFilterCategory() const { return sharedCategory_; }
  // The advert of one advert object, or none when its "TYPE" is not this kind's.
  Advert createAdClientAdvert(const nlohmann::json& advertObject) const;
  static Advert createAdClientAdvert(char bannerType, const nlohmann::json& advertObject);
  // The adverts of a kind in an advert array, each with its base address
  // (the array's, until an advert brings its own) and the file's
  // "QUILLARY_URL". Touches no controller, so any thread may make them.
  static AdvertList createAdverts(char bannerType, const nlohmann::json& adverts, const std::string& baseURL,
                                  const std::string& quillaryURL);

  // Selection.
  void shuffleAdvertArray(AdvertList& adverts);
  // An empty category or "All" removes the filter.
  void filterAdvertsToCategory(const std::string& category, bool force);
  // `listingId` -1 means none; sibling adverts are those other views show now.
  Advert getNextAdClientAdvert(int64_t listingId, const AdvertList& siblingAdverts);
  Advert findAdvert(int64_t listingId) const;

  // Passes a "click" or "view" of an advert with an id to the event sender.
  void sendAdvertLiveTrackingToServer(const Advert& advert, const std::string& action);

  char getBannerType() const { return bannerType_; }
  const AdvertList& getUniqueAdClientAdverts() const { return uniqueAdClientAdverts_; }
  const AdvertList& getUniqueDefaultAdClientAdverts() const { return uniqueDefaultAdClientAdverts_; }
  const AdvertList& getDefaultAdClientAdverts() const { return defaultAdClientAdverts_; }
  const AdvertList& getAdClientAdverts() const { return adClientAdverts_; }
  AdvertList getCurrentAdClientAdverts() const { return currentList(); }
  size_t getCurrentAdvertCount() const { return currentList().size(); }
  Advert getCurrentAdvertAt(size_t index) const { return index < currentList().size() ? currentList()[index] : nullptr; }
  int32_t getCurrentAdvertIndex() const { return currentAdvertIndex_; }
  const std::string& getCurrentFilterCategory() const { return currentFilterCategory_; }

 private:
  bool isFiltered() const { return !currentFilterCategory_.empty(); }
  const AdvertList& currentList() const { return isFiltered() ? filteredAdClientAdverts_ : adClientAdverts_; }
  AdvertList& currentList() { return isFiltered() ? filteredAdClientAdverts_ : adClientAdverts_; }
  uint32_t randomBelow(uint32_t bound);

  AdvertList createAdverts(const nlohmann::json& adverts, const std::string& baseURL,
                           const std::string& quillaryURL) const {
    return createAdverts(bannerType_, adverts, baseURL, quillaryURL);
  }

  // Each advert with a positive weight, as many times as its (capped)
  // weight, scaled down to kMaxRotationPlaces in all.
  static void appendWeighted(const AdvertList& unique, AdvertList& rotation);
  static void shuffle(AdvertList& adverts, const RandomNumber& random);
  void setFilterCategory(std::string category);
  static bool isShownBySibling(const AdClientAdvert& advert, const AdvertList& siblingAdverts);
  // Adds the resource images the default adverts name and the image folder lacks.
  void copyDefaultImages() const;
  Advert randomDefaultAdvert();

  char bannerType_;
  RandomNumber random_;
  std::filesystem::path resourceFolder_;
  std::filesystem::path imageFolder_;
  std::shared_ptr<AdvertEventSender> eventSender_;

  AdvertList uniqueDefaultAdClientAdverts_;
  AdvertList defaultAdClientAdverts_;
  AdvertList uniqueAdClientAdverts_;
  AdvertList adClientAdverts_;
  AdvertList filteredAdClientAdverts_;
  int32_t currentAdvertIndex_ = -1;
  std::string currentFilterCategory_;
  // currentFilterCategory_, for the parse queue.
  std::shared_ptr<SharedCategory> sharedCategory_ = std::make_shared<SharedCategory>();
};

}  // namespace kestrova
