#pragma once

#include "install/ActiveDownload.h"
#include "install/DownloadDatabaseInfo.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova {

// The state a row of the locations screen shows for an entry, which is also
// the row cell's reuse identifier, and the status button of each state.
class LocationRowState {
 public:
  static constexpr const char* kDownloadComplete = "DownloadComplete";
  static constexpr const char* kDownloadInProgress = "DownloadInProgress";
  static constexpr const char* kDownload = "Download";
  static constexpr const char* kUnavailable = "Unavailable";
  static constexpr const char* kUpdateAvail = "UpdateAvail";
  static constexpr const char* kInstalled = "Installed";

  // 2: this application is older than the entry's minVersion; 0: newer than
  // its maxVersion; 1: it can use the entry.
  static int32_t checkDatabaseAvailability(const DownloadDatabaseInfo& entry, float applicationVersion);

  // Decided in this order: an active download complete (its expected bytes,
  // not 0, all read), or in progress; not installed: Download when
  // available, else Unavailable; installed: UpdateAvail when the offered
  // code or year is higher, else Installed.
  static std::string stateOf(const DownloadDatabaseInfo& entry, const ActiveDownload* activeDownload,
                             float applicationVersion);

  // The status button of a state (none while a download is in progress): its
  // picture, whether it starts a download, and its name.
  struct StatusButton {
    std::string imageName;
    bool downloads = false;
    std::string label;
  };
  static std::optional<StatusButton> statusButton(const std::string& state, bool pad);
};

}  // namespace kestrova
