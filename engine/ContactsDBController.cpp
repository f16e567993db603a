/*
 * Keeps the registry of locations: one process-wide controller, the ordered list of location
 * folder names, the opened database and the folder layout under the documents folder. refresh
 * builds the list from folders holding a data subfolder, sorted by the saved order file and then
 * by name, and every index-based call reads that list under listMutex_. Opening a location
 * remembers its name in user defaults; deleting or moving one marks the list changed so
 * saveListOrder writes it. The caller-ID list, the listing-id index and the default banner file
 * are built from locations opened directly by index.
 */
#include "engine/ContactsDBController.h"

#include "engine/CallerIdListReader.h"
#include "engine/CallerIdOperation.h"
#include "engine/CallerIdUtil.h"
#include "engine/DatabaseInstaller.h"
#include "engine/DefaultSmartBannerFile.h"

#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/CrashReporter.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// Used only when opening a location fails without any code or message of its own.
constexpr int64_t kErrorOpeningCode = 1009;

// Function-local statics give getController and install one shared mutex and one shared instance,
// built on first use.
std::recursive_mutex& controllerMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::shared_ptr<ContactsDBController>& installedController() {
  static std::shared_ptr<ContactsDBController> controller;
  return controller;
}

// Creates a missing folder (failure is ignored: the caller's next step
// decides) and, when asked, marks it excluded from backup right after.
// A home under which the folder cannot be made (a symbolic-link loop, no
// permission, a path too long) is logged; the path is still given.
fs::path createdFolder(const fs::path& folder, bool excludeFromBackup = false) {
  std::error_code ec;
  // An existing folder returns at once, so backup exclusion is applied only to a folder created
  // here.
  if (fs::is_directory(folder, ec)) return folder;
  Error error;
  if (!FileLocations::createFolder(folder, &error)) {
    Log::error("{}", error.message);
  } else if (excludeFromBackup) {
    FileLocations::excludeFromBackup(folder);
  }
  return folder;
}

std::string lowerCasedUtf8(const std::string& text) {
  std::string lower;
  // Lower-cased in the root locale, so the aliases below match whatever the user's language.
  icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(lower);
  return lower;
}

// The analytics wrapper lives in the ads library, above the engine; its user
// property 0 is "Database", which the registry sets straight on the client.
void reportCurrentDatabase(const std::string& displayName) {
  AnalyticsClient::shared().setUserProperty(displayName, "Database");
}

// The saved order: each name's position, the last one for a name saved twice.
// A missing file is no order; a damaged one is logged and no order either.
std::map<std::string, int64_t> readSavedOrder(const fs::path& file) {
  std::error_code ec;
  // An error while checking counts as a missing file, so no order.
  if (!fs::exists(file, ec)) return {};
  Error error;
  const std::optional<nlohmann::json> list = PropertyList::readFile(file, &error);
  if (!list || !list->is_array()) {
    Log::warning("Ignoring the saved order of locations in {}: {}", file.string(),
                 error.message.empty() ? "not a list" : error.message);
    return {};
  }
  std::map<std::string, int64_t> positions;
  for (size_t i = 0; i < list->size(); ++i) {
    // Entries that are not strings are skipped but still use up their position; e.g. ["a", 3, "b"]
    // gives a at 0 and b at 2.
    if ((*list)[i].is_string()) positions[(*list)[i].get<std::string>()] = static_cast<int64_t>(i);
  }
  return positions;
}

}  // namespace

std::shared_ptr<ContactsDBController> ContactsDBController::getController() {
  // Recursive: should taking the ad client start it, and its start ask for
  // the registry, that call gets the instance already published here.
  std::lock_guard lock(controllerMutex());
  auto& controller = installedController();
  // The instance is published before AdClient::sharedAdClient runs, so a re-entrant getController
  // on this thread returns it.
  if (!controller) {
    controller.reset(new ContactsDBController(WithoutAdClient{}));
    controller->adClient_ = AdClient::sharedAdClient();
  }
  return controller;
}

