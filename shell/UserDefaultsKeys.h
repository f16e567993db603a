#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Every key the program keeps in the user-defaults store: its exact spelling,
// the type of its value and what a reader assumes when it is absent. A key
// holding "%@" is a pattern; the functions below fill it in. Libraries below
// the shell spell their own keys (the registry's "LastOpenedDb", the ad
// client's dates); this table must agree with them, and a test checks it.
class UserDefaultsKeys {
 public:
  enum class Type { Text, Date, Integer, Boolean, List };

  // One key's spelling, type and absent value (shell/UserDefaultsKeysEntry.h).
  struct Entry;

  static constexpr const char* kLastOpenedDb = "LastOpenedDb";
  static constexpr const char* kDateSmartBannerUpdateAttempted = "DateSmartBannerUpdateAttempted";
  static constexpr const char* kDateSmartBannerUpdateDone = "DateSmartBannerUpdateDone";
  static constexpr const char* kDateLastShownPattern = "Date%@LastShown";
  static constexpr const char* kAdRequestCounterPattern = "%@AdRequestCounter";
  static constexpr const char* kDeviceToken = "DeviceToken";
  static constexpr const char* kRangedBeacons = "RangedBeacons";
  static constexpr const char* kRangedBeaconsUserNotificationDates = "RangedBeaconsUserNotificationDates";
  static constexpr const char* kRangedBeaconsServerNotificationDates = "RangedBeaconsServerNotificationDates";
  static constexpr const char* kEnableAlertsShul = "EnableAlertsShul";
  static constexpr const char* kLastAppVersionRun = "LastAppVersionRun";
  static constexpr const char* kDisplayedNotificationMessageIds = "DisplayedNotificationMessageIds";
  static constexpr const char* kDisclosureAgreed = "DisclosureAgreed";
  static constexpr const char* kSubmittedSessionLoginToken = "SubmittedSessionLoginToken";
  static constexpr const char* kConfirmedSessionLoginToken = "ConfirmedSessionLoginToken";
  static constexpr const char* kDisplayTips = "DisplayTips";
  static constexpr const char* kDateTipDisplayed = "DateTipDisplayed";
  static constexpr const char* kDisplayedTips = "DisplayedTips";
  static constexpr const char* kOldStyleSearch = "OldStyleSearch";
  static constexpr const char* kOldStyleAddressSearch = "OldStyleAddressSearch";
  static constexpr const char* kSmartSearch = "SmartSearch";
  static constexpr const char* kSmartReplace = "SmartReplace";
  static constexpr const char* kSmartReplaceSortExactFirst = "SmartReplaceSortExactFirst";
  static constexpr const char* kClearSearchOnSortChange = "ClearSearchOnSortChange";
  static constexpr const char* kClearSearchOnFilter = "ClearSearchOnFilter";
  static constexpr const char* kSingleLineRowsInWhitePages = "SingleLineRowsInWhitePages";
  static constexpr const char* kSuppressYellowPageMatchesOnWhitePages = "SuppressYellowPageMatchesOnWhitePages";
  static constexpr const char* kRecentType = "RecentType";
  static constexpr const char* kRecentMax = "RecentMax";
  static constexpr const char* kDateUpdatesLastAttempted = "DateUpdatesLastAttempted";
  static constexpr const char* kDateUpdatesLastChecked = "DateUpdatesLastChecked";
  static constexpr const char* kPopupInterval = "PopupInterval";
  static constexpr const char* kPopupFrequency = "PopupFrequency";
  static constexpr const char* kRandomDeviceId = "RandomDeviceId";
  static constexpr const char* kExpirationMessageDisplayedPattern = "Date%@ExpirationMessageDisplayed";
  static constexpr const char* kLastViewedClassifiedsSection = "LastViewedClassifiedsSection";
  static constexpr const char* kLastLumoPagesDownloadAttemptHeader = "LastLumoPagesDownloadAttemptHeader";
  static constexpr const char* kLastLumoPagesDownloadAttemptPattern = "LastLumoPagesDownloadAttempt%@";

  // Values of "RecentType".
  static constexpr const char* kRecentTypeViews = "Views";
  static constexpr const char* kRecentTypeActions = "Actions";
  // The advert timer's type word of the list screen's pop-up.
  static constexpr const char* kListPopupTypeWord = "ListPopup";

  // "Date<typeWord>LastShown", e.g. "DateListPopupLastShown".
  static std::string dateLastShown(std::string_view typeWord);
  // "<typeWord>AdRequestCounter", e.g. "ListPopupAdRequestCounter".
  static std::string adRequestCounter(std::string_view typeWord);
  // "Date<dbName>ExpirationMessageDisplayed".
  static std::string expirationMessageDisplayed(std::string_view databaseName);
  // "LastLumoPagesDownloadAttempt<sectionName>".
  static std::string lumoPagesDownloadAttempt(std::string_view sectionName);

  // The whole table, patterns included, in a fixed order.
  static const std::vector<Entry>& table();
  // The entry of a key: the exact key first, else the pattern it fills in.
  static const Entry* entryFor(std::string_view key);
};

}  // namespace kestrova
