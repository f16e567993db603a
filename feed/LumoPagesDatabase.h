#pragma once

#include "feed/LumoPagesSectionInfo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova {

// Which feed items the user has seen, and when: one SQLite file per section
// kind under Documents ("lumoPages/LumoPagesUsage.db" with LUMOPAGES_USAGE,
// "classifieds/ClassifiedsUsage.db" with CLASSIFIEDS_USAGE,
// "notifications/NotificationsUsage.db" with NOTIFICATIONS_USAGE), each table
// holding at most one row per item id with its viewed date (seconds since 1970,
// six decimals; NULL when written without one). An id with no row is new.
// All sections of one kind share a table.
//
// Every operation opens the file, runs one statement with bound values and
// closes it; nothing is cached, so every instance sees what any other wrote.
// Failures are logged and answered as failure or -1; none reaches the user.
// Used on the main thread; separate instances may share the files.
class LumoPagesDatabase {
 public:
  static constexpr double kNeverViewed = -1;

  // Sets the store up (see setDatabase); a failure is logged and the store
  // still made, each later operation then failing on its own.
  LumoPagesDatabase();

  // Creates the three folders, files and tables. True when all three opened
  // and all three tables exist.
  bool setDatabase();

  bool checkIfListingIsInLumoPagesDatabase(int32_t listingId, const LumoPagesSectionInfo* section);
  // Records a view: updates the item's row or inserts one. A negative (or
  // not-a-number) date is stored as NULL.
  bool insertListingIntoLumoPagesDatabase(int32_t listingId, double viewedDate, const LumoPagesSectionInfo* section);
  // The stored date; -1 when the item has no row or the store cannot be read.
  // A row without a date reads 0, which counts as viewed.
  double getDateLumoPageListingViewed(int32_t listingId, const LumoPagesSectionInfo* section);
  bool deleteListingFromLumoPagesDatabase(int32_t listingId, const LumoPagesSectionInfo* section);
  // The ids of the rows that hold a date, in table order. Ids are read whole,
  // as stored: a stored id beyond 32 bits stands for no item of the feed.
  std::vector<int64_t> getViewedLumoPagesList(const LumoPagesSectionInfo* section);
  // Every row's date by item id, read with one statement (a row without a
  // date reads 0, like getDateLumoPageListingViewed); empty when the store
  // cannot be read. The queries that look at many items use it.
  std::unordered_map<int64_t, double> getViewedDates(const LumoPagesSectionInfo* section);

  // How many views were recorded or removed in this process, by any
  // instance: what is remembered of the viewed state holds while it stays.
  static uint64_t changes();

  const std::filesystem::path& lumoPagesDatabasePath() const { return lumoPagesDatabasePath_; }
  const std::filesystem::path& classifiedsDatabasePath() const { return classifiedsDatabasePath_; }
  const std::filesystem::path& notificationsDatabasePath() const { return notificationsDatabasePath_; }

 private:
  struct Table {
    std::filesystem::path path;
    const char* name = nullptr;
  };

  // The file and table of the section's kind; none for no section or another kind.
  std::optional<Table> setDatabaseNameAndPath(const LumoPagesSectionInfo* section) const;

  std::filesystem::path lumoPagesDatabasePath_;
  std::filesystem::path classifiedsDatabasePath_;
  std::filesystem::path notificationsDatabasePath_;
};

}  // namespace kestrova
