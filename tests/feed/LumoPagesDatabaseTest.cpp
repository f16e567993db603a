/*
 * Tests LumoPagesDatabase, which keeps the date each listing was viewed in one of three SQLite
 * files chosen by the section's type. Type 1 uses the LumoPages store, type 2 the classifieds
 * store and type 3 the notifications store. The rows helper opens a file directly with SQLite to
 * show how values were stored, while the store's own methods are used to insert, look up, delete
 * and list. Further tests cover unknown types, ids wider than 32 bits, a store that cannot be
 * opened and rows written as quoted text.
 */
#include "feed/LumoPagesDatabase.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kestrova {
namespace {

class LumoPagesDatabaseTest : public test::PlatformTest {
 protected:
  // Every row of a table as "LISTING_ID:typeof(VIEWED_DATE):VIEWED_DATE".
  static std::vector<std::string> rows(const std::filesystem::path& file, const std::string& table) {
    std::vector<std::string> result;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT LISTING_ID, typeof(VIEWED_DATE), VIEWED_DATE FROM " + table + " ORDER BY ID";
    // When the table cannot be prepared, the result stays empty; finalize and close are still
    // called, and SQLite accepts a null statement or handle there.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        // A NULL VIEWED_DATE gives a null text pointer, printed as "NULL", while typeof reports
        // "null".
        const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        result.push_back(std::to_string(sqlite3_column_int(statement, 0)) + ":" +
                         reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)) + ":" +
                         (date ? date : "NULL"));
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
  }

  // The third field is the section type; cars and homes share type 2 and so share the classifieds
  // store.
  const LumoPagesSectionInfo magazine{"Dining", "", 1};
  const LumoPagesSectionInfo cars{"Cars", "", 2};
  const LumoPagesSectionInfo homes{"Homes", "", 2};
  const LumoPagesSectionInfo inbox{"Inbox", "", 3};
};

TEST_F(LumoPagesDatabaseTest, CreatesTheThreeStores) {
  LumoPagesDatabase store;
  const std::pair<std::filesystem::path, std::string> stores[] = {
      {FileLocations::documents() / "lumoPages" / "LumoPagesUsage.db", "LUMOPAGES_USAGE"},
      {FileLocations::documents() / "classifieds" / "ClassifiedsUsage.db", "CLASSIFIEDS_USAGE"},
      {FileLocations::documents() / "notifications" / "NotificationsUsage.db", "NOTIFICATIONS_USAGE"},
  };
  EXPECT_EQ(store.lumoPagesDatabasePath(), stores[0].first);
  EXPECT_EQ(store.classifiedsDatabasePath(), stores[1].first);
  EXPECT_EQ(store.notificationsDatabasePath(), stores[2].first);
  // Each store file must exist and its table must have the ID, LISTING_ID and VIEWED_DATE columns.
  for (const auto& [file, table] : stores) {
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, ("SELECT ID, LISTING_ID, VIEWED_DATE FROM " + table).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK)
        << table;
    sqlite3_close(db);
  }
  EXPECT_FALSE(logged("LumoPages"));
}

