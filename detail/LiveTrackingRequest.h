#pragma once

#include "platform/foundation/Clock.h"
#include "platform/net/HttpClient.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova {

// A call, text message or WhatsApp message reported at once to the API
// host: a form POST over its service address (https, port 8812) to
// "/api/analytics". The reply is not read; the outcome is only logged and
// there is no retry.
class LiveTrackingRequest {
 public:
  static constexpr const char* kBasePath = "/api";
  static constexpr const char* kPath = "analytics";

  // The fields in their order: "uuid", "os", "osVersion", "appName",
  // "appVersion", "action", "time", "phoneBook", "categoryId". The list ends
  // at the first value that is missing (no advertising identifier, or no
  // database name); an empty text is a value and is sent. Without an
  // advertising identifier the list is empty.
  static FormFields fields(const std::string& action, const std::optional<std::string>& dbName, int32_t category,
                           TimeInterval now);
  // "yyyy-MM-dd HH:mm:ss.SSS" in the Gregorian calendar, in the time zone of
  // that id ("Europe/Paris"; the device's own when none).
  static std::string timeText(TimeInterval when, const std::optional<std::string>& zoneId = std::nullopt);
  // Posts the request; none or an empty field list sends nothing.
  static void send(const std::optional<std::string>& action, const std::optional<std::string>& dbName,
                   int32_t category);
};

}  // namespace kestrova
