/*
 * Downloads one location in stages: it claims the location's name in a process-wide set, posts a
 * form asking for the package, checks the reply, downloads the package into a fresh work folder,
 * and unwraps it into the install folder. Each stage reports to the delegate with the location's
 * info attached. Every callback holds a shared pointer to the object, which keeps it alive until
 * finish() releases the work folder, the name claim and the delegate. A name can be claimed only
 * once at a time, so two downloads of the same location never overlap.
 */
#include "install/DownloadDatabase.h"

#include "engine/ContactsDBController.h"
#include "install/DatabasePackageUnwrapper.h"
#include "install/DownloadDeviceId.h"
#include "install/DownloadService.h"
#include "install/ReplyValues.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpError.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr const char* kRefusalStatus = "Download Failed";
constexpr const char* kNoReasonMessage = "The download service gave no reason.";
constexpr const char* kNoPackageMessage = "The download service named no package that can be fetched.";

// Names of the locations being downloaded now.
struct RunningDownloads {
  // Guards the set, which isDownloading can read from any thread; the static in running() is
  // created on first use.
  std::mutex mutex;
  std::set<std::string> names;
};

RunningDownloads& running() {
  static RunningDownloads downloads;
  return downloads;
}

}  // namespace

std::shared_ptr<DownloadDatabase> DownloadDatabase::create() {
  return std::shared_ptr<DownloadDatabase>(new DownloadDatabase());
}

DownloadDatabase::~DownloadDatabase() { finish(); }

bool DownloadDatabase::isDownloading(const std::string& name) {
  std::lock_guard lock(running().mutex);
  return running().names.count(name) > 0;
}

bool DownloadDatabase::claimName() {
  std::lock_guard lock(running().mutex);
  // insert returns false for a name already claimed, so holdsName_ is true only for the object
  // that added the name, and only that object erases it.
  holdsName_ = running().names.insert(info_->name).second;
  return holdsName_;
}

std::vector<std::pair<std::string, std::string>> DownloadDatabase::requestFields(const DownloadDatabaseInfo& info) {
  return {{"action", "download"}, {"os", "iphone"}, {"recordID", info.recordID}, {"email", DownloadDeviceId::email()}};
}

DownloadDatabaseReport DownloadDatabase::report(json values) const {
  // Every report carries the location's info under "DBInfo" alongside the stage's values.
  if (info_) values["DBInfo"] = info_->dictionary();
  return DownloadDatabaseReport{std::move(values), info_};
}

void DownloadDatabase::downloadDatabase(std::shared_ptr<const DownloadDatabaseInfo> info) {
  auto self = shared_from_this();
  info_ = std::move(info);
  const auto failSoon = [self](std::string reason) {
    // Posted rather than called, so the delegate hears of the failure after downloadDatabase has
    // returned, just as it would for a failed request.
    RunLoop::main().post([self, reason] {
      self->requestFailed(Error(HttpError::kUnknown, reason, HttpError::kDomain));
    });
  };
  if (!info_ || !FileLocations::isPlainComponent(info_->name)) {
    Log::error("Not downloading a location whose name is not a plain folder name");
    failSoon("The location's name is not a plain folder name");
    return;
  }
  // A second download of a name already claimed fails without sending a request.
  if (!claimName()) {
    Log::error("{} is already being downloaded", info_->name);
    failSoon("The location is already being downloaded");
    return;
  }
  HttpClient client = DownloadService::client();
  HttpCallbacks callbacks;
  callbacks.success = [self](const HttpResponse& response) { self->requestFinished(response); };
  callbacks.failure = [self](const HttpResponse&, const Error& error) { self->requestFailed(error); };
  client.postForm(DownloadService::kListPath, requestFields(*info_), std::move(callbacks));
}

void DownloadDatabase::requestFinished(const HttpResponse& response) {
  // Reset so that failed_ reflects only this reply.
  failed_ = false;
  const std::optional<json> reply = PropertyList::parse(response.body);
  if (!reply || !reply->is_object()) {
    Log::error("The package download reply is not a property list with a dictionary at its root");
    refuse(kRefusalStatus, kInvalidReplyMessage);
    return;
  }
  // A nonzero STATUSCODE refuses with the server's STATUS and MESSAGE, or with the defaults when
  // either is missing.
  if (ReplyValues::intValue(*reply, "STATUSCODE") != 0) {
    refuse(ReplyValues::optionalText(*reply, "STATUS").value_or(kRefusalStatus),
           ReplyValues::optionalText(*reply, "MESSAGE").value_or(kNoReasonMessage));
    return;
  }
  const auto files = reply->find("FILES");
  // Only the first entry of FILES is used, and it must be a dictionary.
  if (files == reply->end() || !files->is_array() || files->empty() || !files->front().is_object()) {
    refuse(kRefusalStatus, kNoPackageMessage);
    return;
  }
  auto package = std::make_shared<DownloadDatabaseInfo>();
  package->readDictionary(files->front());
  // The file name becomes a path in the work folder and the link is fetched, so both are checked
  // before use.
  if (!FileLocations::isPlainComponent(package->fileName) || !DownloadService::isAllowedUrl(package->link)) {
    Log::error("The package's file name is not a plain file name, or its link is not https");
    refuse(kRefusalStatus, kNoPackageMessage);
    return;
  }
  // The delegate hears that the request succeeded before the package download starts.
  if (delegate_) delegate_->downloadRequestDone(report({{"Failed", false}}));
  startPackageDownload(std::move(package));
}

