/*
 * Builds HttpRequests relative to a base address and hands each to the transport. requestFor()
 * fills the address and the client's timeout, deadline and status-only setting. Each public method
 * then adds its method-specific headers, body or file target before transport_.start() returns the
 * running task. The setters change only the fields later requests copy, so requests already
 * started keep what they had.
 */
#include "platform/net/HttpClient.h"

#include "platform/foundation/JsonText.h"

#include <curl/curl.h>

#include <memory>

namespace kestrova {
namespace {

std::string percentEncode(const std::string& text) {
  // curl_easy_escape needs no handle; it escapes all but the unreserved characters.
  std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
  // The escaped text is freed by curl_free through the unique_ptr; a failed escape yields an empty
  // string.
  return escaped ? std::string(escaped.get()) : std::string();
}

}  // namespace

HttpClient::HttpClient(std::string baseUrl, HttpTransport& transport)
    : baseUrl_(std::move(baseUrl)), transport_(transport) {
  if (!baseUrl_.empty() && baseUrl_.back() != '/') baseUrl_ += '/';
}

std::string HttpClient::urlFor(std::string_view path) const {
  if (baseUrl_.empty()) return std::string(path);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // Leading slashes are stripped, so "/a.json" and "a.json" both give base + "a.json" with no
  // "//".
  return baseUrl_ + std::string(path);
}

HttpRequest HttpClient::requestFor(std::string_view path, HttpRequest::Method method) const {
  HttpRequest request;
  request.method = method;
  request.url = urlFor(path);
  request.timeoutSeconds = timeoutSeconds_;
  // Set explicitly, so HttpRequest::deadline() never falls back to its per-kind default here;
  // download() overrides it.
  request.deadlineSeconds = deadlineSeconds_;
  request.statusOnly = statusOnly_;
  return request;
}

std::shared_ptr<HttpTask> HttpClient::postForm(std::string_view path, const FormFields& fields,
                                               HttpCallbacks callbacks) {
  HttpRequest request = requestFor(path, HttpRequest::Method::Post);
  request.setHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
  request.body = formEncode(fields);
  return transport_.start(std::move(request), std::move(callbacks));
}

std::shared_ptr<HttpTask> HttpClient::postJson(std::string_view path, const nlohmann::json& body,
                                               HttpCallbacks callbacks) {
  HttpRequest request = requestFor(path, HttpRequest::Method::Post);
  request.setHeader("Content-Type", "application/json");
  request.setHeader("Accept", "application/json");
  // Invalid UTF-8 in a text is replaced rather than thrown at the caller.
  request.body = JsonText::dump(body);
  return transport_.start(std::move(request), std::move(callbacks));
}

std::shared_ptr<HttpTask> HttpClient::get(std::string_view path, const std::string& entityTag,
                                          HttpCallbacks callbacks) {
  HttpRequest request = requestFor(path, HttpRequest::Method::Get);
  // An empty tag gives an unconditional GET.
  if (!entityTag.empty()) request.setHeader("If-None-Match", entityTag);
  return transport_.start(std::move(request), std::move(callbacks));
}

std::shared_ptr<HttpTask> HttpClient::download(std::string_view path, const std::filesystem::path& destination,
                                               HttpCallbacks callbacks, DownloadLimits limits) {
  HttpRequest request = requestFor(path, HttpRequest::Method::Get);
  request.destination = destination;
  // The download's own deadline replaces the client's reply deadline copied by requestFor().
  request.deadlineSeconds = limits.deadlineSeconds;
  request.maxFileBytes = limits.maxBytes;
  return transport_.start(std::move(request), std::move(callbacks));
}

std::shared_ptr<HttpTask> HttpClient::send(HttpRequest request, HttpCallbacks callbacks) {
  // Bypasses requestFor(), so the request's own timeout, deadline and statusOnly apply, not the
  // client's.
  return transport_.start(std::move(request), std::move(callbacks));
}

std::string HttpClient::formEncode(const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // Fields are joined in order. An empty value still gets "=", so {"a",""} gives "a=", and
    // {"q","a&b"} gives "q=a%26b".
    if (!body.empty()) body += '&';
    body += percentEncode(name);
    body += '=';
    body += percentEncode(value);
  }
  return body;
}

}  // namespace kestrova
