/*
 * Wraps a loopback server as the API host for listing fetches. Replies are set up front at kPath,
 * as enciphered JSON or text. Each recorded request can be read back: its seed from the head of
 * "data", and its text by deciphering the rest with the installed fetch words.
 */
#include "testkit/ListingRecordServer.h"

#include "ads/AdServerFields.h"
#include "detail/ListingCipher.h"
#include "detail/ListingFetchWords.h"

#include <nlohmann/json.hpp>

namespace kestrova::test {

ListingRecordServer::ListingRecordServer() { server_.serveRole(ServerRole::ApiHost); }

std::string ListingRecordServer::replyBody(const std::string& plaintext) {
  const auto words = ListingFetchWords::shared();
  // Without installed fetch words the body is empty, as it is when enciphering fails.
  if (!words) return {};
  // The key input is this device's advertising identifier.
  const auto ciphertext = ListingCipher::encrypt(plaintext, AdServerFields::advertisingIdentifier(), *words);
  return ciphertext ? ListingCipher::base64Encode(*ciphertext) : std::string();
}

void ListingRecordServer::answerListing(const nlohmann::json& listing) { answerText(listing.dump()); }

void ListingRecordServer::answerText(const std::string& plaintext) {
  server_.answer(kPath, LoopbackServer::Reply::with(200, replyBody(plaintext)));
}

void ListingRecordServer::answer(LoopbackServer::Reply reply) { server_.answer(kPath, std::move(reply)); }

std::vector<LoopbackServer::Request> ListingRecordServer::requests() const { return server_.requests(); }

std::optional<std::string> ListingRecordServer::requestSeed(size_t index) const {
  const auto all = requests();
  // An index past the recorded requests, a missing "data" field or one shorter than the seed give
  // none.
  if (index >= all.size()) return std::nullopt;
  const auto data = all[index].field("data");
  if (!data || data->size() < ListingCipher::kSeedLength) return std::nullopt;
  return ListingCipher::reversed(data->substr(0, ListingCipher::kSeedLength));
}

std::optional<std::string> ListingRecordServer::requestText(size_t index) const {
  const auto seed = requestSeed(index);
  const auto words = ListingFetchWords::shared();
  if (!seed || !words) return std::nullopt;
  // requestSeed has already checked that this request has a "data" field at least a seed long.
  const auto data = *requests()[index].field("data");
  const auto ciphertext = ListingCipher::base64Decode(data.substr(ListingCipher::kSeedLength));
  return ciphertext ? ListingCipher::decrypt(*ciphertext, *seed, *words) : std::nullopt;
}

nlohmann::json ListingRecordServer::sampleListing(int32_t recordId) {
  // Values mix JSON types: "category" is the string "1", and the second phone number is a string
  // while the others are numbers. One unregistered flag is a boolean and the other an integer. The
  // memo has leading blanks, a backslash followed by r and a real line break.
  return {{"recordId", recordId},
          {"category", "1"},
          {"displayStyle", 1},
          {"databaseCountryDialingCode", "1"},
          {"lastName", "Fetched"},
          {"firstName", "Fiona"},
          {"titleMain", "Dr."},
          {"companyName", "Fetched Foods"},
          {"databaseCountryCode", "US"},
          {"memoText", "  Open daily\\r\n"},
          {"yellowPagesCategories", {"Bakeries", "Caterers"}},
          {"addresses",
           {{{"houseNumber", "12"}, {"streetName", "Main St"}, {"city", "Springfield"}, {"state", "IL"},
             {"zip", "62701"}, {"countryCode", "US"}}}},
          {"phones",
           {{{"phoneNumber", 12175550101}, {"phoneType", "Office"}},
            {{"phoneNumber", "12175550102"}, {"phoneType", "Fax"}, {"phoneExtension", "7"}},
            {{"phoneNumber", 12175550103}, {"phoneType", "Third"}}}},
          {"internets",
           {{{"internetType", "Email"}, {"internetAddress", "fiona@example.com"}},
            {{"internetType", "Web"}, {"internetAddress", "www.example.com"}}}},
          {"dbName", "farville"},
          {"dbDisplayName", "Far Ville"},
          {"dbVersionCode", 321},
          {"dbUnregisteredNumberVisible", true},
          {"dbUnregisteredNumberDialable", 0}};
}

}  // namespace kestrova::test
