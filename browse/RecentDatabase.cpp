/*
 * Keeps recent listings in a SQLite table, opening a new connection for each operation.
 * insertListingIntoRecent first checks for a row with the same listing and action and re-dates it;
 * otherwise it inserts a row and trims that action to the limit through
 * deleteOldestListingsIfMaxReachedForAction. getRecentList reads the newest rows up to the limit.
 * withAction adds the optional ACTION condition and binds its value after those already bound.
 */
#include "browse/RecentDatabase.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SqliteConnection.h"
#include "platform/foundation/SqliteStatement.h"
#include "shell/AppSettings.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

using Values = std::vector<SqliteStatement::Value>;

// ID is an integer primary key, so each row has its own key; trimming selects rows to keep by ID.
constexpr const char* kCreateRecentsTable =
    "CREATE TABLE IF NOT EXISTS RECENT (ID INTEGER PRIMARY KEY, LISTING_ID INTEGER, ACTION TEXT, ACTION_DATE DOUBLE)";

// The statement with the action clause appended when an action is given.
std::string withAction(std::string sql, const char* clause, const std::optional<std::string>& action, Values& values) {
  // Values bind in order, so the action's value is appended after any earlier values;
  // getRecentList then appends its limit last.
  if (!action) return sql;
  values.emplace_back(*action);
  return sql + clause;
}

// Dates have always been stored from their six-decimal text, which the
// column's numeric affinity turns back into a number; binding that text keeps
// the stored values as they were.
SqliteStatement::Value dateValue(TimeInterval date) { return fmt::format("{:.6f}", date); }

}  // namespace

RecentDatabase::RecentDatabase() {
  // The failure is only logged; the path is set before the open is tried, so each later operation
  // tries the file again.
  if (!setDatabase()) Log::error("Error getting path or creating database file for recents!");
}

bool RecentDatabase::setDatabase() {
  const auto folder = FileLocations::documents() / "recent";
  FileLocations::createFolder(folder);  // a failure shows as the open failure below
  recentDatabasePath_ = folder / "recent.db";
  SqliteConnection connection(recentDatabasePath_);
  if (!connection.isOpen()) {
    Log::error("Failed to open/create RECENT database!");
    return false;
  }
  if (!connection.execute(kCreateRecentsTable)) {
    Log::error("Failed to create RECENT table!");
    return false;
  }
  return true;
}

// Read on each call, so a changed setting takes effect on the next insert or read.
int32_t RecentDatabase::recentMax() { return AppSettings().recentMax(); }

bool RecentDatabase::checkIfListingIsInRecent(int32_t listingId, const std::optional<std::string>& action) const {
  SqliteConnection connection(recentDatabasePath_);
  if (!connection.isOpen()) return false;
  Values values{int64_t{listingId}};
  const auto sql = withAction("SELECT * FROM RECENT WHERE LISTING_ID = ?", " AND ACTION = ?", action, values);
  SqliteStatement statement(connection, sql, values);
  // True when at least one row matches; an unopened file answers false, so insert then tries to
  // add a row.
  return statement.step();
}

bool RecentDatabase::insertListingIntoRecent(int32_t listingId, const std::string& action, TimeInterval actionDate) {
  if (checkIfListingIsInRecent(listingId, action)) {
    SqliteConnection connection(recentDatabasePath_);
    if (!connection.isOpen()) return false;
    SqliteStatement update(connection, "UPDATE RECENT SET ACTION_DATE = ? WHERE LISTING_ID = ? AND ACTION = ?",
                           {dateValue(actionDate), int64_t{listingId}, action});
    // A re-dated row leaves the count unchanged, so no trim is needed.
    if (update.run()) return true;
    Log::error("Error updating action date for listing in recents! {}", connection.errorMessage());
    return false;
  }
  bool inserted = false;
  {
    SqliteConnection connection(recentDatabasePath_);
    if (!connection.isOpen()) return false;
    SqliteStatement insert(connection, "INSERT INTO RECENT (LISTING_ID, ACTION, ACTION_DATE) VALUES (?, ?, ?)",
                           {int64_t{listingId}, action, dateValue(actionDate)});
    inserted = insert.run();
    if (!inserted) Log::error("Error inserting listings into recents! {}", connection.errorMessage());
  }
  // The trim runs even when the insert failed.
  deleteOldestListingsIfMaxReachedForAction(action);
  return inserted;
}

