/*
 * Keeps one SQLite usage table per section kind, each in its own file, and answers view lookups
 * against it. The constructor runs setDatabase, which creates all three folders, files and tables.
 * After that, each operation maps the section to a file and table through setDatabaseNameAndPath
 * and opens a fresh connection for its statement. Recording a view first looks for the item's row,
 * then updates that row or inserts a new one. Writes and deletes bump a process-wide counter that
 * changes() reports.
 */
#include "feed/LumoPagesDatabase.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SqliteConnection.h"
#include "platform/foundation/SqliteStatement.h"

#include <fmt/core.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <string>

namespace kestrova {
namespace {

// Shared by every instance in the process. It is bumped at the very start of insert and delete,
// before the section is checked, so a call that is rejected or fails still counts as a change.
std::atomic<uint64_t> recordedChanges{0};

constexpr const char* kInvalidSection = "Invalid Lumo Pages section, cannot determine database";

// One section kind: its folder under Documents, its file name and its table name. The table name
// is spliced into SQL text with fmt::format, not bound, so it must stay a plain identifier.
struct Kind {
  const char* folder;
  const char* file;
  const char* table;
};
constexpr Kind kMagazineKind{"lumoPages", "LumoPagesUsage.db", "LUMOPAGES_USAGE"};
constexpr Kind kClassifiedsKind{"classifieds", "ClassifiedsUsage.db", "CLASSIFIEDS_USAGE"};
constexpr Kind kNotificationsKind{"notifications", "NotificationsUsage.db", "NOTIFICATIONS_USAGE"};

// The connection's error, or a fixed text when the file did not open.
std::string usageErrorText(const SqliteConnection& connection) {
  return connection.isOpen() ? connection.errorMessage() : "no connection";
}

// The date as the store keeps it: rounded to six decimals; NULL when negative.
SqliteStatement::Value storedDate(double date) {
  // Written as a negated comparison so that NaN is caught too, since every comparison with NaN is
  // false. For example, -1 and NaN both become NULL, while 0 is kept.
  if (!(date >= 0)) return nullptr;
  // The value is rounded by printing and parsing it back. For example, 1700000000.1234567 prints
  // as "1700000000.123457", and that text is what gets stored. If from_chars fails, rounded keeps
  // the unrounded date.
  const std::string text = fmt::format("{:.6f}", date);
  double rounded = date;
  std::from_chars(text.data(), text.data() + text.size(), rounded);
  return rounded;
}

// The output path is assigned before the open is tried, so the member path is set even when the
// file cannot be opened or the table cannot be created.
bool setUpKind(const Kind& kind, std::filesystem::path& path) {
  const auto folder = FileLocations::documents() / kind.folder;
  path = folder / kind.file;
  FileLocations::createFolder(folder);
  SqliteConnection connection(path);
  if (!connection.isOpen()) {
    Log::error("Failed to open/create {} database!", kind.table);
    return false;
  }
  const std::string create = fmt::format(
      "CREATE TABLE IF NOT EXISTS {} (ID INTEGER PRIMARY KEY, LISTING_ID INTEGER, VIEWED_DATE DOUBLE)", kind.table);
  if (!connection.execute(create.c_str())) {
    Log::error("Failed to create {} table!", kind.table);
    return false;
  }
  return true;
}

}  // namespace

LumoPagesDatabase::LumoPagesDatabase() {
  if (!setDatabase()) Log::error("Error getting path or creating database file for LumoPages!");
}

bool LumoPagesDatabase::setDatabase() {
  // Each kind's result is stored before they are combined, so a failing kind never stops the later
  // kinds from being set up.
  const bool magazine = setUpKind(kMagazineKind, lumoPagesDatabasePath_);
  const bool classifieds = setUpKind(kClassifiedsKind, classifiedsDatabasePath_);
  const bool notifications = setUpKind(kNotificationsKind, notificationsDatabasePath_);
  return magazine && classifieds && notifications;
}

std::optional<LumoPagesDatabase::Table> LumoPagesDatabase::setDatabaseNameAndPath(
    const LumoPagesSectionInfo* section) const {
  if (!section) return std::nullopt;
  switch (section->sectionType) {
    case LumoPagesSectionInfo::kNotifications: return Table{notificationsDatabasePath_, kNotificationsKind.table};
    case LumoPagesSectionInfo::kMagazine: return Table{lumoPagesDatabasePath_, kMagazineKind.table};
    case LumoPagesSectionInfo::kClassifieds: return Table{classifiedsDatabasePath_, kClassifiedsKind.table};
    default: return std::nullopt;
  }
}

bool LumoPagesDatabase::checkIfListingIsInLumoPagesDatabase(int32_t listingId, const LumoPagesSectionInfo* section) {
  const auto table = setDatabaseNameAndPath(section);
  if (!table) return false;
  SqliteConnection connection(table->path);
  SqliteStatement select(connection, fmt::format("SELECT * FROM {} WHERE LISTING_ID = ?", table->name),
                         {int64_t{listingId}});
  // True as soon as any row with this id matches.
  return select.step();
}

uint64_t LumoPagesDatabase::changes() { return recordedChanges.load(); }

bool LumoPagesDatabase::insertListingIntoLumoPagesDatabase(int32_t listingId, double viewedDate,
                                                           const LumoPagesSectionInfo* section) {
  ++recordedChanges;
  const auto table = setDatabaseNameAndPath(section);
  if (!table) {
    Log::error("{}", kInvalidSection);
    return false;
  }
  // This check opens its own connection and closes it before the write below opens another. The
  // check and the write are separate statements with no shared transaction.
  const bool hasRow = checkIfListingIsInLumoPagesDatabase(listingId, section);
  SqliteConnection connection(table->path);
  if (!connection.isOpen()) return false;
  const auto date = storedDate(viewedDate);
  if (hasRow) {
    // Matches by LISTING_ID, so every row that carries this id gets the new date.
    SqliteStatement update(connection, fmt::format("UPDATE {} SET VIEWED_DATE = ? WHERE LISTING_ID = ?", table->name),
                           {date, int64_t{listingId}});
    if (update.run()) return true;
    Log::error("Error updating viewed date for listing {} in {} database! {}", listingId, table->name,
               usageErrorText(connection));
    return false;
  }
  SqliteStatement insert(connection, fmt::format("INSERT INTO {} (LISTING_ID, VIEWED_DATE) VALUES (?, ?)", table->name),
                         {int64_t{listingId}, date});
  if (insert.run()) return true;
  Log::error("Error inserting listing {} into {} table! {}", listingId, table->name, usageErrorText(connection));
  return false;
}

double LumoPagesDatabase::getDateLumoPageListingViewed(int32_t listingId, const LumoPagesSectionInfo* section) {
  const auto table = setDatabaseNameAndPath(section);
  if (!table) {
    Log::error("{}", kInvalidSection);
    return kNeverViewed;
  }
  SqliteConnection connection(table->path);
  SqliteStatement select(connection, fmt::format("SELECT * FROM {} WHERE LISTING_ID = ?", table->name),
                         {int64_t{listingId}});
  if (!select.step()) return kNeverViewed;
  // Column 2 is VIEWED_DATE, going by the table's column order (ID, LISTING_ID, VIEWED_DATE). When
  // several rows carry this id, the first row stepped decides the result.
  return select.columnDouble(2);
}

bool LumoPagesDatabase::deleteListingFromLumoPagesDatabase(int32_t listingId, const LumoPagesSectionInfo* section) {
  ++recordedChanges;
  const auto table = setDatabaseNameAndPath(section);
  if (!table) {
    Log::error("Invalid Lumo Pages section, cannot determine database from which to delete listing {}", listingId);
    return false;
  }
  SqliteConnection connection(table->path);
  SqliteStatement remove(connection, fmt::format("DELETE FROM {} WHERE LISTING_ID = ?", table->name),
                         {int64_t{listingId}});
  // Only a statement that could not be prepared answers false. The outcome of run() does not
  // change the result.
  if (!remove.isPrepared()) {
    Log::error("Error deleting listing {} from {} database! {}", listingId, table->name, usageErrorText(connection));
    return false;
  }
  remove.run();
  return true;
}

std::vector<int64_t> LumoPagesDatabase::getViewedLumoPagesList(const LumoPagesSectionInfo* section) {
  std::vector<int64_t> ids;
  const auto table = setDatabaseNameAndPath(section);
  if (!table) {
    Log::error("{}", kInvalidSection);
    return ids;
  }
  SqliteConnection connection(table->path);
  // Rows whose date is NULL (written with a negative date) are left out, so their ids never appear
  // in the list.
  SqliteStatement select(connection, fmt::format("SELECT * FROM {} WHERE VIEWED_DATE IS NOT NULL", table->name));
  while (select.step()) ids.push_back(select.columnInt64(1));
  return ids;
}

std::unordered_map<int64_t, double> LumoPagesDatabase::getViewedDates(const LumoPagesSectionInfo* section) {
  std::unordered_map<int64_t, double> dates;
  const auto table = setDatabaseNameAndPath(section);
  if (!table) {
    Log::error("{}", kInvalidSection);
    return dates;
  }
  SqliteConnection connection(table->path);
  // In row order, the first row of an id wins, as a lookup by id finds it.
  SqliteStatement select(connection, fmt::format("SELECT LISTING_ID, VIEWED_DATE FROM {} ORDER BY ID", table->name));
  while (select.step()) dates.try_emplace(select.columnInt64(0), select.columnDouble(1));
  return dates;
}

}  // namespace kestrova
