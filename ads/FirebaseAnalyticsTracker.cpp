/*
 * Passes user properties and screen names to the shared analytics client. It rejects unknown
 * property numbers and calls that give neither name.
 */
#include "ads/FirebaseAnalyticsTracker.h"

#include "platform/foundation/AnalyticsClient.h"

#include <array>

namespace kestrova {

bool FirebaseAnalyticsTracker::updateUserProperty(int32_t propertyNumber, const std::string& value) {
  static const std::array<const char*, 3> kNames = {"Database", "SectionName", "LoginStatus"};
  // Numbers outside 0 to 2, such as -1 or 3, set nothing and return false.
  if (propertyNumber < 0 || propertyNumber >= static_cast<int32_t>(kNames.size())) return false;
  AnalyticsClient::shared().setUserProperty(value, kNames[propertyNumber]);
  return true;
}

bool FirebaseAnalyticsTracker::updateScreenName(const std::optional<std::string>& screenName,
                                                const std::optional<std::string>& viewControllerName) {
  if (!screenName && !viewControllerName) return false;
  // A missing name is sent as empty text.
  AnalyticsClient::shared().setScreenName(screenName.value_or(""), viewControllerName.value_or(""));
  return true;
}

}  // namespace kestrova
