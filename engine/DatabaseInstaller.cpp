/*
 * Installs downloaded location folders using only renames, through three scratch folders under the
 * work folder. The staging folder holds a new location while it is assembled, the replaced folder
 * holds the installed copy during the swap, and the retired folder keeps old copies until no
 * reader pins them. moveDownloadedLocations first creates these folders, puts back anything an
 * interrupted run left set aside and prunes the retired folders. It then moves each download
 * through moveIntoPlace and prunes again. saveListOrder stands apart and writes only the order
 * file.
 */
#include "engine/DatabaseInstaller.h"

#include "engine/PinnedFolder.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// The entry names of a folder, in listing order; false when it cannot be listed.
bool listFolder(const fs::path& folder, std::vector<std::string>& names) {
  // Uses the error_code overloads so nothing throws. An error while stepping stops the listing
  // with false, and every caller then skips its whole pass.
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return false;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return false;
    names.push_back(entries->path().filename().string());
  }
  return true;
}

// Errors are ignored: a leftover that cannot be removed stays where it is.
void removeAll(const fs::path& path) {
  std::error_code error;
  fs::remove_all(path, error);
}

// Uses symlink_status, so a dangling symbolic link counts as present. An error gives a status that
// exists() rejects.
bool present(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

DatabaseInstaller::DatabaseInstaller(fs::path installFolder, fs::path databasesFolder, fs::path workFolder)
    : installFolder_(std::move(installFolder)),
      databasesFolder_(std::move(databasesFolder)),
      stagingFolder_(workFolder / "staging"),
      setAsideFolder_(workFolder / "replaced"),
      retiredFolder_(workFolder / "retired") {}

int32_t DatabaseInstaller::moveDownloadedLocations() const {
  FileLocations::createFolder(databasesFolder_);
  FileLocations::createFolder(stagingFolder_);
  FileLocations::createFolder(setAsideFolder_);
  FileLocations::createFolder(retiredFolder_);
  // Runs before any install, so the replaced folder holds no leftover under a name that is about
  // to be set aside again.
  restoreSetAsideLocations();
  removeUnusedRetiredFolders();
  std::vector<std::string> names;
  if (!listFolder(installFolder_, names)) return 0;
  int32_t moved = 0;
  for (const std::string& name : names) {
    if (moveIntoPlace(name)) ++moved;
  }
  // Prunes again, since copies retired during this pass may already be unused.
  removeUnusedRetiredFolders();
  return moved;
}

bool DatabaseInstaller::moveIntoPlace(const std::string& name) const {
  if (!FileLocations::isPlainComponent(name)) {
    Log::warning("Not installing \"{}\": not a plain folder name", name);
    return false;
  }
  const fs::path source = installFolder_ / name;
  std::error_code error;
  // Uses symlink_status, so a symbolic link is refused even when it points to a folder.
  if (!fs::is_directory(fs::symlink_status(source, error))) {
    Log::warning("Not installing \"{}\": not a folder", name);
    return false;
  }

  // Stage the new location folder beside the databases folder.
  const fs::path staged = stagingFolder_ / name;
  // Clears a staging leftover from an interrupted attempt before the name is reused.
  removeAll(staged);
  if (!FileLocations::createFolder(staged) || !renameItem(source, staged / "data")) {
    removeAll(staged);
    return false;
  }
  // Set the installed location aside, put the new one in its place.
  const fs::path target = databasesFolder_ / name;
  const fs::path setAside = setAsideFolder_ / name;
  const bool replacing = present(target);
  if ((replacing && !renameItem(target, setAside)) || !renameItem(staged, target)) {
    // Undoes the steps in reverse: the old copy returns if it was set aside, then the download
    // goes back to the install folder.
    if (replacing && present(setAside)) renameItem(setAside, target);
    renameItem(staged / "data", source);  // the download stays for a later attempt
    removeAll(staged);
    return false;
  }
  retire(setAside);
  return true;
}

void DatabaseInstaller::restoreSetAsideLocations() const {
  std::vector<std::string> names;
  if (!listFolder(setAsideFolder_, names)) return;
  for (const std::string& name : names) {
    const fs::path setAside = setAsideFolder_ / name;
    if (present(databasesFolder_ / name)) {
      retire(setAside);  // the replacement was complete
    } else {
      renameItem(setAside, databasesFolder_ / name);
    }
  }
}

void DatabaseInstaller::retire(const fs::path& folder) const {
  if (!present(folder)) return;
  // A name of its own, so a location replaced twice keeps both old copies apart.
  std::string pattern = (retiredFolder_ / (folder.filename().string() + "-XXXXXX")).string();
  // mkdtemp replaces the XXXXXX with a unique suffix. When it or the move fails, the old copy is
  // deleted outright rather than left set aside.
  if (::mkdtemp(pattern.data()) == nullptr || !renameItem(folder, fs::path(pattern) / "location")) {
    removeAll(pattern);
    removeAll(folder);
  }
}

void DatabaseInstaller::removeUnusedRetiredFolders() const {
  std::vector<std::string> names;
  if (!listFolder(retiredFolder_, names)) return;
  for (const std::string& name : names) {
    const fs::path retired = retiredFolder_ / name;
    // Checks the data folder inside, which is the folder a ListingDB reads and may pin.
    if (!PinnedFolder::isInUse(retired / "location" / "data")) removeAll(retired);
  }
}

bool DatabaseInstaller::renameItem(const fs::path& from, const fs::path& to) const {
  std::error_code error;
  fs::rename(from, to, error);
  if (!error) return true;
  Log::error("Cannot move {} to {}: {}", from.string(), to.string(), error.message());
  return false;
}

bool DatabaseInstaller::saveListOrder(const fs::path& file, std::span<const std::string> names, Error* error) {
  const std::optional<std::string> bytes =
      PropertyList::serialize(nlohmann::json(std::vector<std::string>(names.begin(), names.end())));
  if (!bytes) {
    // A nullopt from serialize becomes error code 0, and nothing is written.
    setError(error, Error(0, "The order of locations cannot be written as a property list"));
    return false;
  }
  // The parent folder is made first. Mode 0644 gives the owner read-write access and everyone else
  // read access.
  return FileLocations::createFolder(file.parent_path(), error) &&
         FileLocations::writeAtomically(file, *bytes, 0644, error);
}

}  // namespace kestrova