void DownloadDatabase::refuse(const json& status, const json& message) {
  failed_ = true;
  if (delegate_) {
    delegate_->downloadRequestDone(report({{"Failed", true}, {"Status", status}, {"Message", message}}));
  }
  finish();
}

void DownloadDatabase::requestFailed(const Error& error) {
  Log::error("Currently in requestFailed method of DownloadDatabase class");
  Log::error("The package download request failed: {}", error.message);
  failed_ = true;
  if (delegate_) delegate_->downloadRequestFailed(report(json::object()));
  finish();
}

void DownloadDatabase::startPackageDownload(std::shared_ptr<const DownloadDatabaseInfo> package) {
  package_ = std::move(package);
  const fs::path temp = ContactsDBController::getTempDirectoryPath();
  // Leftover folders from earlier downloads are removed before this download's folder is made.
  DownloadWorkFolder::removeLeftovers(temp);
  workFolder_ = std::make_unique<DownloadWorkFolder>(temp);
  if (workFolder_->empty()) {
    packageFailed(Error(HttpError::kCannotWriteToFile, "Cannot make a temporary folder for the download",
                        HttpError::kDomain));
    return;
  }
  auto self = shared_from_this();
  HttpCallbacks callbacks;
  callbacks.success = [self](const HttpResponse&) { self->packageArrived(); };
  callbacks.failure = [self](const HttpResponse&, const Error& error) { self->packageFailed(error); };
  callbacks.progress = [self](int64_t bytesRead, int64_t bytesExpected) { self->progress(bytesRead, bytesExpected); };
  HttpClient(std::string()).download(package_->link, workFolder_->path() / package_->fileName, std::move(callbacks),
                                    downloadLimits_);
}

void DownloadDatabase::progress(int64_t bytesRead, int64_t bytesExpected) {
  bytesRead_ = bytesRead;
  bytesExpected_ = bytesExpected;
  if (delegate_) {
    delegate_->progressIndicatorUpdate(report({{"BytesRead", bytesRead}, {"BytesExpected", bytesExpected}}));
  }
}

void DownloadDatabase::packageArrived() {
  // Without a length from the server the total is known only now.
  if (bytesExpected_ < 0) {
    std::error_code error;
    const auto size = fs::file_size(workFolder_->path() / package_->fileName, error);
    const int64_t total = error ? bytesRead_ : static_cast<int64_t>(size);
    progress(total, total);
  }
  // Any message from unwrapping marks the download as failed and goes to the delegate under
  // "ErrorMessage".
  const std::optional<std::string> message = downloadFinished(package_->fileName);
  if (message) {
    Log::error("{}", *message);
    failed_ = true;
  }
  json values = {{"Failed", failed_}};
  if (message) values["ErrorMessage"] = *message;
  if (delegate_) delegate_->downloadDone(report(std::move(values)));
  finish();
}

void DownloadDatabase::packageFailed(const Error& error) {
  Log::error("Error: {}", error.message);
  // downloadFailed sets failed_, so this report always says "Failed": true.
  downloadFailed(error);
  if (delegate_) delegate_->downloadDone(report({{"Failed", failed_}}));
  finish();
}

std::optional<std::string> DownloadDatabase::downloadFinished(const std::string& fileName) {
  // Each check gives the same message as a package that cannot be opened.
  if (!workFolder_ || workFolder_->empty() || !info_) return "Cannot open " + fileName + " file for reading";
  const fs::path package = DatabasePackageUnwrapper::childPath(workFolder_->path(), fileName);
  if (package.empty()) return "Cannot open " + fileName + " file for reading";
  DatabasePackageUnwrapper unwrapper(workFolder_->path(), ContactsDBController::getInstallDirectoryPath(), limits_);
  // The package file is removed once its archive is written, since the work folder is discarded
  // anyway.
  return unwrapper.unwrap(package, fileName, info_->name, info_->displayName, true);
}

void DownloadDatabase::downloadFailed(const Error&) {
  Log::error("Currently in downloadFailed method of DownloadDatabase class");
  failed_ = true;
}

void DownloadDatabase::finish() {
  // finish() is called by each final handler and by the destructor; a second call finds no folder,
  // no claim and no delegate, and does nothing.
  workFolder_.reset();  // removes the folder
  if (holdsName_) {
    std::lock_guard lock(running().mutex);
    running().names.erase(info_->name);
    holdsName_ = false;
  }
  // Released so that no later callback can reach the delegate.
  delegate_.reset();
}

}  // namespace kestrova
