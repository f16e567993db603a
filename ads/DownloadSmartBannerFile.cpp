/*
 * Posts one smart-banner request, checks and stores the reply, and reports the outcome to the
 * delegate. Control runs from downloadSmartBannerFile to either requestFinished, when a reply
 * arrives, or requestFailed, on a connection failure or when the parse-queue step rejects the
 * reply. Every path ends in tellDelegate. failed_ and failedMessage_ carry the result into that
 * report.
 */
#include "ads/DownloadSmartBannerFile.h"

#include "ads/SmartBannerFile.h"
#include "engine/AdClient.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/net/ServerConfiguration.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

// The separator goes only between names: {"a","b"} gives "a|b", and an empty list gives empty
// text.
std::string joined(const std::vector<std::string>& names, const char* separator) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += separator;
    text += name;
  }
  return text;
}

}  // namespace

std::shared_ptr<DownloadSmartBannerFile> DownloadSmartBannerFile::create(
    std::shared_ptr<DownloadSmartBannerFilesDelegate> delegate, FormFields requestFields, HttpTransport& transport) {
  // Built with new because the constructor is private, which std::make_shared cannot call. The
  // shared owner is what shared_from_this in the callbacks relies on.
  return std::shared_ptr<DownloadSmartBannerFile>(
      new DownloadSmartBannerFile(std::move(delegate), std::move(requestFields), transport));
}

DownloadSmartBannerFile::DownloadSmartBannerFile(std::shared_ptr<DownloadSmartBannerFilesDelegate> delegate,
                                                 FormFields requestFields, HttpTransport& transport)
    : delegate_(std::move(delegate)), requestFields_(std::move(requestFields)), transport_(transport) {}

void DownloadSmartBannerFile::downloadSmartBannerFile(const std::vector<std::string>& categories) {
  failed_ = false;
  // Works on a copy, so repeated requests do not pile up "categories" fields in requestFields_.
  FormFields fields = requestFields_;
  fields.emplace_back("categories", joined(categories, "|"));
  HttpCallbacks callbacks;
  // Each callback holds a shared owner, which keeps the object alive until the reply arrives.
  callbacks.success = [self = shared_from_this()](HttpResponse& response) {
    self->requestFinished(std::move(response.body));
  };
  callbacks.failure = [self = shared_from_this()](const HttpResponse&, const Error& error) {
    Log::warning("Smart-banner file request failed: {}", error.message);
    self->requestFailed(kConnectFailure);
  };
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::AdServer).url("/banners"), transport_);
  client.postForm("infonew.json", fields, std::move(callbacks));
}

void DownloadSmartBannerFile::requestFinished(std::string body) {
  if (body.empty()) {
    Log::info("The server sent no smart-banner file; keeping the one in use");
    failedMessage_.clear();
    return tellDelegate();
  }
  // Checked and stored on the parse queue; the parsed document is kept for
  // the reading that follows, so the reply is parsed once.
  ParseQueue::handOver(
      [body = std::move(body), folder = AdClient::getSmartBannerTempJSONDirectoryPath(),
       file = AdClient::getSmartBannerTempJSONFilePath()]() -> std::string {
        nlohmann::json document = JsonText::parse(body);
        // The step returns empty text for success or one of the failure texts, and the second
        // closure receives that text.
        if (!document.is_object()) return kUnreadableReply;
        if (!SmartBannerFile::isUsable(document)) return kUnusableReply;
        if (!FileLocations::createFolder(folder) || !FileLocations::writeAtomically(file, body)) return kStoreFailure;
        // Older versions are removed only after the new file is in place. The parsed document is
        // then kept under the new file's path.
        AdClient::removeEarlierSmartBannerVersions(folder);
        SmartBannerFile::rememberParsed(file, std::move(document));
        return {};
      },
      [self = shared_from_this()](const std::string& failure) {
        if (!failure.empty()) return self->requestFailed(failure);
        self->failedMessage_.clear();
        self->tellDelegate();
      });
}

void DownloadSmartBannerFile::requestFailed(const std::string& message) {
  Log::warning("Smart-banner reply not stored: {}", message);
  failed_ = true;
  failedMessage_ = message;
  std::error_code error;
  // Removing the waiting file means a rejected reply cannot be installed by a later reading.
  std::filesystem::remove(AdClient::getSmartBannerTempJSONFilePath(), error);
  tellDelegate();
}

void DownloadSmartBannerFile::tellDelegate() {
  // After the first report delegate_ is empty, so any later call reports nothing.
  if (!delegate_) return;
  // On success "Message" stays null; on failure it holds failedMessage_.
  nlohmann::json result = {{"Failed", failed_}, {"Message", nullptr}};
  if (failed_) result["Message"] = failedMessage_;
  // Released once told, so the delegate lives no longer than the request.
  std::shared_ptr<DownloadSmartBannerFilesDelegate> delegate = std::move(delegate_);
  delegate->smartBannerDownloadRequestDone(result);
}

}  // namespace kestrova
