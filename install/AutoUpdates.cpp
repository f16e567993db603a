/*
 * Runs the background update cycle. checkForUpdates first checks two dates kept in AppSettings; if
 * neither blocks the run, it requests the update list, refreshes the login and exports tracking.
 * The list result starts one DownloadDatabase for each entry that needs one. Counters shared by
 * compareVersionsAndDownloadUpdates and the download callbacks decide when a run has ended, and a
 * run with no failure stores the checked date. On a run started by downloadNewDatabaseVersions,
 * the delegate hears of success or failure at most once, guarded by reported_.
 */
#include "install/AutoUpdates.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "ads/TrackerDatabase.h"
#include "install/DownloadDatabase.h"
#include "install/UpdatesDownload.h"
#include "platform/foundation/Log.h"
#include "shell/AppSettings.h"
#include "shell/LoginInfoDownload.h"
#include "shell/SessionTokenStore.h"
#include "shell/UserDefaultsKeys.h"

#include <cmath>
#include <limits>

namespace kestrova {
namespace {

constexpr double kSecondsPerHour = 3600;

// Whether `date` lies within the last hours that `withinGate` accepts; a
// date in the future is never recent.
template <typename Gate>
bool isRecent(const std::optional<TimeInterval>& date, Gate withinGate) {
  if (!date) return false;
  if (*date > Clock::current()) return false;
  return withinGate(AutoUpdates::wholeHoursSince(*date));
}

std::string displayNameOf(const DownloadDatabaseReport& report) {
  return report.dbInfo ? report.dbInfo->displayName : std::string();
}

}  // namespace

// The object must be held in a shared_ptr, since each request below is given shared_from_this() as
// its delegate.
std::shared_ptr<AutoUpdates> AutoUpdates::create() { return std::shared_ptr<AutoUpdates>(new AutoUpdates()); }

std::optional<TimeInterval> AutoUpdates::getDateUpdatesLastAttempted() {
  return AppSettings().date(UserDefaultsKeys::kDateUpdatesLastAttempted);
}

void AutoUpdates::setDateUpdatesLastAttempted(TimeInterval date) {
  AppSettings settings;
  settings.setDate(UserDefaultsKeys::kDateUpdatesLastAttempted, date);
  settings.synchronize();
}

std::optional<TimeInterval> AutoUpdates::getDateUpdatesLastChecked() {
  return AppSettings().date(UserDefaultsKeys::kDateUpdatesLastChecked);
}

void AutoUpdates::setDateUpdatesLastChecked(TimeInterval date) {
  AppSettings settings;
  settings.setDate(UserDefaultsKeys::kDateUpdatesLastChecked, date);
  settings.synchronize();
  // Storing the checked date is also how a database update run reports success, and the delegate
  // hears it at most once.
  if (databaseUpdate_ && !reported_ && delegate_) {
    reported_ = true;
    delegate_->newDatabaseVersionUpdateDone();
  }
}

int64_t AutoUpdates::wholeHoursSince(TimeInterval date) {
  // trunc rounds toward zero: 5400 s ago gives 1.5 and then 1, while 5400 s ahead gives -1.
  const double hours = std::trunc((Clock::current() - date) / kSecondsPerHour);
  // A NaN difference counts as 0 hours.
  if (std::isnan(hours)) return 0;
  // Values outside the int64_t range are clamped, because casting them directly would be
  // undefined.
  if (hours >= static_cast<double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  if (hours <= static_cast<double>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(hours);
}

bool AutoUpdates::checkForUpdates(int32_t hours) {
  // Cleared so that nothing this run does reaches the delegate.
  databaseUpdate_ = false;
  // The attempt gate is inclusive: if kAttemptGateHours were 1, an attempt 1.9 h ago gives 1 and
  // blocks the run.
  if (isRecent(getDateUpdatesLastAttempted(), [](int64_t h) { return h <= kAttemptGateHours; })) return false;
  // The checked gate is strict: with hours 24, a check 23.9 h ago gives 23 and blocks the run,
  // while one 24 h ago lets it go on.
  if (isRecent(getDateUpdatesLastChecked(), [hours](int64_t h) { return h < hours; })) return false;
  postListRequest();
  getLogInStatus();
  exportTracking();
  // The attempt date is stored at once, before any response arrives, so even a run that fails
  // holds off the next one.
  setDateUpdatesLastAttempted(Clock::current());
  return true;
}

void AutoUpdates::downloadNewDatabaseVersions() {
  // Unlike checkForUpdates, no date gate applies, and the results may reach the delegate.
  databaseUpdate_ = true;
  postListRequest();
}

void AutoUpdates::postListRequest() {
  auto request = UpdatesDownload::create();
  request->setDelegate(shared_from_this());
  request->loadData();
}

void AutoUpdates::updatesDownloadRequestDone(const UpdatesDownloadResult& result) {
  if (result.failed()) {
    // The server's "Message" is passed on when it is a string; otherwise the connection-failed
    // text is used.
    const auto& message = result.values.value("Message", nlohmann::json());
    reportFailure(message.is_string() ? message.get<std::string>() : UpdatesDownload::kConnectionFailedMessage);
    return;
  }
  // fileData_ must be stored first, because compareVersionsAndDownloadUpdates reads it.
  fileData_ = result.fileData;
  compareVersionsAndDownloadUpdates();
  AppSettings settings;
  // A popup setting is stored only when it is a positive integer; any other value leaves the
  // stored one as it was.
  for (const char* key : {UserDefaultsKeys::kPopupInterval, UserDefaultsKeys::kPopupFrequency}) {
    const auto& value = result.values.value(key, nlohmann::json());
    if (value.is_number_integer() && value.get<int64_t>() > 0) {
      settings.setInteger(key, value.get<int64_t>());
      settings.synchronize();
    }
  }
}

void AutoUpdates::compareVersionsAndDownloadUpdates() {
  // The counters are reset before any download starts, since the download callbacks update them.
  expectedDownloadCount_ = 0;
  successfulDownloadCount_ = 0;
  finishedDownloadCount_ = 0;
  downloadSuccess_ = true;
  allFilesChecked_ = false;
  for (size_t i = 0; i < fileData_.size(); ++i) {
    if (fileData_[i]->needsDownload()) {
      ++expectedDownloadCount_;
      auto download = DownloadDatabase::create();
      download->setDelegate(shared_from_this());
      download->downloadDatabase(fileData_[i]);
    }
    // allFilesChecked_ turns true only at the last entry, so an empty list leaves it false and is
    // reported as nothing offered.
    if (i + 1 == fileData_.size()) allFilesChecked_ = true;
  }
  // When no entry needs a download, both counts are 0 and the checked date is stored here.
  if (expectedDownloadCount_ == successfulDownloadCount_ && allFilesChecked_ && downloadSuccess_) {
    setDateUpdatesLastChecked(Clock::current());
  } else if (!allFilesChecked_) {
    reportFailure(kNothingOfferedMessage);
  }
}

void AutoUpdates::downloadRequestDone(const DownloadDatabaseReport& report) {
  // A report that did not fail changes nothing here.
  if (report.failed()) downloadFinished(false, report);
}

void AutoUpdates::downloadRequestFailed(const DownloadDatabaseReport& report) {
  Log::error("Currently in downloadRequestFailed method of AutoUpdates class");
  downloadFinished(false, report);
}

void AutoUpdates::downloadDone(const DownloadDatabaseReport& report) {
  if (report.failed()) {
    if (const auto message = report.values.find("ErrorMessage");
        message != report.values.end() && message->is_string()) {
      Log::error("{}", message->get<std::string>());
    }
  }
  downloadFinished(!report.failed(), report);
}

void AutoUpdates::downloadFinished(bool succeeded, const DownloadDatabaseReport& report) {
  // Every finished download is counted, whether it failed or not.
  ++finishedDownloadCount_;
  FirebaseAnalyticsTracker::logDatabaseInstallEvent(displayNameOf(report), succeeded ? "Success" : "Failure", "Auto");
  if (!succeeded) {
    downloadSuccess_ = false;
  } else if (++successfulDownloadCount_ == expectedDownloadCount_ && allFilesChecked_) {
    setDateUpdatesLastChecked(Clock::current());
  }
  endRunIfComplete();
}

void AutoUpdates::endRunIfComplete() {
  // The failure is reported only after all expected downloads have finished and at least one of
  // them failed.
  if (allFilesChecked_ && finishedDownloadCount_ >= expectedDownloadCount_ && !downloadSuccess_) {
    reportFailure(kDownloadFailedMessage);
  }
}

void AutoUpdates::reportFailure(const std::string& message) {
  // Only a run from downloadNewDatabaseVersions that has a delegate reports, and at most once.
  if (!databaseUpdate_ || reported_ || !delegate_) return;
  reported_ = true;
  delegate_->newDatabaseVersionUpdateFailed(message);
}

void AutoUpdates::getLogInStatus() {
  const auto token = AppSettings().text(UserDefaultsKeys::kSubmittedSessionLoginToken);
  // Without a stored token, no login refresh is made.
  if (!token) return;
  auto request = LoginInfoDownload::make();
  request->setDelegate(shared_from_this());
  request->downloadLoginInfo(token);
}

void AutoUpdates::loginInfoRequestDone(const nlohmann::json& result) {
  SessionTokenStore().applyBackgroundRefresh(result);
}

void AutoUpdates::exportTracking() {
  const auto tracker = TrackerDatabase::sharedTracker();
  // Without a shared tracker, nothing is exported.
  if (!tracker) return;
  tracker->exportQuillaryTrackerDatabaseToServer();
  tracker->exportListingTrackerDatabaseToServer();
  tracker->exportLumoPagesTrackerDatabaseToServer();
  tracker->exportClassifiedsTrackerDatabaseToServer();
  tracker->exportNotificationsTrackerDatabaseToServer();
}

}  // namespace kestrova
