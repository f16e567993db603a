/*
 * Collects, per listing id, the longest search text that brought an unregistered listing into a
 * search's first results, and posts the collected notes as one JSON body to the API host.
 * checkForUnregisteredSearchResults feeds note, requestBody builds the payload from notes_, and
 * sendUnregisteredSearchTrackingToServer posts it. Both upload callbacks take shared_from_this, so
 * the object must already be owned by a shared_ptr before it sends. The sending_ flag blocks a
 * second post until the first succeeds or fails, and sent then drops only the notes whose text is
 * unchanged.
 */
#include "browse/UnregisteredSearchTracking.h"

#include "browse/SearchText.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

constexpr const char* kBasePath = "/api/analytics";
constexpr const char* kPath = "unregisteredviews";

// Each byte goes through unsigned char so that bytes above 127 never reach std::toupper as
// negative values.
std::string upperCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

void UnregisteredSearchTracking::checkForUnregisteredSearchResults(const ListingDB& db,
                                                                   std::span<const int64_t> positions,
                                                                   const std::string& searchText) {
  // The length is counted by SearchText in characters rather than bytes.
  if (SearchText::characterCount(searchText) < kMinimumTextLength) return;
  RecordClass listing;
  // The clamp keeps a result list shorter than kResultsLooked from being read past its end.
  for (const int64_t position : positions.first(std::min(positions.size(), kResultsLooked))) {
    // The record is reused across positions, so it is cleared before each read.
    listing.clear();
    if (db.getRecord(position, listing) && listing.category() == kUnregisteredCategory) {
      note(listing.listingDbId(), searchText);
    }
  }
}

void UnregisteredSearchTracking::note(int32_t listingId, const std::string& searchText) {
  auto& text = notes_[listingId];
  // operator[] creates an empty note for a new id, so the first text always replaces it; ties go
  // to the later text. Example: "pizza" then "pizzas" keeps "pizzas", and a later "pizza" leaves
  // it.
  if (SearchText::characterCount(text) <= SearchText::characterCount(searchText)) text = searchText;
}

nlohmann::json UnregisteredSearchTracking::requestBody() const {
  // JSON null when empty; the send path returns before it gets here.
  if (notes_.empty()) return nullptr;
  const DeviceInfo device = Device::current();
  nlohmann::json data = nlohmann::json::array();
  for (const auto& [listingId, text] : notes_) data.push_back({{"listing", listingId}, {"search", text}});
  return {{"deviceUuid", upperCased(device.advertisingIdentifier)},
          {"os", "iphone"},
          {"osVersion", device.systemVersion},
          {"appName", device.displayName},
          {"appVersion", device.shortVersion},
          {"data", std::move(data)}};
}

void UnregisteredSearchTracking::sendUnregisteredSearchTrackingToServer() {
  if (notes_.empty() || sending_) return;
  sending_ = true;
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::ApiHost).url(kBasePath));
  HttpCallbacks callbacks;
  // notesSent is a copy taken at post time, so sent compares it against whatever notes_ holds when
  // the reply arrives.
  callbacks.success = [self = shared_from_this(), notesSent = notes_](const HttpResponse&) { self->sent(notesSent); };
  callbacks.failure = [self = shared_from_this()](const HttpResponse&, const Error& error) {
    self->sending_ = false;
    Log::error("Failed to send unregistered search tracking to server! Error: {}", error.message);
  };
  client.postJson(kPath, requestBody(), std::move(callbacks));
}

void UnregisteredSearchTracking::sent(const std::map<int32_t, std::string>& notesSent) {
  sending_ = false;
  for (const auto& [listingId, text] : notesSent) {
    // A note lengthened while the post was in flight no longer matches and stays for the next
    // upload.
    if (const auto found = notes_.find(listingId); found != notes_.end() && found->second == text) {
      notes_.erase(found);
    }
  }
}

}  // namespace kestrova
