/*
 * Checks which searches the unregistered-listing tracking notes and which text it keeps for each
 * listing. The fixture opens the list fixture location and maps one registered and one
 * unregistered listing id to virtual indexes. It then builds result lists of registered entries
 * with the unregistered one inserted at a chosen place, so a test can move it across the
 * tenth-result boundary. Each test drives one tracking object through several calls in a row and
 * reads its notes back.
 */
#include "browse/UnregisteredSearchTracking.h"
#include "testkit/ListFixtureLocation.h"
#include "testkit/RecordingAdClientTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

using test::ListFixtureLocation;
using Notes = std::map<int32_t, std::string>;
constexpr int32_t kSmithers = ListFixtureLocation::kSmithersUnregistered;

class UnregisteredSearchTrackingTest : public test::RecordingAdClientTest {
 protected:
  void SetUp() override {
    RecordingAdClientTest::SetUp();
    db = openBuilt(ListFixtureLocation::builder());
    ASSERT_TRUE(db);
    unregistered = db->getVirtualIndex(db->getIndexForListingDbId(kSmithers));
    registered = db->getVirtualIndex(db->getIndexForListingDbId(ListFixtureLocation::kSmithJohn));
  }
  // Ten registered results and the unregistered listing at `place`.
  std::vector<int64_t> resultsWithUnregisteredAt(size_t place) const {
    // Eleven copies plus the inserted entry make twelve results. Place 9 puts the unregistered
    // entry tenth (index 9), and place 10 puts it eleventh, just outside the counted ones.
    std::vector<int64_t> results(11, registered);
    results.insert(results.begin() + static_cast<int64_t>(place), unregistered);
    return results;
  }

  std::shared_ptr<ListingDB> db;
  int64_t unregistered = -1;
  int64_t registered = -1;
  UnregisteredSearchTracking tracking;
};

TEST_F(UnregisteredSearchTrackingTest, OnlyTheFirstTenResultsOfFiveCharactersCount) {
  // Four characters are too short to be noted, even with the unregistered listing first.
  tracking.checkForUnregisteredSearchResults(*db, resultsWithUnregisteredAt(0), "smit");
  EXPECT_TRUE(tracking.notes().empty());
  tracking.checkForUnregisteredSearchResults(*db, resultsWithUnregisteredAt(10), "smith");
  EXPECT_TRUE(tracking.notes().empty());
  tracking.checkForUnregisteredSearchResults(*db, resultsWithUnregisteredAt(9), "smith");
  EXPECT_EQ(tracking.notes(), (Notes{{kSmithers, "smith"}}));
  EXPECT_TRUE(tracking.requestBody().is_object());
}

TEST_F(UnregisteredSearchTrackingTest, ANoteKeepsTheLongestText) {
  tracking.note(kSmithers, "smith");
  tracking.note(kSmithers, "smi");
  EXPECT_EQ(tracking.notes(), (Notes{{kSmithers, "smith"}}));
  tracking.note(kSmithers, "smit ");  // as long: replaced
  EXPECT_EQ(tracking.notes(), (Notes{{kSmithers, "smit "}}));
  tracking.note(kSmithers, "smith j");
  EXPECT_EQ(tracking.notes(), (Notes{{kSmithers, "smith j"}}));
  // A tracker that has noted nothing gives a null request body, not an empty object.
  EXPECT_EQ(UnregisteredSearchTracking().requestBody(), nullptr);
}

}  // namespace
}  // namespace kestrova
