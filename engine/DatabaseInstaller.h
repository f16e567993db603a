#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace kestrova {

struct Error;

// Moves downloaded locations from the install folder into place, and writes
// the user's order of locations ("DBControllerDbList.dat"). The registry
// calls it and then brings its derived files up to date.
//
// A downloaded location is a folder of files named by its database name in
// the install folder; installed, it is the "data" folder of the location's
// folder under the databases folder. A replacement never leaves a location
// half-installed or lost: the new folder is staged in the work folder, the
// installed location is set aside there, the new one is renamed into place,
// and only then is the old one removed; a failed rename puts the old one
// back. All folders lie on one file system, so every step is one rename.
// A replaced location is not removed while a ListingDB still reads it (its
// folder is pinned, see PinnedFolder): it waits among the retired folders
// until a later install finds it no longer in use.
//
// Runs on the main thread.
class DatabaseInstaller {
 public:
  // `workFolder` is scratch space of the installer's own, beside the others.
  DatabaseInstaller(std::filesystem::path installFolder, std::filesystem::path databasesFolder,
                    std::filesystem::path workFolder);
  virtual ~DatabaseInstaller() = default;

  // Moves every downloaded location into place, in listing order; returns
  // how many were moved. A name that is not one plain path component, or an
  // entry that is not a folder, is left where it is; so is a download whose
  // move failed, for a later attempt.
  int32_t moveDownloadedLocations() const;

  // Writes the names as a property-list array, atomically. False (with the
  // reason in *error) when it could not be written; the old file then stays.
  static bool saveListOrder(const std::filesystem::path& file, std::span<const std::string> names,
                            Error* error = nullptr);

 protected:
  // Renames a file or folder; false (logged) when it fails. Tests make it fail.
  virtual bool renameItem(const std::filesystem::path& from, const std::filesystem::path& to) const;

 private:
  bool moveIntoPlace(const std::string& name) const;
  // Puts back the locations an interrupted install had set aside.
  void restoreSetAsideLocations() const;
  // Moves a replaced location folder among the retired ones.
  void retire(const std::filesystem::path& folder) const;
  // Removes the retired folders that no open location reads any more.
  void removeUnusedRetiredFolders() const;

  std::filesystem::path installFolder_;
  std::filesystem::path databasesFolder_;
  std::filesystem::path stagingFolder_;
  std::filesystem::path setAsideFolder_;
  std::filesystem::path retiredFolder_;
};

}  // namespace kestrova
