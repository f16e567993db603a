#pragma once

#include "ads/AdvertTracker.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The usage tracker: application events, listing actions, feed item actions
// and advert counters in the SQLite file "tracking.db" (seven tables), each
// table uploaded to the tracker endpoint as XML, gzip-compressed and Base64
// encoded. Rows leave the file only after the server accepted them. The file
// is opened and closed around every operation. Used on the main thread.
//
// Texts given as absent are stored, and sent, as "(null)".
class TrackerDatabase : public std::enable_shared_from_this<TrackerDatabase> {
 public:
  using Text = std::optional<std::string>;

  // The installed store, created on first use.
  static std::shared_ptr<TrackerDatabase> sharedTracker();
  // Installs a store (tests install a fresh one); nullptr makes the next
  // sharedTracker() create one.
  static void install(std::shared_ptr<TrackerDatabase> tracker);
  // A new store with empty counters whose file and tables have been set up.
  static std::shared_ptr<TrackerDatabase> create();

  // Fixes the path (Documents/tracking/tracking.db), creates the folder and
  // the seven tables. True when the file opened and every table exists.
  bool setDatabase();
  const std::filesystem::path& databasePath() const { return databasePath_; }

  // QUILLARY_TRACKER: an application event and the location's database name.
  void insertQuillaryDataIntoDatabase(const Text& action, const Text& dbName);
  // VIEW_TRACKER: a listing action.
  void insertListingDataIntoDatabase(const Text& listingCode, const Text& phone, int32_t category, const Text& action);
  // LUMOPAGES_TRACKER, CLASSIFIEDS_TRACKER or NOTIFICATIONS_TRACKER, chosen by
  // the item's section type (1, 2, 3); any other type stores nothing.
  void insertLumoPagesDataIntoDatabase(int32_t lumoPagesId, const Text& action, int32_t sectionType);

  // Adds to an advert's counters in memory; type 'b' banner, 'p' pop-up.
  void saveData(const std::string& advertId, int32_t shownIncrement, int32_t clickedIncrement,
                int32_t dismissedIncrement, char advertType);
  // Writes the counters of one type as new rows, in one transaction; the
  // counters written leave memory, the others stay for the next write.
  void insertAdvertDataIntoDatabase(char advertType);
  const std::map<std::string, AdvertTracker>& bannerTrackingData() const { return bannerTrackingData_; }
  const std::map<std::string, AdvertTracker>& popupTrackingData() const { return popupTrackingData_; }

  // Uploads one table; a 2xx reply deletes exactly the rows sent.
  void exportQuillaryTrackerDatabaseToServer();
  void exportListingTrackerDatabaseToServer();
  void exportLumoPagesTrackerDatabaseToServer();
  void exportClassifiedsTrackerDatabaseToServer();
  void exportNotificationsTrackerDatabaseToServer();
  // Writes the counters of the type first, then uploads its table.
  void exportAdvertTrackerDatabaseToServer(char advertType);

  // {"xmlString": the document, "rowsToDelete": [row ids]}; both absent when
  // the table has no rows or cannot be read.
  nlohmann::json convertQuillaryTrackerDataToXML();
  nlohmann::json convertListingTrackerDataToXML();
  nlohmann::json convertLumoPagesTrackerDataToXML();
  nlohmann::json convertClassifiedsTrackerDataToXML();
  nlohmann::json convertNotificationsTrackerDataToXML();
  nlohmann::json convertAdvertTrackerDataToXML(char advertType);

  // Deletes the listed rows of one of the seven tables. True when the
  // statements could be run; an empty list deletes nothing and is true.
  bool deleteTrackerRowsFromDatabase(const std::string& tableName, const std::vector<int64_t>& trackerRowsToDelete);

 private:
  TrackerDatabase() = default;

  // Tables by their place in the fixed list of seven (see the source).
  nlohmann::json convertTableToXML(size_t table);
  void exportTable(size_t table);

  std::filesystem::path databasePath_;
  std::map<std::string, AdvertTracker> bannerTrackingData_;
  std::map<std::string, AdvertTracker> popupTrackingData_;
};

}  // namespace kestrova
