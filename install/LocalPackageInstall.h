#pragma once

#include <filesystem>
#include <string>

namespace kestrova {

// Installs a database package that is already on this machine (the
// kestrova-install tool): unwraps and extracts it in a scratch folder of the
// registry's temp folder, as a completed download is, refuses a package whose
// location is incomplete, installs it through the registry and opens it.
// A refused package leaves nothing installed.
class LocalPackageInstall {
 public:
  struct Result {
    bool installed = false;
    // The installed location's name, or why nothing was installed.
    std::string text;
  };

  // Installs `package`, the package of the location `name`.
  static Result run(const std::filesystem::path& package, const std::string& name);
};

}  // namespace kestrova
