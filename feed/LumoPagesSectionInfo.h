#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

// One section named by the feed header: its name, the address of its file and
// its kind (1 magazine, 2 classifieds, 3 notifications). Held by shared
// pointer; two sections are the same only when they are the same object.
class LumoPagesSectionInfo {
 public:
  static constexpr int32_t kMagazine = 1;
  static constexpr int32_t kClassifieds = 2;
  static constexpr int32_t kNotifications = 3;

  LumoPagesSectionInfo() = default;
  LumoPagesSectionInfo(std::optional<std::string> name, std::string url, int32_t type)
      : sectionName(std::move(name)), sectionURLString(std::move(url)), sectionType(type) {}

  // "Lumo Pages", "Classifieds" or "Notifications"; none for any other type.
  std::optional<std::string> getSectionTypeDesc() const;

  // Absent when the header gives no "name": such a section is never found by name.
  std::optional<std::string> sectionName;
  std::string sectionURLString;
  int32_t sectionType = 0;
};

using LumoPagesSectionInfoPtr = std::shared_ptr<LumoPagesSectionInfo>;

}  // namespace kestrova
