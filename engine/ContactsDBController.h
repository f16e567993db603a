#pragma once

#include "engine/AdClient.h"
#include "engine/ListingDB.h"
#include "engine/ListingDbIdToDbIndex.h"
#include "platform/foundation/SerialOperationQueue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// A location opened for a caller of its own: the location, or the message
// that says why none was opened (neither when the opening failed and was
// recorded with the crash reporter).
struct OpenedDatabase {
  std::shared_ptr<ListingDB> db;
  std::optional<std::string> errorMessage;
};

// The registry of installed locations: which locations are installed (one
// folder each under Documents/data/databases, named by database name), their
// order as the user arranged it, the current location that the screens
// share, private copies for callers that need their own, deletion and
// reordering, and the folder layout under Documents.
//
// Thread-safety: every change runs on the main thread. The name list is
// guarded by a lock so that openDatabaseDirect() and getNumberDatabases()
// may also be called from the search and caller-ID queues.
class ContactsDBController {
 public:
  static constexpr const char* kLastOpenedDbKey = "LastOpenedDb";
  static constexpr const char* kListOrderFileName = "DBControllerDbList.dat";
  // Position of a name that the saved order does not hold.
  static constexpr int64_t kUnknownPosition = 99999;

  // The installed registry, built on the first call. The composition root
  // builds the ad client first, so the registry's start never starts it.
  static std::shared_ptr<ContactsDBController> getController();
  // Installs a registry (tests install a fresh one; none drops it).
  static void install(std::shared_ptr<ContactsDBController> controller);

  // Reads the installed locations and the remembered current one; opens nothing.
  ContactsDBController();
  ContactsDBController(const ContactsDBController&) = delete;
  ContactsDBController& operator=(const ContactsDBController&) = delete;

  // Folder layout; the folders marked "created" are created when missing.
  static std::filesystem::path getDataDirectoryPath();      // created, excluded from backup
  static std::filesystem::path getTrackingDirectoryPath();  // created, excluded from backup
  static std::filesystem::path getListsDirectoryPath();
  // <databases>/<name>/data; empty for a name that is not one plain path component.
  static std::filesystem::path getFilePath(const std::string& name);
  static std::filesystem::path getPrefsPath(const std::string& name);  // created
  static std::filesystem::path getGlobalPrefsPath();                   // created
  static std::filesystem::path getInstallDirectoryPath();              // created
  static std::filesystem::path getTempDirectoryPath();                 // created
  static std::filesystem::path getImageDirectoryPath();
  // The older layout's lists folder, or the folder of one list by its alias.
  static std::filesystem::path getOldListsDirectoryPath(const std::optional<std::string>& name = std::nullopt);
  static std::filesystem::path getSmartBannerDatabasesDefaultDirectoryPath();  // created
  static std::filesystem::path getSmartBannerDatabasesDefaultFilePath();
  static std::filesystem::path getListOrderFilePath();
  // Marks an existing path excluded from backup; false for a missing path.
  static bool addSkipBackupAttributeToItemAtPath(const std::filesystem::path& path);
  // Removes a location's folder with everything in it, only when the name is
  // one plain path component and the folder lies in the databases folder.
  static bool removeLocationFolder(const std::string& name);

  // Opens the location at a database index for the caller alone; the current
  // location stays as it is. May be called from any thread.
  static OpenedDatabase openDatabaseDirect(const ContactsDBController& registry, int64_t index);

  // Rebuilds the list of installed locations from the disk, in the saved
  // order; new locations follow in name order.
  void refresh();

  // The current location, opening the remembered one when none is open.
  std::shared_ptr<ListingDB> getDB();
  // Makes a location current. None on success, else the message for the user.
  std::optional<std::string> openDatabase(int64_t index);
  std::optional<std::string> openDatabaseName(const std::string& name);
  // Removes a location's folder and name; leaves no current location.
  std::optional<std::string> deleteDatabase(int64_t index);
  // Moves the name at `from` to `to`; the current location's index follows.
  void exchangeDatabaseAtIndex(int64_t from, int64_t to);

  int64_t getLastOpenedDatabaseIndex() const;
  int64_t getIndexForDatabaseName(const std::string& name) const;
  int64_t getNumberDatabases() const;
  // The record count of the current location's view; 0 when none is open.
  int64_t getCount() const { return db_ ? db_->getNumRecords() : 0; }
  // The database names in the user's order (a copy).
  std::vector<std::string> dbList() const;
  // True once the list was reordered or shortened since the order was saved.
  bool isListChanged() const { return listChanged_; }
  const std::shared_ptr<AdClient>& getAdClient() const { return adClient_; }

  // The listing-id index "ListingIdDbIndex.dat": built when missing, or
  // always when `force`; a location holding a listing, `preferredDbName`
  // when it does, else the first the index names.
  const ListingDbIdToDbIndex& getListingDbIdToDbIndex() const { return listingDbIdToDbIndex_; }
  void createListingIdToDatabaseIndex(bool force);
  std::optional<std::string> getDatabaseForListingId(
      int32_t listingId, const std::optional<std::string>& preferredDbName = std::nullopt) const;
  // The default smart-banner file "databaseBanners" (see DefaultSmartBannerFile).
  void createDatabasesDefaultSmartBannerJSONFile(bool forceCreate, bool forceInformAdClientOfLocation);
  // Moves the downloaded locations of the install folder into place and,
  // when one was moved, re-reads the list and rebuilds the derived files.
  // Returns how many were moved. The caller reopens the current location.
  int32_t installDatabases(bool rebuildCallerIdList);
  // Writes the order when it changed; a failed write is logged and leaves
  // the order marked as changed, so the next save tries again.
  void saveListOrder(bool rebuildCallerIdList);

  // Rewrites the caller-ID list from the first installed location when it is
  // missing or `force` is set; the writer runs on the caller-ID queue.
  void createCallerIdFile(bool force);
  // Writes every record of the caller-ID list to the log (diagnostics).
  void readCallerIdFile() const;
  SerialOperationQueue& getCallerIdOperationQueue() { return *callerIdOperationQueue_; }

  // The locations whose splash screen was shown during this run.
  void setDbSplashScreenShown(const std::string& name);
  bool checkIfDbSplashScreenShown(const std::string& name) const;

 private:
  struct WithoutAdClient {};
  explicit ContactsDBController(WithoutAdClient);
  std::optional<std::string> nameAt(int64_t index) const;
  ListingDbIdToDbIndex::OpenLocation locationOpener() const;

  std::shared_ptr<ListingDB> db_;
  mutable std::mutex listMutex_;
  std::vector<std::string> dbList_;  // guarded by listMutex_
  std::vector<std::string> dbSplashScreenShownList_;
  int64_t lastOpenedIndex_ = 0;
  bool listChanged_ = false;
  std::shared_ptr<AdClient> adClient_;
  ListingDbIdToDbIndex listingDbIdToDbIndex_{getGlobalPrefsPath() / "ListingIdDbIndex.dat"};
  // Last, so it stops (cancelling and joining its writer) before the rest goes.
  std::unique_ptr<SerialOperationQueue> callerIdOperationQueue_ = std::make_unique<SerialOperationQueue>("caller-id");
};

}  // namespace kestrova
