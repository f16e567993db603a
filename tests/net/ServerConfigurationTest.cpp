/*
 * Tests how a server configuration turns each role into an address: its built-in defaults, the
 * switch to a role's test host on the simulator model, a JSON file that overrides only the fields
 * it names and skips invalid ones with a log line, and the rule that plain http is kept only for
 * loopback hosts. The fixture sets the device model through Device::set. It also clears the
 * installed configuration after each test, so the next call to ServerConfiguration::shared() reads
 * that test's own file. The last test checks the host name check on its own, with no fixture.
 */
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/net/ServerConfiguration.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

class ServerConfigurationTest : public test::PlatformTest {
 protected:
  // Installing nullptr drops whatever configuration this test loaded or installed, so it cannot
  // carry over into the next test.
  void TearDown() override {
    ServerConfiguration::install(nullptr);
    PlatformTest::TearDown();
  }

  // Replaces the device info with one that carries only this model. Calling it with the simulator
  // model makes address() prefer a role's test host.
  void useModel(const std::string& model) {
    DeviceInfo info;
    info.model = model;
    Device::set(info);
  }
};

// A default-constructed configuration, with no file read, gives the built-in address for each role
// and port.
TEST_F(ServerConfigurationTest, DefaultsKeepThePortsAndPreferHttps) {
  ServerConfiguration configuration;
  struct Case {
    ServerRole role;
    ServerPort port;
    std::string url;
  };
  // Each row traces role and port to a URL with the path appended. ProductWebHost shows how the
  // port is chosen: Service gives :8811, while Site gives no port at all. TrackerEndpoint and
  // HelpDesk show no port for Service either.
  const Case cases[] = {
      {ServerRole::AccountService, ServerPort::Service, "https://accounts.kestrova.invalid:8803/registration/gettoken"},
      {ServerRole::DownloadService, ServerPort::Service, "https://api.kestrova.invalid:8812/registration/gettoken"},
      {ServerRole::ApiHost, ServerPort::Service, "https://api.kestrova.invalid:8812/registration/gettoken"},
      {ServerRole::AdServer, ServerPort::Service, "https://ads.kestrova.invalid:8811/registration/gettoken"},
      {ServerRole::ProductWebHost, ServerPort::Service, "https://www.kestrova.invalid:8811/registration/gettoken"},
      {ServerRole::ProductWebHost, ServerPort::Site, "https://www.kestrova.invalid/registration/gettoken"},
      {ServerRole::TrackerEndpoint, ServerPort::Service, "https://tracker.kestrova.invalid/registration/gettoken"},
      {ServerRole::HelpDesk, ServerPort::Service, "https://support.kestrova.invalid/registration/gettoken"},
  };
  for (const auto& c : cases) {
    // On failure, the role's key is printed, so a bad row can be told from the others.
    EXPECT_EQ(configuration.address(c.role, c.port).url("/registration/gettoken"), c.url)
        << ServerConfiguration::key(c.role);
  }
}

// With no model set, AdServer goes to its production host. After the simulator model is set, it
// goes to its test host on the same port 8811. DownloadService moves to a test host with no port.
// ApiHost has no test host and stays put. HostChoice::Production overrides the model choice.
TEST_F(ServerConfigurationTest, SimulatorUsesTheTestHostUnlessTheCallerAsksForProduction) {
  ServerConfiguration configuration;
  EXPECT_EQ(configuration.address(ServerRole::AdServer).host, "ads.kestrova.invalid");
  useModel("iPhone Simulator");
  EXPECT_EQ(configuration.address(ServerRole::AdServer).url(), "https://ads-test.kestrova.invalid:8811");
  EXPECT_EQ(configuration.address(ServerRole::DownloadService).url(), "https://dev.kestrova.invalid");
  EXPECT_EQ(configuration.address(ServerRole::ApiHost).url(), "https://api.kestrova.invalid:8812") << "no test host";
  EXPECT_EQ(configuration.address(ServerRole::ProductWebHost, ServerPort::Site, HostChoice::Production).url(),
            "https://www.kestrova.invalid");
}

