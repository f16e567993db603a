#include "engine/ContactsDBController.h"

#include "testkit/LocationBuilder.h"
#include "testkit/Patience.h"
#include "testkit/RecordingAdClientTest.h"
#include "testkit/RecordingAdClient.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace kestrova {
namespace {

class ContactsDBControllerThreadsTest : public test::RecordingAdClientTest {};

// A search or caller-ID queue opens private copies while the main thread
// reorders and re-reads the list.
TEST_F(ContactsDBControllerThreadsTest, PrivateCopiesOpenWhileTheListChanges) {
  for (const char* name : {"alpha", "beta", "gamma"}) {
    test::LocationBuilder().name(name).listing("Smith", "Ann").build(ContactsDBController::getFilePath(name));
  }
  auto registry = std::make_shared<ContactsDBController>();
  std::atomic<bool> done{false};
  std::atomic<int> opened{0};
  std::thread queue([&] {
    while (!done.load()) {
      for (int64_t i = 0; i < registry->getNumberDatabases(); ++i) {
        if (ContactsDBController::openDatabaseDirect(*registry, i).db) ++opened;
      }
    }
  });
  // Keep changing the list until the other thread has opened copies; a
  // loaded machine may start that thread late.
  const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
  for (int round = 0; round < 30 || (opened.load() < 6 && std::chrono::steady_clock::now() < deadline); ++round) {
    registry->exchangeDatabaseAtIndex(round % 3, (round + 1) % 3);
    if (round % 10 == 0) registry->refresh();
  }
  done = true;
  queue.join();
  EXPECT_GT(opened.load(), 0);
  EXPECT_EQ(registry->getNumberDatabases(), 3);
}

}  // namespace
}  // namespace kestrova
