/*
 * Drives a package from its downloaded file to an installed location folder, checking each step:
 * the package name must match the request, every path it builds must be a direct child of its
 * folder, the archive is written and extracted, and the extracted location is checked before it
 * replaces anything. The older-layout copy is removed last, only once the move has succeeded. Each
 * failure returns a message for the user instead of throwing.
 */
#include "install/DatabasePackageUnwrapper.h"

#include "engine/ContactsDBController.h"
#include "install/DatabasePackage.h"
#include "install/ExtractedLocationCheck.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// The error_code overloads report failure without throwing; cleanup here ignores any error.
void removeAll(const fs::path& path) {
  std::error_code error;
  fs::remove_all(path, error);
}

bool present(const fs::path& path) {
  std::error_code error;
  // symlink_status does not follow a link, so a dangling link still counts as present and is
  // removed.
  return fs::exists(fs::symlink_status(path, error));
}

// True when the folder holds nothing but entries whose names begin with ".".
bool holdsOnlyHiddenEntries(const fs::path& folder) {
  // An empty folder gives true; any error gives false, so a folder that cannot be read is kept.
  // rfind('.', 0) tests only for a leading dot.
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return false;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return false;
    if (entries->path().filename().string().rfind('.', 0) != 0) return false;
  }
  return true;
}

}  // namespace

DatabasePackageUnwrapper::DatabasePackageUnwrapper(fs::path workFolder, fs::path installFolder,
                                                   ZipExtractionLimits limits)
    : workFolder_(std::move(workFolder)), installFolder_(std::move(installFolder)), limits_(limits) {}

fs::path DatabasePackageUnwrapper::childPath(const fs::path& folder, const std::string& name) {
  if (!FileLocations::isPlainComponent(name)) return {};
  // Example: folder "/w" and name "a.lis" give "/w/a.lis", whose parent is "/w", so the path is
  // returned.
  const fs::path child = (folder / name).lexically_normal();
  return child.parent_path() == folder.lexically_normal() ? child : fs::path();
}

std::optional<std::string> DatabasePackageUnwrapper::unwrap(const fs::path& packagePath, const std::string& fileName,
                                                            const std::string& requestedName,
                                                            const std::optional<std::string>& displayName,
                                                            bool removePackage) {
  std::string message;
  const auto package = DatabasePackage::open(packagePath, fileName, &message);
  if (!package) return message;
  const std::string& name = package->databaseName();
  // The name inside the package is trusted only when it matches the name asked for and is one
  // plain component.
  if (name != requestedName || !FileLocations::isPlainComponent(name)) {
    return fmt::format("{} file does not hold the database {}", fileName, requestedName);
  }

  const fs::path archive = childPath(workFolder_, name + ".lis_");
  const fs::path extracted = childPath(workFolder_, name + ".lis");
  const fs::path destination = childPath(installFolder_, name);
  if (archive.empty() || extracted.empty() || destination.empty()) {
    return fmt::format("{} file does not hold the database {}", fileName, requestedName);
  }
  // The package file is removed only once the archive has been written, so a failed write leaves
  // the package in place.
  if (!package->writeArchive(archive, &message)) return message;
  if (removePackage) {
    std::error_code error;
    fs::remove(packagePath, error);
  }

  // Clears what an earlier run left at that path so the extraction starts in an empty folder.
  removeAll(extracted);
  const std::string extractError = fmt::format("Error unzipping file to {}", extracted.string());
  if (!FileLocations::createFolder(extracted)) return extractError;
  switch (ZipExtractor(limits_).extract(archive, extracted)) {
    case ZipExtractor::Result::CannotOpen:
      return fmt::format("Error unzipping/opening file at {}", archive.string());
    case ZipExtractor::Result::Refused:
      // A refused archive may have been extracted in part, so the folder goes before the failure
      // is returned.
      removeAll(extracted);
      return extractError;
    case ZipExtractor::Result::Extracted:
      break;
  }
  std::error_code error;
  fs::remove(archive, error);

  if (const auto problem = ExtractedLocationCheck::problemWith(extracted)) {
    Log::error("The package {} holds an incomplete location: {}", fileName, *problem);
    removeAll(extracted);
    return fmt::format("The downloaded {} database is incomplete and was not installed: {}", name, *problem);
  }
  // A waiting copy is removed first because a rename onto a folder that is not empty fails.
  if (present(destination)) removeAll(destination);
  if (!moveItem(extracted, destination)) {
    return fmt::format("Error moving the database to {}", destination.string());
  }
  // Reached only after a successful move, so the older-layout copy is never removed while the new
  // location is not yet in place.
  removeOlderLayout(displayName);
  return std::nullopt;
}

bool DatabasePackageUnwrapper::moveItem(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (!error) return true;
  Log::error("Cannot move {} to {}: {}", from.string(), to.string(), error.message());
  return false;
}

void DatabasePackageUnwrapper::removeOlderLayout(const std::optional<std::string>& displayName) {
  const fs::path root = ContactsDBController::getOldListsDirectoryPath(std::nullopt).lexically_normal();
  if (displayName) {
    const fs::path copy = ContactsDBController::getOldListsDirectoryPath(*displayName).lexically_normal();
    // The copy is removed only when it is a direct child of the older-layout root.
    if (!copy.empty() && copy.parent_path() == root && present(copy)) removeAll(copy);
  }
  std::error_code error;
  // symlink_status keeps a link to a folder from counting as the root folder, so nothing is
  // removed through a link.
  if (fs::is_directory(fs::symlink_status(root, error)) && holdsOnlyHiddenEntries(root)) removeAll(root);
}

}  // namespace kestrova