void ContactsDBController::install(std::shared_ptr<ContactsDBController> controller) {
  std::lock_guard lock(controllerMutex());
  // Replaces the shared instance; callers already holding the old one keep it.
  installedController() = std::move(controller);
}

ContactsDBController::ContactsDBController() : ContactsDBController(WithoutAdClient{}) {
  adClient_ = AdClient::sharedAdClient();
}

ContactsDBController::ContactsDBController(WithoutAdClient) {
  // What writes of the registry's files cut short (the program ended in
  // the middle of one) left beside them goes before any is read or written.
  std::vector<fs::path> files = {getListOrderFilePath(), listingDbIdToDbIndex_.getListingDbIndexPath(),
                                 getSmartBannerDatabasesDefaultFilePath()};
  // The caller-ID list is included only when the app-group folder is available.
  if (const auto callerIdList = CallerIdUtil::getCallerIdFilePath()) files.push_back(*callerIdList);
  for (const fs::path& file : files) FileLocations::removeUnfinishedWrites(file);
  // The list is built before the remembered name is looked up, since the lookup searches it.
  refresh();
  const auto remembered = UserDefaults::standard().stringForKey(kLastOpenedDbKey);
  // A remembered name no longer listed gives -1, clamped to 0, the first location.
  if (remembered) lastOpenedIndex_ = std::max<int64_t>(getIndexForDatabaseName(*remembered), 0);
}

fs::path ContactsDBController::getDataDirectoryPath() {
  return createdFolder(FileLocations::documents() / "data", true);
}

fs::path ContactsDBController::getTrackingDirectoryPath() {
  return createdFolder(FileLocations::documents() / "tracking", true);
}

fs::path ContactsDBController::getListsDirectoryPath() { return getDataDirectoryPath() / "databases"; }

fs::path ContactsDBController::getFilePath(const std::string& name) {
  // Gives an empty path for a name that is not a plain component, so no name reaches outside the
  // lists folder; callers test for empty.
  if (!FileLocations::isPlainComponent(name)) return {};
  return getListsDirectoryPath() / name / "data";
}

fs::path ContactsDBController::getPrefsPath(const std::string& name) {
  if (!FileLocations::isPlainComponent(name)) return {};
  // The prefs folder is created on demand, unlike the data folder of getFilePath.
  return createdFolder(getListsDirectoryPath() / name / "prefs");
}

fs::path ContactsDBController::getGlobalPrefsPath() { return createdFolder(getDataDirectoryPath() / "prefs"); }

fs::path ContactsDBController::getInstallDirectoryPath() { return createdFolder(getDataDirectoryPath() / "install"); }

fs::path ContactsDBController::getTempDirectoryPath() { return createdFolder(getDataDirectoryPath() / "temp"); }

// Not created here, unlike the prefs, install and temp folders.
fs::path ContactsDBController::getImageDirectoryPath() { return getDataDirectoryPath() / "images"; }

// Lists of the older layout were kept under a few renamed folders.
fs::path ContactsDBController::getOldListsDirectoryPath(const std::optional<std::string>& name) {
  const fs::path lists = getDataDirectoryPath() / "lists";
  if (!name) return lists;
  std::string alias = lowerCasedUtf8(*name);
  // rfind at position 0 is a prefix test; e.g. "Oster Bay" lowers to "oster bay" and becomes
  // "ostervale".
  const auto startsWith = [&](std::string_view prefix) { return alias.rfind(prefix, 0) == 0; };
  if (startsWith("brenmoor")) {
    alias = "brenmoor-medical";
  } else if (startsWith("4coves") || startsWith("4 coves")) {
    alias = "4coves-lindale";
  } else if (startsWith("oster")) {
    alias = "ostervale";
  }
  // A name matching no alias passes through lower-cased and must still be a plain component.
  if (!FileLocations::isPlainComponent(alias)) return {};
  return lists / alias;
}

