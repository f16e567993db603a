/*
 * Tests LoginInfoDownload, which posts a session token with device details to the login-status
 * endpoint and reports one JSON result to its delegate. When a token is given, every result
 * carries `Failed`, `Message` and the echoed `SessionLoginToken`; only successes add
 * `LoginStatus`. `ask` starts a request and drops the test's own reference to the object. It then
 * checks that the pending call keeps the object alive and waits for the single report.
 */
#include "platform/foundation/Device.h"
#include "platform/net/ServerConfiguration.h"
#include "shell/LoginInfoDownload.h"
#include "testkit/LoopbackServer.h"
#include "testkit/NestedJson.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kestrova {
// Named after the file: a unity build compiles it together with other tests.
namespace login_info_download_test {

using test::LoopbackServer;

constexpr const char* kToken = "0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5D";

// Keeps every report, so a second call to the delegate shows up as a size above one.
class RecordingDelegate : public LoginInfoDownloadDelegate {
 public:
  void loginInfoRequestDone(const nlohmann::json& result) override { results.push_back(result); }
  std::vector<nlohmann::json> results;
};

class LoginInfoDownloadTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    server_.serveRole(ServerRole::AccountService);
  }

  // Asks about kToken with the server answering `reply`, and waits for the report.
  nlohmann::json ask(LoopbackServer::Reply reply) {
    server_.answer(LoginInfoDownload::kPath, std::move(reply));
    auto delegate = std::make_shared<RecordingDelegate>();
    auto request = LoginInfoDownload::make();
    request->setDelegate(delegate);
    request->downloadLoginInfo(std::string(kToken));
    // A weak pointer lets the test watch the request's lifetime without keeping it alive.
    std::weak_ptr<LoginInfoDownload> alive = request;
    request.reset();  // the pending call keeps it
    EXPECT_FALSE(alive.expired());
    EXPECT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
    drain();
    EXPECT_EQ(delegate->results.size(), 1u);
    // Returns null JSON when no report came; by then the expectations above have already failed.
    return delegate->results.empty() ? nlohmann::json() : delegate->results.front();
  }

  LoopbackServer server_;
};

TEST_F(LoginInfoDownloadTest, StatusTable) {
  struct Case {
    int status;
    std::string body;
    bool failed;
    bool loggedIn;
  };
  // Only a JSON object body counts. Its loginSessionStatus is true for boolean true or a nonzero
  // number such as 1 or 2.5, and false for 0, false, a string, null or no member. An array, a bare
  // value, non-JSON, the nested body, an empty body and a 500 all fail.
  const Case cases[] = {
      {200, R"({"loginSessionStatus": true})", false, true},
      {200, R"({"loginSessionStatus": 1})", false, true},
      {200, R"({"loginSessionStatus": 2.5})", false, true},
      {200, R"({"loginSessionStatus": 0})", false, false},
      {200, R"({"loginSessionStatus": false})", false, false},
      {200, R"({"loginSessionStatus": "true"})", false, false},
      {200, R"({"loginSessionStatus": null})", false, false},
      {200, R"({"other": 1})", false, false},
      {200, R"([{"loginSessionStatus": true}])", true, false},
      {200, "true", true, false},
      {200, "<html>not json</html>", true, false},
      {200, test::NestedJson::withNestedMember({{"loginSessionStatus", true}}), true, false},
      {200, "", true, false},
      {500, R"({"loginSessionStatus": true})", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body.substr(0, 60));
    const auto result = ask(LoopbackServer::Reply::with(c.status, c.body).type("application/json"));
    EXPECT_EQ(result["Failed"], c.failed);
    EXPECT_EQ(result["SessionLoginToken"], kToken);
    if (c.failed) {
      EXPECT_FALSE(result.contains("LoginStatus"));
      EXPECT_TRUE(result["Message"].is_string());
      EXPECT_FALSE(result["Message"].get<std::string>().empty());
    } else {
      EXPECT_EQ(result["LoginStatus"], c.loggedIn);
      EXPECT_EQ(result["Message"], "");
    }
  }
  // The failure is logged, and no log line may contain the token's leading characters.
  EXPECT_TRUE(logged("Failure posting session login token to server!"));
  for (const auto& line : logLines()) EXPECT_EQ(line.find("0A1B2C3D"), std::string::npos) << line;
}

