#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class ListingDB;
class ViewController;

// What the shell needs of the feed screens, which sit above it: the section
// list screens of the three section kinds (magazine and classifieds from the
// feed list screens, notifications from the notifications inbox). The feed
// screens implement it; the composition root installs it and tests install a
// recording one. All three carry the nib name "LumoPagesViewController".
// Main thread only.
class LumoPagesScreens {
 public:
  // By section type: 1 magazine, 2 classifieds, 3 notifications.
  enum class Kind { Magazine = 1, Classifieds = 2, Notifications = 3 };

  virtual ~LumoPagesScreens() = default;

  static std::shared_ptr<LumoPagesScreens> shared();
  static void install(std::shared_ptr<LumoPagesScreens> services);

  // The list screen of a section. `db` is the location to narrow to, or none
  // for every location. An item id of 0 or more is opened once the section
  // is loaded (and the section's download is skipped); `inAppNotification`
  // marks an item opened from the in-app notification strip.
  virtual std::shared_ptr<ViewController> makeLumoPagesScreen(Kind kind, const std::string& sectionName,
                                                              std::shared_ptr<ListingDB> db,
                                                              int32_t lumoPagesId = -1,
                                                              bool inAppNotification = false) = 0;
  // The name of the section that a screen made here currently shows; none
  // for any other screen or when it shows no section.
  virtual std::optional<std::string> currentSectionName(const ViewController& screen) const = 0;
};

}  // namespace kestrova
