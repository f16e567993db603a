/*
 * Tests the detail-view adapters that step through listings on a detail screen. The fixture
 * installs two locations, opens the first and builds the id-to-location index. Each test then
 * makes an adapter with its `make` factory. `DbDetailViewData` follows the open location's current
 * view, or a searched list it shares. `ListingDbIdsDetailViewData` resolves each id in its list,
 * switching locations when the open one lacks it. `ListingCodeDetailViewData` carries only a code.
 * The tests also cover refresh after an outside switch, the empty case with no location, and
 * `DetailDbInfo` answering in place of the location.
 */
#include "detail/DbDetailViewData.h"
#include "detail/ListingCodeDetailViewData.h"
#include "detail/ListingDbIdsDetailViewData.h"

#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "testkit/DetailScreenTest.h"

namespace kestrova {
namespace {

// Builds one listing row; the category defaults to 3, and only Baker and Dunn in alpha get 1,
// which the filter-1 tests expect to keep.
test::BuiltListing person(int32_t id, std::string last, std::string first, uint32_t category = 3) {
  test::BuiltListing l;
  l.listingDbId = id;
  l.lastName = std::move(last);
  l.firstName = std::move(first);
  l.category = category;
  return l;
}

// Two locations; "alpha" holds ids 101-104, "beta" holds 201, 202 and also 102.
class DetailViewDataTest : public test::DetailScreenTest {
 protected:
  // The order matters: both locations must exist before alpha is opened, and the id index is built
  // last so it can map ids across both locations.
  void SetUp() override {
    DetailScreenTest::SetUp();
    installLocation("alpha", test::LocationBuilder()
                                 .listing(person(101, "Adams", "Ann"))
                                 .listing(person(102, "Baker", "Bob", 1))
                                 .listing(person(103, "Clark", "Cid"))
                                 .listing(person(104, "Dunn", "Dee", 1)));
    installLocation("beta", test::LocationBuilder()
                                .displayName("Beta Town")
                                .listing(person(201, "Evans", "Eve"))
                                .listing(person(202, "Ford", "Fay"))
                                .listing(person(102, "Baker", "Bob")));
    registry_ = registry();
    ASSERT_EQ(registry_->dbList(), (std::vector<std::string>{"alpha", "beta"}));
    ASSERT_FALSE(registry_->openDatabase(0));
    registry_->createListingIdToDatabaseIndex(true);
  }

  // Maps a null record to "(none)" so a missing record still compares as a string.
  static std::string lastNameOf(const std::shared_ptr<RecordClass>& r) { return r ? r->lastName() : "(none)"; }

