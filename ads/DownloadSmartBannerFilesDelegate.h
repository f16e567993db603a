#pragma once

#include <nlohmann/json_fwd.hpp>

namespace kestrova {

// Hears how a smart-banner file request ended: {"Failed": bool, "Message":
// the failure text, or null}. Optional.
class DownloadSmartBannerFilesDelegate {
 public:
  virtual ~DownloadSmartBannerFilesDelegate() = default;
  virtual void smartBannerDownloadRequestDone(const nlohmann::json& result) { (void)result; }
};

}  // namespace kestrova
