/*
 * Checks FavoritesDatabase against a real SQLite file under the documents folder: inserts, lookups
 * and deletes by group, where a null group means every group. storedRows reads the FAVORITES table
 * with SQLite directly, bypassing the class, so the columns' storage classes can be compared. The
 * tests also cover a row seeded with quoted values, a file removed while an instance is live, and
 * a documents folder where favorites is a plain file instead of a folder.
 */
#include "browse/FavoritesDatabase.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// The group name the class itself defines, which stored rows show as Favorites.
constexpr const char* kGroup = FavoritesDatabase::kFavoritesGroup;

class FavoritesDatabaseTest : public test::PlatformTest {
 protected:
  // The store creates this file on construction; the tests open it separately to inspect or seed
  // it.
  std::filesystem::path file() const { return FileLocations::documents() / "favorites" / "favorites.db"; }

  // Rows as "LISTING_ID:typeof|GROUP_NAME:typeof", read with SQLite directly.
  std::vector<std::string> storedRows() const {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_open(file().c_str(), &db);
    sqlite3_stmt* s = nullptr;
    // Return codes are not checked. If preparing fails, SQLite leaves s null, so the loop reads
    // nothing and finalize does nothing.
    sqlite3_prepare_v2(db,
                       "SELECT LISTING_ID, typeof(LISTING_ID), GROUP_NAME, typeof(GROUP_NAME) FROM FAVORITES "
                       "ORDER BY ID",
                       -1, &s, nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      // typeof gives SQLite's storage class, so an id stored as text would read 12:text instead of
      // 12:integer.
      rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + ":" +
                     reinterpret_cast<const char*>(sqlite3_column_text(s, 1)) + "|" +
                     reinterpret_cast<const char*>(sqlite3_column_text(s, 2)) + ":" +
                     reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
  }
};

TEST_F(FavoritesDatabaseTest, OperationsOnTheGroup) {
  FavoritesDatabase store;
  // Constructing the store creates the file, and a fresh group lists nothing.
  ASSERT_TRUE(std::filesystem::exists(file()));
  EXPECT_TRUE(store.getFavoritesList(kGroup).empty());

  EXPECT_TRUE(store.insertListingIntoFavorites(7, kGroup));
  EXPECT_TRUE(store.insertListingIntoFavorites(-5, kGroup));
  EXPECT_TRUE(store.insertListingIntoFavorites(7, kGroup));  // already there: one row
  EXPECT_TRUE(logged("Listing is already in favorites"));
  // A listing in another group stays out of kGroup's list but is counted when the group is
  // nullopt.
  EXPECT_TRUE(store.insertListingIntoFavorites(9, "Other"));

  // Lists keep insertion order, and a negative id is stored as given.
  EXPECT_EQ(store.getFavoritesList(kGroup), (std::vector<int32_t>{7, -5}));
  EXPECT_EQ(store.getFavoritesList(std::nullopt), (std::vector<int32_t>{7, -5, 9}));
  EXPECT_TRUE(store.getFavoritesList("Nobody").empty());
  EXPECT_TRUE(store.checkIfListingIsInFavorites(7, kGroup));
  EXPECT_FALSE(store.checkIfListingIsInFavorites(9, kGroup));
  EXPECT_TRUE(store.checkIfListingIsInFavorites(9, std::nullopt));

  EXPECT_TRUE(store.deleteListingFromFavorites(8, kGroup));  // no such row: still a success
  EXPECT_TRUE(store.deleteListingFromFavorites(7, kGroup));
  EXPECT_EQ(store.getFavoritesList(kGroup), (std::vector<int32_t>{-5}));
  // With nullopt, the delete removes the listing whatever group holds it.
  EXPECT_TRUE(store.deleteListingFromFavorites(9, std::nullopt));
  EXPECT_EQ(store.getFavoritesList(std::nullopt), (std::vector<int32_t>{-5}));

  // A second instance works on the same file.
  FavoritesDatabase other;
  // The second instance sees the first one's row because both open the same file.
  EXPECT_TRUE(other.checkIfListingIsInFavorites(-5, kGroup));
}

// Values are bound, yet the stored rows are what formatting them in stored:
// integer ids and text groups. A group text cannot change the statement.
TEST_F(FavoritesDatabaseTest, StoredValuesKeepTheirFormAndTextsStayValues) {
  FavoritesDatabase store;
  ASSERT_TRUE(store.insertListingIntoFavorites(12, kGroup));
  EXPECT_EQ(storedRows(), (std::vector<std::string>{"12:integer|Favorites:text"}));

  const std::string hostile = "x\" OR \"1\"=\"1";
  // The group text holds double quotes. Bound as a value it names no existing group, so the check
  // fails and the delete removes nothing yet still reports success, leaving the kGroup row.
  EXPECT_FALSE(store.checkIfListingIsInFavorites(12, hostile));
  EXPECT_TRUE(store.deleteListingFromFavorites(12, hostile));
  EXPECT_EQ(store.getFavoritesList(kGroup), (std::vector<int32_t>{12}));
  EXPECT_TRUE(store.insertListingIntoFavorites(13, hostile));
  // An insert under that text creates a group that reads back under the same name.
  EXPECT_EQ(store.getFavoritesList(hostile), (std::vector<int32_t>{13}));
}

// A file written by earlier releases (quoted values in the statement text) reads the same.
TEST_F(FavoritesDatabaseTest, ReadsRowsWrittenWithQuotedValues) {
  FavoritesDatabase store;
  sqlite3* db = nullptr;
  sqlite3_open(file().c_str(), &db);
  // Both values are written as quoted literals; a lookup by the integer 44 still finds the row.
  sqlite3_exec(db, "INSERT INTO FAVORITES (LISTING_ID, GROUP_NAME) VALUES ('44', 'Favorites')", nullptr, nullptr,
               nullptr);
  sqlite3_close(db);
  EXPECT_TRUE(store.checkIfListingIsInFavorites(44, kGroup));
  EXPECT_EQ(store.getFavoritesList(kGroup), (std::vector<int32_t>{44}));
}

TEST_F(FavoritesDatabaseTest, AFileThatDisappearedComesBackWithoutItsTable) {
  FavoritesDatabase store;
  ASSERT_TRUE(store.insertListingIntoFavorites(3, kGroup));
  // Removing the file under a live store leaves later calls without a FAVORITES table. Reads come
  // back false or empty, while inserts and deletes return false and log; afterwards the file
  // exists again.
  std::filesystem::remove(file());

  EXPECT_FALSE(store.checkIfListingIsInFavorites(3, kGroup));
  EXPECT_TRUE(store.getFavoritesList(kGroup).empty());
  EXPECT_FALSE(store.insertListingIntoFavorites(3, kGroup));
  EXPECT_TRUE(logged("Error inserting listing into favorites!"));
  EXPECT_FALSE(store.deleteListingFromFavorites(3, kGroup));
  EXPECT_TRUE(logged("Error deleting listing from favorites"));
  EXPECT_TRUE(std::filesystem::exists(file()));
}

TEST_F(FavoritesDatabaseTest, AnUnusableFolderIsLoggedAndEveryOperationFails) {
  std::filesystem::create_directories(FileLocations::documents());
  // A plain file named favorites takes the folder's place, so the database cannot be created
  // inside it.
  std::ofstream(FileLocations::documents() / "favorites") << "not a folder";
  FavoritesDatabase store;
  // Construction logs both failures instead of failing outright, and every later call reports
  // failure or an empty list.
  EXPECT_TRUE(logged("Failed to open/create FAVORITES database!"));
  EXPECT_TRUE(logged("Error getting path or creating database file for favorites!"));
  EXPECT_FALSE(store.insertListingIntoFavorites(1, kGroup));
  EXPECT_FALSE(store.checkIfListingIsInFavorites(1, kGroup));
  EXPECT_FALSE(store.deleteListingFromFavorites(1, kGroup));
  EXPECT_TRUE(store.getFavoritesList(kGroup).empty());
}

}  // namespace
}  // namespace kestrova
