#pragma once

#include "install/AutoUpdatesDelegate.h"
#include "install/DownloadDatabaseDelegate.h"
#include "install/DownloadDatabaseInfo.h"
#include "install/UpdatesDownloadDelegate.h"
#include "platform/foundation/Clock.h"
#include "shell/LoginInfoDownloadDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The periodic update check: asks for the location list, downloads every
// installed location offered in a newer version and every location that
// exists only as an older-layout copy (they wait in the install folder for
// the registry), and in the same run confirms the session token and uploads
// the usage tracker tables. The migration screen runs it for the older
// layout alone (downloadNewDatabaseVersions).
//
// Gates, in whole hours truncated toward zero: a check is skipped while its
// last attempt is 3 or fewer hours old, or its last complete check fewer than
// the caller's hours old; a date in the future counts as stale, so a clock
// set back never stops the check. "DateUpdatesLastChecked" is stored only
// when every download of a run succeeded, or when the list had entries and
// none needed one.
//
// Made with create(), started and dropped by its caller: its requests keep it
// (and it its delegate) alive until their results are in. Main thread only.
class AutoUpdates : public UpdatesDownloadDelegate,
                    public DownloadDatabaseDelegate,
                    public LoginInfoDownloadDelegate,
                    public std::enable_shared_from_this<AutoUpdates> {
 public:
  static constexpr int32_t kAttemptGateHours = 3;
  static constexpr const char* kNothingOfferedMessage = "No locations are offered for download.";
  static constexpr const char* kDownloadFailedMessage = "Not every location could be downloaded.";

  static std::shared_ptr<AutoUpdates> create();

  void setDelegate(std::shared_ptr<AutoUpdatesDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<AutoUpdatesDelegate>& delegate() const { return delegate_; }

  static std::optional<TimeInterval> getDateUpdatesLastAttempted();
  static void setDateUpdatesLastAttempted(TimeInterval date);
  static std::optional<TimeInterval> getDateUpdatesLastChecked();
  // Stores the date and, in a migration run, tells the delegate it is done.
  void setDateUpdatesLastChecked(TimeInterval date);

  // Whole hours from `date` to now, truncated toward zero (negative for a
  // date in the future).
  static int64_t wholeHoursSince(TimeInterval date);

  // Starts a check unless a gate holds it back; true when it started.
  bool checkForUpdates(int32_t hours);
  // The migration run: the list and its downloads only, without gates.
  void downloadNewDatabaseVersions();

  void updatesDownloadRequestDone(const UpdatesDownloadResult& result) override;
  // Starts the download of every entry the update rule selects.
  void compareVersionsAndDownloadUpdates();
  void downloadRequestDone(const DownloadDatabaseReport& report) override;
  void downloadRequestFailed(const DownloadDatabaseReport& report) override;
  void downloadDone(const DownloadDatabaseReport& report) override;

  // Asks the account service about the submitted session token, if any.
  void getLogInStatus();
  void loginInfoRequestDone(const nlohmann::json& result) override;
  // Uploads the five tracker tables of the application.
  static void exportTracking();

  int32_t expectedDownloadCount() const { return expectedDownloadCount_; }
  int32_t successfulDownloadCount() const { return successfulDownloadCount_; }
  bool downloadSuccess() const { return downloadSuccess_; }

 private:
  AutoUpdates() = default;

  void postListRequest();
  void downloadFinished(bool succeeded, const DownloadDatabaseReport& report);
  void endRunIfComplete();
  void reportFailure(const std::string& message);

  std::vector<std::shared_ptr<const DownloadDatabaseInfo>> fileData_;
  bool downloadSuccess_ = true;
  bool allFilesChecked_ = false;
  int32_t expectedDownloadCount_ = 0;
  int32_t successfulDownloadCount_ = 0;
  int32_t finishedDownloadCount_ = 0;
  bool databaseUpdate_ = false;
  bool reported_ = false;
  std::shared_ptr<AutoUpdatesDelegate> delegate_;
};

}  // namespace kestrova
