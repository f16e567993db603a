#include "engine/ListingDB.h"

#include "testkit/LocationBuilder.h"
#include "testkit/PlatformTest.h"

#include <atomic>
#include <thread>

namespace kestrova {
namespace {

class ListingDBThreadsTest : public test::PlatformTest {};

// What one thread reads of every record: the listing's texts and the raw
// fields a search compares.
std::vector<std::string> readAll(const ListingDB& db) {
  std::vector<std::string> lines;
  RecordClass listing;
  RecordPacked raw;
  for (int32_t n = 0; n < db.getMaxRecords(); ++n) {
    db.getActualRecord(n, listing);
    db.getActualRawRecord(n, raw);
    lines.push_back(listing.getListingDisplayName(6, 1, true, true, 0) + "|" + listing.getAddressStreetLine(true) +
                    "|" + listing.getPhoneString(0) + "|" + listing.phoneTypes()[0] + "|" +
                    db.getStreetNameRaw(raw) + "|" + std::to_string(db.getPhoneWhatsAppIndicator(listing, 0)) + "|" +
                    std::to_string(db.getAllNamesIndex().size()) + "|" + std::to_string(db.getPhoneIndex().size()));
  }
  return lines;
}

TEST_F(ListingDBThreadsTest, MainAndSearchThreadReadWhileMembersLoad) {
  const auto folder = root() / "loc";
  test::LocationBuilder::generated(600, 7).recordsPerGroup(64).build(folder);
  auto reference = ListingDB::open(folder);
  ASSERT_NE(reference, nullptr);
  const auto expected = readAll(*reference);

  for (int round = 0; round < 3; ++round) {
    auto db = ListingDB::open(folder);  // fresh: every lazy member loads during the race
    ASSERT_NE(db, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::string> searchLines;
    std::thread search([&] {
      while (!go.load()) std::this_thread::yield();
      searchLines = readAll(*db);
    });
    go = true;
    const auto mainLines = readAll(*db);
    search.join();
    EXPECT_EQ(mainLines, expected);
    EXPECT_EQ(searchLines, expected);
  }
}

}  // namespace
}  // namespace kestrova
