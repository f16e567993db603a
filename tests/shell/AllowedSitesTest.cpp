/*
 * Checks the allowed-sites lists: a built-in list of hosts and of host-with-path pages, the rule
 * that decides whether an address may be opened, and how a server reply replaces either list. An
 * address passes only over https, and only when its parsed host equals a listed host, or its host
 * and path equal a listed page exactly. The host's case, the port and the query do not matter. A
 * reply replaces only the lists it names as lists, and an unreadable reply leaves both as they
 * were.
 */
#include "shell/AllowedSites.h"
#include "shell/WebSites.h"
#include "testkit/NestedJson.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

class AllowedSitesTest : public test::PlatformTest {
 protected:
  // The host passed here shows up third in hosts().
  AllowedSites builtIn() const { return AllowedSites::builtIn(WebSites(), "accounts.kestrova.invalid"); }
};

TEST_F(AllowedSitesTest, BuiltInListsInTheirOrder) {
  const AllowedSites sites = builtIn();
  EXPECT_EQ(sites.hosts(), (std::vector<std::string>{"kestrova.invalid", "test.kestrova.invalid",
                                                     "accounts.kestrova.invalid", "tarnwick.invalid"}));
  ASSERT_EQ(sites.hostPaths().size(), 12u);
  EXPECT_EQ(sites.hostPaths().front(), "accounts.google.com/o/oauth2/auth");
  EXPECT_EQ(sites.hostPaths()[3], "accounts.google.com/o/oauth2/approval");
  EXPECT_EQ(sites.hostPaths().back(), "www.google.com/accounts/AccountChooser");
}

TEST_F(AllowedSitesTest, MatchesParsedHostsAndPagesExactlyAndOnlyOverHttps) {
  const AllowedSites sites = builtIn();
  struct Case {
    const char* address;
    bool allowed;
  };
  // Host case and port are ignored, and so is a query after a listed page. Listed text anywhere
  // outside the parsed host, including user info before an @, does not pass.
  const Case cases[] = {
      {"https://kestrova.invalid/any/path?q=1", true},
      {"https://ACCOUNTS.kestrova.invalid:8803/registration/x", true},
      {"https://tarnwick.invalid/", true},
      {"https://accounts.google.com/ServiceLogin", true},
      {"https://accounts.google.com/ServiceLogin?continue=x", true},
      {"https://www.google.com/a/SelectSession", true},
      // The exact page only: a longer path on a listed page's host is refused.
      {"https://accounts.google.com/ServiceLogin/more", false},
      {"https://accounts.google.com/", false},
      // Over plain http nothing is allowed.
      {"http://kestrova.invalid/", false},
      {"http://accounts.google.com/ServiceLogin", false},
      // Look-alikes: the listed text elsewhere in the address.
      {"https://www.kestrova.invalid/", false},
      {"https://kestrova.invalid.evil.example/", false},
      {"https://evil.example/kestrova.invalid", false},
      {"https://kestrova.invalid@evil.example/", false},
      {"https://evil.example/?u=https://kestrova.invalid/", false},
      {"https://evil.example/accounts.google.com/ServiceLogin", false},
      {"javascript:location='https://kestrova.invalid/'", false},
      {"not an address", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sites.allows(c.address), c.allowed) << c.address;
}

TEST_F(AllowedSitesTest, TheServersListsReplaceTheOnesTheyName) {
  AllowedSites sites = builtIn();
  const auto builtInPaths = sites.hostPaths();
  // The 7 is not text and is dropped; the other two replace the built-in hosts in reply order. The
  // reply has no ALLOWED_HOST_PATHS, so the built-in pages stay and that is logged.
  EXPECT_TRUE(sites.applyServerReply(R"({"ALLOWED_HOSTS": ["partner.example", 7, "kestrova.invalid"]})"));
  EXPECT_EQ(sites.hosts(), (std::vector<std::string>{"partner.example", "kestrova.invalid"}));
  EXPECT_EQ(sites.hostPaths(), builtInPaths);
  EXPECT_TRUE(logged("No allowed host-paths returned from server!"));
  EXPECT_FALSE(sites.allows("https://tarnwick.invalid/"));
  EXPECT_TRUE(sites.allows("https://partner.example/x"));

  // An empty list still replaces: afterwards no host at all is allowed, and the one page allows
  // only its exact path.
  EXPECT_TRUE(sites.applyServerReply(R"({"ALLOWED_HOST_PATHS": ["partner.example/login"], "ALLOWED_HOSTS": []})"));
  EXPECT_TRUE(sites.hosts().empty());
  EXPECT_EQ(sites.hostPaths(), (std::vector<std::string>{"partner.example/login"}));
  EXPECT_TRUE(sites.allows("https://partner.example/login"));
  EXPECT_FALSE(sites.allows("https://partner.example/x"));
}

TEST_F(AllowedSitesTest, AnUnreadableReplyKeepsBothLists) {
  const std::string tooDeep = test::NestedJson::withNestedMember({{"ALLOWED_HOSTS", {"partner.example"}}});
  // Empty text, markup, a bare array, null, cut-off JSON and over-deep nesting are all refused.
  for (const std::string body : {"", "<html>", "[\"kestrova.invalid\"]", "null", "{\"ALLOWED_HOSTS\": ", tooDeep.c_str()}) {
    AllowedSites sites = builtIn();
    EXPECT_FALSE(sites.applyServerReply(body)) << body.substr(0, 40);
    EXPECT_EQ(sites.hosts().size(), 4u);
    EXPECT_EQ(sites.hostPaths().size(), 12u);
  }
  EXPECT_TRUE(logged("Could not read allowed sites from server response!"));
  AllowedSites sites = builtIn();
  // A readable reply whose ALLOWED_HOSTS is not a list is still accepted, but the hosts stay as
  // built in.
  EXPECT_TRUE(sites.applyServerReply(R"({"ALLOWED_HOSTS": "kestrova.invalid"})"));
  EXPECT_EQ(sites.hosts().size(), 4u);  // not a list: kept
  EXPECT_TRUE(logged("No allowed hosts returned from server!"));
}

}  // namespace
}  // namespace kestrova
