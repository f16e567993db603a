/*
 * Tests URLComponents::parse, which splits an address into a lowercased scheme and host, a port, a
 * path and a query. It takes the host after any user part, leaves the host empty for schemes
 * written without "//", and rejects text that is not an absolute address. Further tests cover
 * loopback detection, samePage, percent decoding and encoding, queryValue lookup, and
 * withWebScheme adding http to bare links.
 */
#include "platform/net/URLComponents.h"

#include <gtest/gtest.h>

#include <utility>

namespace kestrova {
namespace {

// The host is the part after "@", so own.example in the user part does not count. A custom scheme
// written with "//" gets "details" as its host. tel, mailto and javascript have no "//", so their
// host stays empty even when the text contains a host-like name.
TEST(URLComponentsTest, HostIsTheOneTheLinkGoesTo) {
  struct Case {
    const char* url;
    const char* scheme;
    const char* host;
  };
  const Case cases[] = {
      {"https://Own.Example/page?x=1", "https", "own.example"},
      {"HTTPS://own.example:8443/", "https", "own.example"},
      {"https://own.example@other.example/", "https", "other.example"},
      {"https://own.example.other.example/", "https", "own.example.other.example"},
      {"http://[::1]:8080/x", "http", "[::1]"},
      {"quillary://details?id=3", "quillary", "details"},
      {"tel:5551234", "tel", ""},
      {"mailto:someone@own.example", "mailto", ""},
      {"javascript:alert(1)//own.example", "javascript", ""},
  };
  for (const Case& c : cases) {
    auto parts = URLComponents::parse(c.url);
    ASSERT_TRUE(parts.has_value()) << c.url;
    EXPECT_EQ(parts->scheme, c.scheme) << c.url;
    EXPECT_EQ(parts->host, c.host) << c.url;
  }
  auto parts = URLComponents::parse("https://own.example:8443/a/b?x=1&y=2");
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(parts->port, 8443);
  EXPECT_EQ(parts->path, "/a/b");
  EXPECT_EQ(parts->query, "x=1&y=2");
  // Without "//", everything after the colon becomes the path.
  EXPECT_EQ(URLComponents::parse("tel:5551234")->path, "5551234");
}

TEST(URLComponentsTest, LoopbackHostsAreToldFromTheirParsedAddress) {
  for (const char* host : {"127.0.0.1", "127.8.9.1", "127.255.255.254", "localhost", "LocalHost", "::1", "[::1]",
                           "[0:0:0:0:0:0:0:1]"}) {
    EXPECT_TRUE(URLComponents::isLoopbackHost(host)) << host;
  }
  for (const char* host : {"128.0.0.1", "126.255.255.255", "192.0.2.10", "0.0.0.0", "127.0.0.1.example.org",
                           "127.example.org", "localhost.example.org", "[::2]", "[2001:db8::1]", "[::1", ""}) {
    EXPECT_FALSE(URLComponents::isLoopbackHost(host)) << host;
  }
}

// A scheme may not start with a digit, spaces are refused, and a port above 65535 fails. The
// string is built with explicit length 26, so the embedded NUL reaches parse and makes it fail.
// schemeOf lowercases, and gives an empty result when there is no scheme.
TEST(URLComponentsTest, TextsThatAreNoURLsDoNotParse) {
  for (const char* url : {"", "own.example/page", ":no-scheme", "1http://own.example/", "https://exa mple.com/",
                          "ht tp://own.example/", "https://own.example:99999/"}) {
    EXPECT_EQ(URLComponents::parse(url), std::nullopt) << url;
  }
  EXPECT_EQ(URLComponents::parse(std::string("https://own.example\0.evil/", 26)), std::nullopt);
  EXPECT_EQ(URLComponents::schemeOf("Mailto:x@y"), "mailto");
  EXPECT_EQ(URLComponents::schemeOf("no scheme"), "");
}

TEST(URLComponentsTest, TakesAddressesApartAsABrowserWouldCompareThem) {
  struct Case {
    std::string address;
    std::string scheme;
    std::string host;
    int port;
    std::string path;
    std::string query;
  };
  // A missing port is filled with 443 for https and 80 for http, and with 0 for schemes without an
  // authority. An empty path becomes "/". Dot segments are resolved, so
  // "/kestrova.invalid/../success" becomes "/success".
  const Case cases[] = {
      {"https://kestrova.invalid/register/yp/advert", "https", "kestrova.invalid", 443, "/register/yp/advert", ""},
      {"HTTPS://Kestrova.INVALID:8803/success?x=1", "https", "kestrova.invalid", 8803, "/success", "x=1"},
      {"http://kestrova.invalid", "http", "kestrova.invalid", 80, "/", ""},
      // The host is what follows the user part, not what precedes it.
      {"https://kestrova.invalid@evil.example/x", "https", "evil.example", 443, "/x", ""},
      {"https://kestrova.invalid.evil.example/", "https", "kestrova.invalid.evil.example", 443, "/", ""},
      {"https://evil.example/kestrova.invalid/../success", "https", "evil.example", 443, "/success", ""},
      {"tel:5551234", "tel", "", 0, "5551234", ""},
      {"mailto:someone@kestrova.invalid", "mailto", "", 0, "someone@kestrova.invalid", ""},
      {"JavaScript:alert(1)", "javascript", "", 0, "alert(1)", ""},
  };
  for (const auto& c : cases) {
    const auto parsed = URLComponents::parse(c.address);
    ASSERT_TRUE(parsed) << c.address;
    EXPECT_EQ(parsed->scheme, c.scheme) << c.address;
    EXPECT_EQ(parsed->host, c.host) << c.address;
    EXPECT_EQ(parsed->port, c.port) << c.address;
    EXPECT_EQ(parsed->path, c.path) << c.address;
    EXPECT_EQ(parsed->query, c.query) << c.address;
  }
}

TEST(URLComponentsTest, TextThatIsNoAbsoluteAddressGivesNone) {
  const std::string texts[] = {"",          "/relative/path", "kestrova.invalid",  "://x",
                               "1http://x", "https://",       "https://bad host/", std::string("https://a\0b/", 12)};
  for (const auto& text : texts) {
    EXPECT_FALSE(URLComponents::parse(text)) << text;
  }
}

// Scheme, host, port and path must all match, and only the query is ignored. Without ":8803", the
// port is the default 443, so the third address differs.
TEST(URLComponentsTest, SamePageComparesAllButTheQuery) {
  const auto a = *URLComponents::parse("https://accounts.kestrova.invalid:8803/success?one");
  EXPECT_TRUE(a.samePage(*URLComponents::parse("https://accounts.kestrova.invalid:8803/success")));
  EXPECT_FALSE(a.samePage(*URLComponents::parse("http://accounts.kestrova.invalid:8803/success")));
  EXPECT_FALSE(a.samePage(*URLComponents::parse("https://accounts.kestrova.invalid/success")));
  EXPECT_FALSE(a.samePage(*URLComponents::parse("https://accounts.kestrova.invalid:8803/success/more")));
}

// "+" is left as is, and malformed escapes pass through unchanged. queryValue decodes the first
// matching field, so code gives "4/abc" and not "2". A bare "flag" gives an empty value. A key
// must match the whole field name, and a missing key gives nullopt.
TEST(URLComponentsTest, DecodesPercentEscapesAndQueryFields) {
  EXPECT_EQ(URLComponents::percentDecoded("4%2F0AX%20y+z"), "4/0AX y+z");
  EXPECT_EQ(URLComponents::percentDecoded("%zz%4"), "%zz%4");
  EXPECT_EQ(URLComponents::percentDecoded(""), "");
  EXPECT_EQ(URLComponents::queryValue("state=x&code=4%2Fabc&code=2", "code"), "4/abc");
  EXPECT_EQ(URLComponents::queryValue("flag&x=1", "flag"), "");
  EXPECT_EQ(URLComponents::queryValue("xcode=1", "code"), std::nullopt);
  EXPECT_EQ(URLComponents::queryValue("", "code"), std::nullopt);
}

// Hex digits come out in upper case. "%" is encoded even when listed as allowed. With keepEscapes,
// a valid %XX triple in either case is kept, and a stray "%" is encoded as %25.
TEST(URLComponentsTest, PercentEncodesAllButTheAllowedCharacters) {
  const struct {
    std::string text;
    std::string allowed;
    bool keepEscapes;
    std::string encoded;
  } cases[] = {
      {"a b/c", "/", false, "a%20b/c"},
      {"caf\xC3\xA9?", "", false, "caf%C3%A9%3F"},
      {"50%", "%", false, "50%25"},  // "%" is never taken as plain text
      {"a%20b", "", false, "a%2520b"},
      {"a%20b%2", "", true, "a%20b%252"},
      {"100%", "", true, "100%25"},
      {"%zz%4g%c3%a9", "", true, "%25zz%254g%c3%a9"},
      {std::string("nul\0", 4), "", false, "nul%00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(URLComponents::percentEncoded(c.text, c.allowed, c.keepEscapes), c.encoded) << c.text;
  }
}

// A scheme is added unless the link has an http or https one, written in any case.
TEST(URLComponentsTest, AWebLinkWithoutAWebSchemeGetsHttp) {
  const std::pair<const char*, const char*> cases[] = {
      {"httpbin.example", "http://httpbin.example"},
      {"https.example.org/a", "http://https.example.org/a"},
      {"www.a.example", "http://www.a.example"},
      {"http://a.example", "http://a.example"},
      {"https://a.example/b?c=d", "https://a.example/b?c=d"},
      {"HTTPS://a.example", "HTTPS://a.example"},
      {"Http://A.example", "Http://A.example"},
  };
  for (const auto& [link, address] : cases) EXPECT_EQ(URLComponents::withWebScheme(link), address) << link;
}

}  // namespace
}  // namespace kestrova
