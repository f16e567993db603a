#pragma once

#include "testkit/LoopbackServer.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
class ListingDB;
class RecordClass;
}

namespace kestrova::test {

// The API host's single-listing route for the locations in a folder (each in
// a sub-folder, as kestrova-locgen writes them, or the folder itself):
// deciphers the request with the seed it carries and the configured words,
// finds "listingID" (or a "listingGoogleCode" that is a listing id in
// decimal) in the locations and answers the listing enciphered for the
// requesting device. A request that does not decipher gets 400, an unknown
// listing 404.
class ListingRecordRoute {
 public:
  explicit ListingRecordRoute(const std::filesystem::path& folder);
  ~ListingRecordRoute();

  void attach(LoopbackServer& server);
  LoopbackServer::Reply answer(const LoopbackServer::Request& request) const;
  size_t locationCount() const { return locations_.size(); }

  // The reply JSON of a listing of a location, written from the reply format.
  static nlohmann::json replyFor(const RecordClass& record, const ListingDB& location);
  // The API host role of "servers.json" pointed at a server.
  static nlohmann::json serversJson(const LoopbackServer& server);

 private:
  std::optional<nlohmann::json> find(int32_t listingId) const;

  std::vector<std::unique_ptr<ListingDB>> locations_;
};

}  // namespace kestrova::test
