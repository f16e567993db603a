/*
 * Checks HttpClient's address building and form encoding, with no network involved.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(HttpClientUrlTest, RelativePathsResolveUnderTheBasePath) {
  struct Case {
    std::string base;
    std::string path;
    std::string url;
  };
  // Covers a base with and without a trailing slash, a path starting with a slash, and an absolute
  // address with an empty base.
  const Case cases[] = {
      {"https://h:8811/banners", "infonew.json", "https://h:8811/banners/infonew.json"},
      {"https://h/api/tracker/", "android", "https://h/api/tracker/android"},
      {"https://h", "/registration/gettoken", "https://h/registration/gettoken"},
      {"", "http://other/x", "http://other/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HttpClient(c.base).urlFor(c.path), c.url) << c.base << " + " << c.path;
  }
}

TEST(HttpClientUrlTest, FormEncodingEscapesAllButUnreservedBytes) {
  // A space becomes %20, not +; each UTF-8 byte is escaped on its own; ~ . _ - are kept.
  EXPECT_EQ(HttpClient::formEncode({{"a", "1"}, {"b c", "x y&z=+/"}, {"e", ""}, {"u", "\xC3\xAB~._-"}}),
            "a=1&b%20c=x%20y%26z%3D%2B%2F&e=&u=%C3%AB~._-");
  EXPECT_EQ(HttpClient::formEncode({}), "");
}

}  // namespace
}  // namespace kestrova
