/*
 * Installs a RecordingAdClient factory after PlatformTest's SetUp and clears it before
 * PlatformTest's TearDown.
 */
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

std::shared_ptr<ListingDB> RecordingAdClientTest::openBuilt(const LocationBuilder& builder, const std::string& name) {
  const auto folder = root() / name;
  // Removing the folder first keeps an earlier build under the same name out of this one.
  std::filesystem::remove_all(folder);
  builder.build(folder);
  return ListingDB::open(folder);
}

}  // namespace kestrova::test
