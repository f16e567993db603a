#include "platform/net/HttpResponse.h"

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if (equalsIgnoringCase(it->first, name)) return it->second;
  }
  return std::nullopt;
}

}  // namespace kestrova
