#include "shell/HomeViewController.h"

#include "platform/foundation/Clock.h"
#include "shell/AppSettings.h"
#include "shell/HomeTimeGates.h"
#include "shell/UserDefaultsKeys.h"

namespace kestrova {

void HomeViewController::downloadLumoPagesFiles() {
  if (!lumoPagesController_) return;
  AppSettings settings;
  const TimeInterval now = Clock::current();
  if (HomeTimeGates::headerDownloadDue(settings.date(UserDefaultsKeys::kLastLumoPagesDownloadAttemptHeader), now)) {
    lumoPagesController_->downloadLumoPagesHeaderFile();
  }
  // A copy: a read below may report back into this screen.
  const auto sections = lumoPagesController_->getLumoPagesSections();
  for (const auto& section : sections) {
    if (!section || !section->sectionName || section->sectionName->empty()) continue;
    const std::string& name = *section->sectionName;
    if (HomeTimeGates::sectionDownloadDue(settings.date(UserDefaultsKeys::lumoPagesDownloadAttempt(name)), now)) {
      lumoPagesController_->downloadLumoPagesJSONFile(name);
    } else if (section->sectionType == LumoPagesSectionInfo::kNotifications && !isNotificationStripShown() &&
               HomeTimeGates::notificationReadDue(notificationReadTime_, now)) {
      lumoPagesController_->setSection(name);
      lumoPagesController_->readLumoPagesJSONFile();
    }
  }
}

void HomeViewController::lumoPagesHeaderDownloadComplete() {
  setDefaultLumoPagesSections();
  setCollectionItemOptions();
  reloadGrid();
}

void HomeViewController::lumoPagesDownloadComplete(const std::optional<std::string>& sectionName) {
  if (!sectionName || !lumoPagesController_) return;
  auto section = lumoPagesController_->getLumoPagesSectionInfoForSection(*sectionName);
  if (!section) return;
  if (section->sectionType == LumoPagesSectionInfo::kClassifieds) {
    getNewClassifiedsCount();
  } else if (section->sectionType == LumoPagesSectionInfo::kNotifications) {
    lumoPagesController_->setSection(*sectionName);
    lumoPagesController_->readLumoPagesJSONFile();
  }
}

void HomeViewController::lumoPagesFileRead(const std::optional<std::string>& sectionName) {
  if (!sectionName || !lumoPagesController_) return;
  // A file read after its section was counted (files are read off the main thread): count again.
  if (const auto read = lumoPagesController_->getLumoPagesSectionInfoForSection(*sectionName); read && !sectionWalks_) {
    if (read->sectionType == LumoPagesSectionInfo::kClassifieds) getNewClassifiedsCount();
    if (read->sectionType == LumoPagesSectionInfo::kNotifications) getNewNotificationsCount();
  }
  const auto sections = lumoPagesController_->getLumoPagesSections();
  for (const auto& section : sections) {
    if (section && section->sectionType == LumoPagesSectionInfo::kNotifications &&
        section->sectionName == sectionName) {
      notificationReadTime_ = Clock::current();
      if (sectionWalks_ > 0) {
        pendingNotificationSection_ = section;  // shown once the walk is over
      } else {
        displayNotification(section);
      }
    }
  }
}

}  // namespace kestrova
