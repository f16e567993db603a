/*
 * Checks UrlComponents::parse, which splits an absolute address into a lower-cased scheme and
 * host, a port (the scheme's default when none is written, 0 without a host), a path and a query,
 * and gives none for other text. samePage and the two static decoding helpers are checked on
 * parsed or raw parts.
 */
#include "platform/net/UrlComponents.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(UrlComponentsTest, TakesAddressesApartAsABrowserWouldCompareThem) {
  struct Case {
    std::string address;
    std::string scheme;
    std::string host;
    int port;
    std::string path;
    std::string query;
  };
  // Each case fixes the part a browser would act on: the host is what follows "@", ".." segments
  // are resolved away, and a scheme without "//" keeps everything after the colon as its path.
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
    const auto parsed = UrlComponents::parse(c.address);
    // ASSERT_TRUE leaves the test at the first address that fails, so parsed is never dereferenced
    // empty.
    ASSERT_TRUE(parsed) << c.address;
    EXPECT_EQ(parsed->scheme, c.scheme) << c.address;
    EXPECT_EQ(parsed->host, c.host) << c.address;
    EXPECT_EQ(parsed->port, c.port) << c.address;
    EXPECT_EQ(parsed->path, c.path) << c.address;
    EXPECT_EQ(parsed->query, c.query) << c.address;
  }
}

TEST(UrlComponentsTest, TextThatIsNoAbsoluteAddressGivesNone) {
  const std::string texts[] = {"",          "/relative/path", "kestrova.invalid",  "://x",
                               "1http://x", "https://",       "https://bad host/", std::string("https://a\0b/", 12)};
  for (const auto& text : texts) {
    EXPECT_FALSE(UrlComponents::parse(text)) << text;
  }
}

TEST(UrlComponentsTest, SamePageComparesAllButTheQuery) {
  const auto a = *UrlComponents::parse("https://accounts.kestrova.invalid:8803/success?one");
  EXPECT_TRUE(a.samePage(*UrlComponents::parse("https://accounts.kestrova.invalid:8803/success")));
  EXPECT_FALSE(a.samePage(*UrlComponents::parse("http://accounts.kestrova.invalid:8803/success")));
  EXPECT_FALSE(a.samePage(*UrlComponents::parse("https://accounts.kestrova.invalid/success")));
  EXPECT_FALSE(a.samePage(*UrlComponents::parse("https://accounts.kestrova.invalid:8803/success/more")));
}

TEST(UrlComponentsTest, DecodesPercentEscapesAndQueryFields) {
  // A plus sign stays a plus, and an escape with non-hex digits or cut short stays as written.
  EXPECT_EQ(UrlComponents::percentDecoded("4%2F0AX%20y+z"), "4/0AX y+z");
  EXPECT_EQ(UrlComponents::percentDecoded("%zz%4"), "%zz%4");
  EXPECT_EQ(UrlComponents::percentDecoded(""), "");
  // Field names match whole, the first of two "code" fields wins and is decoded, and a field
  // without "=" gives an empty value rather than none.
  EXPECT_EQ(UrlComponents::queryValue("state=x&code=4%2Fabc&code=2", "code"), "4/abc");
  EXPECT_EQ(UrlComponents::queryValue("flag&x=1", "flag"), "");
  EXPECT_EQ(UrlComponents::queryValue("xcode=1", "code"), std::nullopt);
  EXPECT_EQ(UrlComponents::queryValue("", "code"), std::nullopt);
}

}  // namespace
}  // namespace kestrova
