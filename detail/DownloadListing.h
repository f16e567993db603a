#pragma once

#include "detail/DownloadListingDelegate.h"
#include "detail/ListingFetchWords.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// Fetches one listing that no installed location holds from the API host's
// "listings/get_record.php", by listing id or by web listing code. The
// request JSON is enciphered under a key derived from a fresh random seed and
// sent as the form field "data" (the seed reversed, then the Base64
// ciphertext); the reply is Base64 of the listing's JSON enciphered under the
// key of the advertising identifier. Made, given a delegate and started by
// its caller, then dropped: the request keeps it (and the delegate) alive
// until it has reported once, on the main thread.
class DownloadListing : public std::enable_shared_from_this<DownloadListing> {
 public:
  static constexpr const char* kPath = "/listings/get_record.php";
  static constexpr size_t kMaxReplyBytes = 1 << 20;

  static std::shared_ptr<DownloadListing> make() { return std::shared_ptr<DownloadListing>(new DownloadListing()); }

  void setDelegate(std::shared_ptr<DownloadListingDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<DownloadListingDelegate>& delegate() const { return delegate_; }

  // Sends the request for a listing id (0 or more), else for a non-empty code.
  // Returns false, and reports nothing, when there is neither. A request that
  // cannot be made (no configured words, no random seed) is reported as a failure.
  bool downloadListing(int32_t listingId, const std::optional<std::string>& listingCode);

  // The request object: the client's identity and "listingID" or "listingGoogleCode".
  static nlohmann::json requestObject(int32_t listingId, const std::optional<std::string>& listingCode);
  // The "data" field for a request text; none when it cannot be enciphered.
  static std::optional<std::string> requestData(std::string_view requestText, std::string_view seed,
                                                const ListingFetchWords& words);
  // The outcome of a 2xx reply body.
  static ListingDownloadResult readReply(std::string_view body, const ListingFetchWords& words);

 private:
  DownloadListing() = default;
  void report(const ListingDownloadResult& result);

  std::shared_ptr<DownloadListingDelegate> delegate_;
  int32_t askedListingId_ = -1;
  std::optional<std::string> askedListingCode_;
};

}  // namespace kestrova
