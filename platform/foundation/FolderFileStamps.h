#pragma once

#include "platform/foundation/FileStamp.h"
#include "platform/foundation/UniqueFd.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kestrova {

// The stamps of many files under one folder, the folder's own path looked up
// once: a look at each of thousands of files costs the walk down from the
// folder only. A folder that is missing holds no files.
class FolderFileStamps {
 public:
  explicit FolderFileStamps(const std::filesystem::path& folder);

  // The stamp of the file at `relativePath` under the folder; none when it
  // is missing or not a regular file.
  std::optional<FileStamp> of(const std::string& relativePath) const;

 private:
  UniqueFd folder_;
};

}  // namespace kestrova
