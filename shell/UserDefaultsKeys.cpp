/*
 * Builds the user-defaults key table and resolves keys against it. A pattern key holds one "%@":
 * fill() replaces it with a word, and fillsPattern() tests whether a concrete key could have come
 * from a pattern. table() builds the entries through makeTable() on first use, and entryFor()
 * searches that same vector twice, first for an exact spelling, then for a pattern the key fills.
 * The four named key builders are thin wrappers over fill() with the header's patterns.
 */
#include "shell/UserDefaultsKeys.h"

#include "shell/UserDefaultsKeysEntry.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

using Type = UserDefaultsKeys::Type;
using K = UserDefaultsKeys;

// Splices the text in place of the "%@" marker: "Date%@LastShown" with "ListPopup" gives "Date" +
// "ListPopup" + "LastShown" = "DateListPopupLastShown".
std::string fill(std::string_view pattern, std::string_view text) {
  const size_t at = pattern.find("%@");
  std::string key(pattern.substr(0, at));
  key += text;
  key += pattern.substr(at + 2);
  return key;
}

// True when the key starts with the text before "%@" and ends with the text after it, and a key
// with no "%@" is never a pattern. The size check stops prefix and suffix from overlapping:
// "DateListPopupLastShown" (22 chars) is at least "Date" plus "LastShown" (13), so it matches. An
// empty fill such as "DateLastShown" matches too.
bool fillsPattern(std::string_view key, std::string_view pattern) {
  const size_t at = pattern.find("%@");
  if (at == std::string_view::npos) return false;
  const std::string_view prefix = pattern.substr(0, at);
  const std::string_view suffix = pattern.substr(at + 2);
  return key.size() >= prefix.size() + suffix.size() && key.substr(0, prefix.size()) == prefix &&
         key.substr(key.size() - suffix.size()) == suffix;
}

// A null json marks an absent value of "none", and list keys read as an empty array when absent.
// Only RecentMax, PopupInterval and PopupFrequency carry a range, and RecentType falls back to
// "Views".
std::vector<K::Entry> makeTable() {
  const nlohmann::json none;
  const nlohmann::json emptyList = nlohmann::json::array();
  return {
      {K::kLastOpenedDb, Type::Text, none, {}},
      {K::kDateSmartBannerUpdateAttempted, Type::Date, none, {}},
      {K::kDateSmartBannerUpdateDone, Type::Date, none, {}},
      {K::kDateLastShownPattern, Type::Date, none, {}},
      {K::kAdRequestCounterPattern, Type::Integer, 0, {}},
      {K::kDeviceToken, Type::Text, none, {}},
      {K::kRangedBeacons, Type::List, emptyList, {}},
      {K::kRangedBeaconsUserNotificationDates, Type::List, emptyList, {}},
      {K::kRangedBeaconsServerNotificationDates, Type::List, emptyList, {}},
      {K::kEnableAlertsShul, Type::Boolean, true, {}},
      {K::kLastAppVersionRun, Type::Text, none, {}},
      {K::kDisplayedNotificationMessageIds, Type::List, emptyList, {}},
      {K::kDisclosureAgreed, Type::Integer, 0, {}},
      {K::kSubmittedSessionLoginToken, Type::Text, none, {}},
      {K::kConfirmedSessionLoginToken, Type::Text, none, {}},
      {K::kDisplayTips, Type::Boolean, true, {}},
      {K::kDateTipDisplayed, Type::Date, none, {}},
      {K::kDisplayedTips, Type::List, emptyList, {}},
      {K::kOldStyleSearch, Type::Boolean, false, {}},
      {K::kOldStyleAddressSearch, Type::Boolean, false, {}},
      {K::kSmartSearch, Type::Boolean, true, {}},
      {K::kSmartReplace, Type::Boolean, true, {}},
      {K::kSmartReplaceSortExactFirst, Type::Boolean, true, {}},
      {K::kClearSearchOnSortChange, Type::Boolean, false, {}},
      {K::kClearSearchOnFilter, Type::Boolean, false, {}},
      {K::kSingleLineRowsInWhitePages, Type::Boolean, false, {}},
      {K::kSuppressYellowPageMatchesOnWhitePages, Type::Boolean, false, {}},
      {K::kRecentType, Type::Text, K::kRecentTypeViews, {}},
      {K::kRecentMax, Type::Integer, 20, std::pair<int64_t, int64_t>{0, 100}},
      {K::kDateUpdatesLastAttempted, Type::Date, none, {}},
      {K::kDateUpdatesLastChecked, Type::Date, none, {}},
      {K::kPopupInterval, Type::Integer, 21600, std::pair<int64_t, int64_t>{1, INT64_MAX}},
      {K::kPopupFrequency, Type::Integer, 4, std::pair<int64_t, int64_t>{1, INT64_MAX}},
      {K::kRandomDeviceId, Type::Text, none, {}},
      {K::kExpirationMessageDisplayedPattern, Type::Date, none, {}},
      {K::kLastViewedClassifiedsSection, Type::Text, none, {}},
      {K::kLastLumoPagesDownloadAttemptHeader, Type::Date, none, {}},
      {K::kLastLumoPagesDownloadAttemptPattern, Type::Date, none, {}},
  };
}

}  // namespace

std::string UserDefaultsKeys::dateLastShown(std::string_view typeWord) { return fill(kDateLastShownPattern, typeWord); }

std::string UserDefaultsKeys::adRequestCounter(std::string_view typeWord) {
  return fill(kAdRequestCounterPattern, typeWord);
}

std::string UserDefaultsKeys::expirationMessageDisplayed(std::string_view databaseName) {
  return fill(kExpirationMessageDisplayedPattern, databaseName);
}

std::string UserDefaultsKeys::lumoPagesDownloadAttempt(std::string_view sectionName) {
  return fill(kLastLumoPagesDownloadAttemptPattern, sectionName);
}

const std::vector<UserDefaultsKeys::Entry>& UserDefaultsKeys::table() {
  // A function-local static, built on the first call and shared after that, so the pointers
  // entryFor() returns into it stay valid for the life of the program.
  static const std::vector<Entry> entries = makeTable();
  return entries;
}

// An exact match beats any pattern, so a key spelled exactly like a pattern, "%@" included, gets
// that pattern's entry. Otherwise the first pattern in table order that the key fills wins, and
// null means neither search matched.
const UserDefaultsKeys::Entry* UserDefaultsKeys::entryFor(std::string_view key) {
  for (const auto& entry : table()) {
    if (entry.key == key) return &entry;
  }
  for (const auto& entry : table()) {
    if (fillsPattern(key, entry.key)) return &entry;
  }
  return nullptr;
}

}  // namespace kestrova