TEST_F(ServerConfigurationTest, FileOverridesWhatItNamesAndSkipsWhatIsInvalid) {
  // trackerEndpoint takes the file's scheme, host and port, but its testHost "bad/host" is
  // invalid, so the default test host stays. adServer keeps its new host, but port 70000 is out of
  // range and ftp is not kept, so the result is https at the default 8811. helpDesk is not an
  // object and unknownRole names no role, so neither changes anything.
  ASSERT_TRUE(FileLocations::writeAtomically(ServerConfiguration::defaultFile(), R"({
    "trackerEndpoint": {"scheme": "http", "host": "127.0.0.1", "port": 8080, "testHost": "bad/host"},
    "accountService": {"testHost": ""},
    "adServer": {"host": "ads.example.org", "port": 70000, "scheme": "ftp"},
    "helpDesk": "not an object",
    "unknownRole": {"host": "x"}
  })"));
  const auto configuration = ServerConfiguration::shared();
  EXPECT_EQ(configuration->address(ServerRole::TrackerEndpoint).url("/api/tracker/"), "http://127.0.0.1:8080/api/tracker/");
  EXPECT_EQ(configuration->settings(ServerRole::TrackerEndpoint).testHost, "tracker-test.kestrova.invalid");
  EXPECT_EQ(configuration->address(ServerRole::AdServer).url(), "https://ads.example.org:8811");
  EXPECT_EQ(configuration->address(ServerRole::HelpDesk).host, "support.kestrova.invalid");
  // An explicitly empty testHost is accepted and replaces the default, rather than being skipped
  // as invalid.
  EXPECT_EQ(configuration->settings(ServerRole::AccountService).testHost, "") << "an empty test host turns it off";
  EXPECT_TRUE(logged("ignoring the invalid \"port\" of \"adServer\""));
  EXPECT_TRUE(logged("ignoring the invalid \"testHost\" of \"trackerEndpoint\""));
}

// Plain http never leaves the machine: every role, at its service and its
// site address, keeps http only for a loopback host and otherwise is reached
// over https at the same host and port.
TEST_F(ServerConfigurationTest, PlainHttpIsKeptOnlyForLoopbackHosts) {
  struct Case {
    const char* host;
    const char* scheme;
  };
  // The whole 127.x.x.x range counts as loopback. 127.0.0.1.example.org is a domain name and does
  // not, and neither does a documentation-range IPv4 address.
  const Case cases[] = {
      {"127.0.0.1", "http"},  {"127.8.9.1", "http"},       {"localhost", "http"},
      {"[::1]", "http"},      {"192.0.2.10", "https"},     {"api.example.org", "https"},
      {"[2001:db8::1]", "https"}, {"127.0.0.1.example.org", "https"},
  };
  ServerConfiguration configuration;
  for (size_t index = 0; index < kServerRoleCount; ++index) {
    const auto role = static_cast<ServerRole>(index);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(ServerConfiguration::key(role)) + " at " + c.host);
      // Every role gets the case's host, an empty test host, http for both schemes, 8080 for the
      // service ports and 8081 for the site port.
      configuration.setSettings(role, {c.host, "", "http", 8080, 8080, "http", 8081});
      const std::string origin = std::string(c.scheme) + "://" + c.host;
      // The port is always written here, whichever scheme wins, so only the scheme differs between
      // the cases.
      EXPECT_EQ(configuration.address(role).url("/path"), origin + ":8080/path");
      EXPECT_EQ(configuration.address(role, ServerPort::Site).url("/path"), origin + ":8081/path");
      EXPECT_EQ(configuration.address(role, ServerPort::Site, HostChoice::Production).url(), origin + ":8081");
    }
  }
  // The test host follows the same rule as the host it stands in for.
  useModel("iPhone Simulator");
  // The test host dev.example.org is not loopback, so on the simulator model it becomes https, and
  // the port stays written as :80 because 80 is not https's default. Asking for production keeps
  // the loopback host's http, and there :80 is dropped.
  configuration.setSettings(ServerRole::DownloadService, {"127.0.0.1", "dev.example.org", "http", 80, 80, "http", 80});
  EXPECT_EQ(configuration.address(ServerRole::DownloadService).url(), "https://dev.example.org:80");
  EXPECT_EQ(configuration.address(ServerRole::DownloadService, ServerPort::Site, HostChoice::Production).url(),
            "http://127.0.0.1");
}

