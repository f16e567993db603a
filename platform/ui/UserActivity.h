#pragma once

#include <string>

namespace kestrova {

// An activity the system hands the application to continue, such as a web
// page address the user opened that belongs to the application (a universal link).
struct UserActivity {
  static constexpr const char* kBrowsingWebType = "NSUserActivityTypeBrowsingWeb";

  std::string activityType;
  std::string webpageURL;
};

}  // namespace kestrova
