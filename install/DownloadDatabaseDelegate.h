#pragma once

#include "install/DownloadDatabaseInfo.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace kestrova {

// One report of a package download. `values` is the result dictionary
// ("Failed", "Status", "Message", "BytesRead", "BytesExpected",
// "ErrorMessage" as the report has them, and "DBInfo": the entry in its
// dictionary form); `dbInfo` is the entry given to downloadDatabase() itself.
struct DownloadDatabaseReport {
  nlohmann::json values;
  std::shared_ptr<const DownloadDatabaseInfo> dbInfo;

  bool failed() const { return values.value("Failed", false); }
};

// Told how a package download goes; every method is optional. Called on the
// main thread: downloadRequestDone (or downloadRequestFailed) first, then
// progress reports, then downloadDone once.
class DownloadDatabaseDelegate {
 public:
  virtual ~DownloadDatabaseDelegate() = default;
  // The service answered: "Failed" NO, or YES with its "Status" and "Message".
  virtual void downloadRequestDone(const DownloadDatabaseReport& /*report*/) {}
  // The request itself failed (or was not sent); nothing was downloaded.
  virtual void downloadRequestFailed(const DownloadDatabaseReport& /*report*/) {}
  // Package bytes arrived: "BytesRead" and "BytesExpected" (-1 while unknown).
  virtual void progressIndicatorUpdate(const DownloadDatabaseReport& /*report*/) {}
  // The package download ended: "Failed", and "ErrorMessage" when unwrapping failed.
  virtual void downloadDone(const DownloadDatabaseReport& /*report*/) {}
};

}  // namespace kestrova
