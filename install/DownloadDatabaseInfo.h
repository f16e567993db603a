#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace kestrova {

// One entry of the download service's location list, or one installed
// location read from its own header: the offered version (code and year), the
// application versions it suits, the package to fetch, and the version of the
// copy installed here (-1 none, 0 only an older-layout copy).
//
// A value object, used on the main thread.
class DownloadDatabaseInfo {
 public:
  int32_t versionYear = 0;        // "YEAR"
  float minVersion = 0;           // "MINVERSION": lowest application version that can use it
  float maxVersion = 0;           // "MAXVERSION": highest
  float osMinVersion = 0;         // "OSMINVERSION"; kept, not used
  float osMaxVersion = 0;         // "OSMAXVERSION"; kept, not used
  int32_t versionCode = 0;        // "VERSION"
  std::string name;               // "NAME": database name, the location's folder name
  std::string displayName;        // "DISPLAYNAME"
  std::string recordID;           // "RECORDID": sent back in the download request
  std::string link;               // "LINK": address of the database package
  std::string fileName;           // "FILENAME": local name of the package while it is unwrapped
  std::string info;               // "INFO": free description
  int32_t installedVersionYear = 0;
  int32_t installedVersionCode = 0;

  // Fills the entry from a list entry dictionary and reads the installed
  // copy's version from its header (or notes an older-layout copy). Always 0.
  int32_t readDictionary(const nlohmann::json& entry);
  // Fills the entry from the header of the installed location `databaseName`.
  void readDictionaryFromHeaderFile(const std::string& databaseName);

  // Installed here: a header version code above 0.
  bool isInstalled() const { return installedVersionCode > 0; }
  // This application's version number is not below minVersion (single precision).
  bool isAvailableByMinVersion(float applicationVersion) const { return applicationVersion >= minVersion; }
  // ... and not above maxVersion.
  bool isAvailable(float applicationVersion) const {
    return isAvailableByMinVersion(applicationVersion) && applicationVersion <= maxVersion;
  }
  // Whether the update rule downloads this entry: never when not installed,
  // always for an older-layout copy, else for a higher code or a later year.
  bool needsDownload() const;

  // The order of the location list: installed first, then those available by
  // minVersion, then by display name (case-sensitive, bytewise). -1, 0 or 1.
  int compareDatabases(const DownloadDatabaseInfo& other, float applicationVersion) const;
  int compareDatabases(const DownloadDatabaseInfo& other) const;
  // The locations screen's order: two installed entries by their place in the
  // registry order; otherwise as compareDatabases. A strict weak order, so it
  // may drive a sort: entries at the same place fall through to the later rules.
  int compareDatabasesWithUserOrderPreferences(const DownloadDatabaseInfo& other) const;

  // The entry as a list entry dictionary, with the installed version added
  // under "INSTALLEDVERSION" and "INSTALLEDYEAR".
  nlohmann::json dictionary() const;

 private:
  void readInstalledState();
};

}  // namespace kestrova