// The turn to https is logged once for each scheme of a role it applies to,
// when the configuration is read, however often its addresses are asked for.
TEST_F(ServerConfigurationTest, EachSchemeTurnedToHttpsIsLoggedOnce) {
  // apiHost has both schemes http on a remote host, so it makes two turns. helpDesk's service
  // scheme is already https, so only its site scheme turns, one more. trackerEndpoint's host and
  // test host are both loopback, so it makes none. That gives three in all.
  ASSERT_TRUE(FileLocations::writeAtomically(ServerConfiguration::defaultFile(), R"({
    "apiHost": {"scheme": "http", "siteScheme": "http", "host": "api.example.org", "testHost": ""},
    "helpDesk": {"scheme": "https", "siteScheme": "http", "host": "192.0.2.10"},
    "trackerEndpoint": {"scheme": "http", "siteScheme": "http", "host": "127.0.0.1", "testHost": "localhost"}
  })"));
  const auto configuration = ServerConfiguration::shared();
  // Every role and port is looked up three times, to show the logging happens at reading and not
  // at each lookup.
  for (int i = 0; i < 3; ++i) {
    for (const auto port : {ServerPort::Service, ServerPort::Site}) {
      configuration->address(ServerRole::ApiHost, port);
      configuration->address(ServerRole::HelpDesk, port);
      configuration->address(ServerRole::TrackerEndpoint, port);
    }
  }
  // The total 3 is the sum of 2 for apiHost, 1 for helpDesk and 0 for trackerEndpoint.
  EXPECT_EQ(timesLogged("which is not a loopback host; using https"), 3u);
  EXPECT_EQ(timesLogged("the \"scheme\" of \"apiHost\" is plain http for api.example.org"), 1u);
  EXPECT_EQ(timesLogged("the \"siteScheme\" of \"apiHost\" is plain http for api.example.org"), 1u);
  EXPECT_EQ(timesLogged("the \"siteScheme\" of \"helpDesk\" is plain http for 192.0.2.10"), 1u);
}

// A role on this machine whose test host is another machine, named plain
// http, goes to that test host over https on the simulator model, and the
// log says so for each scheme it turns, naming the test host.
TEST_F(ServerConfigurationTest, ALoopbackRoleWithATestHostElsewhereLogsItsWarning) {
  // The model is set before shared() reads the file, so the test host is what gets checked and
  // logged.
  useModel("iPhone Simulator");
  ASSERT_TRUE(FileLocations::writeAtomically(ServerConfiguration::defaultFile(), R"({
    "downloadService": {"scheme": "http", "siteScheme": "http", "host": "127.0.0.1", "testHost": "dev.example.org",
                        "port": 8080, "testPort": 8443, "sitePort": 8081}
  })"));
  const auto configuration = ServerConfiguration::shared();
  // The service address uses testPort 8443 with the test host. The site address keeps sitePort
  // 8081. Both turn to https because dev.example.org is not loopback, even though the role's own
  // host is 127.0.0.1.
  EXPECT_EQ(configuration->address(ServerRole::DownloadService).url(), "https://dev.example.org:8443");
  EXPECT_EQ(configuration->address(ServerRole::DownloadService, ServerPort::Site).url(), "https://dev.example.org:8081");
  EXPECT_EQ(timesLogged("the \"scheme\" of \"downloadService\" is plain http for dev.example.org"), 1u);
  EXPECT_EQ(timesLogged("the \"siteScheme\" of \"downloadService\" is plain http for dev.example.org"), 1u);
}

// A missing file and a truncated JSON text both fall back to the default host. Only the truncated
// text is expected to log "not a JSON object".
TEST_F(ServerConfigurationTest, MalformedOrMissingFileGivesTheDefaults) {
  EXPECT_EQ(ServerConfiguration::load(root() / "absent.json")->address(ServerRole::ApiHost).host, "api.kestrova.invalid");
  ASSERT_TRUE(FileLocations::writeAtomically(root() / "bad.json", "{\"apiHost\": {\"host\": "));
  EXPECT_EQ(ServerConfiguration::load(root() / "bad.json")->address(ServerRole::ApiHost).host, "api.kestrova.invalid");
  EXPECT_TRUE(logged("not a JSON object"));
}

// Accepted hosts include a bracketed IPv6 literal. Rejected ones carry a path, user info, a port,
// a space, a leading hyphen, an unclosed bracket or a query, or are empty.
TEST(ServerHostTest, HostNamesAreCheckedBeforeUse) {
  for (const char* good : {"api.example.org", "127.0.0.1", "[::1]", "a-b.c"}) EXPECT_TRUE(ServerConfiguration::isValidHost(good)) << good;
  for (const char* bad : {"", "a/b", "user@host", "host:80", "a b", "-x", "[::1", "host?q"}) {
    EXPECT_FALSE(ServerConfiguration::isValidHost(bad)) << bad;
  }
}

}  // namespace
}  // namespace kestrova