fs::path ContactsDBController::getSmartBannerDatabasesDefaultDirectoryPath() {
  // One folder per maximum supported ad version, so each version has its own banner file.
  return createdFolder(getDataDirectoryPath() / "SmartBannerDatabasesDefaultJSONFiles" /
                       std::to_string(AdClient::getMaxSupportedVersion()));
}

fs::path ContactsDBController::getSmartBannerDatabasesDefaultFilePath() {
  return getSmartBannerDatabasesDefaultDirectoryPath() / "databaseBanners";
}

fs::path ContactsDBController::getListOrderFilePath() { return getGlobalPrefsPath() / kListOrderFileName; }

bool ContactsDBController::addSkipBackupAttributeToItemAtPath(const fs::path& path) {
  std::error_code ec;
  // False when the item is missing or the check fails, without trying to mark it.
  return fs::exists(path, ec) && FileLocations::excludeFromBackup(path);
}

bool ContactsDBController::removeLocationFolder(const std::string& name) {
  const fs::path lists = getListsDirectoryPath().lexically_normal();
  const fs::path folder = (lists / name).lexically_normal();
  // Both tests are needed: the name must be plain, and its normalised folder must sit directly
  // under the lists folder, so that nothing above that folder can be named.
  if (!FileLocations::isPlainComponent(name) || folder.parent_path() != lists) {
    Log::error("Refusing to remove the location folder of \"{}\": not a plain folder name", name);
    return false;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);  // a symbolic link is removed itself, never followed
  if (ec) Log::warning("Cannot remove {}: {}", folder.string(), ec.message());
  return !ec;
}

