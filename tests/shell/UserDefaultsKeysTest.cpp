/*
 * Tests UserDefaultsKeys. Pattern helpers put a word into fixed key text. entryFor maps a filled
 * key back to its table entry, whose key keeps "%@" where the word was, and an exact key wins over
 * a pattern that would also match. The table holds 38 distinct keys and shares the last-opened
 * database key text with ContactsDBController.
 */
#include "engine/ContactsDBController.h"
#include "shell/UserDefaultsKeys.h"
#include "shell/UserDefaultsKeysEntry.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrova {
namespace {

using K = UserDefaultsKeys;

TEST(UserDefaultsKeysTest, PatternKeysUseTheExactWords) {
  // The type word fills "Date%@LastShown" to give "DateListPopupLastShown".
  EXPECT_EQ(K::dateLastShown(K::kListPopupTypeWord), "DateListPopupLastShown");
  EXPECT_EQ(K::adRequestCounter(K::kListPopupTypeWord), "ListPopupAdRequestCounter");
  EXPECT_EQ(K::expirationMessageDisplayed("Lakewood"), "DateLakewoodExpirationMessageDisplayed");
  EXPECT_EQ(K::lumoPagesDownloadAttempt("Magazine"), "LastLumoPagesDownloadAttemptMagazine");
}

TEST(UserDefaultsKeysTest, FilledPatternsFindTheirEntryAndExactKeysWin) {
  struct Case {
    std::string key;
    std::string entry;
  };
  const Case cases[] = {
      {"DateListPopupLastShown", "Date%@LastShown"},
      {"ListPopupAdRequestCounter", "%@AdRequestCounter"},
      {"DateLakewoodExpirationMessageDisplayed", "Date%@ExpirationMessageDisplayed"},
      {"LastLumoPagesDownloadAttemptMagazine", "LastLumoPagesDownloadAttempt%@"},
      // The header's key is a key of its own, not the section pattern filled with "Header".
      {"LastLumoPagesDownloadAttemptHeader", "LastLumoPagesDownloadAttemptHeader"},
      {"DateTipDisplayed", "DateTipDisplayed"},
  };
  for (const auto& c : cases) {
    const auto* entry = K::entryFor(c.key);
    ASSERT_NE(entry, nullptr) << c.key;
    EXPECT_EQ(entry->key, c.entry) << c.key;
  }
  // A key matching no exact entry and no pattern gives null.
  EXPECT_EQ(K::entryFor("NoSuchKey"), nullptr);
}

TEST(UserDefaultsKeysTest, TableHoldsEachKeyOnceAndAgreesWithTheLibrariesBelow) {
  std::set<std::string> keys;
  // insert's second value is false for a repeat, so the failing key is named.
  for (const auto& entry : K::table()) EXPECT_TRUE(keys.insert(entry.key).second) << entry.key;
  EXPECT_EQ(keys.size(), 38u);
  // STREQ compares the text, not the pointers.
  EXPECT_STREQ(ContactsDBController::kLastOpenedDbKey, K::kLastOpenedDb);
}

}  // namespace
}  // namespace kestrova
