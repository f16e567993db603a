#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestrova {

// Whether an extracted location folder is whole enough to install: it opens
// as a location (its header and every file an opening needs are there and
// readable) and every record group file its record index refers to opens.
// A package that holds only some of a location's files is refused with this
// before anything is installed.
class ExtractedLocationCheck {
 public:
  // None when the folder holds a complete location, else why it does not,
  // naming the file by its name and what it holds, never by its path
  // ("its record group file 0201.dat is missing").
  static std::optional<std::string> problemWith(const std::filesystem::path& folder);
};

}  // namespace kestrova
