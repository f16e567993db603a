#pragma once

#include "engine/ListingDB.h"
#include "platform/foundation/Clock.h"
#include "shell/AppSettings.h"

#include <optional>
#include <string>

namespace kestrova {

// The notice that a location's listings have expired: due when the
// expiration date has passed, no update check succeeded in the last 7 days
// and the notice was not shown for this location in the last 14 days.
class ExpiryNotice {
 public:
  static constexpr const char* kTitle = "Expired";
  static constexpr TimeInterval kUpdateCheckWindow = 604800;
  static constexpr TimeInterval kRepeatWindow = 1209600;

  // The notice's text when it is due now; none otherwise.
  static std::optional<std::string> dueMessage(const ListingDB& db, const AppSettings& settings, TimeInterval now);
  // Notes that the notice was shown now and saves the settings.
  static void markShown(const ListingDB& db, AppSettings& settings, TimeInterval now);
  // The expiration day in the medium date style, without a time.
  static std::string expirationDateText(const ListingDB& db);
};

}  // namespace kestrova
