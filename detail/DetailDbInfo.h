#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class AdClient;

// The facts of the location a listing fetched from the server comes from, as
// its reply names them. A fact the reply left out stays none. A fetched
// listing never has a Yellow Pages category reader.
struct DetailDbInfo {
  std::optional<std::string> dbName;
  std::optional<std::string> dbDisplayName;
  std::optional<std::string> dbVersionString;
  std::optional<std::string> dbCountryCode;
  std::optional<bool> dbUnregisteredNumberVisible;
  std::optional<bool> dbUnregisteredNumberDialable;
  // Set by the detail screen when it takes the listing.
  std::shared_ptr<AdClient> adClient;
};

}  // namespace kestrova
