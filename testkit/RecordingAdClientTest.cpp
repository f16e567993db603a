#include "testkit/RecordingAdClientTest.h"

namespace kestrova::test {

void RecordingAdClientTest::SetUp() {
  PlatformTest::SetUp();
  RecordingAdClient::install();
}

void RecordingAdClientTest::TearDown() {
  AdClient::installFactory(nullptr);
  PlatformTest::TearDown();
}

}  // namespace kestrova::test
