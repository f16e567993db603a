/*
 * Tests for making, checking and describing session tokens.
 */
#include "shell/SessionToken.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrova {
namespace {

TEST(SessionTokenTest, FreshTokensAreUpperCaseVersionFourUuids) {
  std::set<std::string> seen;
  // Index 14 holds the UUID version digit and index 19 the variant digit. All 200 draws must
  // differ.
  for (int i = 0; i < 200; ++i) {
    const auto token = SessionToken::make();
    ASSERT_TRUE(token);
    ASSERT_TRUE(SessionToken::isWellFormed(*token)) << *token;
    EXPECT_EQ((*token)[14], '4') << *token;                                   // version
    EXPECT_NE(std::string("89AB").find((*token)[19]), std::string::npos) << *token;  // variant
    EXPECT_TRUE(seen.insert(*token).second) << "repeated " << *token;
  }
}

TEST(SessionTokenTest, WellFormedTable) {
  EXPECT_TRUE(SessionToken::isWellFormed("0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5D"));
  // Lower case, a short last group and a shifted hyphen are each rejected.
  EXPECT_FALSE(SessionToken::isWellFormed("0a1b2c3d-4e5f-4a7b-8c9d-0e1f2a3b4c5d"));
  EXPECT_FALSE(SessionToken::isWellFormed("0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5"));
  EXPECT_FALSE(SessionToken::isWellFormed("0A1B2C3D4-E5F-4A7B-8C9D-0E1F2A3B4C5D"));
  EXPECT_FALSE(SessionToken::isWellFormed(""));
}

TEST(SessionTokenTest, DescriptionCarriesNoPartOfTheToken) {
  const std::string token = "0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5D";
  const std::string described = SessionToken::describe(token);
  EXPECT_EQ(described.rfind("36 characters, sha256 ", 0), 0u) << described;
  // The description is the fixed prefix plus 8 hash characters. It changes when a single token
  // character changes, and reads "none" when there is no token.
  EXPECT_EQ(described.size(), std::string("36 characters, sha256 ").size() + 8);
  EXPECT_EQ(described.find("0A1B"), std::string::npos);
  EXPECT_NE(described, SessionToken::describe(std::string("0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5E")));
  EXPECT_EQ(SessionToken::describe(std::nullopt), "none");
}

}  // namespace
}  // namespace kestrova
