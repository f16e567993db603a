/*
 * Finds locations by looking for a header file in the root and in its direct sub-folders.
 */
#include "testkit/LocationFolders.h"

#include "engine/ListingDB.h"

#include <algorithm>

namespace kestrova::test {

namespace fs = std::filesystem;

std::vector<fs::path> LocationFolders::in(const fs::path& folder) {
  std::error_code error;
  std::error_code unreadable;  // an entry that cannot be read is not a location
  std::vector<fs::path> found;
  // An error opening or advancing the iterator ends the scan and keeps what was already found;
  // entries that cannot be checked are skipped.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(unreadable) && fs::exists(headerFile(it->path()), unreadable)) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  // The root is placed ahead of the sorted sub-folders.
  if (fs::exists(headerFile(folder), unreadable)) found.insert(found.begin(), folder);
  return found;
}

fs::path LocationFolders::headerFile(const fs::path& folder) { return ListingDB::getFilePath(folder, 0x01); }

}  // namespace kestrova::test
