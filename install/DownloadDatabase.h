#pragma once

#include "install/DownloadDatabaseDelegate.h"
#include "install/DownloadDatabaseInfo.h"
#include "install/DownloadWorkFolder.h"
#include "install/ZipExtractor.h"
#include "platform/foundation/Error.h"
#include "platform/net/DownloadLimits.h"
#include "platform/net/HttpResponse.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

// Brings one location from the download service into the registry's install
// folder: posts the action "download" to "updatesplist", fetches the package
// the reply names into a temporary folder of this download's own (reporting
// progress), unwraps and extracts it (DatabasePackageUnwrapper) and leaves
// the location in the install folder for the registry's installDatabases().
// Before it makes its folder it removes those that interrupted runs left
// (DownloadWorkFolder), so a download cut short by the end of the program
// does not keep its package in the temp folder for ever.
//
// Made with create(), given a delegate, started once and dropped by its
// caller: the pending request and then the pending package download keep it,
// and through it the delegate, alive until its last report. A location that
// is already being downloaded is not downloaded a second time at once (the
// second download reports downloadRequestFailed). Main thread only.
class DownloadDatabase : public std::enable_shared_from_this<DownloadDatabase> {
 public:
  static constexpr const char* kInvalidReplyMessage = "Error: Invalid reply from Server";
  // The largest package fetched: the most that extraction lets a package
  // inflate to, which no location's compressed package comes near.
  static constexpr uint64_t kMaxPackageBytes = uint64_t{1} << 30;

  static std::shared_ptr<DownloadDatabase> create();
  ~DownloadDatabase();

  void setDelegate(std::shared_ptr<DownloadDatabaseDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<DownloadDatabaseDelegate>& delegate() const { return delegate_; }
  bool failed() const { return failed_; }
  void setFailed(bool failed) { failed_ = failed; }
  // Limits of the package download and of its extraction (tests lower them).
  void setDownloadLimits(DownloadLimits limits) { downloadLimits_ = limits; }
  void setExtractionLimits(ZipExtractionLimits limits) { limits_ = limits; }

  // Stores the entry and posts the download request.
  void downloadDatabase(std::shared_ptr<const DownloadDatabaseInfo> info);
  // Reads the answered request; on success starts the package download.
  void requestFinished(const HttpResponse& response);
  // The request failed: sets failed and reports downloadRequestFailed.
  void requestFailed(const Error& error);
  // Unwraps, extracts and moves the downloaded package `fileName` of this
  // download's folder. None on success, else the message for the user.
  std::optional<std::string> downloadFinished(const std::string& fileName);
  // The package download failed: sets failed.
  void downloadFailed(const Error& error);

  // The form fields of the download request for an entry.
  static std::vector<std::pair<std::string, std::string>> requestFields(const DownloadDatabaseInfo& info);
  // Whether a download of that location is running in this process.
  static bool isDownloading(const std::string& name);

 private:
  DownloadDatabase() = default;

  bool claimName();
  void refuse(const nlohmann::json& status, const nlohmann::json& message);
  void startPackageDownload(std::shared_ptr<const DownloadDatabaseInfo> package);
  void packageArrived();
  void packageFailed(const Error& error);
  void progress(int64_t bytesRead, int64_t bytesExpected);
  void finish();
  DownloadDatabaseReport report(nlohmann::json values) const;

  std::shared_ptr<const DownloadDatabaseInfo> info_;
  std::shared_ptr<const DownloadDatabaseInfo> package_;
  std::shared_ptr<DownloadDatabaseDelegate> delegate_;
  DownloadLimits downloadLimits_{kMaxPackageBytes, HttpRequest::kDownloadDeadlineSeconds};
  ZipExtractionLimits limits_;
  std::unique_ptr<DownloadWorkFolder> workFolder_;
  bool failed_ = false;
  bool holdsName_ = false;
  int64_t bytesRead_ = 0;
  int64_t bytesExpected_ = -1;
};

}  // namespace kestrova
