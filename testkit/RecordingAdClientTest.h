#pragma once

#include "testkit/PlatformTest.h"
#include "testkit/RecordingAdClient.h"

namespace kestrova::test {

// Base fixture for code that asks the ad client, as opening a location does:
// a PlatformTest with a fresh RecordingAdClient installed for each test and
// the factory removed after it.
class RecordingAdClientTest : public PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace kestrova::test