TEST_F(LumoPagesDatabaseTest, ViewedDatesRoundTrip) {
  LumoPagesDatabase store;
  EXPECT_EQ(store.getDateLumoPageListingViewed(42, &magazine), -1);
  EXPECT_FALSE(store.checkIfListingIsInLumoPagesDatabase(42, &magazine));

  EXPECT_TRUE(store.insertListingIntoLumoPagesDatabase(42, 1'700'000'000.25, &magazine));
  // The second insert for id 42 replaces the first: 1700000100.1234567 is kept to six decimals as
  // 1700000100.123457, which SQLite prints as 1700000100.12346.
  EXPECT_TRUE(store.insertListingIntoLumoPagesDatabase(42, 1'700'000'100.1234567, &magazine));
  EXPECT_TRUE(store.checkIfListingIsInLumoPagesDatabase(42, &magazine));
  // One row per id, holding the later date to six decimals.
  EXPECT_EQ(rows(store.lumoPagesDatabasePath(), "LUMOPAGES_USAGE"),
            std::vector<std::string>{"42:real:1700000100.12346"});
  EXPECT_DOUBLE_EQ(store.getDateLumoPageListingViewed(42, &magazine), 1'700'000'100.123457);

  // A second instance sees the same rows: nothing is cached.
  LumoPagesDatabase other;
  EXPECT_DOUBLE_EQ(other.getDateLumoPageListingViewed(42, &magazine), 1'700'000'100.123457);
}

TEST_F(LumoPagesDatabaseTest, ZeroNegativeAndMissingDates) {
  LumoPagesDatabase store;
  // A date of 0 is stored as the real 0.0, while a negative date is stored as NULL; inserting -1
  // for id 3 overwrites its earlier date 10 with NULL.
  EXPECT_TRUE(store.insertListingIntoLumoPagesDatabase(1, 0, &inbox));
  EXPECT_TRUE(store.insertListingIntoLumoPagesDatabase(2, -5, &inbox));
  EXPECT_TRUE(store.insertListingIntoLumoPagesDatabase(3, 10, &inbox));
  EXPECT_TRUE(store.insertListingIntoLumoPagesDatabase(3, -1, &inbox));
  EXPECT_EQ(rows(store.notificationsDatabasePath(), "NOTIFICATIONS_USAGE"),
            (std::vector<std::string>{"1:real:0.0", "2:null:NULL", "3:null:NULL"}));
  EXPECT_EQ(store.getDateLumoPageListingViewed(1, &inbox), 0);  // viewed at 0
  EXPECT_EQ(store.getDateLumoPageListingViewed(2, &inbox), 0);  // a row without a date reads 0: viewed
  // Only rows with a date count as viewed here, yet getViewedDates returns every row, with NULL
  // read as 0.
  EXPECT_EQ(store.getViewedLumoPagesList(&inbox), std::vector<int64_t>{1});
  EXPECT_EQ(store.getViewedDates(&inbox), (std::unordered_map<int64_t, double>{{1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(LumoPagesDatabaseTest, IdsAreScopedBySectionKind) {
  LumoPagesDatabase store;
  ASSERT_TRUE(store.insertListingIntoLumoPagesDatabase(42, 100, &cars));
  // Homes has the type of cars, so it sees id 42; the magazine and inbox stores do not.
  EXPECT_EQ(store.getDateLumoPageListingViewed(42, &homes), 100);
  EXPECT_EQ(store.getDateLumoPageListingViewed(42, &magazine), -1);
  EXPECT_EQ(store.getDateLumoPageListingViewed(42, &inbox), -1);
  EXPECT_EQ(store.getViewedDates(&homes), (std::unordered_map<int64_t, double>{{42, 100}}));
  EXPECT_TRUE(store.getViewedDates(&magazine).empty());
}

TEST_F(LumoPagesDatabaseTest, SectionsOfNoKnownTypeAreRefused) {
  LumoPagesDatabase store;
  // Types 0 and 4 match no store, so every call is refused: inserts and deletes fail, and lookups
  // give -1, false or an empty list; a null section is refused the same way.
  for (int32_t type : {0, 4}) {
    const LumoPagesSectionInfo section("Odd", "", type);
    EXPECT_FALSE(store.insertListingIntoLumoPagesDatabase(1, 5, &section)) << type;
    EXPECT_EQ(store.getDateLumoPageListingViewed(1, &section), -1) << type;
    EXPECT_FALSE(store.checkIfListingIsInLumoPagesDatabase(1, &section)) << type;
    EXPECT_FALSE(store.deleteListingFromLumoPagesDatabase(1, &section)) << type;
    EXPECT_TRUE(store.getViewedLumoPagesList(&section).empty()) << type;
  }
  EXPECT_FALSE(store.insertListingIntoLumoPagesDatabase(1, 5, nullptr));
  EXPECT_TRUE(logged("Invalid Lumo Pages section, cannot determine database"));
  EXPECT_TRUE(logged("cannot determine database from which to delete listing 1"));
}

TEST_F(LumoPagesDatabaseTest, DeleteAndViewedList) {
  LumoPagesDatabase store;
  // Ids 7, 3 and 9 are inserted with the dates 70, 30 and 90, and the viewed list keeps that
  // order.
  for (int32_t id : {7, 3, 9}) ASSERT_TRUE(store.insertListingIntoLumoPagesDatabase(id, id * 10.0, &magazine));
  EXPECT_EQ(store.getViewedLumoPagesList(&magazine), (std::vector<int64_t>{7, 3, 9}));
  EXPECT_TRUE(store.deleteListingFromLumoPagesDatabase(3, &magazine));
  EXPECT_TRUE(store.deleteListingFromLumoPagesDatabase(1234, &magazine));  // nothing to delete is no failure
  EXPECT_EQ(store.getDateLumoPageListingViewed(3, &magazine), -1);
  EXPECT_EQ(store.getViewedLumoPagesList(&magazine), (std::vector<int64_t>{7, 9}));
}

// A stored id beyond 32 bits (written by another version, or by hand) is read
// whole: it marks no 32-bit item as viewed.
TEST_F(LumoPagesDatabaseTest, StoredIdsAreReadWithSixtyFourBits) {
  LumoPagesDatabase store;
  ASSERT_TRUE(store.insertListingIntoLumoPagesDatabase(7, 70, &magazine));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.lumoPagesDatabasePath().c_str(), &db), SQLITE_OK);
  // Both ids leave 1 when cut to 32 bits: 4294967297 is 2^32 + 1 and -4294967295 is -2^32 + 1, so
  // reading them as 32-bit values would mark listing 1 as viewed.
  EXPECT_EQ(sqlite3_exec(db,
                         "INSERT INTO LUMOPAGES_USAGE (LISTING_ID, VIEWED_DATE) VALUES (4294967297, 5), "
                         "(-4294967295, 6)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  const auto dates = store.getViewedDates(&magazine);
  EXPECT_FALSE(dates.contains(1));
  EXPECT_EQ(dates, (std::unordered_map<int64_t, double>{{7, 70}, {4294967297LL, 5}, {-4294967295LL, 6}}));
  EXPECT_EQ(store.getViewedLumoPagesList(&magazine), (std::vector<int64_t>{7, 4294967297LL, -4294967295LL}));
  EXPECT_EQ(store.getDateLumoPageListingViewed(1, &magazine), -1);
}

TEST_F(LumoPagesDatabaseTest, AnUnreadableStoreCountsEveryItemAsNew) {
  // A folder where the magazine store should be: that kind cannot be opened.
  ASSERT_TRUE(FileLocations::createFolder(FileLocations::documents() / "lumoPages" / "LumoPagesUsage.db"));
  LumoPagesDatabase store;
  // Making the store still succeeds after two logged failures; afterwards every magazine call acts
  // as if nothing was ever viewed.
  EXPECT_TRUE(logged("Failed to open/create LUMOPAGES_USAGE database!"));
  EXPECT_TRUE(logged("Error getting path or creating database file for LumoPages!"));
  EXPECT_FALSE(store.insertListingIntoLumoPagesDatabase(1, 5, &magazine));
  EXPECT_EQ(store.getDateLumoPageListingViewed(1, &magazine), -1);
  EXPECT_TRUE(store.getViewedDates(&magazine).empty());
  // The other kinds work.
  EXPECT_TRUE(store.insertListingIntoLumoPagesDatabase(1, 5, &cars));
  EXPECT_EQ(store.getDateLumoPageListingViewed(1, &cars), 5);
}

TEST_F(LumoPagesDatabaseTest, ReadsRowsWrittenAsQuotedText) {
  // Older stores hold the values as quoted texts; the column's affinity makes them numbers.
  LumoPagesDatabase store;
  sqlite3* db = nullptr;
  sqlite3_open(store.classifiedsDatabasePath().c_str(), &db);
  // The raw string literal keeps the double quotes inside the SQL, so both values arrive as quoted
  // texts.
  ASSERT_EQ(sqlite3_exec(db, R"(INSERT INTO CLASSIFIEDS_USAGE (LISTING_ID, VIEWED_DATE) VALUES ("8", "1500.500000"))",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // The text "1500.500000" reads back as 1500.5 once stored as a number.
  EXPECT_EQ(store.getDateLumoPageListingViewed(8, &cars), 1500.5);
  EXPECT_TRUE(store.insertListingIntoLumoPagesDatabase(8, 1600, &cars));
  // The insert for id 8 replaced the quoted row and left one row, so the text "8" was matched as
  // listing 8.
  EXPECT_EQ(rows(store.classifiedsDatabasePath(), "CLASSIFIEDS_USAGE"), std::vector<std::string>{"8:real:1600.0"});
}

}  // namespace
}  // namespace kestrova
