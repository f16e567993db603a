/*
 * Reads one advert from a JSON object through the SmartBannerFields readers. It then answers what
 * rotation asks of it: whether it is live at a time, whether it matches a category, and where one
 * of its images may be stored.
 */
#include "ads/AdClientAdvert.h"

#include "ads/SmartBannerFields.h"
#include "platform/foundation/FileLocations.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kestrova {

void AdClientAdvert::setValuesFromDict(const nlohmann::json& advert) {
  using Fields = SmartBannerFields;
  advertId = Fields::integer(advert, "ID");
  type = Fields::text(advert, "TYPE");
  link = Fields::text(advert, "LINK");
  listingId = Fields::integer(advert, "QUILLARY_LISTING_ID");
  displayWeight = Fields::integer(advert, "DISPLAY_WEIGHT");
  premiumLevel = Fields::integer(advert, "PREMIUM_LEVEL");
  startTime = Fields::integer(advert, "START");
  endTime = Fields::integer(advert, "EXPIRES");
  categories = Fields::texts(advert, "CATEGORIES");

  // Cleared first so a refill keeps no sizes from an earlier object; a missing or non-object
  // IMAGES leaves the map empty, and non-string entries are skipped.
  imageNames.clear();
  const nlohmann::json& images = Fields::member(advert, "IMAGES");
  if (images.is_object()) {
    for (const auto& [sizeKey, name] : images.items()) {
      if (name.is_string()) imageNames[sizeKey] = name.get<std::string>();
    }
  }
}

bool AdClientAdvert::isActiveAt(int64_t now) const {
  // Both bounds are inclusive: with START 100 and EXPIRES 200, times 100 and 200 are live, but 99
  // and 201 are not.
  bool started = startTime == 0 || startTime <= now;
  bool notExpired = endTime == 0 || endTime >= now;
  return started && notExpired;
}

bool AdClientAdvert::matchesCategory(std::string_view category) const {
  // An entry of "All" matches whatever category is asked, the empty one included.
  return std::any_of(categories.begin(), categories.end(),
                     [&](const std::string& entry) { return entry == category || entry == "All"; });
}

std::optional<std::filesystem::path> AdClientAdvert::imagePath(const std::filesystem::path& folder,
                                                               std::string_view imageName) {
  if (!FileLocations::isPlainComponent(imageName)) return std::nullopt;
  return folder / std::string(imageName);
}

}  // namespace kestrova
