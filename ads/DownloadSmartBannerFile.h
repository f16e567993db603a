#pragma once

#include "ads/DownloadSmartBannerFilesDelegate.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpTransport.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// Fetches the smart-banner file from the ad server ("infonew.json" under
// /banners) and stores the reply in the temporary folder, where the ad
// client's next reading installs it. A reply is stored only when the reader
// would use it (SmartBannerFile::isUsable); a failed, unreadable or unusable
// reply is logged, reported as a failure and removes any file still waiting
// there, so the live file stays as it is. An empty reply is a success that
// writes nothing. A reply is checked and stored on the parse queue.
// One object per request; it keeps itself and its delegate alive until it has
// told the delegate, on the main thread.
class DownloadSmartBannerFile : public std::enable_shared_from_this<DownloadSmartBannerFile> {
 public:
  static constexpr const char* kConnectFailure = "Error: Failed to connect to Server";
  static constexpr const char* kUnreadableReply = "Error: The server's smart-banner file is not JSON";
  static constexpr const char* kUnusableReply = "Error: The server's smart-banner file is of no usable version";
  static constexpr const char* kStoreFailure = "Error: Could not store the smart-banner file";

  // `requestFields` are the common and location fields of the request.
  static std::shared_ptr<DownloadSmartBannerFile> create(std::shared_ptr<DownloadSmartBannerFilesDelegate> delegate,
                                                         FormFields requestFields,
                                                         HttpTransport& transport = HttpTransport::shared());

  // Posts the request with "categories" (the names joined with "|").
  void downloadSmartBannerFile(const std::vector<std::string>& categories);

  bool isFailed() const { return failed_; }
  const std::string& getFailedMessage() const { return failedMessage_; }

 private:
  DownloadSmartBannerFile(std::shared_ptr<DownloadSmartBannerFilesDelegate> delegate, FormFields requestFields,
                          HttpTransport& transport);
  void requestFinished(std::string body);
  void requestFailed(const std::string& message);
  void tellDelegate();

  std::shared_ptr<DownloadSmartBannerFilesDelegate> delegate_;
  FormFields requestFields_;
  HttpTransport& transport_;
  bool failed_ = false;
  std::string failedMessage_;
};

}  // namespace kestrova