  std::shared_ptr<ContactsDBController> registry_;
};

TEST_F(DetailViewDataTest, OpenLocationViewPagesWithinItsBounds) {
  auto db = registry_->getDB();
  // Record numbers are zero-based, so 2 is Clark.
  db->setCurrentRecordNumber(2);
  auto adapter = DbDetailViewData::make();
  EXPECT_EQ(adapter->numListingIds(), 4);
  EXPECT_EQ(adapter->currentIndex(), 2);
  EXPECT_EQ(lastNameOf(adapter->getCurrentRecord()), "Clark");
  EXPECT_EQ(adapter->getCurrentListingDbId(), 103);
  EXPECT_EQ(lastNameOf(adapter->getNextRecord()), "Dunn");
  // A failed step leaves the index at 3, and the position reached is written back to the location.
  EXPECT_EQ(adapter->getNextRecord(), nullptr);  // at the last position
  EXPECT_EQ(adapter->currentIndex(), 3);
  EXPECT_EQ(db->getCurrentRecordNumber(), 3);
  adapter->setCurrentIndex(0);
  EXPECT_EQ(adapter->getPrevRecord(), nullptr);
  EXPECT_EQ(adapter->currentIndex(), 0);
}

TEST_F(DetailViewDataTest, SearchedListIsPagedInItsOwnOrderAndKeptWithoutCopy) {
  auto db = registry_->getDB();
  // Entries are record numbers in search order; only the first two count, because both calls are
  // given 2.
  auto results = std::make_shared<const std::vector<int64_t>>(std::vector<int64_t>{3, 1, -1, -1});
  db->setSearchedList(std::span<const int64_t>(results->data(), 2));
  db->setCurrentRecordNumber(1);
  auto adapter = DbDetailViewData::make(results, 2);
  EXPECT_EQ(adapter->numListingIds(), 2);
  // View position 1 maps through the list to record 1, Baker; stepping back gives position 0,
  // record 3, Dunn.
  EXPECT_EQ(lastNameOf(adapter->getCurrentRecord()), "Baker");
  EXPECT_EQ(lastNameOf(adapter->getPrevRecord()), "Dunn");
  EXPECT_EQ(results.use_count(), 2);  // the test's and the adapter's
}

TEST_F(DetailViewDataTest, RefreshReopensTheLocationAndItsViewAfterASwitchElsewhere) {
  auto db = registry_->getDB();
  db->setFilter(1);  // Baker and Dunn
  // Position 1 in the filtered view of Baker and Dunn is Dunn.
  db->setCurrentRecordNumber(1);
  auto adapter = DbDetailViewData::make();
  EXPECT_EQ(adapter->numListingIds(), 2);
  ASSERT_FALSE(registry_->openDatabase(1));  // the user picked beta meanwhile
  // Refresh reopens alpha and restores its filter and position.
  adapter->refreshDbAndFilters();
  EXPECT_TRUE(adapter->dbChanged());
  EXPECT_EQ(registry_->getLastOpenedDatabaseIndex(), 0);
  EXPECT_EQ(adapter->currentDb()->getDatabaseName(), "alpha");
  EXPECT_EQ(adapter->currentDb()->getCurrentFilter(), 1);
  EXPECT_EQ(lastNameOf(adapter->getCurrentRecord()), "Dunn");
  adapter->refreshDbAndFilters();  // nothing switched this time
  EXPECT_FALSE(adapter->dbChanged());
}

TEST_F(DetailViewDataTest, WithoutALocationEverythingIsNone) {
  // A fresh controller is installed, both locations' directories are deleted, and another fresh
  // controller is installed, so no location can be opened.
  ContactsDBController::install(std::make_shared<ContactsDBController>());
  std::filesystem::remove_all(ContactsDBController::getFilePath("alpha").parent_path());
  std::filesystem::remove_all(ContactsDBController::getFilePath("beta").parent_path());
  ContactsDBController::install(std::make_shared<ContactsDBController>());
  auto adapter = DbDetailViewData::make();
  EXPECT_EQ(adapter->numListingIds(), 0);
  EXPECT_EQ(adapter->getCurrentRecord(), nullptr);
  EXPECT_EQ(adapter->getNextRecord(), nullptr);
  EXPECT_EQ(adapter->getCurrentListingDbId(), -1);  // never a listing to fetch
  EXPECT_FALSE(adapter->getDbName(nullptr));
  EXPECT_EQ(adapter->getDbActualRecordNum(0, nullptr), -1);
}

TEST_F(DetailViewDataTest, ListingIdsPreferTheOpenLocationAndOpenAnotherWhenNeeded) {
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList({102, 202, 999});
  EXPECT_EQ(adapter->numListingIds(), 3);
  auto record = adapter->getCurrentRecord();
  EXPECT_EQ(lastNameOf(record), "Baker");
  // Baker is id 102, held by both alpha and beta.
  EXPECT_EQ(adapter->currentDb()->getDatabaseName(), "alpha");  // held by both: the open one wins
  EXPECT_FALSE(adapter->dbChanged());

  // Id 202 lives only in beta, so stepping to it opens beta.
  record = adapter->getNextRecord();
  EXPECT_EQ(lastNameOf(record), "Ford");
  EXPECT_TRUE(adapter->dbChanged());
  EXPECT_EQ(registry_->getLastOpenedDatabaseIndex(), 1);
  EXPECT_EQ(registry_->getDB()->getDatabaseName(), "beta");
  EXPECT_EQ(adapter->getDbDisplayName(nullptr), "Beta Town");
  // The shown record's own number, not its place in the id list.
  // (Ford is beta's third record; the list position 1 would name Evans.)
  EXPECT_EQ(adapter->getShownActualRecordNum(*record, nullptr), 2);
  // Unlike the line above, this answers with the list position, 1.
  EXPECT_EQ(adapter->getDbActualRecordNum(adapter->currentIndex(), nullptr), 1);

  // The index still advances to 2 although no record comes back, and the id stays readable.
  EXPECT_EQ(adapter->getNextRecord(), nullptr);  // 999: no location holds it
  EXPECT_FALSE(adapter->dbChanged());
  EXPECT_EQ(adapter->getCurrentListingDbId(), 999);
  EXPECT_EQ(adapter->getNextRecord(), nullptr);
  EXPECT_EQ(adapter->currentIndex(), 2);
  // An out-of-range index is accepted; the getters then report -1 and null.
  adapter->setCurrentIndex(7);
  EXPECT_EQ(adapter->getCurrentListingDbId(), -1);
  EXPECT_EQ(adapter->getCurrentRecord(), nullptr);
}

TEST_F(DetailViewDataTest, ListingIdLookupResetsTheView) {
  auto db = registry_->getDB();
  db->setFilter(1);
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList({103});
  // Clark has category 3, so filter 1 hides him, yet the lookup finds him.
  EXPECT_EQ(lastNameOf(adapter->getCurrentRecord()), "Clark");
  // After the lookup the view has filter 16 and all four alpha records.
  EXPECT_EQ(db->getCurrentFilter(), 16);
  EXPECT_EQ(db->getNumRecords(), 4);
}

TEST_F(DetailViewDataTest, ListingCodeNeverHasARecord) {
  auto adapter = ListingCodeDetailViewData::make("XYZ");
  EXPECT_EQ(adapter->numListingIds(), 1);
  EXPECT_EQ(adapter->getCurrentRecord(), nullptr);
  EXPECT_EQ(adapter->getCurrentListingDbId(), -1);
  EXPECT_EQ(adapter->getCurrentListingCode(), "XYZ");
  // An empty code yields no code at all.
  EXPECT_FALSE(ListingCodeDetailViewData::make("")->getCurrentListingCode());
}

TEST_F(DetailViewDataTest, FetchedFactsAnswerInsteadOfTheLocation) {
  auto adapter = ListingDbIdsDetailViewData::make();
  DetailDbInfo info;
  info.dbName = "farville";
  info.dbUnregisteredNumberVisible = true;
  EXPECT_EQ(adapter->getDbName(&info), "farville");
  // A field left unset in `info` gives no answer rather than alpha's.
  EXPECT_FALSE(adapter->getDbVersionString(&info));
  EXPECT_TRUE(adapter->getDbUnregisteredNumberVisible(false, &info));
  // The visibility and dialability answers come from `info`, overriding the passed default.
  EXPECT_FALSE(adapter->getDbUnregisteredNumberDialable(true, &info));
  EXPECT_EQ(adapter->getDbYellowPagesCategoryReader(&info), nullptr);
  EXPECT_EQ(adapter->getDbActualRecordNum(1, &info), -1);
  // With null `info`, the open location, alpha, answers.
  EXPECT_EQ(adapter->getDbName(nullptr), "alpha");
}

}  // namespace
}  // namespace kestrova
