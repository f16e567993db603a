#pragma once

#include "install/DownloadDatabaseInfo.h"

#include <cstdint>
#include <memory>

namespace kestrova {

// A download started on the locations screen and not failed: the entry it
// downloads and how far it has come (bytes expected -1 or 0 while unknown).
struct ActiveDownload {
  std::shared_ptr<const DownloadDatabaseInfo> dbInfo;
  int64_t bytesRead = 0;
  int64_t bytesExpected = 0;

  bool isComplete() const { return bytesExpected != 0 && bytesExpected == bytesRead; }
  // The share arrived, 0 while the total is unknown or nothing was read.
  float fraction() const {
    if (bytesExpected <= 0 || bytesRead <= 0) return 0;
    return static_cast<float>(static_cast<double>(bytesRead) / static_cast<double>(bytesExpected));
  }
};

}  // namespace kestrova
