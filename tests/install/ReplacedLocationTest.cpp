// A location replaced by a newer download while its old copy is open.
#include "InstallTest.h"
#include "install/DatabasePackageUnwrapper.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::LocationBuilder;

class ReplacedLocationTest : public test::InstallTest {};

TEST_F(ReplacedLocationTest, AnOpenCopyKeepsReadingItsOwnFiles) {
  installLocation(LocationBuilder().name("alpha").version(1, 2020).listing("Oldname", "Ann"), "alpha");
  auto registry = fresh();
  ASSERT_EQ(registry->openDatabaseName("alpha"), std::nullopt);
  auto old = registry->getDB();

  const fs::path work = ContactsDBController::getTempDirectoryPath() / "work";
  fs::create_directories(work);
  packageOf(LocationBuilder().name("alpha").version(2, 2021).listing("Newer", "Bob").listing("Zed", "Cy"), "alpha")
      .write(work / "alpha.pkg");
  ASSERT_EQ(DatabasePackageUnwrapper(work, ContactsDBController::getInstallDirectoryPath())
                .unwrap(work / "alpha.pkg", "alpha.pkg", "alpha", std::nullopt, true),
            std::nullopt);
  ASSERT_EQ(registry->installDatabases(false), 1);

  // The old copy's names load only now, after its files were replaced.
  auto record = old->getRecord(0);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->lastName(), "Oldname");
  EXPECT_EQ(record->firstName(), "Ann");
  EXPECT_EQ(old->getNumRecords(), 1);

  ASSERT_EQ(registry->openDatabaseName("alpha"), std::nullopt);
  EXPECT_EQ(registry->getDB()->getNumRecords(), 2);
  EXPECT_EQ(registry->getDB()->getRecord(0)->lastName(), "Newer");

  // The old copy waits until nothing reads it, and goes with a later install.
  const fs::path retired = ContactsDBController::getDataDirectoryPath() / "installing" / "retired";
  EXPECT_FALSE(fs::is_empty(retired));
  registry->installDatabases(false);
  EXPECT_FALSE(fs::is_empty(retired)) << "still open";
  old.reset();
  registry->installDatabases(false);
  EXPECT_TRUE(fs::is_empty(retired));
}

}  // namespace
}  // namespace kestrova
