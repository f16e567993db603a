// Several packages arrive at once: the HTTP client writes each on its own
// thread while the main thread reports progress and unwraps the finished ones.
#include "install/DownloadDatabase.h"

#include "InstallTest.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using test::DownloadServiceRoutes;
using test::LoopbackServer;
using test::RecordingDownloadDelegate;

class DownloadDatabaseThreadsTest : public test::InstallTest {};

TEST_F(DownloadDatabaseThreadsTest, DownloadsOfSeveralLocationsRunTogether) {
  const std::vector<std::string> names = {"alpha", "bravo", "charlie", "delta"};
  json files = json::array();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    json entry = DownloadServiceRoutes::entry(name, "Town " + name, 100, 2024);
    const auto serving = i % 2 == 0 ? DownloadServiceRoutes::Serving::WithLength
                                    : DownloadServiceRoutes::Serving::WithoutLength;
    entry["LINK"] = routes().servePackage(
        name + ".pkg", packageOf(test::LocationBuilder::generated(400 + 100 * i, static_cast<uint32_t>(i)).name(name), name)
                           .bytes(),
        serving);
    files.push_back(entry);
  }
  server().route("/quillary/updatesplist", [files](const LoopbackServer::Request& request) {
    json reply = DownloadServiceRoutes::refusal(2, "Unknown", "Unknown");
    for (const auto& entry : files) {
      if (entry["RECORDID"] == request.field("recordID").value_or("")) reply = DownloadServiceRoutes::listReply(json::array({entry}));
    }
    return LoopbackServer::Reply::with(200, DownloadServiceRoutes::encode(reply, PropertyList::Format::Xml));
  });

  std::vector<std::shared_ptr<RecordingDownloadDelegate>> delegates;
  for (const auto& entry : files) {
    auto info = std::make_shared<DownloadDatabaseInfo>();
    info->readDictionary(entry);
    auto delegate = std::make_shared<RecordingDownloadDelegate>();
    auto download = DownloadDatabase::create();
    download->setDelegate(delegate);
    download->downloadDatabase(info);
    delegates.push_back(delegate);
  }
  ASSERT_TRUE(waitFor([&] {
    return std::all_of(delegates.begin(), delegates.end(), [](const auto& d) { return d->ended(); });
  }));
  for (size_t i = 0; i < names.size(); ++i) {
    const auto& delegate = *delegates[i];
    ASSERT_NE(delegate.last("done"), nullptr) << names[i];
    EXPECT_EQ(delegate.last("done")->report.values["Failed"], false) << names[i];
    const auto& progress = delegate.last("progress")->report.values;
    EXPECT_EQ(progress["BytesRead"], progress["BytesExpected"]) << names[i];
  }
  auto registry = fresh();
  EXPECT_EQ(registry->installDatabases(false), 4);
  for (const auto& name : names) EXPECT_EQ(registry->openDatabaseName(name), std::nullopt) << name;
}

}  // namespace
}  // namespace kestrova