void ContactsDBController::refresh() {
  const auto saved = readSavedOrder(getListOrderFilePath());
  std::vector<std::string> names;
  std::error_code ec;
  // An error ends the scan with the names found so far; a missing lists folder gives an empty
  // list.
  for (fs::directory_iterator it(getListsDirectoryPath(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code dataError;
    const fs::path data = getFilePath(name);
    if (!data.empty() && fs::is_directory(data, dataError)) names.push_back(name);
  }
  const auto position = [&](const std::string& name) {
    const auto it = saved.find(name);
    return it == saved.end() ? kUnknownPosition : it->second;
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const int64_t pa = position(a), pb = position(b);
    // Names with equal positions, including those kUnknownPosition gives to every name absent from
    // the saved order, fall back to name order.
    return pa != pb ? pa < pb : a < b;
  });
  // Sorted outside the lock and swapped in whole, so readers never see a partly built list.
  std::lock_guard lock(listMutex_);
  dbList_ = std::move(names);
}

OpenedDatabase ContactsDBController::openDatabaseDirect(const ContactsDBController& registry, int64_t index) {
  const auto name = registry.nameAt(index);
  if (!name) return {nullptr, "Invalid Database Index"};
  Error error;
  std::shared_ptr<ListingDB> db = ListingDB::open(getFilePath(*name), &error);
  if (db) return {std::move(db), std::nullopt};
  // When open gives neither code nor message, a generic 1009 error is made so the crash reporter
  // still records something; the result then carries no message, and openDatabase falls back to
  // its own.
  if (error.code == 0 && error.message.empty()) {
    error = Error(kErrorOpeningCode, {}, fmt::format("Error opening {} file.", *name));
  }
  CrashReporter::shared().recordError(error);
  return {};
}

std::shared_ptr<ListingDB> ContactsDBController::getDB() {
  // Opens the last opened location lazily; when that fails db_ stays null and null is returned.
  if (!db_) openDatabase(getLastOpenedDatabaseIndex());
  return db_;
}

std::optional<std::string> ContactsDBController::openDatabase(int64_t index) {
  OpenedDatabase opened = openDatabaseDirect(*this, index);
  if (!opened.db) {
    return opened.errorMessage ? *opened.errorMessage : fmt::format("Failed to open database at index {}", index);
  }
  db_ = std::move(opened.db);
  // The index is kept only after a successful open, so a failed open leaves the previous location
  // current.
  lastOpenedIndex_ = index;
  reportCurrentDatabase(db_->getDatabaseDisplayName());
  db_->refreshBanners();
  UserDefaults& defaults = UserDefaults::standard();
  // The database's own name is saved, which the constructor looks up again at the next launch.
  defaults.setString(kLastOpenedDbKey, db_->getDatabaseName());
  defaults.synchronize();
  return std::nullopt;
}

std::optional<std::string> ContactsDBController::openDatabaseName(const std::string& name) {
  const int64_t index = getIndexForDatabaseName(name);
  if (index < 0) return "Invalid Database Name!";
  return openDatabase(index);
}

// The order file and the derived files are left as they are; the caller
// reopens a current location. The analytics wrapper's uninstall event sends
// nothing, so there is nothing to report.
std::optional<std::string> ContactsDBController::deleteDatabase(int64_t index) {
  const auto name = nameAt(index);
  if (!name) return "Invalid Database Index!";
  // At least one location must remain; the opened database is dropped and the index reset to the
  // first before its folder is removed.
  if (getNumberDatabases() <= 1) return "Cannot delete last database!";
  db_.reset();
  lastOpenedIndex_ = 0;
  // The result is ignored: the entry leaves the list even when the folder stays, and refresh would
  // list it again if its data folder remains.
  removeLocationFolder(*name);
  {
    std::lock_guard lock(listMutex_);
    dbList_.erase(dbList_.begin() + index);
  }
  listChanged_ = true;
  return std::nullopt;
}

void ContactsDBController::exchangeDatabaseAtIndex(int64_t from, int64_t to) {
  {
    std::lock_guard lock(listMutex_);
    const auto size = static_cast<int64_t>(dbList_.size());
    if (from < 0 || from >= size || to < 0 || to >= size) {
      Log::warning("Cannot move location {} to {}: there are {} locations", from, to, size);
      return;
    }
    // A move, not a swap: [a, b, c, d] moved from 1 to 3 becomes [a, c, d, b].
    std::string name = std::move(dbList_[from]);
    dbList_.erase(dbList_.begin() + from);
    dbList_.insert(dbList_.begin() + to, std::move(name));
  }
  // The current location keeps its name: it moves with the name, or one
  // place toward `from` when the moved name passes over it.
  if (lastOpenedIndex_ == from) {
    lastOpenedIndex_ = to;
  } else if (from < lastOpenedIndex_ && lastOpenedIndex_ <= to) {
    --lastOpenedIndex_;
  } else if (to <= lastOpenedIndex_ && lastOpenedIndex_ < from) {
    ++lastOpenedIndex_;
  }
  listChanged_ = true;
}

int64_t ContactsDBController::getLastOpenedDatabaseIndex() const {
  // An index left past the end, as after a deletion, falls back to the first location.
  return lastOpenedIndex_ < getNumberDatabases() ? lastOpenedIndex_ : 0;
}

int64_t ContactsDBController::getIndexForDatabaseName(const std::string& name) const {
  std::lock_guard lock(listMutex_);
  const auto it = std::find(dbList_.begin(), dbList_.end(), name);
  return it == dbList_.end() ? -1 : it - dbList_.begin();
}

int64_t ContactsDBController::getNumberDatabases() const {
  std::lock_guard lock(listMutex_);
  return static_cast<int64_t>(dbList_.size());
}

std::vector<std::string> ContactsDBController::dbList() const {
  std::lock_guard lock(listMutex_);
  return dbList_;
}

std::optional<std::string> ContactsDBController::nameAt(int64_t index) const {
  std::lock_guard lock(listMutex_);
  if (index < 0 || index >= static_cast<int64_t>(dbList_.size())) return std::nullopt;
  return dbList_[static_cast<size_t>(index)];
}

void ContactsDBController::setDbSplashScreenShown(const std::string& name) {
  // Each name is held once, and only in this object.
  if (!checkIfDbSplashScreenShown(name)) dbSplashScreenShownList_.push_back(name);
}

bool ContactsDBController::checkIfDbSplashScreenShown(const std::string& name) const {
  return std::find(dbSplashScreenShownList_.begin(), dbSplashScreenShownList_.end(), name) !=
         dbSplashScreenShownList_.end();
}

ListingDbIdToDbIndex::OpenLocation ContactsDBController::locationOpener() const {
  // The opener captures this, so it must not be called after the controller is gone.
  return [this](int64_t index) { return openDatabaseDirect(*this, index).db; };
}

void ContactsDBController::createListingIdToDatabaseIndex(bool force) {
  // dbList() hands over a copy, so the index is built from a snapshot of the list.
  listingDbIdToDbIndex_.createListingIdToDatabaseIndex(force, dbList(), locationOpener());
}

std::optional<std::string> ContactsDBController::getDatabaseForListingId(
    int32_t listingId, const std::optional<std::string>& preferredDbName) const {
  return listingDbIdToDbIndex_.getDatabaseForListingId(listingId, preferredDbName, dbList());
}

void ContactsDBController::createDatabasesDefaultSmartBannerJSONFile(bool forceCreate,
                                                                     bool forceInformAdClientOfLocation) {
  DefaultSmartBannerFile(getSmartBannerDatabasesDefaultFilePath())
      .create(forceCreate, forceInformAdClientOfLocation, getNumberDatabases(), locationOpener(), adClient_.get());
}

int32_t ContactsDBController::installDatabases(bool rebuildCallerIdList) {
  const DatabaseInstaller installer(getInstallDirectoryPath(), getListsDirectoryPath(),
                                    getDataDirectoryPath() / "installing");
  const int32_t moved = installer.moveDownloadedLocations();
  // When nothing was moved, nothing is refreshed or rebuilt.
  if (moved == 0) return 0;
  // The list is refreshed first so that the files rebuilt next see the new locations.
  refresh();
  if (rebuildCallerIdList) createCallerIdFile(true);
  createListingIdToDatabaseIndex(true);
  createDatabasesDefaultSmartBannerJSONFile(true, false);
  if (adClient_) adClient_->setOptions({{"notifyAppDataChange", true}});
  return moved;
}

void ContactsDBController::saveListOrder(bool rebuildCallerIdList) {
  // Nothing is written unless a delete or move changed the list since the last successful save.
  if (!listChanged_) return;
  Error error;
  if (DatabaseInstaller::saveListOrder(getListOrderFilePath(), dbList(), &error)) {
    listChanged_ = false;
  } else {
    // The order stays marked as changed: were it cleared, the next save would
    // write nothing and the user's order would be lost at the next launch.
    Log::error("Cannot save the order of locations: {}", error.message);
  }
  // The first location may have changed, whether or not the order was saved.
  if (rebuildCallerIdList) createCallerIdFile(true);
}

void ContactsDBController::createCallerIdFile(bool force) {
  // The caller-ID list is built from the first location, index 0; the request goes through
  // callerIdOperationQueue_ with an opener that captures this.
  CallerIdOperation::request(*callerIdOperationQueue_, force,
                             [this] { return openDatabaseDirect(*this, 0).db; });
}

void ContactsDBController::readCallerIdFile() const {
  const auto path = CallerIdUtil::getCallerIdFilePath();
  if (!path) return;
  // Logs every entry of the list, number and label, one line each.
  CallerIdListReader::read(*path, [](int64_t number, const std::string& label) {
    Log::info("Phone: {}, nameLabel: {}", number, label);
  });
}

}  // namespace kestrova
