#pragma once

#include "testkit/PlatformTest.h"
#include "engine/ListingDB.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RecordingAdClient.h"

namespace kestrova::test {

// Base fixture for code that asks the ad client, as opening a location does:
// a PlatformTest with a fresh RecordingAdClient installed for each test and
// the factory removed after it.
class RecordingAdClientTest : public PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the builder's location into a fresh folder `name` under the root and opens it.
  std::shared_ptr<ListingDB> openBuilt(const LocationBuilder& builder, const std::string& name = "loc");
};

}  // namespace kestrova::test
