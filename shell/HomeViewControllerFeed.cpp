#include "shell/HomeViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "shell/AppSettings.h"
#include "shell/HomeTimeGates.h"
#include "shell/UserDefaultsKeys.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  std::vector<std::string> due;
  for (const auto& section : sections) {
    if (!section || !section->sectionName || section->sectionName->empty()) continue;
    const std::string& name = *section->sectionName;
    if (HomeTimeGates::sectionDownloadDue(settings.date(UserDefaultsKeys::lumoPagesDownloadAttempt(name)), now)) {
      due.push_back(name);
    } else if (section->sectionType == LumoPagesSectionInfo::kNotifications && !isNotificationStripShown() &&
               HomeTimeGates::notificationReadDue(notificationReadTime_, now)) {
      lumoPagesController_->setSection(name);
      lumoPagesController_->readLumoPagesJSONFile();
    }
  }
  // In header order, a share of them per turn: many sections leave the
  // first frame and the keys their turns.
  lumoPagesController_->downloadLumoPagesJSONFiles(std::move(due));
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
    classifiedsCountDue_ = true;
  } else if (section->sectionType == LumoPagesSectionInfo::kNotifications) {
    lumoPagesController_->setSection(*sectionName);
    lumoPagesController_->readLumoPagesJSONFile();
  }
  if (reportsWait()) postAfterReports();
}

void HomeViewController::lumoPagesFileRead(const std::optional<std::string>& sectionName) {
  if (!sectionName || !lumoPagesController_) return;
  // A file read after its section was counted (files are read off the main thread): count again.
  if (const auto read = lumoPagesController_->getLumoPagesSectionInfoForSection(*sectionName); read && !sectionWalks_) {
    if (read->sectionType == LumoPagesSectionInfo::kClassifieds) classifiedsCountDue_ = true;
    if (read->sectionType == LumoPagesSectionInfo::kNotifications) notificationsCountDue_ = true;
  }
  for (const auto& section : lumoPagesController_->getLumoPagesSectionsNamed(*sectionName)) {
    if (section->sectionType == LumoPagesSectionInfo::kNotifications) {
      notificationReadTime_ = Clock::current();
      pendingNotificationSection_ = section;  // shown once the walk, or the reports, are over
    }
  }
  if (reportsWait()) postAfterReports();
}

// Sections come in a report at a time, and each count, like the strip's
// look for a notice, walks every section of its type: what the reports ask
// for is done once, after the reports queued with them, once the reads the
// controller has under way (each of which reports) are in, and once its
// section downloads are over or a second has passed (a reply without a body
// is not reported). A header of many sections costs a few walks rather than
// one per section.
bool HomeViewController::reportsWait() const {
  return classifiedsCountDue_ || notificationsCountDue_ || pendingNotificationSection_;
}

void HomeViewController::postAfterReports() {
  if (reportsHandlingPosted_) return;
  reportsHandlingPosted_ = true;
  std::weak_ptr<ViewController> weak = weak_from_this();
  RunLoop::main().post([weak] {
    if (auto self = std::static_pointer_cast<HomeViewController>(weak.lock())) self->handleReports(false);
  });
}

void HomeViewController::handleReports(bool downloadsWaitedFor) {
  reportsHandlingPosted_ = false;
  if (!lumoPagesController_ || lumoPagesController_->getReadsInProgress() > 0 ||
      lumoPagesController_->getWalkReadsInProgress() > 0) {
    return;  // the last read in reports, and asks again
  }
  if (!downloadsWaitedFor && lumoPagesController_->getSectionDownloadsInProgress() > 0) {
    if (!reportsWaitTimer_) {
      std::weak_ptr<ViewController> weak = weak_from_this();
      reportsWaitTimer_ = RunLoop::main().postAfter(kReportsWaitSeconds, [weak] {
        auto self = std::static_pointer_cast<HomeViewController>(weak.lock());
        if (!self) return;
        self->reportsWaitTimer_.reset();
        if (self->reportsWait()) self->handleReports(true);
      });
    }
    return;
  }
  if (std::exchange(classifiedsCountDue_, false)) getNewClassifiedsCount();
  if (std::exchange(notificationsCountDue_, false)) getNewNotificationsCount();
  showPendingNotification();
}

}  // namespace kestrova
