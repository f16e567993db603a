/*
 * Serves single-listing fetches from locations on disk. The constructor opens every location
 * folder once, and attach routes the fetch path to answer. reply deciphers the request and looks
 * the id up through find, which turns the first matching record into reply JSON with replyFor.
 * logRequest counts repeat asks. Those per-text counts are the only state shared between requests,
 * and they sit behind a mutex.
 */
#include "testkit/ListingRecordRoute.h"

#include "detail/ListingCipher.h"
#include "detail/ListingFetchWords.h"
#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "platform/foundation/ControlCharacters.h"
#include "testkit/LocationFolders.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Accepts only a whole decimal number: "42" gives 42, while "", "42a", " 42" or a value beyond
// int32_t give none. std::from_chars also takes a leading minus, so "-5" gives -5.
std::optional<int32_t> decimal(const std::string& text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ListingRecordRoute::ListingRecordRoute(const fs::path& folder, Log log) : log_(std::move(log)) {
  for (const auto& location : LocationFolders::in(folder)) {
    // Folders that do not open as a location are skipped, so locationCount counts only the opened
    // ones.
    if (auto db = ListingDB::open(location)) locations_.push_back(std::move(db));
  }
}

ListingRecordRoute::~ListingRecordRoute() = default;

void ListingRecordRoute::attach(LoopbackServer& server) {
  // The handler holds this object's pointer, so the route must not be used after this object is
  // gone.
  server.route("/listings/get_record.php", [this](const LoopbackServer::Request& request) { return answer(request); });
}

json ListingRecordRoute::replyFor(const RecordClass& r, const ListingDB& location) {
  json phones = json::array();
  for (size_t slot = 0; slot < 2; ++slot) {
    // Only two phone slots are read, and a slot holding number 0 is left out. A missing type or
    // extension is sent as "".
    if (r.phoneNumbers()[slot] == 0) continue;
    phones.push_back({{"phoneNumber", r.phoneNumbers()[slot]},
                      {"phoneType", slot < r.phoneTypes().size() ? r.phoneTypes()[slot] : ""},
                      {"phoneExtension", slot < r.phoneExtensions().size() ? r.phoneExtensions()[slot] : ""}});
  }
  json internets = json::array();
  if (!r.email().empty()) internets.push_back({{"internetType", "Email"}, {"internetAddress", r.email()}});
  if (!r.webSite().empty()) internets.push_back({{"internetType", "Web"}, {"internetAddress", r.webSite()}});
  json categories = json::array();
  const auto* reader = location.getYellowPagesCategoryReader();
  for (int32_t index : r.yellowPagesCategories()) {
    // Category slots end at the first 0. Without a category reader the list stays empty.
    if (index == 0) break;
    if (reader) categories.push_back(reader->getCategoryNameFromIndex(index, YellowPagesCategoryReader::kBothNames));
  }
  return {{"recordId", r.listingDbId()},
          {"category", r.category()},
          {"displayStyle", r.displayStyle()},
          {"databaseCountryDialingCode", r.databaseCountryDialingCode()},
          {"lastName", r.lastName()},
          {"firstName", r.firstName()},
          {"suffix", r.suffix()},
          {"spouseName", r.spouseName()},
          {"companyName", r.companyName()},
          {"maidenName", r.maidenName()},
          {"titleMain", r.title()},
          {"titleSpouse", r.spouseTitle()},
          {"databaseCountryCode", r.databaseCountryCode()},
          {"memoText", r.memoText()},
          {"yellowPagesCategories", categories},
          {"addresses",
           {{{"building", r.buildingName()}, {"houseNumber", r.houseNumber()}, {"streetName", r.streetName()},
             {"apartment", r.apartment()}, {"neighborhood", r.neighborhood()}, {"city", r.city()},
             {"state", r.state()}, {"zip", r.zip()}, {"countryCode", r.countryCode()}}}},
          {"phones", phones},
          {"internets", internets},
          {"dbName", location.getDatabaseName()},
          {"dbDisplayName", location.getDatabaseDisplayName()},
          {"dbVersionCode", location.getDatabaseVersionString()},
          {"dbUnregisteredNumberVisible", location.getUnregisteredNumberVisible(false) ? 1 : 0},
          {"dbUnregisteredNumberDialable", location.getUnregisteredNumberDialable(false) ? 1 : 0}};
}

std::optional<json> ListingRecordRoute::find(int32_t listingId) const {
  for (const auto& location : locations_) {
    // A negative index means the location lacks the id. Locations are tried in folder order and
    // the first readable record wins, so the same id in a later location is never answered.
    const int64_t record = location->getIndexForListingDbId(listingId);
    RecordClass listing;
    if (record >= 0 && location->getActualRecord(record, listing)) return replyFor(listing, *location);
  }
  return std::nullopt;
}

LoopbackServer::Reply ListingRecordRoute::answer(const LoopbackServer::Request& request) const {
  std::optional<std::string> asked;
  // The reply is built first because the log line needs both what was asked and the status.
  LoopbackServer::Reply answered = reply(request, asked);
  logRequest(asked, answered.status);
  return answered;
}

void ListingRecordRoute::logRequest(const std::optional<std::string>& asked, int status) const {
  if (!log_) return;
  // Any request without an asked text logs as refused with its own status. That is 400 when it
  // does not decipher, and 404 when it deciphers but has neither key as a string.
  if (!asked) {
    log_("listing fetch refused: " + std::to_string(status));
    return;
  }
  int count = 0;
  {
    std::lock_guard lock(countsMutex_);
    // Counts are kept per asked text over this object's life and include misses, so the second ask
    // for "1234" logs "#2".
    count = ++askedCounts_[*asked];
  }
  log_("listing fetch " + ControlCharacters::escaped(*asked) + " #" + std::to_string(count) + ": " +
       std::to_string(status));
}

LoopbackServer::Reply ListingRecordRoute::reply(const LoopbackServer::Request& request,
                                                std::optional<std::string>& asked) const {
  const auto words = ListingFetchWords::shared();
  const auto data = request.field("data");
  // Missing fetch words, a missing "data" field or one shorter than the seed all answer 400. The
  // first kSeedLength characters carry the seed reversed, and the rest is base64 ciphertext.
  if (!words || !data || data->size() < ListingCipher::kSeedLength) return LoopbackServer::Reply::with(400);
  const std::string seed = ListingCipher::reversed(data->substr(0, ListingCipher::kSeedLength));
  const auto ciphertext = ListingCipher::base64Decode(data->substr(ListingCipher::kSeedLength));
  const auto text = ciphertext ? ListingCipher::decrypt(*ciphertext, seed, *words) : std::nullopt;
  // Parsing with exceptions off yields a discarded value on bad JSON or a failed decipher. That
  // value fails the object check below and answers 400.
  const json sent = text ? json::parse(*text, nullptr, false) : json();
  if (!sent.is_object() || !sent.contains("uuid") || !sent["uuid"].is_string()) {
    return LoopbackServer::Reply::with(400);
  }
  std::optional<int32_t> id;
  for (const char* key : {"listingID", "listingGoogleCode"}) {
    // "listingGoogleCode" is tried only when "listingID" is missing, not a string or not decimal.
    // A numeric JSON value under either key is ignored.
    if (id || !sent.contains(key) || !sent[key].is_string()) continue;
    asked = sent[key].get<std::string>();
    id = decimal(*asked);
  }
  const auto listing = id ? find(*id) : std::nullopt;
  if (!listing) return LoopbackServer::Reply::with(404);
  // The answer is enciphered with the request's "uuid", not with its seed. A failure here answers
  // 500.
  const auto enciphered = ListingCipher::encrypt(listing->dump(), sent["uuid"].get<std::string>(), *words);
  if (!enciphered) return LoopbackServer::Reply::with(500);
  return LoopbackServer::Reply::with(200, ListingCipher::base64Encode(*enciphered));
}

json ListingRecordRoute::serversJson(const LoopbackServer& server) { return server.roleJson(ServerRole::ApiHost); }

}  // namespace kestrova::test
