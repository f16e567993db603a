/*
 * Looks up a reply header by name, scanning from the end so the last of repeated fields wins.
 */
#include "platform/net/HttpResponse.h"

#include "platform/foundation/AsciiText.h"

namespace kestrova {

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if (equalsIgnoringAsciiCase(it->first, name)) return it->second;
  }
  return std::nullopt;
}

}  // namespace kestrova
