/*
 * Maps the three known section types to their display names and leaves every other type without a
 * name.
 */
#include "feed/LumoPagesSectionInfo.h"

namespace kestrova {

std::optional<std::string> LumoPagesSectionInfo::getSectionTypeDesc() const {
  switch (sectionType) {
    case kMagazine: return "Lumo Pages";
    case kClassifieds: return "Classifieds";
    case kNotifications: return "Notifications";
    default: return std::nullopt;
  }
}

}  // namespace kestrova
