/*
 * Tests for the store that keeps a submitted and a confirmed session login token in user defaults.
 * They cover reconciling the two at start-up, making a token only when needed, and applying login
 * answers from log-in screens and background refreshes. They also cover log-out and persistence in
 * a file only the user can read. The LoginStatus analytics property follows each change, and no
 * log line may contain a token's leading characters.
 */
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/SessionToken.h"
#include "shell/SessionTokenStore.h"
#include "shell/UserDefaultsKeys.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace kestrova {
namespace {

using K = UserDefaultsKeys;

// Well-formed upper-case tokens with distinct leading runs, which expectNoTokenLogged searches
// for.
constexpr const char* kTokenA = "AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA";
constexpr const char* kTokenB = "BBBBBBBB-BBBB-4BBB-8BBB-BBBBBBBBBBBB";

class SessionTokenStoreTest : public test::PlatformTest {
 protected:
  UserDefaults& store() { return UserDefaults::standard(); }
  std::optional<std::string> loginStatusProperty() const {
    return AnalyticsClient::shared().userProperty("LoginStatus");
  }
  // A successful server answer for the given token, carrying its login status.
  static nlohmann::json answered(const std::string& token, bool status) {
    return {{"Failed", false}, {"Message", ""}, {"SessionLoginToken", token}, {"LoginStatus", status}};
  }
  // A failed answer has no LoginStatus at all.
  static nlohmann::json failed(const std::string& token) {
    return {{"Failed", true}, {"Message", "Error: failed to connect to server"}, {"SessionLoginToken", token}};
  }
  void expectNoTokenLogged() const {
    for (const auto& line : logLines()) {
      EXPECT_EQ(line.find("AAAAAAAA"), std::string::npos) << line;
      EXPECT_EQ(line.find("BBBBBBBB"), std::string::npos) << line;
    }
  }
  // Reads and writes the same standard defaults that the tests set through store().
  SessionTokenStore tokens;
};

TEST_F(SessionTokenStoreTest, StartUpMakesTheSubmittedTokenEqualTheConfirmedOne) {
  store().setString(K::kConfirmedSessionLoginToken, kTokenA);
  store().setString(K::kSubmittedSessionLoginToken, kTokenB);
  // A confirmed token overwrites a different submitted one, and it also refills a missing one.
  tokens.reconcileAtStartup();
  EXPECT_EQ(tokens.submitted(), kTokenA);
  EXPECT_EQ(tokens.confirmed(), kTokenA);

  store().remove(K::kSubmittedSessionLoginToken);
  tokens.reconcileAtStartup();
  EXPECT_EQ(tokens.submitted(), kTokenA);
}

TEST_F(SessionTokenStoreTest, StartUpWithoutAConfirmedTokenReplacesTheSubmittedOne) {
  store().setString(K::kSubmittedSessionLoginToken, kTokenB);
  // With no confirmed token, the stale submitted token is dropped and a fresh well-formed one is
  // made on every start.
  tokens.reconcileAtStartup();
  const auto first = tokens.submitted();
  ASSERT_TRUE(first);
  EXPECT_NE(*first, kTokenB);
  EXPECT_TRUE(SessionToken::isWellFormed(*first));
  tokens.reconcileAtStartup();
  EXPECT_NE(tokens.submitted(), first);  // once per start, a new one each time
  EXPECT_FALSE(tokens.isLoggedIn());
}

TEST_F(SessionTokenStoreTest, LogInScreensMakeATokenOnlyWhenNoneIsStored) {
  const auto made = tokens.ensureSubmitted();
  ASSERT_TRUE(made);
  // A second call returns the token made by the first, and an already stored token is returned
  // unchanged.
  EXPECT_EQ(tokens.ensureSubmitted(), made);
  store().setString(K::kSubmittedSessionLoginToken, kTokenB);
  EXPECT_EQ(tokens.ensureSubmitted(), kTokenB);
}

TEST_F(SessionTokenStoreTest, ConfirmationStoresOrRemovesAndFailureChangesNothing) {
  store().setString(K::kSubmittedSessionLoginToken, kTokenA);
  // The answer's LoginStatus is returned. True stores the token as confirmed and false logs out. A
  // failed answer returns nothing and changes nothing.
  EXPECT_EQ(tokens.applyConfirmation(answered(kTokenA, true)), true);
  EXPECT_EQ(tokens.confirmed(), kTokenA);
  EXPECT_EQ(loginStatusProperty(), "Logged In");

  EXPECT_EQ(tokens.applyConfirmation(failed(kTokenA)), std::nullopt);
  EXPECT_EQ(tokens.confirmed(), kTokenA);
  EXPECT_EQ(tokens.submitted(), kTokenA);

  EXPECT_EQ(tokens.applyConfirmation(answered(kTokenA, false)), false);
  EXPECT_FALSE(tokens.isLoggedIn());
  EXPECT_EQ(loginStatusProperty(), "Logged Out");
}

// The refresh answered for a token that a log-out replaced meanwhile.
TEST_F(SessionTokenStoreTest, BackgroundRefreshIgnoresAnAnswerForAReplacedToken) {
  store().setString(K::kSubmittedSessionLoginToken, kTokenB);
  // The reported status is returned even for token A while B is submitted, but no login follows
  // from it.
  EXPECT_EQ(tokens.applyBackgroundRefresh(answered(kTokenA, true)), true);
  EXPECT_FALSE(tokens.isLoggedIn());
  EXPECT_EQ(loginStatusProperty(), "Logged Out");

  store().setString(K::kConfirmedSessionLoginToken, kTokenB);
  EXPECT_EQ(tokens.applyBackgroundRefresh(answered(kTokenA, false)), false);
  EXPECT_EQ(tokens.confirmed(), kTokenB);  // not the token asked about

  EXPECT_EQ(tokens.applyBackgroundRefresh(answered(kTokenB, false)), false);
  EXPECT_FALSE(tokens.isLoggedIn());
  EXPECT_EQ(tokens.applyBackgroundRefresh(answered(kTokenB, true)), true);
  EXPECT_EQ(tokens.confirmed(), kTokenB);
  EXPECT_EQ(loginStatusProperty(), "Logged In");
}

// A failure is logged with only the token's length and hash prefix.
TEST_F(SessionTokenStoreTest, BackgroundFailureIsLoggedWithoutTheToken) {
  store().setString(K::kSubmittedSessionLoginToken, kTokenA);
  store().setString(K::kConfirmedSessionLoginToken, kTokenA);
  EXPECT_EQ(tokens.applyBackgroundRefresh(failed(kTokenA)), std::nullopt);
  EXPECT_EQ(tokens.confirmed(), kTokenA);
  EXPECT_TRUE(logged("Failed to get login info for session token 36 characters, sha256 "));
  expectNoTokenLogged();
}

TEST_F(SessionTokenStoreTest, LogOutReplacesBothTokens) {
  store().setString(K::kSubmittedSessionLoginToken, kTokenA);
  store().setString(K::kConfirmedSessionLoginToken, kTokenA);
  // Both tokens change: the confirmed one is cleared and a new submitted one is made.
  tokens.replaceAfterLogOut();
  EXPECT_FALSE(tokens.isLoggedIn());
  ASSERT_TRUE(tokens.submitted());
  EXPECT_NE(*tokens.submitted(), kTokenA);
  EXPECT_EQ(loginStatusProperty(), "Logged Out");
}

TEST_F(SessionTokenStoreTest, TokensPersistInASettingsFileOnlyTheUserCanRead) {
  const auto file = root() / "Library" / "Preferences" / "kestrova.plist";
  auto persistent = UserDefaults::persistent(file);
  SessionTokenStore onDisk(*persistent);
  onDisk.reconcileAtStartup();
  // Start-up makes a token, and confirming it writes both tokens to the file.
  onDisk.applyConfirmation(answered(*onDisk.submitted(), true));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // Only the owner's read and write bits are set.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  // A store opened afresh on the same file reads the confirmed token back.
  EXPECT_EQ(SessionTokenStore(*UserDefaults::persistent(file)).confirmed(), onDisk.submitted());
  expectNoTokenLogged();
}

}  // namespace
}  // namespace kestrova
