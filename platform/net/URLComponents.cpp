/*
 * Takes addresses apart and rebuilds pieces of them, with libcurl's URL parser for addresses that
 * have an authority and short hand-written scans for schemes, queries and escapes. parse() checks
 * the scheme with schemeOf() before libcurl sees the text, and returns the scheme alone when no
 * "//" follows its colon. isLoopbackHost() compares parsed IP addresses rather than text, and
 * percentDecoded() and percentEncoded() convert escapes in the two directions. No function keeps
 * state between calls.
 */
#include "platform/net/URLComponents.h"

#include "platform/foundation/AsciiText.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <memory>

namespace kestrova {
namespace {

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// None when libcurl reports an error or gives no text; the text is copied before curl_free so the
// result outlives libcurl's buffer.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned int flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

// Each char goes through unsigned char because std::tolower is undefined for negative values other
// than EOF.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// 0 for every other scheme; parse() stores it when no port is written.
int wellKnownPort(const std::string& scheme) {
  if (scheme == "https") return 443;
  if (scheme == "http") return 80;
  return 0;
}

}  // namespace

std::string URLComponents::schemeOf(std::string_view address) {
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), ended by ':'.
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(address.front()))) return {};
  for (size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return lower(std::string(address.substr(0, colon)));
}

std::optional<std::string> URLComponents::withHttpsScheme(std::string_view address) {
  if (schemeOf(address) != "http" || address.substr(4, 3) != "://") return std::nullopt;
  return "https" + std::string(address.substr(4));
}

bool URLComponents::isLoopbackHost(std::string_view host) {
  // A bracket pair is stripped only around at least one character; inet_pton then needs a full
  // address, so 127.x.x.x counts by its first octet and, of IPv6 addresses, only ::1, not
  // ::ffff:127.0.0.1.
  if (lower(std::string(host)) == "localhost") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string text(host);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string URLComponents::withWebScheme(std::string_view link) {
  const auto startsWith = [link](std::string_view prefix) {
    return link.size() >= prefix.size() && equalsIgnoringAsciiCase(link.substr(0, prefix.size()), prefix);
  };
  if (startsWith("http://") || startsWith("https://")) return std::string(link);
  return "http://" + std::string(link);
}

std::string URLComponents::percentDecoded(std::string_view text) {
  // curl_easy_unescape takes an int length, so longer text, like empty text or a failed decode,
  // comes back as given.
  if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX)) return std::string(text);
  int length = 0;
  char* decoded = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
  if (!decoded) return std::string(text);
  // Built from `length` rather than as a C string, since "%00" decodes to a NUL byte inside the
  // value.
  std::string value(decoded, static_cast<size_t>(length));
  curl_free(decoded);
  return value;
}

// Trace with the default `allowed`: "a b%2F" becomes "a%20b%252F", or "a%20b%2F" with keepEscapes.
// '%' and NUL are never plain even when listed in `allowed`.
std::string URLComponents::percentEncoded(std::string_view text, std::string_view allowed, bool keepEscapes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto isHexDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  const auto isPlain = [&](char c) {
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alphanumeric || (c != '%' && c != '\0' && allowed.find(c) != std::string_view::npos);
  };
  std::string encoded;
  encoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // i + 2 < size means both hex digits exist, so "%2" at the end is escaped as "%252".
    const bool startsEscape = c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
    if (isPlain(c) || (keepEscapes && startsEscape)) {
      encoded += c;
      continue;
    }
    // Taken unsigned so bytes from 0x80 up index kHex correctly: 0xC3 becomes "%C3".
    const auto byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 0x0F];
  }
  return encoded;
}

// Trace: ("a=1&b=x%20y", "b") gives "x y"; ("a&b", "a") gives an empty value, since a field
// without '=' matches by its whole text. Names are compared undecoded. The loop runs while start
// <= size so a trailing empty field is seen; after the last field start passes the end.
std::optional<std::string> URLComponents::queryValue(std::string_view query, std::string_view name) {
  size_t start = 0;
  while (start <= query.size()) {
    const size_t end = std::min(query.find('&', start), query.size());
    const std::string_view field = query.substr(start, end - start);
    const size_t equals = field.find('=');
    if (field.substr(0, equals) == name) {
      return equals == std::string_view::npos ? std::string() : percentDecoded(field.substr(equals + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<URLComponents> URLComponents::parse(std::string_view address) {
  auto scheme = schemeOf(address);
  if (scheme.empty()) return std::nullopt;
  // An embedded NUL is refused, since libcurl receives the text as a C string and would see it cut
  // short.
  if (address.find('\0') != std::string_view::npos) return std::nullopt;
  const size_t colon = address.find(':');
  // Trace: "tel:123" gives scheme "tel", path "123", an empty host and port 0.
  if (address.substr(colon + 1, 2) != "//") {
    // No authority: nothing but the scheme says where it leads.
    URLComponents components;
    components.scheme = std::move(scheme);
    components.path = std::string(address.substr(colon + 1));
    return components;
  }
  UrlHandle url(curl_url(), &curl_url_cleanup);
  if (!url) return std::nullopt;
  const std::string text(address);
  // CURLU_NON_SUPPORT_SCHEME lets libcurl parse schemes it does not speak, such as "ftp" or an
  // app's own.
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  auto host = part(url.get(), CURLUPART_HOST);
  if (!host) return std::nullopt;
  URLComponents components;
  components.scheme = std::move(scheme);
  components.host = lower(std::move(*host));
  const auto port = part(url.get(), CURLUPART_PORT);
  // A written port is used as given; otherwise the scheme's default, or 0 for schemes without one.
  // A missing path reads as "/" and a missing query as empty.
  components.port = port ? std::atoi(port->c_str()) : wellKnownPort(components.scheme);
  components.path = part(url.get(), CURLUPART_PATH).value_or("/");
  components.query = part(url.get(), CURLUPART_QUERY).value_or("");
  return components;
}

}  // namespace kestrova
