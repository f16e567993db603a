/*
 * Fetches the list of locations the download service offers and hands the outcome to the delegate.
 * loadData clears the fields and posts the form. Each HTTP callback holds a shared pointer to the
 * object, so the object lives until one of them runs. On an answer, requestFinished parses the
 * property-list body into fileSpecs_ and fileData_, or marks a failure, and answeredResult packs
 * the fields into the result dictionary. On a transport failure, a fixed unreachable result is
 * sent instead.
 */
#include "install/UpdatesDownload.h"

#include "install/DownloadService.h"
#include "install/ReplyValues.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>

namespace kestrova {
namespace {

using json = nlohmann::json;

// Turns an absent message into an explicit JSON null, so the "Message" key is present in every
// answered result.
json optionalText(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

}  // namespace

// The constructor is private, so every instance is owned by a shared_ptr, which shared_from_this
// in loadData requires.
std::shared_ptr<UpdatesDownload> UpdatesDownload::create() {
  return std::shared_ptr<UpdatesDownload>(new UpdatesDownload());
}

std::vector<std::pair<std::string, std::string>> UpdatesDownload::requestFields() {
  const DeviceInfo device = Device::current();
  return {{"action", "list"},
          {"os", "iphone"},
          {"osversion", device.systemVersion},
          {"app_name", device.displayName},
          {"app_version", device.shortVersion}};
}

// Returns every field to its unanswered state (popup values -1, no entries, no failure), so a
// reply that cannot be parsed reports an empty list.
void UpdatesDownload::reset() {
  fileSpecs_ = json::array();
  fileData_.clear();
  popupInterval_ = -1;
  popupFrequency_ = -1;
  failed_ = false;
  failedMessage_.reset();
}

void UpdatesDownload::loadData() {
  reset();
  auto self = shared_from_this();
  HttpClient client = DownloadService::client();
  HttpCallbacks callbacks;
  // This path reports even when the reply itself set failed_, so a service-side error still
  // reaches the delegate with "Failed" true and its message.
  callbacks.success = [self](const HttpResponse& response) {
    self->requestFinished(response);
    self->report(self->answeredResult());
  };
  callbacks.failure = [self](const HttpResponse&, const Error& error) {
    self->requestFailed(error);
    self->report(unreachableResult());
  };
  client.postForm(DownloadService::kListPath, requestFields(), std::move(callbacks));
}

void UpdatesDownload::requestFinished(const HttpResponse& response) {
  const std::optional<json> reply = PropertyList::parse(response.body);
  if (!reply || !reply->is_object()) {
    Log::error("The location list reply is not a property list with a dictionary at its root");
    reset();
    failed_ = true;
    failedMessage_ = kInvalidReplyMessage;
    return;
  }
  readReply(*reply);
}

void UpdatesDownload::readReply(const json& reply) {
  // Any nonzero status fails the request with the service's own MESSAGE, which may be absent;
  // fileData_ then stays empty and the popup values stay -1.
  if (ReplyValues::intValue(reply, "STATUSCODE") != 0) {
    failed_ = true;
    failedMessage_ = ReplyValues::optionalText(reply, "MESSAGE");
    return;
  }
  const auto files = reply.find("FILES");
  if (files != reply.end() && files->is_array()) {
    for (const json& entry : *files) {
      // Skipped entries go into neither container. Only fileData_ is sorted below, so fileSpecs_
      // keeps the service's order and its indexes need not match fileData_'s.
      if (!entry.is_object() || ReplyValues::optionalText(entry, "TYPE") != "database") continue;
      fileSpecs_.push_back(entry);
      auto info = std::make_shared<DownloadDatabaseInfo>();
      info->readDictionary(entry);
      fileData_.push_back(std::move(info));
    }
  }
  const float applicationVersion = ReplyValues::applicationVersionNumber();
  // stable_sort keeps the service's order among entries that compareDatabases ranks equal.
  std::stable_sort(fileData_.begin(), fileData_.end(), [applicationVersion](const auto& a, const auto& b) {
    return a->compareDatabases(*b, applicationVersion) < 0;
  });
  popupInterval_ = ReplyValues::intValue(reply, "POPUP_INTERVAL");
  popupFrequency_ = ReplyValues::intValue(reply, "POPUP_FREQUENCY");
  failed_ = false;
  failedMessage_.reset();
}

void UpdatesDownload::requestFailed(const Error& error) {
  Log::error("Currently in requestFailed method of UpdatesDownload class");
  Log::error("The location list request failed: {}", error.message);
  failed_ = true;
  failedMessage_ = kConnectionFailedMessage;
}

UpdatesDownloadResult UpdatesDownload::answeredResult() const {
  UpdatesDownloadResult result;
  json entries = json::array();
  for (const auto& info : fileData_) entries.push_back(info->dictionary());
  result.values = {{"Failed", failed_},
                   {"FileSpecs", fileSpecs_},
                   {"FileData", std::move(entries)},
                   {"PopupInterval", popupInterval_},
                   {"PopupFrequency", popupFrequency_},
                   {"Message", failed_ ? optionalText(failedMessage_) : json(nullptr)}};
  result.fileData = fileData_;
  return result;
}

UpdatesDownloadResult UpdatesDownload::unreachableResult() {
  UpdatesDownloadResult result;
  result.values = {{"Failed", true},
                   {"FileInfo", nullptr},
                   {"FileSpecs", nullptr},
                   {"Message", kConnectionFailedMessage}};
  return result;
}

// Moving the delegate out means a second report finds it null, so the delegate is told at most
// once per request.
void UpdatesDownload::report(const UpdatesDownloadResult& result) {
  // The delegate is held until now; dropping it afterwards breaks any cycle.
  const auto delegate = std::move(delegate_);
  if (delegate) delegate->updatesDownloadRequestDone(result);
}

}  // namespace kestrova
