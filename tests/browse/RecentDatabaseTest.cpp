/*
 * Tests RecentDatabase, which keeps listing ids with an action and a date in a RECENT table in an
 * SQLite file under the documents folder. Each test drives a store through its public calls and
 * then reads the file directly through query and rows, so the checks see the stored rows and not
 * just what the store reports. The limit per action comes from the RecentMax user default. An
 * insert of a new row trims its own action to that limit, and reading a list applies it too.
 */
#include "browse/RecentDatabase.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UserDefaults.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kestrova {
namespace {

constexpr const char* kViewed = RecentDatabase::kViewed;
constexpr const char* kClicked = RecentDatabase::kClicked;

class RecentDatabaseTest : public test::PlatformTest {
 protected:
  std::filesystem::path file() const { return FileLocations::documents() / "recent" / "recent.db"; }
  void setRecentMax(int64_t value) { UserDefaults::standard().setInteger("RecentMax", value); }

  // One value of SQL run on the file directly, as text.
  std::string query(const std::string& sql) const {
    // Each query opens its own connection, and it returns an empty string when there is no row or
    // the value is NULL.
    sqlite3* db = nullptr;
    sqlite3_open(file().c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    std::string value;
    if (s && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0)) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
  }
  int64_t rows(const std::string& where = "1") const {
    // The default condition "1" counts every row, and a caller passes a WHERE clause to count
    // fewer.
    return std::stoll(query("SELECT COUNT(*) FROM RECENT WHERE " + where));
  }
};

TEST_F(RecentDatabaseTest, ShowingAListingAgainReDatesItsRow) {
  RecentDatabase store;
  ASSERT_TRUE(store.insertListingIntoRecent(5, kViewed, 1000.5));
  ASSERT_TRUE(store.insertListingIntoRecent(6, kViewed, 2000));
  // Inserting id 5 again changes its date instead of adding a row, and the list comes back newest
  // first.
  ASSERT_TRUE(store.insertListingIntoRecent(5, kViewed, 3000.25));
  EXPECT_EQ(rows(), 2);
  const auto list = store.getRecentList(kViewed);
  EXPECT_EQ(list.listingIds, (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(list.actionDates, (std::vector<double>{3000.25, 2000}));
}

TEST_F(RecentDatabaseTest, ActionsKeepTheirOwnRows) {
  RecentDatabase store;
  store.insertListingIntoRecent(5, kViewed, 10);
  store.insertListingIntoRecent(5, kClicked, 20);
  EXPECT_TRUE(store.checkIfListingIsInRecent(5, kViewed));
  // A missing action matches a row of any action.
  EXPECT_TRUE(store.checkIfListingIsInRecent(5, std::nullopt));
  EXPECT_FALSE(store.checkIfListingIsInRecent(6, std::nullopt));
  EXPECT_EQ(store.getRecentList(std::nullopt).listingIds, (std::vector<int32_t>{5, 5}));

  EXPECT_TRUE(store.deleteAllListingsFromRecentForAction(kViewed));
  EXPECT_EQ(store.getRecentList(kViewed).listingIds.size(), 0u);
  EXPECT_EQ(store.getRecentList(kClicked).listingIds, (std::vector<int32_t>{5}));

  // A delete that matches no row still counts as a success.
  EXPECT_TRUE(store.deleteListingFromRecent(99, kClicked));  // no such row: still a success
  EXPECT_TRUE(store.deleteListingFromRecent(5, std::nullopt));
  EXPECT_EQ(rows(), 0);

  store.insertListingIntoRecent(1, kViewed, 1);
  store.insertListingIntoRecent(2, kClicked, 2);
  EXPECT_TRUE(store.deleteAllListingsFromRecentForAction(std::nullopt));
  EXPECT_EQ(rows(), 0);
}

TEST_F(RecentDatabaseTest, AnInsertTrimsItsActionToTheLimit) {
  setRecentMax(3);
  RecentDatabase store;
  store.insertListingIntoRecent(100, kClicked, 1);
  // With a limit of 3, the fourth viewed insert drops id 1, the oldest at date 10. The clicked row
  // stays, because trimming counts each action on its own.
  for (int32_t id = 1; id <= 4; ++id) store.insertListingIntoRecent(id, kViewed, 10.0 * id);
  EXPECT_EQ(store.getRecentList(kViewed).listingIds, (std::vector<int32_t>{4, 3, 2}));
  EXPECT_EQ(rows("ACTION = 'Viewed'"), 3);
  EXPECT_EQ(store.getRecentList(kClicked).listingIds, (std::vector<int32_t>{100}));
}

TEST_F(RecentDatabaseTest, TheLimitComesFromRecentMax) {
  struct Row {
    std::optional<int64_t> stored;
    int32_t limit;
  };
  // A missing value, a negative one, or one above 100 falls back to 20, while 0 through 100 are
  // used as given.
  const Row table[] = {{std::nullopt, 20}, {-1, 20}, {0, 0}, {3, 3}, {100, 100}, {101, 20}};
  for (const auto& row : table) {
    if (row.stored) setRecentMax(*row.stored);
    else UserDefaults::standard().remove("RecentMax");
    EXPECT_EQ(RecentDatabase::recentMax(), row.limit) << (row.stored ? *row.stored : -999);
  }
}

TEST_F(RecentDatabaseTest, ALimitOfZeroReadsNoFileAndKeepsNoNewRow) {
  RecentDatabase store;
  store.insertListingIntoRecent(1, kViewed, 10);
  setRecentMax(0);
  // A re-dated row triggers no trim, so even with a limit of 0 the row stays and only its date
  // changes to 30.
  EXPECT_TRUE(store.insertListingIntoRecent(1, kViewed, 30));  // only re-dated: no trim follows
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(query("SELECT ACTION_DATE FROM RECENT WHERE LISTING_ID = 1"), "30.0");
  // A new row is written first, and the trim that follows then removes every row of its action.
  EXPECT_TRUE(store.insertListingIntoRecent(2, kViewed, 20));  // written, then the trim empties the action
  EXPECT_EQ(rows(), 0);

  std::filesystem::remove(file());
  // With a limit of 0, reading returns nothing without opening the file, so the file is not
  // created again.
  EXPECT_TRUE(store.getRecentList(kViewed).listingIds.empty());
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(RecentDatabaseTest, ALoweredLimitShowsAtOnceAndTrimsAtTheNextTrim) {
  setRecentMax(50);
  RecentDatabase store;
  for (int32_t id = 1; id <= 50; ++id) store.insertListingIntoRecent(id, kViewed, id);
  setRecentMax(10);
  // Reading applies the lowered limit at once and returns the newest ten, but the file keeps all
  // 50 rows until a trim runs.
  EXPECT_EQ(store.getRecentList(kViewed).listingIds.size(), 10u);
  EXPECT_EQ(store.getRecentList(kViewed).listingIds.front(), 50);
  EXPECT_EQ(rows(), 50);
  store.deleteOldestListingsIfMaxReachedForAction(kViewed);
  EXPECT_EQ(rows(), 10);
  // The trim keeps the ten newest dates, which belong to ids 41 to 50.
  EXPECT_EQ(query("SELECT MIN(LISTING_ID) FROM RECENT"), "41");
  store.deleteOldestListingsIfMaxReachedForAction(std::nullopt);  // no action: nothing
  EXPECT_EQ(rows(), 10);
}

// Dates are stored as their six-decimal value, as formatting them in did;
// action texts are bound values.
TEST_F(RecentDatabaseTest, StoredValuesKeepTheirFormAndTextsStayValues) {
  RecentDatabase store;
  ASSERT_TRUE(store.insertListingIntoRecent(8, kViewed, 1700000000.1234567));
  EXPECT_EQ(query("SELECT typeof(LISTING_ID) || typeof(ACTION) || typeof(ACTION_DATE) FROM RECENT"),
            "integertextreal");
  // 1700000000.1234567 is kept to six decimals as 1700000000.123457, so at seven decimals the last
  // digit reads 0.
  EXPECT_EQ(query("SELECT printf('%.7f', ACTION_DATE) FROM RECENT"), "1700000000.1234570");

  const std::string hostile = "Viewed\" OR \"1\"=\"1";
  // The action text carries quotes, and because it is bound as a value it matches no row: the
  // check is false and the delete removes nothing.
  EXPECT_FALSE(store.checkIfListingIsInRecent(8, hostile));
  EXPECT_TRUE(store.deleteAllListingsFromRecentForAction(hostile));
  EXPECT_EQ(rows(), 1);
}

TEST_F(RecentDatabaseTest, AFileThatDisappearedComesBackWithoutItsTable) {
  RecentDatabase store;
  std::filesystem::remove(file());
  // With the table gone, both the insert and the count for the trim fail, each logging its own
  // message, and a read returns an empty list.
  EXPECT_FALSE(store.insertListingIntoRecent(1, kViewed, 1));
  EXPECT_TRUE(logged("Error inserting listings into recents!"));
  EXPECT_TRUE(logged("Failed to get count of listings with action Viewed from recent database"));
  EXPECT_FALSE(store.deleteListingFromRecent(1, kViewed));
  EXPECT_TRUE(logged("Error deleting listing from recents!"));
  EXPECT_FALSE(store.deleteAllListingsFromRecentForAction(kViewed));
  EXPECT_TRUE(logged("Error deleting listings from recents!"));
  EXPECT_TRUE(store.getRecentList(kViewed).listingIds.empty());
}

}  // namespace
}  // namespace kestrova
