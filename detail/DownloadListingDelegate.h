#pragma once

#include "detail/DetailDbInfo.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class RecordClass;

// How a single-listing fetch ended: the listing and its location's facts on
// success; on failure, the text of the failures that carry one.
struct ListingDownloadResult {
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
