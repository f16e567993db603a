#pragma once

#include "testkit/LoopbackServer.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
// listing 404. With a log, each request also gives it one line: "listing
// fetch ", what was asked for (the listing id, or the code as sent), how
// many times it has been asked for so far and the status answered, as in
// "listing fetch 1234 #2: 404"; a request that does not decipher gives
// "listing fetch refused: 400".
class ListingRecordRoute {
 public:
  using Log = std::function<void(const std::string& line)>;

  explicit ListingRecordRoute(const std::filesystem::path& folder, Log log = {});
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
  // The reply; `asked` names what was asked for, when the request deciphers.
  LoopbackServer::Reply reply(const LoopbackServer::Request& request, std::optional<std::string>& asked) const;
  void logRequest(const std::optional<std::string>& asked, int status) const;

  std::vector<std::unique_ptr<ListingDB>> locations_;
  Log log_;
  // Requests come on the server's threads.
  mutable std::mutex countsMutex_;
  mutable std::map<std::string, int> askedCounts_;
};

}  // namespace kestrova::test
