/*
 * Checks how AppSettings reads typed values from the standard user defaults: booleans, integers
 * with ranges and defaults, texts, dates, lists and the logged-in check. Tests write raw values
 * through store(), including values of the wrong kind, then read them back through settings. Each
 * test pins what comes back when a key is absent, of the wrong type or out of range.
 */
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/AppSettings.h"
#include "shell/UserDefaultsKeys.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

using K = UserDefaultsKeys;

class AppSettingsTest : public test::PlatformTest {
 protected:
  UserDefaults& store() { return UserDefaults::standard(); }
  AppSettings settings;
};

// Every boolean: absent gives its default, a text or a list counts as absent,
// and a stored value (as a boolean or as a number) is read back.
TEST_F(AppSettingsTest, BooleansReadTheirDefaultWhenAbsentOrOfTheWrongKind) {
  struct Row {
    const char* key;
    // absent is the value read when the key is missing, and also what a wrong-kind value reads as.
    bool absent;
  };
  const Row rows[] = {
      {K::kOldStyleSearch, false},         {K::kOldStyleAddressSearch, false},
      {K::kSmartSearch, true},             {K::kSmartReplace, true},
      {K::kSmartReplaceSortExactFirst, true}, {K::kClearSearchOnSortChange, false},
      {K::kClearSearchOnFilter, false},    {K::kSingleLineRowsInWhitePages, false},
      {K::kSuppressYellowPageMatchesOnWhitePages, false}, {K::kEnableAlertsShul, true},
      {K::kDisplayTips, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    store().remove(row.key);
    EXPECT_EQ(settings.boolean(row.key), row.absent);
    // A text counts as absent even when it reads YES or NO, so the default comes back.
    store().setString(row.key, row.absent ? "NO" : "YES");
    EXPECT_EQ(settings.boolean(row.key), row.absent);
    // A list is ignored in the same way.
    store().setObject(row.key, nlohmann::json::array({0}));
    EXPECT_EQ(settings.boolean(row.key), row.absent);
    // A stored boolean opposite to the default is read back as stored.
    store().setBool(row.key, !row.absent);
    EXPECT_EQ(settings.boolean(row.key), !row.absent);
    // A number counts as a boolean: 0 gives false and 7 gives true, each the opposite of its row's
    // default.
    store().setInteger(row.key, row.absent ? 0 : 7);
    EXPECT_EQ(settings.boolean(row.key), !row.absent);
  }
}

TEST_F(AppSettingsTest, IntegersKeepTheirRangesAndDefaults) {
  struct Row {
    const char* key;
    nlohmann::json stored;  // null: absent
    int64_t read;
  };
  // RecentMax keeps 0 to 100, so 101, 150 and -1 fall back to 20; 35.9 truncates to 35, a text
  // reads as the default, and true reads as 1. PopupInterval and PopupFrequency treat zero or
  // negative as unset. DisclosureAgreed ignores the text "1". A key given as plain text reads 0
  // when absent.
  const Row rows[] = {
      {K::kRecentMax, nullptr, 20},  {K::kRecentMax, 0, 0},      {K::kRecentMax, 100, 100},
      {K::kRecentMax, 101, 20},      {K::kRecentMax, 150, 20},   {K::kRecentMax, -1, 20},
      {K::kRecentMax, 35.9, 35},     {K::kRecentMax, "50", 20},  {K::kRecentMax, true, 1},
      {K::kPopupInterval, nullptr, 21600}, {K::kPopupInterval, 0, 21600}, {K::kPopupInterval, -5, 21600},
      {K::kPopupInterval, 1, 1},     {K::kPopupFrequency, nullptr, 4}, {K::kPopupFrequency, 0, 4},
      {K::kPopupFrequency, 9, 9},    {K::kDisclosureAgreed, nullptr, 0}, {K::kDisclosureAgreed, 1, 1},
      {K::kDisclosureAgreed, "1", 0}, {"ListPopupAdRequestCounter", nullptr, 0},
      {"ListPopupAdRequestCounter", 3, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.key) + " = " + row.stored.dump());
    store().setObject(row.key, row.stored);  // null removes
    EXPECT_EQ(settings.integer(row.key), row.read);
  }
  // recentMax() applies the same range, so 150 gives 20.
  store().setInteger(K::kRecentMax, 150);
  EXPECT_EQ(settings.recentMax(), 20);
}

TEST_F(AppSettingsTest, TextsDatesAndListsReadNoneOrEmptyWhenAbsentOrOfTheWrongKind) {
  // RecentType defaults to Views, and only the exact text Actions counts as actions; lower-case
  // actions does not.
  EXPECT_EQ(settings.text(K::kRecentType), "Views");
  EXPECT_FALSE(settings.recentTypeIsActions());
  store().setString(K::kRecentType, "Actions");
  EXPECT_TRUE(settings.recentTypeIsActions());
  store().setString(K::kRecentType, "actions");
  EXPECT_FALSE(settings.recentTypeIsActions());

  EXPECT_EQ(settings.text(K::kDeviceToken), std::nullopt);
  // A number under a text key reads as none.
  store().setInteger(K::kDeviceToken, 12);
  EXPECT_EQ(settings.text(K::kDeviceToken), std::nullopt);

  EXPECT_EQ(settings.date(K::kDateTipDisplayed), std::nullopt);
  // A date is read only when it was stored as a date, and the fraction of a second is kept.
  store().setString(K::kDateTipDisplayed, "yesterday");
  EXPECT_EQ(settings.date(K::kDateTipDisplayed), std::nullopt);
  store().setDate(K::kDateTipDisplayed, 1'600'000'000.5);
  EXPECT_EQ(settings.date(K::kDateTipDisplayed), 1'600'000'000.5);

  EXPECT_EQ(settings.list(K::kRangedBeacons), nlohmann::json::array());
  store().setString(K::kRangedBeacons, "a:1:2");
  // A text under a list key reads as an empty list, the same as a missing key.
  EXPECT_EQ(settings.list(K::kRangedBeacons), nlohmann::json::array());
}

TEST_F(AppSettingsTest, StoredListsKeepOnlyEntriesOfTheirKind) {
  // Only numbers are kept: the text and the null go, and 13.0 becomes 13.
  store().setObject(K::kDisplayedTips, nlohmann::json::array({12, "x", 13.0, nullptr, 14}));
  EXPECT_EQ(settings.displayedTips(), (std::vector<int32_t>{12, 13, 14}));
  // Pushed ids arrive as numbers, strip ids as decimal texts; both compare by value.
  store().setObject(K::kDisplayedNotificationMessageIds, nlohmann::json::array({"17", 18, "x19", "", 20.0}));
  // Texts are read as whole decimal numbers, so x19 and the empty text drop while 20.0 becomes 20.
  EXPECT_EQ(settings.displayedNotificationMessageIds(), (std::vector<int64_t>{17, 18, 20}));
}

TEST_F(AppSettingsTest, LoggedInExactlyWhileAConfirmedTokenIsStored) {
  EXPECT_FALSE(settings.isLoggedIn());
  // The logged-in state follows the confirmed token: storing it gives true, and removing it gives
  // false again.
  settings.setText(K::kConfirmedSessionLoginToken, "T");
  EXPECT_TRUE(settings.isLoggedIn());
  settings.remove(K::kConfirmedSessionLoginToken);
  EXPECT_FALSE(settings.isLoggedIn());
}

}  // namespace
}  // namespace kestrova
