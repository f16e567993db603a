#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The parts of a URL, parsed as a browser would (libcurl's URL parser), so
// that a decision about a link rests on the host the link really goes to:
// "https://own.example@other.example/" goes to other.example, and
// "https://own.example.other.example/" is not own.example.
struct URLComponents {
  std::string scheme;  // lower case
  std::string host;    // lower case; empty for a URL without an authority (tel:, mailto:)
  std::optional<int> port;
  std::string path;    // for a URL without an authority, everything after the scheme's colon
  std::string query;

  // None when the text has no valid scheme, or has an authority that does not parse.
  static std::optional<URLComponents> parse(std::string_view url);
  // The scheme alone ("https", "tel"), lower case; empty when there is none.
  static std::string schemeOf(std::string_view url);
};

}  // namespace kestrova
