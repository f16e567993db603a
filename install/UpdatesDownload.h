#pragma once

#include "install/DownloadDatabaseInfo.h"
#include "install/UpdatesDownloadDelegate.h"
#include "platform/foundation/Error.h"
#include "platform/net/HttpResponse.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The location list request: one form POST of the action "list" to
// "updatesplist" of the download service, whose property-list reply lists the
// locations on offer. Kept alive by its pending request, it keeps its
// delegate alive until the result has been delivered, once, on the main
// thread. Serves one request.
class UpdatesDownload : public std::enable_shared_from_this<UpdatesDownload> {
 public:
  static constexpr const char* kConnectionFailedMessage = "Error: Failed to connect to Server";
  static constexpr const char* kInvalidReplyMessage = "Error: Invalid reply from Server";

  static std::shared_ptr<UpdatesDownload> create();

  void setDelegate(std::shared_ptr<UpdatesDownloadDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<UpdatesDownloadDelegate>& delegate() const { return delegate_; }

  // Resets the fields and posts the request.
  void loadData();
  // Reads an answered request's body into the fields. A body that is not a
  // property list with a dictionary at its root fails the request.
  void requestFinished(const HttpResponse& response);
  // Records that the service could not be reached.
  void requestFailed(const Error& error);

  const nlohmann::json& fileSpecs() const { return fileSpecs_; }
  const std::vector<std::shared_ptr<const DownloadDatabaseInfo>>& fileData() const { return fileData_; }
  int32_t popupInterval() const { return popupInterval_; }
  int32_t popupFrequency() const { return popupFrequency_; }
  bool failed() const { return failed_; }
  const std::optional<std::string>& failedMessage() const { return failedMessage_; }

  // The form fields of the list request.
  static std::vector<std::pair<std::string, std::string>> requestFields();

 private:
  UpdatesDownload() = default;
  void reset();
  void readReply(const nlohmann::json& reply);
  UpdatesDownloadResult answeredResult() const;
  static UpdatesDownloadResult unreachableResult();
  void report(const UpdatesDownloadResult& result);

  nlohmann::json fileSpecs_ = nlohmann::json::array();
  std::vector<std::shared_ptr<const DownloadDatabaseInfo>> fileData_;
  int32_t popupInterval_ = -1;
  int32_t popupFrequency_ = -1;
  bool failed_ = false;
  std::optional<std::string> failedMessage_;
  std::shared_ptr<UpdatesDownloadDelegate> delegate_;
};

}  // namespace kestrova
