/*
 * Maps an entry, its active download if there is one, and the application version to one of the
 * row-state names. It then maps each state to the status button the row cell draws. Both functions
 * read only their arguments.
 */
#include "install/LocationRowState.h"

namespace kestrova {

int32_t LocationRowState::checkDatabaseAvailability(const DownloadDatabaseInfo& entry, float applicationVersion) {
  // Both bounds are inclusive: an application version equal to minVersion or maxVersion gives 1.
  if (applicationVersion < entry.minVersion) return 2;
  if (applicationVersion > entry.maxVersion) return 0;
  return 1;
}

std::string LocationRowState::stateOf(const DownloadDatabaseInfo& entry, const ActiveDownload* activeDownload,
                                      float applicationVersion) {
  if (activeDownload) return activeDownload->isComplete() ? kDownloadComplete : kDownloadInProgress;
  if (!entry.isInstalled()) {
    return checkDatabaseAvailability(entry, applicationVersion) == 1 ? kDownload : kUnavailable;
  }
  // A lower installed code or a lower installed year is enough. Installed code 5 from 2020,
  // against offered code 3 from 2021, still reports an update.
  if (entry.installedVersionCode < entry.versionCode || entry.installedVersionYear < entry.versionYear) {
    return kUpdateAvail;
  }
  return kInstalled;
}

std::optional<LocationRowState::StatusButton> LocationRowState::statusButton(const std::string& state, bool pad) {
  if (state == kInstalled) {
    return StatusButton{pad ? "icons8-checkmark-filled-70_blue.png" : "icons8-checkmark-filled-35_blue.png", false,
                        "Installed"};
  }
  if (state == kUpdateAvail) {
    return StatusButton{pad ? "icons8-available-updates-70.png" : "icons8-available-updates-35.png", true, "Update"};
  }
  if (state == kDownload) {
    return StatusButton{
        pad ? "icons8-downloading-updates-filled-70_blue.png" : "icons8-downloading-updates-filled-35_blue.png", true,
        "Download"};
  }
  // The completed-download picture has no phone-sized variant, so both sizes use the same name.
  if (state == kDownloadComplete) return StatusButton{"icons8-ok-70_blue.png", false, "Downloaded"};
  if (state == kUnavailable) {
    return StatusButton{pad ? "icons8-error-70_gray.png" : "icons8-error-35_gray.png", false, "Unavailable"};
  }
  // A state this function does not recognise gets no status button either.
  return std::nullopt;
}

}  // namespace kestrova
