#pragma once

#include "platform/net/DownloadLimits.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpTask.h"
#include "platform/net/HttpTransport.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

// Form fields in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// Requests relative to one base address, as the program's servers expect:
// form-encoded and JSON POSTs, GETs with an entity tag, downloads to a file.
// A base address without a final "/" gets one, so "infonew.json" under
// "https://host:8811/banners" is "https://host:8811/banners/infonew.json".
// Every handler runs on the main run loop (see HttpCallbacks).
class HttpClient {
 public:
  explicit HttpClient(std::string baseUrl, HttpTransport& transport = HttpTransport::shared());

  const std::string& baseUrl() const { return baseUrl_; }
  // Seconds without progress before a request fails as timed out.
  void setTimeout(double seconds) { timeoutSeconds_ = seconds; }
  // Seconds in all before a request other than a download fails as timed
  // out (HttpRequest::kReplyDeadlineSeconds unless set); a download takes
  // its deadline from its DownloadLimits.
  void setDeadline(double seconds) { deadlineSeconds_ = seconds; }
  // For requests whose reply body goes unread: their status alone decides
  // (HttpRequest::statusOnly), and the handlers get no body.
  void setStatusOnly(bool statusOnly) { statusOnly_ = statusOnly; }
  // The full address of a path relative to the base; an empty base takes the path as it is.
  std::string urlFor(std::string_view path) const;

  // POST with "application/x-www-form-urlencoded; charset=utf-8".
  std::shared_ptr<HttpTask> postForm(std::string_view path, const FormFields& fields, HttpCallbacks callbacks);
  // POST with "application/json".
  std::shared_ptr<HttpTask> postJson(std::string_view path, const nlohmann::json& body, HttpCallbacks callbacks);
  // GET; a non-empty entity tag goes out as "If-None-Match", unchanged.
  std::shared_ptr<HttpTask> get(std::string_view path, const std::string& entityTag, HttpCallbacks callbacks);
  // GET whose body streams into `destination`, replacing it on success only,
  // within `limits` (2 GiB and 6 hours unless the caller names others).
  std::shared_ptr<HttpTask> download(std::string_view path, const std::filesystem::path& destination,
                                     HttpCallbacks callbacks, DownloadLimits limits = {});
  // Sends a prepared request (its address is taken as it is).
  std::shared_ptr<HttpTask> send(HttpRequest request, HttpCallbacks callbacks);

  // "a=1&b=two%20words": every byte outside A-Z a-z 0-9 - . _ ~ is percent-encoded.
  static std::string formEncode(const FormFields& fields);

 private:
  HttpRequest requestFor(std::string_view path, HttpRequest::Method method) const;

  std::string baseUrl_;
  HttpTransport& transport_;
  double timeoutSeconds_ = 60;
  double deadlineSeconds_ = HttpRequest::kReplyDeadlineSeconds;
  bool statusOnly_ = false;
};

}  // namespace kestrova
