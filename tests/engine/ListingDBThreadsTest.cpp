/*
 * Checks that one opened ListingDB gives the same answers to the main thread and a search thread
 * reading it at once. The search thread spins on an atomic flag that the main thread sets just
 * before it reads too. The first test compares each thread's readAll lines with those of a
 * single-threaded reference read. The second halves a group file after the database has opened it,
 * then checks each thread's ids.
 */
#include "engine/ListingDB.h"

#include "testkit/LocationBuilder.h"
#include "testkit/PlatformTest.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

class ListingDBThreadsTest : public test::PlatformTest {};

// What one thread reads of every record: the listing's texts and the raw
// fields a search compares.
std::vector<std::string> readAll(const ListingDB& db) {
  std::vector<std::string> lines;
  RecordClass listing;
  RecordPacked raw;
  // One RecordClass and one RecordPacked are reused for every record, so each read fills objects
  // the calling thread owns.
  for (int32_t n = 0; n < db.getMaxRecords(); ++n) {
    db.getActualRecord(n, listing);
    db.getActualRawRecord(n, raw);
    // Both index sizes go into every line, so an index that a racing thread saw half loaded shows
    // up as a mismatch.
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

  // Three rounds repeat the race, each on a newly opened database.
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
    // Joining before the checks ensures the search thread has finished writing searchLines.
    search.join();
    EXPECT_EQ(mainLines, expected);
    EXPECT_EQ(searchLines, expected);
  }
}

// A group file is cut while the location is open, then both threads read
// it: each listing reads whole or not at all, whichever thread reads it.
TEST_F(ListingDBThreadsTest, MainAndSearchThreadReadAGroupFileCutWhileOpen) {
  const auto folder = root() / "loc";
  // One group of 6000 records puts every listing in the single group file that the test later
  // cuts.
  test::LocationBuilder::generated(6000, 7).recordsPerGroup(6000).build(folder);
  std::vector<int32_t> expected;
  {
    auto reference = ListingDB::open(folder);
    ASSERT_NE(reference, nullptr);
    for (int32_t n = 0; n < reference->getMaxRecords(); ++n) {
      const auto record = reference->getActualRecord(n);
      ASSERT_TRUE(record) << n;
      expected.push_back(record->listingDbId());
    }
  }
  auto db = ListingDB::open(folder);
  ASSERT_NE(db, nullptr);
  // Reading record 0 first opens the group file, so the cut lands on a file that is already open.
  const auto first = db->getActualRecord(0);  // the group file is open
  ASSERT_TRUE(first);
  ASSERT_EQ(first->listingDbId(), expected[0]);
  const auto groupFile = folder / "0201.dat";
  // Halving the file leaves the second half of the records past its new end.
  std::filesystem::resize_file(groupFile, std::filesystem::file_size(groupFile) / 2);

  const auto readIds = [&] {
    std::vector<int32_t> ids;
    RecordClass listing;
    for (int32_t n = 0; n < db->getMaxRecords(); ++n) {
      // The listing object is reused, so the final check that the last id is 0 relies on a failed
      // read leaving id 0 rather than the previous record's id.
      db->getActualRecord(n, listing);
      ids.push_back(listing.listingDbId());
    }
    return ids;
  };
  std::atomic<bool> go{false};
  std::vector<int32_t> searchIds;
  std::thread search([&] {
    while (!go.load()) std::this_thread::yield();
    searchIds = readIds();
  });
  go = true;
  std::vector<int32_t> mainIds = readIds();
  search.join();
  for (const auto* ids : {&mainIds, &searchIds}) {
    ASSERT_EQ(ids->size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
      // An id of 0 marks a record that could not be read; any other id must match the reference.
      if ((*ids)[n] != 0) {
        EXPECT_EQ((*ids)[n], expected[n]) << n;
      }
    }
    EXPECT_EQ(ids->front(), expected.front());
    EXPECT_EQ(ids->back(), 0);  // past the new end
  }
}

}  // namespace
}  // namespace kestrova
