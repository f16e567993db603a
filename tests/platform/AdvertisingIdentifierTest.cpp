/*
 * Checks AdvertisingIdentifier. makeRandom gives upper-case version-4 UUIDs, and kept returns the
 * identifier stored under Library, upper-casing a readable one and replacing an unusable one with
 * a new one that later calls return. install sets Device::current to zeros and tracking off only
 * when device.json holds limitAdTracking as JSON true.
 */
#include "platform/foundation/AdvertisingIdentifier.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrova {
namespace {

class AdvertisingIdentifierTest : public test::PlatformTest {
 protected:
  std::filesystem::path keptFile() const { return root() / "Library" / "AdvertisingIdentifier"; }
};

TEST_F(AdvertisingIdentifierTest, NewIdentifiersAreRandomVersionFourUuidsInUpperCase) {
  std::set<std::string> made;
  for (int i = 0; i < 200; ++i) {
    const std::string id = AdvertisingIdentifier::makeRandom();
    ASSERT_TRUE(AdvertisingIdentifier::isUuid(id)) << id;
    // In the 8-4-4-4-12 form, index 14 opens the third group and holds the version digit.
    EXPECT_EQ(id[14], '4') << id;
    // Index 19 opens the fourth group; its digit must be 8, 9, A or B.
    EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << id;
    EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos) << id;
    made.insert(id);
  }
  // 200 entries in the set mean no identifier came twice.
  EXPECT_EQ(made.size(), 200u);
}

TEST_F(AdvertisingIdentifierTest, TheKeptIdentifierIsReadBackOrReplacedWhenUnusable) {
  const std::string first = AdvertisingIdentifier::kept();
  EXPECT_EQ(AdvertisingIdentifier::kept(), first);
  std::string stored;
  ASSERT_TRUE(FileLocations::readFile(keptFile(), stored));
  EXPECT_EQ(stored, first);

  // A lower-case identifier with a trailing newline is still usable: it is trimmed and
  // upper-cased.
  ASSERT_TRUE(FileLocations::writeAtomically(keptFile(), "6d0e4f2a-1b3c-4d5e-8f90-a1b2c3d4e5f6\n"));
  EXPECT_EQ(AdvertisingIdentifier::kept(), "6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F6");

  // Empty text, a non-UUID, one digit short and "+" in place of a hyphen each get a new UUID,
  // which the next call returns.
  for (const char* unusable : {"", "not a uuid", "6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F", "6D0E4F2A+1B3C-4D5E-8F90-A1B2C3D4E5F6"}) {
    ASSERT_TRUE(FileLocations::writeAtomically(keptFile(), unusable));
    const std::string made = AdvertisingIdentifier::kept();
    EXPECT_TRUE(AdvertisingIdentifier::isUuid(made)) << unusable;
    EXPECT_EQ(AdvertisingIdentifier::kept(), made) << unusable;
  }
}

TEST_F(AdvertisingIdentifierTest, LimitingAdTrackingGivesZeros) {
  const struct {
    const char* settings;
    bool limited;
  } cases[] = {
      {R"({"limitAdTracking": true})", true},
      {R"({"limitAdTracking": false})", false},
      {R"({"limitAdTracking": "yes"})", false},
      {"[true]", false},
      {"{", false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(FileLocations::writeAtomically(root() / "device.json", c.settings));
    EXPECT_EQ(AdvertisingIdentifier::limitsAdTracking(), c.limited) << c.settings;
    // install runs after each settings file, so Device::current reflects that case alone.
    AdvertisingIdentifier::install();
    EXPECT_EQ(Device::current().advertisingTrackingEnabled, !c.limited) << c.settings;
    EXPECT_EQ(Device::current().advertisingIdentifier == AdvertisingIdentifier::kZeros, c.limited) << c.settings;
  }
}

}  // namespace
}  // namespace kestrova
