#include "browse/LocationViewCapture.h"
#include "engine/ListingDB.h"
#include "testkit/ListingIdsScreenTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

class LocationViewCaptureTest : public test::ListingIdsScreenTest {};

// The captured location, and only it, gets its view back; it is made
// current again when another location has taken its place.
TEST_F(LocationViewCaptureTest, RestoresTheCapturedLocationOnly) {
  auto registry = openRegistry(kNorth);
  registry->getDB()->setSortFilterOrder(2, 16, 0);
  registry->getDB()->setCurrentRecordNumber(3);
  const auto captured = LocationViewCapture::capture(*registry);
  ASSERT_EQ(captured.databaseName(), std::optional<std::string>(kNorth));

  registry->openDatabaseName(kSouth);
  registry->getDB()->setSortFilterOrder(4, 16, 0);
  const auto south = registry->getDB();
  const auto restored = captured.restore(*registry);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored, registry->getDB());
  EXPECT_EQ(restored->getDatabaseName(), kNorth);
  EXPECT_EQ(restored->getSortOrder(), 2);
  EXPECT_EQ(restored->getCurrentRecordNumber(), 3);
  EXPECT_EQ(south->getSortOrder(), 4);  // the other location is left as it was
}

// Nothing captured, or a location that is gone: nothing is touched.
TEST_F(LocationViewCaptureTest, NothingCapturedOrAGoneLocationTouchesNothing) {
  auto registry = openRegistry(kNorth);
  registry->getDB()->setSortFilterOrder(2, 16, 0);
  EXPECT_FALSE(LocationViewCapture().restore(*registry));
  EXPECT_EQ(registry->getDB()->getSortOrder(), 2);

  registry->openDatabaseName(kSouth);
  const auto captured = LocationViewCapture::capture(*registry);
  registry->openDatabaseName(kNorth);
  registry->getDB()->setSortFilterOrder(2, 16, 0);
  std::filesystem::remove_all(ContactsDBController::getFilePath(kSouth).parent_path());
  EXPECT_FALSE(captured.restore(*registry));
  EXPECT_EQ(registry->getDB()->getDatabaseName(), kNorth);
  EXPECT_EQ(registry->getDB()->getSortOrder(), 2);
  EXPECT_FALSE(LocationViewCapture::makeCurrent(*registry, "elsewhere"));
}

// Once the screen noted the location it shows, a switch made meanwhile (the
// user's, through the menu) stands.
TEST_F(LocationViewCaptureTest, ASwitchWhileShownStands) {
  auto registry = openRegistry(kNorth);
  auto captured = LocationViewCapture::capture(*registry);
  captured.noteShownLocation(*registry);
  EXPECT_FALSE(captured.switchedWhileShown(*registry));
  registry->openDatabaseName(kSouth);
  EXPECT_TRUE(captured.switchedWhileShown(*registry));
  EXPECT_FALSE(captured.restore(*registry));
  EXPECT_EQ(registry->getDB()->getDatabaseName(), kSouth);
  captured.noteShownLocation(*registry);  // shown again over the detail screen's location
  EXPECT_EQ(captured.restore(*registry)->getDatabaseName(), kNorth);
}

}  // namespace
}  // namespace kestrova
