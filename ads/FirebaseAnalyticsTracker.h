#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova {

// The one place where the program talks to the analytics service: user
// properties and the name of the screen on view. The event hooks are kept so
// that screens have a single place to report to; they send nothing today.
// Called on the main thread.
class FirebaseAnalyticsTracker {
 public:
  // The user properties by number: 0 "Database", 1 "SectionName",
  // 2 "LoginStatus".
  static constexpr int32_t kDatabaseProperty = 0;
  static constexpr int32_t kSectionNameProperty = 1;
  static constexpr int32_t kLoginStatusProperty = 2;

  // Any number but the three above sets nothing and answers false.
  static bool updateUserProperty(int32_t propertyNumber, const std::string& value);

  // Reports the screen when at least one of the two is given.
  static bool updateScreenName(const std::optional<std::string>& screenName,
                               const std::optional<std::string>& viewControllerName);

  // Event hooks (no effect).
  static void logDatabaseInstallEvent(const std::string&, const std::string&, const std::string&) {}
  static void logDatabaseUninstallEvent(const std::string&) {}
  static void logSelectContentEvent(const std::string&, const std::string&, const std::string&, const std::string&) {}
  static void logSelectItemEvent(const std::string&, const std::string&, const std::string&) {}
  static void logViewItemEvent(const std::string&, const std::string&) {}
  static void logDialEvent(const std::string&, const std::string&, const std::string&) {}
  static void logTextEvent(const std::string&, const std::string&, const std::string&) {}
  static void logWhatsAppEvent(const std::string&, const std::string&, const std::string&) {}
  static void logMapEvent(const std::string&, const std::string&, const std::string&) {}
  static void logEmailEvent(const std::string&, const std::string&, const std::string&) {}
  static void logVisitWebsiteEvent(const std::string&, const std::string&, const std::string&) {}
  static void logShareListingEvent(const std::string&, const std::string&, const std::string&) {}
  static void logExportEvent(const std::string&, const std::string&, const std::string&, const std::string&) {}
  static void logLinkToSectionEvent(const std::string&, const std::string&, const std::string&, const std::string&,
                                    const std::string&, const std::string&) {}
  static void logFilterEvent(const std::string&) {}
  static void logSortEvent(const std::string&) {}
  static void logYellowPageCategorySelectionEvent(const std::string&, const std::string&, const std::string&,
                                                  const std::string&) {}
  static void logCommunicationEvent(const std::string&, const std::string&, const std::string&, const std::string&) {}
  static void logShareAppEvent() {}
  static void logAdImpressionEvent(const std::string&, const std::string&) {}
  static void logAdClickEvent(const std::string&, const std::string&) {}
  static void logAdCloseEvent(const std::string&, const std::string&) {}
  static void logNotificationEvent(const std::string&, const std::string&, const std::string&) {}
  static void logLaunchAppFromBrowserEvent(const std::string&, const std::string&, const std::string&) {}
  static void logGlobalSearchEvent(const std::string&, const std::string&) {}
};

}  // namespace kestrova
