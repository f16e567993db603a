/*
 * Builds, enciphers and posts a single-listing request, then turns the enciphered reply into a
 * ListingDownloadResult for the delegate. downloadListing records what was asked and loads the
 * configured words. It serializes requestObject and enciphers it with requestData under a fresh
 * seed, then posts it; the HTTP callbacks hold a shared pointer to the object and a copy of the
 * words. readReply peels the reply layer by layer (Base64, the cipher keyed by the advertising
 * identifier, JSON, the listing reader) and stops at the first layer that fails. Every outcome
 * after the argument check goes through report, which stamps the asked id and code and delivers
 * the result on the main run loop.
 */
#include "detail/DownloadListing.h"

#include "ads/AdServerFields.h"
#include "detail/ListingCipher.h"
#include "detail/ListingReplyReader.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

constexpr const char* kNotConfigured = "The listing service is not configured";
constexpr const char* kEmptyReply = "Unable to read listing info from server response!";

}  // namespace

nlohmann::json DownloadListing::requestObject(int32_t listingId, const std::optional<std::string>& listingCode) {
  const DeviceInfo device = Device::current();
  nlohmann::json request = {{"appName", device.displayName},
                            {"app_version", device.shortVersion},
                            {"os", "iphone"},
                            {"osversion", device.systemVersion},
                            {"uuid", AdServerFields::advertisingIdentifier()}};
  // An id of 0 or more wins over any code; a negative id with an empty or absent code leaves only
  // the identity fields, a case downloadListing refuses before it gets here.
  if (listingId >= 0) {
    request["listingID"] = std::to_string(listingId);
  } else if (listingCode && !listingCode->empty()) {
    request["listingGoogleCode"] = *listingCode;
  }
  return request;
}

std::optional<std::string> DownloadListing::requestData(std::string_view requestText, std::string_view seed,
                                                        const ListingFetchWords& words) {
  const auto ciphertext = ListingCipher::encrypt(requestText, seed, words);
  if (!ciphertext) return std::nullopt;
  // The seed travels reversed in front of the ciphertext. Example: a 100-byte request pads to 112
  // ciphertext bytes, which is 152 Base64 characters, so with the 32-character seed the field is
  // 184 characters long.
  return ListingCipher::reversed(seed) + ListingCipher::base64Encode(*ciphertext);
}

bool DownloadListing::downloadListing(int32_t listingId, const std::optional<std::string>& listingCode) {
  // Refused before anything is stored or reported, so the asked id and code from an earlier call
  // stay as they were.
  if (listingId < 0 && (!listingCode || listingCode->empty())) return false;
  // -1 marks a request by code in the result's asked id.
  askedListingId_ = listingId < 0 ? -1 : listingId;
  if (listingId < 0) askedListingCode_ = listingCode;
  ListingDownloadResult failure;
  failure.errorMessage = kNotConfigured;
  const auto words = ListingFetchWords::shared();
  if (!words) {
    Log::error("Cannot fetch a listing: the listing service words are not configured");
    report(failure);
    return true;
  }
  std::string requestText;
  try {
    requestText = JsonText::dump(requestObject(listingId, listingCode));
  } catch (const std::exception& e) {
    Log::error("Error converting params to JSON: {}", e.what());
    failure.errorMessage = "Error converting params to JSON";
    report(failure);
    return true;
  }
  const auto seed = ListingCipher::randomSeed();
  // A failed random generator and a failed cipher end the same way, with one message.
  const auto data = seed ? requestData(requestText, *seed, *words) : std::nullopt;
  if (!data) {
    Log::error("Cannot fetch a listing: the request could not be enciphered");
    failure.errorMessage = "Unable to prepare the listing request";
    report(failure);
    return true;
  }
  const ServerAddress host = ServerConfiguration::shared()->address(ServerRole::ApiHost, ServerPort::Site);
  HttpClient client(host.url("/listings"));
  // The callbacks hold this pointer, which keeps the object and its delegate alive after the
  // caller drops it, until the reply has been reported.
  auto self = shared_from_this();
  // Copied so the reply is deciphered with the words in force when the request went out, even if
  // other words are installed meanwhile.
  const ListingFetchWords replyWords = *words;
  HttpCallbacks callbacks;
  callbacks.success = [self, replyWords](const HttpResponse& response) {
    self->report(readReply(response.body, replyWords));
  };
  callbacks.failure = [self](const HttpResponse&, const Error& error) {
    ListingDownloadResult result;
    result.errorMessage = "Failure downloading JSON file with listing info, error: " + error.message;
    self->report(result);
  };
  client.postForm("get_record.php", {{"data", *data}}, std::move(callbacks));
  return true;
}

ListingDownloadResult DownloadListing::readReply(std::string_view body, const ListingFetchWords& words) {
  ListingDownloadResult result;
  // Only an empty body carries a message; each later failure in this method leaves errorMessage
  // empty and only logs.
  if (body.empty()) {
    result.errorMessage = kEmptyReply;
    return result;
  }
  if (body.size() > kMaxReplyBytes) {
    Log::error("Cannot read listing info: the reply is too long");
    return result;
  }
  const auto ciphertext = ListingCipher::base64Decode(body);
  // The reply's seed is the advertising identifier, not the request's random seed, so its key and
  // IV differ from those of the request.
  const auto plaintext = ciphertext ? ListingCipher::decrypt(*ciphertext, AdServerFields::advertisingIdentifier(), words)
                                    : std::nullopt;
  if (!plaintext) {
    Log::error("Cannot read listing info: the reply does not decipher");
    return result;
  }
  const auto reply = JsonText::parse(*plaintext);
  if (reply.is_discarded()) {
    Log::error("Error attempting to read listing info from JSON file using JSON serialization");
    return result;
  }
  if (!reply.is_object()) {
    Log::error("Cannot read listing info from JSON file, incorrect format!");
    return result;
  }
  std::string reason;
  auto listing = ListingReplyReader::read(reply, &reason);
  if (!listing) {
    Log::error("Cannot read listing info from JSON file, incorrect format: {}", reason);
    return result;
  }
  result.success = true;
  result.downloadedRecord = std::make_shared<RecordClass>(std::move(listing->record));
  result.downloadedDbInfo = std::move(listing->dbInfo);
  return result;
}

void DownloadListing::report(const ListingDownloadResult& result) {
  // Reported from the main loop, also when the request could not be sent,
  // so a caller never hears of it inside its own call.
  auto self = shared_from_this();
  ListingDownloadResult named = result;
  named.askedListingId = askedListingId_;
  named.askedListingCode = askedListingCode_;
  // The delegate is released after its one call, so a second report on the same object reaches
  // nobody.
  RunLoop::main().post([self, result = std::move(named)] {
    if (self->delegate_) self->delegate_->downloadDone(result);
    self->delegate_.reset();
  });
}

}  // namespace kestrova
