#include "testkit/LumoPagesFeedTest.h"

#include "feed/LumoPagesSectionCache.h"

namespace kestrova::test {

void LumoPagesFeedTest::SetUp() {
  PlatformTest::SetUp();
  // The cache is the process's: nothing an earlier test read may answer here,
  // whatever inode, size and time this test's files are given.
  LumoPagesSectionCache::shared().clear();
  delegate_ = std::make_shared<RecordingLumoPagesDelegate>();
}

void LumoPagesFeedTest::TearDown() {
  delegate_.reset();
  PlatformTest::TearDown();
}

std::shared_ptr<LumoPagesController> LumoPagesFeedTest::makeController() {
  auto controller = LumoPagesController::create();
  controller->setDelegate(delegate_);
  return controller;
}

bool LumoPagesFeedTest::settle(const LumoPagesController& controller) {
  const bool answered = waitFor([&] { return controller.getDownloadsInProgress() == 0; });
  settleParsing();  // and the reads that followed
  return answered && controller.getDownloadsInProgress() == 0;
}

}  // namespace kestrova::test
