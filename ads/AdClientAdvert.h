#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// One advert of the smart-banner file. A plain value, made while loading and
// shared by reference between the advert lists, the views and the tracker;
// nobody changes it afterwards (the banner view's own default advert aside).
class AdClientAdvert {
 public:
  virtual ~AdClientAdvert() = default;

  // Fills every attribute but `baseURL` and `quillaryURL` from one advert
  // object of the file. Missing or unreadable integers read as 0, missing
  // texts as empty.
  virtual void setValuesFromDict(const nlohmann::json& advert);

  // Live at `now` (whole seconds since 1970): START and EXPIRES both count as
  // part of the advert's life; 0 means no limit.
  bool isActiveAt(int64_t now) const;
  // True when `categories` names `category` or "All".
  bool matchesCategory(std::string_view category) const;

  // Where an image of this advert lives inside `folder`. Image names come from
  // files and servers, so a name that is not one plain path component (such as
  // "../x" or "a/b") gives no path.
  static std::optional<std::filesystem::path> imagePath(const std::filesystem::path& folder,
                                                        std::string_view imageName);

  int32_t advertId = 0;       // 0: no id, so no live tracking
  int32_t listingId = 0;      // the advertiser's listing
  int32_t displayWeight = 0;  // places taken in the rotation; 0 or less: never rotated
  int32_t premiumLevel = 0;
  int32_t startTime = 0;      // first second of life; 0: no start limit
  int32_t endTime = 0;        // last second of life; 0: no end limit
  std::string baseURL;        // where the image files are downloaded from
  std::string quillaryURL;
  std::string link;           // what a tap opens
  std::string type;           // "BANNER" or "POPUP"
  std::map<std::string, std::string> imageNames;  // size key ("R_0320_0050") to file name
  std::vector<std::string> categories;            // database names, or "All"
};

}  // namespace kestrova
