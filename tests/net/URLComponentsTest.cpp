#include "platform/net/URLComponents.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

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
  EXPECT_EQ(URLComponents::parse("tel:5551234")->path, "5551234");
}

TEST(URLComponentsTest, TextsThatAreNoURLsDoNotParse) {
  for (const char* url : {"", "own.example/page", ":no-scheme", "1http://own.example/", "https://exa mple.com/",
                          "ht tp://own.example/", "https://own.example:99999/"}) {
    EXPECT_EQ(URLComponents::parse(url), std::nullopt) << url;
  }
  EXPECT_EQ(URLComponents::parse(std::string("https://own.example\0.evil/", 26)), std::nullopt);
  EXPECT_EQ(URLComponents::schemeOf("Mailto:x@y"), "mailto");
  EXPECT_EQ(URLComponents::schemeOf("no scheme"), "");
}

}  // namespace
}  // namespace kestrova
