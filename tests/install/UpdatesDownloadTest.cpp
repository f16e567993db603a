/*
 * Tests the updates list request: what it posts to the download service, and how it turns the
 * reply into a result. The result holds a dictionary of values and a list of parsed file data.
 * Each test sets how the loopback routes answer, then calls load() to run one request to its end
 * and checks the result's keys, failure state, message and entry order. The cases cover XML and
 * binary property lists, refusals, bodies that are no property list, and a server that cannot be
 * reached.
 */
#include "install/UpdatesDownload.h"

#include "InstallTest.h"
#include "install/DownloadService.h"
#include "platform/foundation/Device.h"

#include <string>

namespace kestrova {
namespace {

using json = nlohmann::json;
using test::DownloadServiceRoutes;
using test::LoopbackServer;
using test::RecordingListDelegate;
using Format = DownloadServiceRoutes::Format;

class UpdatesDownloadTest : public test::InstallTest {
 protected:
  // Posts the list request without keeping the request; waits for its result.
  UpdatesDownloadResult load() {
    // The delegate is held here by a shared pointer, so it outlives the request and keeps every
    // result the request reports.
    auto delegate = std::make_shared<RecordingListDelegate>();
    {
      // Only the delegate outlives this block, so the wait below succeeds only if the request
      // finishes without a reference held by the caller.
      auto request = UpdatesDownload::create();
      request->setDelegate(delegate);
      request->loadData();
    }
    EXPECT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
    // Draining after the first result lets a second, stray result arrive before the count is
    // checked.
    drain();
    EXPECT_EQ(delegate->results.size(), 1u);
    // With no result, a default result is returned, so the caller's checks fail instead of reading
    // front() of an empty vector.
    return delegate->results.empty() ? UpdatesDownloadResult{} : delegate->results.front();
  }

