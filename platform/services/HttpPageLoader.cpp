/*
 * Maps a web view's request to one HTTP request with the page-size cap, and turns the client's
 * reply into a page or an error. install captures the transport by reference, so it must outlive
 * every load made through the web views. deliver decides the result: no reply or a non-text reply
 * fails, while any text reply, error statuses included, becomes the page decoded to UTF-8.
 */
#include "platform/services/HttpPageLoader.h"

#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpTransport.h"
#include "platform/services/PageTextDecoder.h"

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

constexpr int64_t kNotTextError = -1102;

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Text a page can show: any text type, and the XML and JSON types; a reply
// that names no type is taken as text.
bool isText(const HttpResponse& response) {
  const auto type = response.header("Content-Type");
  if (!type) return true;
  const std::string lower = lowerCase(*type);
  // Case-insensitive: "Text/HTML" is text by its prefix, and "application/xhtml+xml" or
  // "application/json; charset=utf-8" by the substring.
  return lower.rfind("text/", 0) == 0 || lower.find("xml") != std::string::npos ||
         lower.find("json") != std::string::npos;
}

void deliver(const HttpResponse& response, const std::string& requested, const WebView::PageLoadCompletion& completion,
             const Error* failure) {
  // A status outside 200 to 299 still brings the server's page; any other
  // failure (no reply, a cut or oversized one) brings none.
  const bool replied = !failure || (failure->code == HttpError::kBadServerResponse && response.status >= 400);
  if (!replied) {
    completion(std::nullopt, *failure);
  } else if (!isText(response)) {
    completion(std::nullopt, Error(kNotTextError, "The page is not text", HttpError::kDomain));
  } else {
    const std::string type = response.header("Content-Type").value_or("");
    // The reply's own address (after redirects) is preferred, falling back to the requested one
    // when it is empty.
    completion(WebView::LoadedPage{response.url.empty() ? requested : response.url,
                                   PageTextDecoder::toUtf8(response.body, type)},
               Error());
  }
}

}  // namespace

void HttpPageLoader::install(HttpTransport& transport) {
  WebView::setPageLoader([&transport](const URLRequest& request, WebView::PageLoadCompletion completion) {
    load(transport, request, std::move(completion));
  });
}

void HttpPageLoader::load(HttpTransport& transport, const URLRequest& request, WebView::PageLoadCompletion completion) {
  HttpRequest http;
  // Only an exact "POST" is posted; every other method goes out as GET.
  http.method = request.method == "POST" ? HttpRequest::Method::Post : HttpRequest::Method::Get;
  http.url = request.url;
  http.body = request.body;
  http.maxBodyBytes = kMaxPageBytes;
  for (const auto& [name, value] : request.headers) http.setHeader(name, value);
  // Names are matched case-insensitively, so a caller's "content-type" keeps the form default off.
  const bool typed = std::any_of(request.headers.begin(), request.headers.end(),
                                 [](const auto& h) { return lowerCase(h.first) == "content-type"; });
  if (http.method == HttpRequest::Method::Post && !typed) {
    http.setHeader("Content-Type", "application/x-www-form-urlencoded");
  }
  const std::string requested = request.url;
  HttpClient client("", transport);
  client.send(std::move(http), HttpCallbacks{
      [completion, requested](const HttpResponse& response) { deliver(response, requested, completion, nullptr); },
      [completion, requested](const HttpResponse& response, const Error& error) {
        deliver(response, requested, completion, &error);
      },
      {}});
}

}  // namespace kestrova
