/*
 * Checks the shared CookieStorage. A cookie's slot is its name, its domain compared without case,
 * and its path, so a second cookie in a taken slot replaces the first. cookiesFor gives the
 * cookies whose domain is the host or a label-aligned suffix of it and whose path is a segment
 * prefix of the request path.
 */
#include "platform/foundation/CookieStorage.h"

#include "testkit/PlatformTest.h"

namespace kestrova {
namespace {

class CookieStorageTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The store is shared, so it is emptied before and after each test to keep cookies from
    // crossing tests.
    store.reset();
  }
  void TearDown() override {
    store.reset();
    PlatformTest::TearDown();
  }
  CookieStorage& store = CookieStorage::shared();
};

TEST_F(CookieStorageTest, ACookieReplacesTheOneInItsSlot) {
  store.setCookie({"aid", "A]", "kestrova.invalid", "/", std::nullopt});
  store.setCookie({"aid", "B]", "Kestrova.invalid", "/", std::nullopt});  // domains compare without case
  store.setCookie({"aid", "C]", "kestrova.invalid", "/app", std::nullopt});
  store.setCookie({"other", "x", "kestrova.invalid", "/", std::nullopt});
  const auto all = store.cookies();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].value, "B]");
  EXPECT_EQ(all[1].value, "C]");
  store.deleteCookie("aid", "kestrova.invalid", "/app");
  EXPECT_EQ(store.cookies().size(), 2u);
}

TEST_F(CookieStorageTest, RequestsCarryTheCookiesOfTheirHostAndPath) {
  store.setCookie({"aid", "A]", "kestrova.invalid", "/", std::nullopt});
  store.setCookie({"deep", "d", ".kestrova.invalid", "/api", std::nullopt});
  // Expires one unit before the test clock's now, so it is already stale.
  store.setCookie({"gone", "g", "kestrova.invalid", "/", clock().now() - 1});
  EXPECT_EQ(store.cookiesFor("kestrova.invalid", "/").size(), 1u);
  // "aid" matches the subdomain and "deep" matches "/api/x"; "/apix" is no segment below "/api",
  // so only "aid" comes.
  EXPECT_EQ(store.cookiesFor("www.kestrova.invalid", "/api/x").size(), 2u);
  EXPECT_EQ(store.cookiesFor("www.kestrova.invalid", "/apix").size(), 1u);
  // "evilkestrova.invalid" ends in the domain but not after a dot, so it matches nothing.
  EXPECT_TRUE(store.cookiesFor("evilkestrova.invalid", "/").empty());
  EXPECT_TRUE(store.cookiesFor("kestrova.invalid.example", "/").empty());
  EXPECT_EQ(store.cookies().size(), 2u);  // the expired one is gone
}

}  // namespace
}  // namespace kestrova
