/*
 * Loads WebSiteHosts from a servers file written into the test root. Each valid string host under
 * "webSites" replaces its default, while a malformed or non-string entry is logged and skipped. A
 * file that is empty, of the wrong shape, cut short, too deeply nested or missing leaves every
 * default.
 */
#include "platform/foundation/FileLocations.h"
#include "platform/net/WebSiteHosts.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

class WebSiteHostsTest : public test::PlatformTest {
 protected:
  // Writes the text atomically and loads it back; EXPECT_TRUE is used because ASSERT cannot return
  // from a function that returns a value.
  WebSiteHosts read(const std::string& text) {
    const auto file = root() / "servers.json";
    EXPECT_TRUE(FileLocations::writeAtomically(file, text));
    return WebSiteHosts::load(file);
  }
};

TEST_F(WebSiteHostsTest, TheFileNamesHostsOverTheDefaults) {
  // "bad host/x" holds a space and a slash, and googleWebHost is a number, so both keep their
  // defaults.
  const WebSiteHosts hosts = read(R"({"webSites": {"makerDomain": "maker.example", "adNetworkDomain": "ads.example",
      "secondProductDomain": "pages.example", "productDomain": "bad host/x", "googleWebHost": 7,
      "webMapHost": "maps.example"}})");
  WebSiteHosts expected;
  expected.webMapHost = "maps.example";
  expected.makerDomain = "maker.example";
  expected.adNetworkDomain = "ads.example";
  expected.secondProductDomain = "pages.example";
  EXPECT_EQ(hosts, expected);
  EXPECT_TRUE(logged("ignoring the invalid \"productDomain\" of \"webSites\""));
  EXPECT_TRUE(logged("ignoring the invalid \"googleWebHost\" of \"webSites\""));
}

TEST_F(WebSiteHostsTest, AnUnusableFileKeepsTheDefaults) {
  // The last text nests 600 arrays; the whole file is refused, so even its valid makerDomain is
  // not taken.
  for (const std::string& text : std::vector<std::string>{"", "[]", "{\"webSites\": []}", "{\"webSites\": {\"makerDomain\": ",
                                 "{\"webSites\": {\"makerDomain\": \"m.example\"}, \"x\": " + std::string(600, '[') +
                                     std::string(600, ']') + "}"}) {
    EXPECT_EQ(read(text), WebSiteHosts{}) << text.substr(0, 40);
  }
  EXPECT_EQ(WebSiteHosts::load(root() / "missing.json"), WebSiteHosts{});
}

}  // namespace
}  // namespace kestrova
