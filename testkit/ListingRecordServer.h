#pragma once

#include "testkit/LoopbackServer.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

// A loopback API host for the single-listing fetch: "listings/get_record.php"
// answers a listing JSON enciphered for the device's advertising identifier
// (or any raw reply), and each request's "data" field can be deciphered back
// into the request JSON. Points the API host role here when made; uses the
// fetch words installed for the test.
class ListingRecordServer {
 public:
  static constexpr const char* kPath = "/listings/get_record.php";

  ListingRecordServer();

  LoopbackServer& server() { return server_; }
  void answerListing(const nlohmann::json& listing);
  // Enciphers any text as a reply (for replies that are not objects or not JSON).
  void answerText(const std::string& plaintext);
  void answer(LoopbackServer::Reply reply);

  std::vector<LoopbackServer::Request> requests() const;
  // The request JSON text of the i-th request, deciphered with the seed its
  // "data" carries; none when it does not decipher.
  std::optional<std::string> requestText(size_t index) const;
  std::optional<std::string> requestSeed(size_t index) const;

  // The reply body for a plaintext, as the server would send it.
  static std::string replyBody(const std::string& plaintext);

  // A full listing reply: three phones, an address, web and e-mail, location facts.
  static nlohmann::json sampleListing(int32_t recordId);

 private:
  LoopbackServer server_;
};

}  // namespace kestrova::test
