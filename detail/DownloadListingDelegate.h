#pragma once

#include "detail/DetailDbInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class RecordClass;

// How a single-listing fetch ended: the listing and its location's facts on
// success; on failure, the text of the failures that carry one. It names
// what was asked for (an id of 0 or more, else -1 and the code), so a
// caller can tell a reply for a listing it has moved away from.
struct ListingDownloadResult {
  int32_t askedListingId = -1;
  std::optional<std::string> askedListingCode;
  bool success = false;
  std::shared_ptr<RecordClass> downloadedRecord;
  std::optional<DetailDbInfo> downloadedDbInfo;
  std::optional<std::string> errorMessage;
};

// Told once, on the main thread, when a fetch ends.
class DownloadListingDelegate {
 public:
  virtual ~DownloadListingDelegate() = default;
  virtual void downloadDone(const ListingDownloadResult& result) {}
};

}  // namespace kestrova
