#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The application bundle's resources: the read-only files the program ships
// with (page templates, pictures, default adverts), all in one folder. The
// folder is the one set by the composition root or a test, else
// $KESTROVA_RESOURCES, else the resources folder of the source tree the
// program was built from.
class Bundle {
 public:
  static std::filesystem::path resourceFolder();
  // An empty folder restores the default.
  static void setResourceFolder(std::filesystem::path folder);

  // The file of resource `name` with extension `type` ("banner", "html"; an
  // empty type means none). None when it does not exist or when the name is
  // not one plain file name.
  static std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type);
  // The whole resource, or none when it is missing or unreadable.
  static std::optional<std::string> readResource(std::string_view name, std::string_view type);
};

}  // namespace kestrova
