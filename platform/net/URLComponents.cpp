#include "platform/net/URLComponents.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace kestrova {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

}  // namespace

std::string URLComponents::schemeOf(std::string_view url) {
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), ended by ':'.
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return lower(std::string(url.substr(0, colon)));
}

std::optional<URLComponents> URLComponents::parse(std::string_view url) {
  URLComponents parts;
  parts.scheme = schemeOf(url);
  if (parts.scheme.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string_view rest = url.substr(parts.scheme.size() + 1);
  if (rest.substr(0, 2) != "//") {
    parts.path = std::string(rest);
    return parts;
  }
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle) return std::nullopt;
  const std::string text(url);
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  parts.host = lower(part(handle.get(), CURLUPART_HOST).value_or(""));
  if (auto port = part(handle.get(), CURLUPART_PORT)) parts.port = std::atoi(port->c_str());
  parts.path = part(handle.get(), CURLUPART_PATH).value_or("");
  parts.query = part(handle.get(), CURLUPART_QUERY).value_or("");
  return parts;
}

}  // namespace kestrova