  // nlohmann::json keeps object keys sorted, so the names come back in alphabetical order, as both
  // expected lists are written.
  static std::vector<std::string> keys(const json& values) {
    std::vector<std::string> names;
    for (const auto& item : values.items()) names.push_back(item.key());
    return names;
  }
  static const std::vector<std::string>& answeredKeys() {
    // The six keys of any answered reply, whether it was accepted or refused.
    static const std::vector<std::string> names = {"Failed",         "FileData",      "FileSpecs",
                                                   "Message",        "PopupFrequency", "PopupInterval"};
    return names;
  }
  static const std::vector<std::string>& unreachableKeys() {
    // The four keys given when no reply arrives: "FileInfo" takes the place of "FileData", and
    // there are no popup keys.
    static const std::vector<std::string> names = {"Failed", "FileInfo", "FileSpecs", "Message"};
    return names;
  }
};

TEST_F(UpdatesDownloadTest, PostsTheListActionToTheDownloadService) {
  routes().answerList(DownloadServiceRoutes::listReply(json::array()));
  load();
  const auto requests = routes().requestsFor("list");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/quillary/updatesplist");
  EXPECT_EQ(requests[0].form, (LoopbackServer::Fields{{"action", "list"},
                                                      {"os", "iphone"},
                                                      {"osversion", "17.0"},
                                                      {"app_name", "Kestrova"},
                                                      {"app_version", "2.30"}}));

  // A simulator model selects another path on the same service, checked on the last request the
  // server saw.
  DeviceInfo simulator;
  simulator.model = "iPhone Simulator";
  Device::set(simulator);
  load();
  EXPECT_EQ(server().requests().back().path, "/api/downloads/updatesplist");
}

TEST_F(UpdatesDownloadTest, KeepsDatabaseEntriesInReplyOrderAndSortsTheirData) {
  // Marks "installed" as installed, so its parsed data gets an installed version code (100 below)
  // beside the offered 101.
  installLocation(location("installed"), "installed");
  json other = DownloadServiceRoutes::entry("feed", "Feed", 1, 2024);
  other["TYPE"] = "feed";
  json tooNew = DownloadServiceRoutes::entry("future", "Future", 1, 2024);
  tooNew["MINVERSION"] = "9.5";
  // The feed-typed entry and the bare string should be dropped; the entry needing version 9.5
  // should stay.
  const json files = json::array({DownloadServiceRoutes::entry("zulu", "zulu", 1, 2024), other, tooNew,
                                  DownloadServiceRoutes::entry("installed", "Installed", 101, 2024, true),
                                  DownloadServiceRoutes::entry("alpha", "Alpha", 1, 2024), "not an entry"});
  // The same entries served in both formats must give the same result.
  for (const Format format : {Format::Xml, Format::Binary}) {
    // The 3600 and 5 passed here come back as PopupInterval and PopupFrequency.
    routes().answerList(DownloadServiceRoutes::listReply(files, 3600, 5), format);
    const UpdatesDownloadResult result = load();
    EXPECT_EQ(keys(result.values), answeredKeys());
    EXPECT_FALSE(result.failed());
    EXPECT_TRUE(result.values["Message"].is_null());
    EXPECT_EQ(result.values["PopupInterval"], 3600);
    EXPECT_EQ(result.values["PopupFrequency"], 5);

    std::vector<std::string> fileSpecNames, data, mirrored;
    for (const auto& fileSpec : result.values["FileSpecs"]) fileSpecNames.push_back(fileSpec["NAME"]);
    for (const auto& info : result.fileData) data.push_back(info->name);
    for (const auto& info : result.values["FileData"]) mirrored.push_back(info["NAME"]);
    // FileSpecs keeps the reply order, without the feed entry and the string.
    EXPECT_EQ(fileSpecNames, (std::vector<std::string>{"zulu", "future", "installed", "alpha"}));
    // fileData is reordered: the installed entry first, then alpha and zulu, and the entry needing
    // 9.5 last.
    EXPECT_EQ(data, (std::vector<std::string>{"installed", "alpha", "zulu", "future"}));
    EXPECT_EQ(mirrored, data);
    EXPECT_EQ(result.values["FileSpecs"][2]["VERSION"], "101");  // as received
    EXPECT_EQ(result.fileData[0]->installedVersionCode, 100);
  }
}

TEST_F(UpdatesDownloadTest, ARefusalKeepsNothingAndCarriesItsMessage) {
  // A refusal still yields all six keys, with an empty FileSpecs and -1 for both popup values.
  routes().answerList(DownloadServiceRoutes::refusal(3, std::nullopt, "Service closed"));
  UpdatesDownloadResult result = load();
  EXPECT_EQ(keys(result.values), answeredKeys());
  EXPECT_TRUE(result.failed());
  EXPECT_EQ(result.values["Message"], "Service closed");
  EXPECT_EQ(result.values["FileSpecs"], json::array());
  EXPECT_EQ(result.values["PopupInterval"], -1);
  EXPECT_EQ(result.values["PopupFrequency"], -1);

  // Without a message, "Message" is still present but null.
  routes().answerList(DownloadServiceRoutes::refusal(1, std::nullopt, std::nullopt));
  result = load();
  ASSERT_TRUE(result.values.contains("Message"));
  EXPECT_TRUE(result.values["Message"].is_null());
}

TEST_F(UpdatesDownloadTest, AReplyThatIsNoPropertyListIsAFailure) {
  // HTML, an empty body and a property list whose root is an array all fail with the same
  // invalid-reply message.
  for (const char* body : {"<html>Bad gateway</html>", "", "<plist><array/></plist>"}) {
    routes().answerListRaw(LoopbackServer::Reply::with(200, body));
    const UpdatesDownloadResult result = load();
    EXPECT_TRUE(result.failed()) << body;
    EXPECT_EQ(result.values["Message"], UpdatesDownload::kInvalidReplyMessage);
    EXPECT_TRUE(result.fileData.empty());
    EXPECT_EQ(result.values["PopupInterval"], -1);
  }
  // A dictionary without "FILES" is an empty list.
  routes().answerList({{"STATUSCODE", 0}});
  const UpdatesDownloadResult empty = load();
  EXPECT_FALSE(empty.failed());
  EXPECT_TRUE(empty.fileData.empty());
  // An accepted reply without popup values gives 0, not the -1 of a failure.
  EXPECT_EQ(empty.values["PopupInterval"], 0);
}

TEST_F(UpdatesDownloadTest, AnUnreachableServiceGivesTheFourKeyResult) {
  const auto expectUnreachable = [&] {
    const UpdatesDownloadResult result = load();
    EXPECT_EQ(keys(result.values), unreachableKeys());
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.values["FileInfo"].is_null());
    EXPECT_TRUE(result.values["FileSpecs"].is_null());
    EXPECT_EQ(result.values["Message"], "Error: Failed to connect to Server");
  };
  // A 500 status is treated the same as no server at all.
  routes().answerListRaw(LoopbackServer::Reply::with(500, "down"));
  expectUnreachable();
  EXPECT_TRUE(logged("Currently in requestFailed method of UpdatesDownload class"));

  // Copies the shared configuration, points the download service at an unused port (both port and
  // testPort), and installs the copy.
  auto configuration = std::make_shared<ServerConfiguration>(*ServerConfiguration::shared());
  ServerRoleSettings unused = server().roleSettings();
  unused.port = unused.testPort = LoopbackServer::unusedPort();
  configuration->setSettings(ServerRole::DownloadService, unused);
  ServerConfiguration::install(configuration);
  expectUnreachable();

  // Plain http leaves this machine only for loopback test servers: another
  // host is asked over https at the same port.
  ServerRoleSettings plain = server().roleSettings();
  plain.host = plain.testHost = "downloads.example.invalid";
  configuration->setSettings(ServerRole::DownloadService, plain);
  // urlFor only builds the address, so this host is never contacted.
  EXPECT_EQ(DownloadService::client().urlFor(DownloadService::kListPath),
            "https://downloads.example.invalid:" + std::to_string(plain.port) + "/quillary/updatesplist");
}

}  // namespace
}  // namespace kestrova