void RecentDatabase::deleteOldestListingsIfMaxReachedForAction(const std::optional<std::string>& action) {
  if (!action) return;
  SqliteConnection connection(recentDatabasePath_);
  if (!connection.isOpen()) {
    Log::error("Error opening recent database to check if limit reached for action {}!", *action);
    return;
  }
  int64_t count = 0;
  {
    // If counting fails, count stays 0, so nothing is trimmed.
    SqliteStatement counting(connection, "SELECT COUNT(*) FROM RECENT WHERE ACTION = ?", {*action});
    if (!counting.isPrepared()) {
      Log::error("Failed to get count of listings with action {} from recent database, {}", *action,
                 connection.errorMessage());
    } else if (counting.step()) {
      count = counting.columnInt64(0);
    }
  }
  const int32_t limit = recentMax();
  // Example: limit 20 and 21 rows of the action; the delete keeps the 20 newest IDs by date and
  // removes 1. With limit 0, any row of the action is removed.
  if (count <= limit) return;
  SqliteStatement trim(connection,
                       "DELETE FROM RECENT WHERE ACTION = ? AND ID NOT IN "
                       "(SELECT ID FROM RECENT WHERE ACTION = ? ORDER BY ACTION_DATE DESC LIMIT ?)",
                       {*action, *action, int64_t{limit}});
  if (!trim.run()) {
    Log::error("Error deleting listings from recents for action {}, over the max limit! {}", *action,
               connection.errorMessage());
  }
}

bool RecentDatabase::deleteListingFromRecent(int32_t listingId, const std::optional<std::string>& action) {
  SqliteConnection connection(recentDatabasePath_);
  if (!connection.isOpen()) {
    Log::error("Error deleting listing from recents! {}", connection.errorMessage());
    return false;
  }
  Values values{int64_t{listingId}};
  const auto sql = withAction("DELETE FROM RECENT WHERE LISTING_ID = ?", " AND ACTION = ?", action, values);
  SqliteStatement statement(connection, sql, values);
  if (statement.run()) return true;
  Log::error("Error deleting listing from recents! {}", connection.errorMessage());
  return false;
}

bool RecentDatabase::deleteAllListingsFromRecentForAction(const std::optional<std::string>& action) {
  SqliteConnection connection(recentDatabasePath_);
  if (!connection.isOpen()) {
    Log::error("Error deleting listing from recents! {}", connection.errorMessage());
    return false;
  }
  Values values;
  const auto sql = withAction("DELETE FROM RECENT", " WHERE ACTION = ?", action, values);
  SqliteStatement statement(connection, sql, values);
  if (statement.run()) return true;
  Log::error("Error deleting listings from recents! {}", connection.errorMessage());
  return false;
}

RecentDatabase::RecentList RecentDatabase::getRecentList(const std::optional<std::string>& action) const {
  RecentList list;
  const int32_t limit = recentMax();
  // A limit of 0 answers an empty list without opening the file.
  if (limit == 0) return list;
  SqliteConnection connection(recentDatabasePath_);
  if (!connection.isOpen()) return list;
  Values values;
  auto sql = withAction("SELECT * FROM RECENT", " WHERE ACTION = ?", action, values);
  // The limit's placeholder comes after the action's, matching the order values are bound.
  sql += " ORDER BY ACTION_DATE DESC LIMIT ?";
  values.emplace_back(int64_t{limit});
  SqliteStatement statement(connection, sql, values);
  while (statement.step()) {
    // SELECT * yields the table's column order, so 1 is LISTING_ID and 3 is ACTION_DATE.
    list.listingIds.push_back(statement.columnInt(1));
    list.actionDates.push_back(statement.columnDouble(3));
  }
  return list;
}

}  // namespace kestrova
