// Installing downloaded locations, saving the order and the derived files, as
// the registry does them.
#include "engine/ContactsDBController.h"

#include "engine/CallerIdUtil.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/CallDirectoryManager.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/RegistryTest.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::BannerRow;
using test::BuiltListing;
using test::LocationBuilder;
using Names = std::vector<std::string>;
using json = nlohmann::json;

// A location whose one listing has `listingId` and one banner.
LocationBuilder location(const std::string& name, int32_t listingId) {
  // Listing and banner both take the id passed in, so two locations built with the same number
  // share a listing id, as alpha and charlie do in the first test.
  BuiltListing listing;
  listing.listingDbId = listingId;
  listing.lastName = "Adams";
  BannerRow banner;
  banner.id = static_cast<uint32_t>(listingId);
  banner.dbId = 0;
  banner.showValue = 1;
  return std::move(LocationBuilder().name(name).listing(listing).banner(banner));
}

class ContactsDBControllerInstallTest : public test::RegistryTest {
 protected:
  // Builds the location in the install folder, where installDatabases looks for pending downloads,
  // under the folder name `name`.
  static void download(const LocationBuilder& builder, const std::string& name) {
    builder.build(ContactsDBController::getInstallDirectoryPath() / name);
  }
  // Builds the location straight into its final data folder, as if installed earlier, so fresh()
  // lists it without any install step.
  static void installed(const LocationBuilder& builder, const std::string& name) {
    builder.build(ContactsDBController::getFilePath(name));
  }
  // The shared recording client keeps, in order, the options the registry sends, which the tests
  // compare whole.
  static std::shared_ptr<test::RecordingAdClient> adClient() { return test::RecordingAdClient::shared(); }
  // Returns null JSON when the file cannot be read and, because parse is called with exceptions
  // off, a discarded value when the bytes are not JSON.
  static json bannerFile() {
    std::string bytes;
    if (!FileLocations::readFile(ContactsDBController::getSmartBannerDatabasesDefaultFilePath(), bytes)) return nullptr;
    return json::parse(bytes, nullptr, false);
  }
  // nullopt tells "no order file written" apart from a file that holds an order, whose bytes are
  // read as a property list.
  static std::optional<json> savedOrder() {
    std::string bytes;
    if (!FileLocations::readFile(ContactsDBController::getListOrderFilePath(), bytes)) return std::nullopt;
    return PropertyList::parse(bytes);
  }
};

TEST_F(ContactsDBControllerInstallTest, InstallMovesDownloadsAndRebuildsTheDerivedFiles) {
  // alpha exists before the registry is made, while bravo and charlie are only downloaded
  // afterwards, so the install has to add both.
  installed(location("alpha", 10), "alpha");
  auto registry = fresh();
  download(location("bravo", 20), "bravo");
  download(location("charlie", 10), "charlie");

  // The result counts the installed downloads, and the new locations follow the one already
  // present.
  EXPECT_EQ(registry->installDatabases(false), 2);
  EXPECT_EQ(registry->dbList(), (Names{"alpha", "bravo", "charlie"}));
  // The listing-id index now knows the new locations.
  EXPECT_EQ(registry->getDatabaseForListingId(20), "bravo");
  // alpha and charlie both hold listing id 10, and naming charlie as the second argument yields
  // charlie among them.
  EXPECT_EQ(registry->getDatabaseForListingId(10, "charlie"), "charlie");
  // The default smart-banner file holds every location's banner.
  const json adverts = bannerFile()["DATA"]["BANNERAD"];
  // There is one banner per location, three in all, in list order, and bravo's entry at index 1
  // carries its own name as its category.
  ASSERT_EQ(adverts.size(), 3u);
  EXPECT_EQ(adverts[1]["CATEGORIES"], json::array({"bravo"}));
  // The ad client learns the file's path, then that the data changed.
  const std::vector<json> expected = {
      {{"databaseBannersFilePath", ContactsDBController::getSmartBannerDatabasesDefaultFilePath().string()}},
      {{"notifyAppDataChange", true}}};
  // The comparison is of the whole sequence: exactly two messages, the path before the change
  // notice.
  EXPECT_EQ(adClient()->options, expected);
}

TEST_F(ContactsDBControllerInstallTest, NothingToInstallChangesNothing) {
  installed(location("alpha", 10), "alpha");
  auto registry = fresh();
  // Even with true, which in the caller-ID test triggers a rebuild, an empty install folder
  // returns 0, writes neither derived file and sends the ad client nothing.
  EXPECT_EQ(registry->installDatabases(true), 0);
  EXPECT_FALSE(fs::exists(registry->getListingDbIdToDbIndex().getListingDbIndexPath()));
  EXPECT_FALSE(fs::exists(ContactsDBController::getSmartBannerDatabasesDefaultFilePath()));
  EXPECT_TRUE(adClient()->options.empty());
}

TEST_F(ContactsDBControllerInstallTest, ReinstalledLocationKeepsItsPlace) {
  installed(location("alpha", 10), "alpha");
  installed(location("bravo", 20), "bravo");
  auto registry = fresh();
  // The swap puts bravo first, and saving it now lets the reinstall below be checked against the
  // saved order.
  registry->exchangeDatabaseAtIndex(1, 0);
  registry->saveListOrder(false);
  // The download replaces alpha under the same name, with a new listing id and version.
  download(location("alpha", 30).version(200, 2025), "alpha");

  // One install, and alpha keeps its saved second place rather than being placed anew.
  EXPECT_EQ(registry->installDatabases(false), 1);
  EXPECT_EQ(registry->dbList(), (Names{"bravo", "alpha"}));
  EXPECT_EQ(registry->getDatabaseForListingId(30), "alpha");
  // Listing id 10 has left the index, so the index is rebuilt from the replaced data, not merged
  // with the old entries.
  EXPECT_EQ(registry->getDatabaseForListingId(10), std::nullopt);
  EXPECT_EQ(ListingDB::getDatabaseInfo(ContactsDBController::getFilePath("alpha"))["VersionCode"], 200);
}

