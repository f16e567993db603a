#pragma once

#include <filesystem>
#include <vector>

namespace kestrova::test {

// Finds the locations a test server serves from a folder.
class LocationFolders {
 public:
  // The folder itself when it holds a location, then each sub-folder that
  // does, in name order.
  static std::vector<std::filesystem::path> in(const std::filesystem::path& folder);
  // The header file of the location in `folder`; a folder holds a location
  // when this file exists.
  static std::filesystem::path headerFile(const std::filesystem::path& folder);
};

}  // namespace kestrova::test
