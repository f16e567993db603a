#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// An absolute address taken apart by libcurl's URL parser, for deciding
// where an address leads: the scheme and host in lower case (as browsers
// compare them), the port (the scheme's default when none is written), the
// path with dot segments resolved, and the query. Addresses without an
// authority ("tel:", "mailto:", "about:blank") give their scheme alone.
struct URLComponents {
  std::string scheme;
  std::string host;
  int port = 0;  // 0 when the scheme has no default and none is written
  std::string path;
  std::string query;

  // None for text that is not an absolute address.
  static std::optional<URLComponents> parse(std::string_view address);
  // The scheme of an address ("https", "tel"), lower case; empty when it has none.
  static std::string schemeOf(std::string_view address);
  // A plain http address ("http://host/...") with https in place of its
  // scheme, the rest as it stands: the same host over the secure scheme.
  // None for any other address.
  static std::optional<std::string> withHttpsScheme(std::string_view address);
  // Whether a host names this machine's loopback interface: "localhost" (any
  // case), an IPv4 address in 127.0.0.0/8 or the IPv6 address ::1, bracketed
  // or not. Addresses are compared parsed, so "127.0.0.1.example.org" is
  // another machine.
  static bool isLoopbackHost(std::string_view host);
  // The address a web link given without a scheme ("www.a.example") opens:
  // "http://" in front unless it starts with "http://" or "https://" in any
  // case, so a host that merely begins with "http" ("httpbin.example") gets one too.
  static std::string withWebScheme(std::string_view link);
  // The characters RFC 3986 leaves unreserved besides letters and digits.
  static constexpr std::string_view kUnreserved = "-._~";
  // Text with its percent-escapes decoded ("%2F" is "/"; '+' stays).
  static std::string percentDecoded(std::string_view text);
  // Text with every byte but ASCII letters, digits and the `allowed`
  // characters written as "%" and two upper-case hexadecimal digits, UTF-8
  // byte by byte ("%" itself is always escaped). With
  // `keepEscapes`, a "%" that starts an escape ("%2F") stays as it is and only
  // a bare one becomes "%25".
  static std::string percentEncoded(std::string_view text, std::string_view allowed = kUnreserved,
                                    bool keepEscapes = false);
  // The decoded value of the first field of that name in a query
  // ("a=1&b=2"); none when there is none.
  static std::optional<std::string> queryValue(std::string_view query, std::string_view name);

  // Scheme, host, port and path equal (the query is not compared).
  bool samePage(const URLComponents& other) const {
    return scheme == other.scheme && host == other.host && port == other.port && path == other.path;
  }
  bool operator==(const URLComponents&) const = default;
};

}  // namespace kestrova
