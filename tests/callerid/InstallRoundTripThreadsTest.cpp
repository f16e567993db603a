#include "callerid/CallDirectoryHandler.h"
#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "platform/services/CallDirectoryManager.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RegistryTest.h"

#include <future>
#include <set>

namespace kestrova {
namespace {

using Context = CallDirectoryExtensionContext;

class InstallRoundTripTest : public test::RegistryTest {
 protected:
  void TearDown() override {
    CallDirectoryManager::shared().reset();
    RegistryTest::TearDown();
  }
};

// A downloaded location goes from the install folder into place, its caller-ID
// list is written once after two quick requests, and the extension, run by the
// reload, loads every listed number in ascending order after the blocking entries.
TEST_F(InstallRoundTripTest, InstalledLocationReachesTheCallDirectory) {
  auto& manager = CallDirectoryManager::shared();
  manager.reset();
  std::unique_ptr<Context> loaded;
  manager.setHandler([&](const std::string&) -> std::optional<Error> {
    loaded = std::make_unique<Context>();
    std::make_shared<CallDirectoryHandler>()->beginRequest(*loaded);
    return loaded->error();
  });

  auto registry = fresh();
  const std::string name = "springfield";
  test::LocationBuilder::generated(2500, 3).name(name).build(ContactsDBController::getInstallDirectoryPath() / name);
  // Hold the caller-ID queue so that the install's request and a second one
  // both arrive before any writer finishes, however fast the machine is.
  // The hold must be running before the requests come: a waiting one would be
  // cancelled by the first request and never hold anything.
  std::promise<void> release, holding;
  auto held = release.get_future().share();
  registry->getCallerIdOperationQueue().addOperation([held, &holding](const Operation&) {
    holding.set_value();
    held.wait();
  });
  holding.get_future().wait();
  ASSERT_EQ(registry->installDatabases(true), 1);
  registry->createCallerIdFile(true);  // a second request right behind the install's own
  release.set_value();
  registry->getCallerIdOperationQueue().waitUntilAllOperationsAreFinished();

  ASSERT_EQ(registry->dbList(), std::vector<std::string>{name});
  EXPECT_EQ(manager.reloadRequests().size(), 1u);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->state(), Context::State::Completed);
  EXPECT_EQ(loaded->blockingEntries(), (std::vector<int64_t>{14085555555, 18005555555}));

  // Every listing whose first phone is a full number appears once, in order, with its name.
  auto location = ListingDB::open(ContactsDBController::getFilePath(name));
  ASSERT_NE(location, nullptr);
  std::set<int64_t> expected;
  RecordClass listing;
  for (int64_t n = 0; n < location->getMaxRecords(); ++n) {
    ASSERT_TRUE(location->getActualRecord(n, listing));
    const std::string digits = listing.getPhoneString(0);
    if (digits.size() == 11) expected.insert(std::stoll(digits));
  }
  const auto& entries = loaded->identificationEntries();
  ASSERT_EQ(entries.size(), expected.size());
  EXPECT_GT(entries.size(), 2000u);
  auto want = expected.begin();
  for (const auto& [number, label] : entries) {
    EXPECT_EQ(number, *want++);
    EXPECT_FALSE(label.empty());
  }
}

}  // namespace
}  // namespace kestrova
