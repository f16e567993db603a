/*
 * Stores favourite listing ids in a SQLite file. Each operation opens its own connection on the
 * path that setDatabase fixed, binds its values, runs one statement and drops the connection when
 * it leaves scope. withGroup narrows a statement to a group only when one is given, and adds the
 * group to the bound values in the same step as its placeholder. Every operation reads
 * favoritesDatabasePath_, so setDatabase has to run first; the constructor does that.
 */
#include "browse/FavoritesDatabase.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SqliteConnection.h"
#include "platform/foundation/SqliteStatement.h"

namespace kestrova {
namespace {

constexpr const char* kCreateFavoritesTable =
    "CREATE TABLE IF NOT EXISTS FAVORITES (ID INTEGER PRIMARY KEY, LISTING_ID INTEGER, GROUP_NAME TEXT)";
constexpr const char* kDeleteFailed = "Error deleting listing from favorites";

// The statement with the group clause appended when a group is given.
std::string withGroup(std::string sql, const char* clause, const std::optional<std::string>& group,
                      std::vector<SqliteStatement::Value>& values) {
  // With no group, the statement and its values stay unchanged and the query covers every group.
  if (!group) return sql;
  // The group goes after the values already present, which matches the placeholder that the clause
  // appends at the end of the SQL.
  values.emplace_back(*group);
  return sql + clause;
}

}  // namespace

FavoritesDatabase::FavoritesDatabase() {
  if (!setDatabase()) Log::error("Error getting path or creating database file for favorites!");
}

bool FavoritesDatabase::setDatabase() {
  const auto folder = FileLocations::documents() / "favorites";
  FileLocations::createFolder(folder);  // a failure shows as the open failure below
  favoritesDatabasePath_ = folder / "favorites.db";
  SqliteConnection connection(favoritesDatabasePath_);
  if (!connection.isOpen()) {
    Log::error("Failed to open/create FAVORITES database!");
    return false;
  }
  // IF NOT EXISTS lets this run on every construction without harm once the table exists.
  if (!connection.execute(kCreateFavoritesTable)) {
    Log::error("Failed to create FAVORITES table!");
    return false;
  }
  return true;
}

bool FavoritesDatabase::checkIfListingIsInFavorites(int32_t listingId,
                                                    const std::optional<std::string>& groupName) const {
  SqliteConnection connection(favoritesDatabasePath_);
  if (!connection.isOpen()) return false;
  std::vector<SqliteStatement::Value> values{int64_t{listingId}};
  const auto sql = withGroup("SELECT * FROM FAVORITES WHERE LISTING_ID = ?", " AND GROUP_NAME = ?", groupName, values);
  SqliteStatement statement(connection, sql, values);
  // The result is whether a first row can be stepped, meaning at least one match; no column is
  // read.
  return statement.step();
}

bool FavoritesDatabase::insertListingIntoFavorites(int32_t listingId, const std::string& groupName) {
  // The check uses the same group, so a repeated insert adds no second row, while the same listing
  // in a different group still gets a row of its own.
  if (checkIfListingIsInFavorites(listingId, groupName)) {
    Log::info("Listing is already in favorites");
    return true;
  }
  SqliteConnection connection(favoritesDatabasePath_);
  if (!connection.isOpen()) return false;
  // ID is left out so SQLite assigns the integer primary key itself.
  SqliteStatement statement(connection, "INSERT INTO FAVORITES (LISTING_ID, GROUP_NAME) VALUES (?, ?)",
                            {int64_t{listingId}, groupName});
  if (statement.run()) return true;
  Log::error("Error inserting listing into favorites!");
  return false;
}

bool FavoritesDatabase::deleteListingFromFavorites(int32_t listingId, const std::optional<std::string>& groupName) {
  SqliteConnection connection(favoritesDatabasePath_);
  if (!connection.isOpen()) {
    Log::error("{}", kDeleteFailed);
    return false;
  }
  std::vector<SqliteStatement::Value> values{int64_t{listingId}};
  const auto sql = withGroup("DELETE FROM FAVORITES WHERE LISTING_ID = ?", " AND GROUP_NAME = ?", groupName, values);
  SqliteStatement statement(connection, sql, values);
  if (statement.run()) return true;
  Log::error("{}", kDeleteFailed);
  return false;
}

std::vector<int32_t> FavoritesDatabase::getFavoritesList(const std::optional<std::string>& groupName) const {
  std::vector<int32_t> listingIds;
  SqliteConnection connection(favoritesDatabasePath_);
  if (!connection.isOpen()) return listingIds;
  std::vector<SqliteStatement::Value> values;
  const auto sql = withGroup("SELECT * FROM FAVORITES", " WHERE GROUP_NAME = ?", groupName, values);
  SqliteStatement statement(connection, sql, values);
  while (statement.step()) listingIds.push_back(statement.columnInt(1));
  return listingIds;
}

}  // namespace kestrova
