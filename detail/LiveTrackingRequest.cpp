/*
 * Builds the form of a live tracking report and posts it. fields() pairs fixed field names with
 * their values in order, timeText() supplies the time through ICU, and send() posts the form to
 * the API host and only logs the outcome.
 */
#include "detail/LiveTrackingRequest.h"

#include "ads/AdServerFields.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/net/ServerConfiguration.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace kestrova {

std::string LiveTrackingRequest::timeText(TimeInterval when, const std::optional<std::string>& zoneId) {
  UErrorCode status = U_ZERO_ERROR;
  // The POSIX locale keeps the digits and pattern letters the same whatever the device's language.
  const icu::Locale posix("en_US_POSIX");
  icu::SimpleDateFormat format(icu::UnicodeString("yyyy-MM-dd HH:mm:ss.SSS"), posix, status);
  icu::TimeZone* zone = zoneId ? icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*zoneId))
                               : icu::TimeZone::createDefault();
  // The calendar takes ownership of the zone, and the format takes ownership of the calendar, so
  // neither is deleted here.
  format.adoptCalendar(new icu::GregorianCalendar(zone, posix, status));
  if (U_FAILURE(status)) return {};
  icu::UnicodeString formatted;
  // when is in seconds but ICU wants milliseconds: 1.5 becomes 1500.0, printed as ".500". A failed
  // set-up returns an empty text, which fields() still sends as a value.
  format.format(static_cast<UDate>(when * 1000.0), formatted);
  std::string out;
  formatted.toUTF8String(out);
  return out;
}

FormFields LiveTrackingRequest::fields(const std::string& action, const std::optional<std::string>& dbName,
                                       int32_t category, TimeInterval now) {
  const DeviceInfo device = Device::current();
  // An empty identifier is the device having none; any other empty text is
  // a value and is sent.
  std::optional<std::string> uuid = AdServerFields::advertisingIdentifier();
  if (uuid->empty()) uuid.reset();
  const std::optional<std::string> values[] = {
      uuid,
      std::string("iphone"),
      device.systemVersion,
      device.displayName,
      device.shortVersion,
      action,
      timeText(now),
      dbName,
      std::to_string(category),
  };
  static constexpr const char* kNames[] = {"uuid",   "os",   "osVersion", "appName",   "appVersion",
                                           "action", "time", "phoneBook", "categoryId"};
  FormFields out;
  for (size_t i = 0; i < std::size(kNames); ++i) {
    // Values pair with kNames by index, and the first missing one ends the list. With no dbName,
    // neither "phoneBook" nor "categoryId" is sent, leaving seven fields.
    if (!values[i]) break;
    out.emplace_back(kNames[i], *values[i]);
  }
  return out;
}

void LiveTrackingRequest::send(const std::optional<std::string>& action, const std::optional<std::string>& dbName,
                               int32_t category) {
  if (!action) return;
  const FormFields form = fields(*action, dbName, category, Clock::current());
  if (form.empty()) {
    Log::error("Live {} tracking not sent: the device has no advertising identifier", *action);
    return;
  }
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::ApiHost).url(kBasePath));
  HttpCallbacks callbacks;
  // Each callback keeps its own copy of the action text, not a reference to the caller's optional.
  callbacks.success = [action = *action](const HttpResponse&) {
    Log::info("Successfully posted live {} tracking to server", action);
  };
  callbacks.failure = [action = *action](const HttpResponse&, const Error& error) {
    Log::error("Failed to send live {} tracking to server! Error: {}", action, error.message);
  };
  client.postForm(kPath, form, std::move(callbacks));
}

}  // namespace kestrova
