#pragma once

#include "install/ZipExtractor.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kestrova {

// Turns a downloaded database package into a location folder waiting in the
// install folder: reads the package's chunks, writes the unscrambled archive
// "<name>.lis_" and extracts it into "<name>.lis" in the work folder, checks
// that the extracted location is complete (ExtractedLocationCheck; an
// incomplete one is removed and refused), moves
// that folder to "<install>/<name>" (replacing a download already waiting
// there), and then removes the location's older-layout copy and, when nothing
// but hidden entries remains in it, the older-layout folder itself.
//
// The database name comes from the package and must equal the name that was
// asked for; it becomes part of a path only as one plain path component, and
// every folder it names is a direct child of the work, install or
// older-layout folder. A failed move leaves the older-layout copy alone, so
// the installed copy is never lost. Runs on the main thread.
class DatabasePackageUnwrapper {
 public:
  // `workFolder` is scratch space of this download alone.
  DatabasePackageUnwrapper(std::filesystem::path workFolder, std::filesystem::path installFolder,
                           ZipExtractionLimits limits = ZipExtractionLimits());
  virtual ~DatabasePackageUnwrapper() = default;

  // Unwraps the package at `package` (shown as `fileName` in messages) for the
  // location `requestedName`. None on success, else the message for the user.
  // With `removePackage` the package file goes once its archive is written.
  // `displayName` names the older-layout copy to clean up; none skips that.
  std::optional<std::string> unwrap(const std::filesystem::path& package, const std::string& fileName,
                                    const std::string& requestedName,
                                    const std::optional<std::string>& displayName, bool removePackage);

  // `folder`/`name` when `name` is one plain path component, else empty.
  static std::filesystem::path childPath(const std::filesystem::path& folder, const std::string& name);

 protected:
  // Renames a folder; false (logged) when it fails. Tests make it fail.
  virtual bool moveItem(const std::filesystem::path& from, const std::filesystem::path& to);

 private:
  static void removeOlderLayout(const std::optional<std::string>& displayName);

  std::filesystem::path workFolder_;
  std::filesystem::path installFolder_;
  ZipExtractionLimits limits_;
};

}  // namespace kestrova
