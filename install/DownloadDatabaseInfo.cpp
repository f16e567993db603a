/*
 * Fills a DownloadDatabaseInfo from a service list entry or from an installed location's header,
 * decides whether it needs a download, and orders entries for the locations list. Both fill paths
 * reset the installed version to -1, then read it from the installed header. When there is no
 * header version but an older-layout folder exists, they set it to 0. isInstalled, needsDownload
 * and the comparisons all rely on that -1, 0 or positive encoding.
 */
#include "install/DownloadDatabaseInfo.h"

#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "install/ReplyValues.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace kestrova {
namespace {

using json = nlohmann::json;

// Reduces std::string::compare, whose result may be any negative or positive number, to the -1, 0
// or 1 that the comparisons promise.
int sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

bool olderLayoutCopyExists(const std::string& displayName) {
  const std::filesystem::path folder = ContactsDBController::getOldListsDirectoryPath(displayName);
  std::error_code error;
  // The error_code overload makes a filesystem failure count as no copy instead of throwing.
  return !folder.empty() && std::filesystem::exists(folder, error);
}

// The header facts of the installed copy of `name`; empty when none is
// installed. Most offered locations are not installed: their header is not
// looked for, so that only a damaged installed copy logs a read error.
json installedHeader(const std::string& name) {
  const std::filesystem::path folder = ContactsDBController::getFilePath(name);
  std::error_code error;
  // Looks for the header file (type 0x01) first. Without it the empty object makes every
  // contains() check in the callers fail, so their installed versions stay -1.
  if (folder.empty() || !std::filesystem::exists(ListingDB::getFilePath(folder, 0x01), error)) return json::object();
  return ListingDB::getDatabaseInfo(folder);
}

}  // namespace

int32_t DownloadDatabaseInfo::readDictionary(const json& entry) {
  name = ReplyValues::textValue(entry, "NAME");
  displayName = ReplyValues::textValue(entry, "DISPLAYNAME");
  versionCode = ReplyValues::intValue(entry, "VERSION");
  recordID = ReplyValues::textValue(entry, "RECORDID");
  link = ReplyValues::textValue(entry, "LINK");
  fileName = ReplyValues::textValue(entry, "FILENAME");
  info = ReplyValues::textValue(entry, "INFO");
  versionYear = ReplyValues::intValue(entry, "YEAR");
  minVersion = ReplyValues::floatValue(entry, "MINVERSION");
  maxVersion = ReplyValues::floatValue(entry, "MAXVERSION");
  osMinVersion = ReplyValues::floatValue(entry, "OSMINVERSION");
  osMaxVersion = ReplyValues::floatValue(entry, "OSMAXVERSION");
  // Runs after name and displayName are set, because the header lookup uses the first and the
  // older-layout check the second.
  readInstalledState();
  return 0;
}

void DownloadDatabaseInfo::readInstalledState() {
  installedVersionYear = -1;
  installedVersionCode = -1;
  const json header = installedHeader(name);
  if (header.contains("VersionYear")) installedVersionYear = ReplyValues::intValue(header, "VersionYear");
  if (header.contains("VersionCode")) installedVersionCode = ReplyValues::intValue(header, "VersionCode");
  // Example: no header VersionCode but an older-layout folder exists gives 0. needsDownload then
  // always answers true, while isInstalled answers false.
  if (installedVersionCode < 0 && olderLayoutCopyExists(displayName)) installedVersionCode = 0;
}

void DownloadDatabaseInfo::readDictionaryFromHeaderFile(const std::string& databaseName) {
  name = databaseName;
  installedVersionYear = -1;
  installedVersionCode = -1;
  const json header = installedHeader(name);
  // Without this key, displayName keeps its earlier value, and the older-layout check below uses
  // that value.
  if (header.contains("DisplayNameEnglish")) displayName = ReplyValues::textValue(header, "DisplayNameEnglish");
  if (header.contains("VersionCode")) {
    // Offered and installed code become equal, so needsDownload is false here unless the header's
    // code is 0.
    versionCode = installedVersionCode = ReplyValues::intValue(header, "VersionCode");
  }
  if (header.contains("VersionYear")) {
    versionYear = installedVersionYear = ReplyValues::intValue(header, "VersionYear");
  }
  if (installedVersionCode < 0 && olderLayoutCopyExists(displayName)) installedVersionCode = 0;
}

// Example: installed code 3 and year 2020, offered code 3 and year 2021, gives true by year.
// Offered code 2 with a later year is also true, because a lower code does not stop the year test.
bool DownloadDatabaseInfo::needsDownload() const {
  if (installedVersionCode < 0) return false;
  if (installedVersionCode == 0) return true;
  if (versionCode > installedVersionCode) return true;
  return versionYear > installedVersionYear;
}

int DownloadDatabaseInfo::compareDatabases(const DownloadDatabaseInfo& other, float applicationVersion) const {
  // Installed entries come before uninstalled ones, whatever their availability or name.
  if (isInstalled() != other.isInstalled()) return isInstalled() ? -1 : 1;
  const bool available = isAvailableByMinVersion(applicationVersion);
  if (available != other.isAvailableByMinVersion(applicationVersion)) return available ? -1 : 1;
  return sign(displayName.compare(other.displayName));
}

int DownloadDatabaseInfo::compareDatabases(const DownloadDatabaseInfo& other) const {
  return compareDatabases(other, ReplyValues::applicationVersionNumber());
}

int DownloadDatabaseInfo::compareDatabasesWithUserOrderPreferences(const DownloadDatabaseInfo& other) const {
  if (isInstalled() && other.isInstalled()) {
    const auto registry = ContactsDBController::getController();
    // Without a registry both sides get -1. They then tie and fall through, as entries at equal
    // places do.
    const int64_t mine = registry ? registry->getIndexForDatabaseName(name) : -1;
    const int64_t theirs = registry ? registry->getIndexForDatabaseName(other.name) : -1;
    if (mine != theirs) return mine < theirs ? -1 : 1;
  }
  return compareDatabases(other);
}

json DownloadDatabaseInfo::dictionary() const {
  // INSTALLEDVERSION and INSTALLEDYEAR are written out but not read back by readDictionary, which
  // reads the installed state from disk again.
  return {{"TYPE", "database"},     {"NAME", name},
          {"DISPLAYNAME", displayName}, {"VERSION", versionCode},
          {"RECORDID", recordID},   {"LINK", link},
          {"FILENAME", fileName},   {"INFO", info},
          {"YEAR", versionYear},    {"MINVERSION", minVersion},
          {"MAXVERSION", maxVersion}, {"OSMINVERSION", osMinVersion},
          {"OSMAXVERSION", osMaxVersion}, {"INSTALLEDVERSION", installedVersionCode},
          {"INSTALLEDYEAR", installedVersionYear}};
}

}  // namespace kestrova
