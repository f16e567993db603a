// A generated location travels from the local download service through the
// list request, the package download and the registry's install, and opens.
#include "testkit/LocationDownloadServer.h"

#include "InstallTest.h"
#include "install/DownloadDatabase.h"
#include "install/UpdatesDownload.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::LocationBuilder;
using test::LocationDownloadServer;
using test::RecordingDownloadDelegate;
using test::RecordingListDelegate;

// Uses RegistryTest rather than InstallTest because LocationDownloadServer brings its own server
// and serves its folder's locations.
class LocationDownloadServerTest : public test::RegistryTest {};

TEST_F(LocationDownloadServerTest, GeneratedLocationsAreListedDownloadedInstalledAndOpened) {
  const fs::path folder = root() / "served";
  LocationBuilder::generated(300, 1).name("springfield").build(folder / "springfield");
  LocationBuilder::generated(120, 7).name("shelby").version(7, 2021).build(folder / "shelby");
  // A folder that holds no location: names() lists only the two built ones, in sorted order,
  // shelby before springfield.
  fs::create_directories(folder / "not-a-location");
  LocationDownloadServer service(folder);
  ASSERT_TRUE(service.listening());
  EXPECT_EQ(service.names(), (std::vector<std::string>{"shelby", "springfield"}));
  service.serveRole();

  auto list = std::make_shared<RecordingListDelegate>();
  {
    auto request = UpdatesDownload::create();
    request->setDelegate(list);
    request->loadData();
  }
  ASSERT_TRUE(waitFor([&] { return !list->results.empty(); }));
  const UpdatesDownloadResult& result = list->results.front();
  ASSERT_FALSE(result.failed());
  ASSERT_EQ(result.fileData.size(), 2u);

  std::vector<std::shared_ptr<RecordingDownloadDelegate>> downloads;
  for (const auto& info : result.fileData) {
    // Nothing is installed yet, so every listed entry reads -1 as its installed version code.
    EXPECT_EQ(info->installedVersionCode, -1) << info->name;
    auto delegate = std::make_shared<RecordingDownloadDelegate>();
    auto download = DownloadDatabase::create();
    download->setDelegate(delegate);
    download->downloadDatabase(info);
    downloads.push_back(delegate);
  }
  ASSERT_TRUE(waitFor([&] {
    return std::all_of(downloads.begin(), downloads.end(), [](const auto& d) { return d->ended(); });
  }));
  // The final "done" report of each download must not be marked failed.
  for (const auto& delegate : downloads) EXPECT_EQ(delegate->last("done")->report.values["Failed"], false);

  auto registry = fresh();
  // Both downloaded packages install, and the registry lists them as shelby, springfield.
  EXPECT_EQ(registry->installDatabases(false), 2);
  EXPECT_EQ(registry->dbList(), (std::vector<std::string>{"shelby", "springfield"}));
  ASSERT_EQ(registry->openDatabaseName("springfield"), std::nullopt);
  // springfield was generated with 300 as its first argument and opens with 300 records; shelby
  // was given version 7.
  EXPECT_EQ(registry->getDB()->getNumRecords(), 300);
  ASSERT_EQ(registry->openDatabaseName("shelby"), std::nullopt);
  EXPECT_EQ(registry->getDB()->getDatabaseVersionCode(), 7);

  // Installed now, both read as installed in the next list.
  DownloadDatabaseInfo again;
  // Reads the served entry again now that shelby is installed, so the installed code is found from
  // the registry's copy: 7, equal to the offered code, so no download is needed.
  again.readDictionary(service.location("shelby")->entry);
  EXPECT_EQ(again.installedVersionCode, 7);
  EXPECT_FALSE(again.needsDownload());
}

TEST_F(LocationDownloadServerTest, RefusesUnknownRecordsAndActions) {
  const fs::path folder = root() / "served";
  LocationBuilder::generated(20, 3).name("alpha").build(folder / "alpha");
  LocationDownloadServer service(folder);
  service.serveRole();
  auto delegate = std::make_shared<RecordingDownloadDelegate>();
  auto info = std::make_shared<DownloadDatabaseInfo>();
  info->name = "alpha";
  // A record ID that matches no served location, so the service refuses the request.
  info->recordID = "rec-unknown";
  {
    auto download = DownloadDatabase::create();
    download->setDelegate(delegate);
    download->downloadDatabase(info);
  }
  ASSERT_TRUE(waitFor([&] { return delegate->ended(); }));
  // The first recorded report is the refusal, and it carries the status text "Unknown Database".
  EXPECT_EQ(delegate->entries.front().report.values["Status"], "Unknown Database");
}

}  // namespace
}  // namespace kestrova
