#pragma once

#include "install/DownloadDatabaseInfo.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace kestrova {

// What a location list request hands back. `values` is the result dictionary:
// when the service answered, "Failed", "FileSpecs", "FileData",
// "PopupInterval", "PopupFrequency" and "Message" (an explicit null when
// there is none); when it could not be reached, "Failed", "FileInfo" and
// "FileSpecs" (both explicit nulls) and "Message". Under "FileData" the
// dictionary holds the entries in their dictionary form; `fileData` holds
// the same entries as objects, in the same (sorted) order.
struct UpdatesDownloadResult {
  nlohmann::json values;
  std::vector<std::shared_ptr<const DownloadDatabaseInfo>> fileData;

  bool failed() const { return values.value("Failed", true); }
};

// Told once when a location list request has ended. Optional.
class UpdatesDownloadDelegate {
 public:
  virtual ~UpdatesDownloadDelegate() = default;
  virtual void updatesDownloadRequestDone(const UpdatesDownloadResult& /*result*/) {}
};

}  // namespace kestrova