TEST_F(ContactsDBControllerInstallTest, SavesTheOrderOnlyWhenItChanged) {
  installed(location("alpha", 10), "alpha");
  installed(location("bravo", 20), "bravo");
  auto registry = fresh();
  // With the order unchanged, saveListOrder(true) writes no file at all.
  registry->saveListOrder(true);
  EXPECT_EQ(savedOrder(), std::nullopt);

  registry->exchangeDatabaseAtIndex(0, 1);
  ASSERT_TRUE(registry->isListChanged());
  registry->saveListOrder(false);
  // After a change, the file holds the new order as an array, the changed flag clears, and a fresh
  // registry reads that order back.
  EXPECT_EQ(savedOrder(), (json{"bravo", "alpha"}));
  EXPECT_FALSE(registry->isListChanged());
  EXPECT_EQ(fresh()->dbList(), (Names{"bravo", "alpha"}));
}

TEST_F(ContactsDBControllerInstallTest, FailedOrderWriteIsLoggedAndTriedAgain) {
  installed(location("alpha", 10), "alpha");
  installed(location("bravo", 20), "bravo");
  auto registry = fresh();
  registry->exchangeDatabaseAtIndex(0, 1);
  const fs::path file = ContactsDBController::getListOrderFilePath();
  // Writing a file inside the order path makes the path a folder, so the save cannot put its file
  // there.
  test::LocationFileWriter::writeRaw(file / "occupied", "x");  // a folder where the file belongs

  registry->saveListOrder(false);
  // A failed write leaves the changed flag set, which is what lets the next saveListOrder try
  // again.
  EXPECT_TRUE(registry->isListChanged());
  EXPECT_TRUE(logged("Cannot save the order of locations"));

  fs::remove_all(file);
  registry->saveListOrder(false);
  EXPECT_FALSE(registry->isListChanged());
  EXPECT_EQ(savedOrder(), (json{"bravo", "alpha"}));
}

TEST_F(ContactsDBControllerInstallTest, StartUpBuildsMissingFilesAndTellsTheAdClientWhereTheBannersAre) {
  installed(location("alpha", 10), "alpha");
  auto registry = fresh();
  // Both derived files are absent here, so these calls, made as at start-up, must create them.
  registry->createListingIdToDatabaseIndex(false);
  registry->createDatabasesDefaultSmartBannerJSONFile(false, true);
  EXPECT_EQ(registry->getDatabaseForListingId(10), "alpha");
  EXPECT_EQ(bannerFile()["DATA"]["BANNERAD"].size(), 1u);
  // Present files are left alone; the ad client is still told the path.
  adClient()->options.clear();
  registry->createDatabasesDefaultSmartBannerJSONFile(false, true);
  EXPECT_EQ(adClient()->options.size(), 1u);
}

TEST_F(ContactsDBControllerInstallTest, CallerIdListIsRebuiltOnlyWhenAskedAndSomethingChanged) {
  installed(location("alpha", 10), "alpha");
  installed(location("bravo", 20), "bravo");
  // The caller-ID list path is optional, and the test cannot run without one.
  const auto listPath = CallerIdUtil::getCallerIdFilePath();
  ASSERT_TRUE(listPath);
  // Resetting the shared manager clears earlier reload requests, so the count at the end covers
  // only these steps.
  CallDirectoryManager::shared().reset();
  struct Step {
    const char* what;
    std::function<void(ContactsDBController&)> run;
    bool rebuilt;
  };
  // The steps run in order on one registry. Each swap flips the two first locations back, and each
  // install adds a location with a new listing id.
  const std::vector<Step> steps = {
      {"order unchanged", [](ContactsDBController& r) { r.saveListOrder(true); }, false},
      {"order changed, not asked",
       [](ContactsDBController& r) {
         r.exchangeDatabaseAtIndex(0, 1);
         r.saveListOrder(false);
       },
       false},
      {"order changed and asked",
       [](ContactsDBController& r) {
         r.exchangeDatabaseAtIndex(0, 1);
         r.saveListOrder(true);
       },
       true},
      {"install, not asked",
       [](ContactsDBController& r) {
         download(location("charlie", 30), "charlie");
         r.installDatabases(false);
       },
       false},
      {"install and asked",
       [](ContactsDBController& r) {
         download(location("delta", 40), "delta");
         r.installDatabases(true);
       },
       true},
  };
  auto registry = fresh();
  for (const Step& step : steps) {
    // Deleting the list before each step means its presence afterwards can only come from that
    // step.
    fs::remove(*listPath);
    step.run(*registry);
    // The rebuild runs on the caller-ID queue, and waiting for it keeps the check from racing the
    // write.
    registry->getCallerIdOperationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(fs::exists(*listPath), step.rebuilt) << step.what;
  }
  // Only the two rebuilding steps ask the call directory to reload, one request each.
  EXPECT_EQ(CallDirectoryManager::shared().reloadRequests().size(), 2u);
  // Reset again so that later tests start from an empty request list.
  CallDirectoryManager::shared().reset();
}

}  // namespace
}  // namespace kestrova
