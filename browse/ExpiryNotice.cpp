/*
 * Works out whether the expired-listings notice is due, records that it was shown, and formats the
 * expiration day with ICU. dueMessage returns nothing at the first check that fails: the
 * expiration date has not yet passed, an update check was saved within the check window, or this
 * location's notice was saved as shown within the repeat window. The repeat window only holds if
 * markShown is called after each showing, because it writes the date that dueMessage reads back.
 */
#include "browse/ExpiryNotice.h"

#include "shell/UserDefaultsKeys.h"

#include <unicode/datefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace kestrova {
namespace {

// The device's offset from GMT at an instant, in seconds.
double gmtOffsetSeconds(TimeInterval at) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  int32_t raw = 0;
  int32_t dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // ICU works in milliseconds, hence the scaling; false means `at` is read as UTC. The raw and
  // daylight offsets are added and converted back to seconds, and a failed lookup counts as no
  // offset.
  zone->getOffset(at * 1000.0, false, raw, dst, status);
  return U_SUCCESS(status) ? (static_cast<double>(raw) + dst) / 1000 : 0;
}

}  // namespace

std::optional<std::string> ExpiryNotice::dueMessage(const ListingDB& db, const AppSettings& settings,
                                                    TimeInterval now) {
  if (!(db.getDatabaseExpirationDate() < now)) return std::nullopt;
  // With no check date saved, the notice can go ahead. A check 8 days before now passes, since it
  // is older than now minus 604800 seconds; a check 6 days before now stops the notice.
  if (const auto checked = settings.date(UserDefaultsKeys::kDateUpdatesLastChecked);
      checked && !(*checked < now - kUpdateCheckWindow)) {
    return std::nullopt;
  }
  if (const auto shown = settings.date(UserDefaultsKeys::expirationMessageDisplayed(db.getDatabaseName()));
      shown && !(*shown < now - kRepeatWindow)) {
    return std::nullopt;
  }
  return "This Database has expired on\n" + expirationDateText(db) + ". Please check for updates.";
}

void ExpiryNotice::markShown(const ListingDB& db, AppSettings& settings, TimeInterval now) {
  settings.setDate(UserDefaultsKeys::expirationMessageDisplayed(db.getDatabaseName()), now);
  settings.synchronize();
}

std::string ExpiryNotice::expirationDateText(const ListingDB& db) {
  // The expiration instant is the day's last second in the device's zone;
  // taking the offset off again names that day in GMT.
  const TimeInterval instant = db.getDatabaseExpirationDate();
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium));
  if (!format) return {};
  format->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
  icu::UnicodeString text;
  // The instant moves by the device offset and is then printed in GMT, so the printed date is the
  // device-zone day the expiration falls on, not the GMT day.
  format->format((instant - gmtOffsetSeconds(instant)) * 1000.0, text);
  std::string utf8;
  return text.toUTF8String(utf8);
}

}  // namespace kestrova