TEST_F(LoginInfoDownloadTest, PostsTheFormFields) {
  auto info = Device::current();
  // Device values are fixed so the posted form can be compared exactly; the advertising identifier
  // is expected back in upper case.
  info.advertisingIdentifier = "6d0e4f2a-1b3c-4d5e-8f90-a1b2c3d4e5f6";
  info.displayName = "Kestrova";
  info.shortVersion = "2.30";
  info.systemVersion = "17.2";
  Device::set(info);
  ask(LoopbackServer::Reply::with(200, R"({"loginSessionStatus": true})"));
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/registration/gettoken");
  const LoopbackServer::Fields expected = {
      {"app_name", "Kestrova"},  {"app_version", "2.30"},
      {"os", "iphone"},          {"osversion", "17.2"},
      {"advertiserId", "6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F6"},
      {"sessionToken", kToken},
  };
  EXPECT_EQ(requests[0].form, expected);
}

TEST_F(LoginInfoDownloadTest, MissingTokenFailsAtOnceWithoutARequest) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto request = LoginInfoDownload::make();
  request->setDelegate(delegate);
  request->downloadLoginInfo(std::nullopt);
  // With no token, the delegate is called at once, inside downloadLoginInfo, without
  // SessionLoginToken; draining afterwards shows no second report and no request.
  ASSERT_EQ(delegate->results.size(), 1u);
  EXPECT_EQ(delegate->results[0],
            (nlohmann::json{{"Failed", true}, {"Message", "No session token specified, did not post request"}}));
  EXPECT_TRUE(request->failed());
  EXPECT_EQ(request->failedMessage(), "No session token specified, did not post request");
  drain();
  EXPECT_EQ(delegate->results.size(), 1u);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(LoginInfoDownloadTest, ConnectionFailureCarriesTheClientsError) {
  // A copy of the shared configuration points the account service at an unused port, so the
  // connection fails and the client's error becomes both the report's Message and failedMessage.
  auto configuration = std::make_shared<ServerConfiguration>(*ServerConfiguration::shared());
  auto settings = server_.roleSettings();
  settings.port = settings.testPort = LoopbackServer::unusedPort();
  configuration->setSettings(ServerRole::AccountService, settings);
  ServerConfiguration::install(configuration);
  auto delegate = std::make_shared<RecordingDelegate>();
  auto request = LoginInfoDownload::make();
  request->setDelegate(delegate);
  request->downloadLoginInfo(std::string(kToken));
  ASSERT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
  EXPECT_EQ(delegate->results[0]["Failed"], true);
  EXPECT_TRUE(request->failed());
  EXPECT_FALSE(request->failedMessage().empty());
  EXPECT_EQ(delegate->results[0]["Message"], request->failedMessage());
}

TEST_F(LoginInfoDownloadTest, SimulatorAsksTheTestHost) {
  LoopbackServer testHost;
  testHost.answer(LoginInfoDownload::kPath, LoopbackServer::Reply::with(200, R"({"loginSessionStatus": 1})"));
  auto configuration = std::make_shared<ServerConfiguration>(*ServerConfiguration::shared());
  auto settings = server_.roleSettings();
  settings.testPort = testHost.port();
  configuration->setSettings(ServerRole::AccountService, settings);
  ServerConfiguration::install(configuration);
  // With the simulator model the request goes to the role's testPort, here a second loopback
  // server, and the main server sees nothing.
  auto info = Device::current();
  info.model = "iPhone Simulator";
  Device::set(info);

  auto delegate = std::make_shared<RecordingDelegate>();
  auto request = LoginInfoDownload::make();
  request->setDelegate(delegate);
  request->downloadLoginInfo(std::string(kToken));
  ASSERT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
  EXPECT_EQ(delegate->results[0]["LoginStatus"], true);
  EXPECT_EQ(testHost.requests().size(), 1u);
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace login_info_download_test
}  // namespace kestrova
