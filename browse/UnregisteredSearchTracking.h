#pragma once

#include "engine/ListingDB.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

namespace kestrova {

// Notes on unregistered listings (category 14) met among the first results
// of a search, keyed by listing id with the longest search text that found
// each, and their upload to the API host ("unregisteredviews" below
// "/api/analytics") when the list screen is left. Notes stay until an upload
// of them succeeds. Main thread only.
class UnregisteredSearchTracking : public std::enable_shared_from_this<UnregisteredSearchTracking> {
 public:
  static constexpr int32_t kUnregisteredCategory = 14;
  static constexpr size_t kMinimumTextLength = 5;
  static constexpr size_t kResultsLooked = 10;

  // Notes the unregistered listings among the first ten positions, for a
  // search text of five characters or more.
  void checkForUnregisteredSearchResults(const ListingDB& db, std::span<const int64_t> positions,
                                         const std::string& searchText);
  // Keeps the text unless the listing's note is longer.
  void note(int32_t listingId, const std::string& searchText);
  const std::map<int32_t, std::string>& notes() const { return notes_; }

  // The request body for the notes; none when there are none.
  nlohmann::json requestBody() const;
  // Posts the notes unless there are none or an upload is under way. Success
  // removes the notes sent (a note lengthened meanwhile stays); a failure is
  // logged and keeps them for the next upload.
  void sendUnregisteredSearchTrackingToServer();
  bool isSending() const { return sending_; }

 private:
  void sent(const std::map<int32_t, std::string>& notesSent);

  std::map<int32_t, std::string> notes_;
  bool sending_ = false;
};

}  // namespace kestrova
