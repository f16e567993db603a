#pragma once

#include "feed/LumoPagesSectionInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The tiles of the home screen's grid: their codes in display order, and the
// title, icon and badge of each code.
class HomeTiles {
 public:
  static constexpr int32_t kWhitePages = 0;
  static constexpr int32_t kYellowPages = 1;
  static constexpr int32_t kVoruDodev = 2;
  static constexpr int32_t kFavorites = 3;
  static constexpr int32_t kRecents = 4;
  static constexpr int32_t kNotifications = 5;
  static constexpr int32_t kClassifieds = 6;

  static constexpr const char* kBadgeImageName = "new_filled-36.png";

  struct Badge {
    std::string imageName;
    std::string text;
    bool operator==(const Badge&) const = default;
  };

  // Codes 0 to 5, then 6 when the feed has a classifieds section (once,
  // however many there are).
  static std::vector<int32_t> tileCodes(const std::vector<LumoPagesSectionInfoPtr>& sections);
  // None for a code outside 0 to 6.
  static std::optional<std::string> title(int32_t code);
  // The 100-pixel icon on a pad, else the 50-pixel one; none outside 0 to 6.
  static std::optional<std::string> imageName(int32_t code, bool pad);
  // The Notifications and Classifieds tiles show their count when it is 1 or
  // more; every other case shows no badge.
  static std::optional<Badge> badge(int32_t code, int32_t newNotificationsCount, int32_t newClassifiedsCount);
};

}  // namespace kestrova
