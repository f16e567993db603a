#pragma once

#include "platform/foundation/Clock.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace kestrova {

// A notification the application schedules for itself.
struct LocalNotification {
  std::string identifier;  // made by the centre when left empty
  std::string alertBody;
  nlohmann::json userInfo = nlohmann::json::object();
  // When to present it; none presents it at once.
  std::optional<TimeInterval> fireDate;
  // After this date it is no longer presented; none never expires.
  std::optional<TimeInterval> expirationDate;
};

}  // namespace kestrova
