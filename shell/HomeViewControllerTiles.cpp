/*
 * Backs the home screen's tile grid. collectionItemOptions_ holds tile codes derived from the
 * LumoPages sections, and the collection view data source methods turn each code into a titled,
 * badged cell. Badge numbers come from newClassifiedsCount_ and newNotificationsCount_; each
 * recount reloads the grid and gives a pending notification strip its chance to show. Selecting a
 * tile either pushes a listing, favorites, recents or feed screen onto the navigation stack, or
 * shows an alert saying why it cannot. Feed tiles use default classifieds and notifications
 * sections picked lazily from the section list.
 */
#include "shell/HomeViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "ads/TrackerDatabase.h"
#include "engine/FilterReader.h"
#include "engine/ListingDB.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "shell/AppSettings.h"
#include "shell/HomeCollectionViewCell.h"
#include "shell/HomeGridLayout.h"
#include "shell/HomeTiles.h"
#include "shell/ListingBrowseServices.h"
#include "shell/LumoPagesScreens.h"
#include "shell/UserDefaultsKeys.h"

#include <fmt/core.h>

namespace kestrova {

// Without a LumoPages controller the code list is built from an empty section list.
void HomeViewController::setCollectionItemOptions() {
  collectionItemOptions_ = HomeTiles::tileCodes(lumoPagesController_ ? lumoPagesController_->getLumoPagesSections()
                                                                     : std::vector<LumoPagesSectionInfoPtr>{});
}

// Keeps the first section of each type in list order. Each stays null when no section of that type
// exists or there is no controller.
void HomeViewController::setDefaultLumoPagesSections() {
  defaultClassifiedsSectionInfo_.reset();
  defaultNotificationsSectionInfo_.reset();
  if (!lumoPagesController_) return;
  for (const auto& section : lumoPagesController_->getLumoPagesSections()) {
    if (!section) continue;
    if (!defaultClassifiedsSectionInfo_ && section->sectionType == LumoPagesSectionInfo::kClassifieds) {
      defaultClassifiedsSectionInfo_ = section;
    }
    if (!defaultNotificationsSectionInfo_ && section->sectionType == LumoPagesSectionInfo::kNotifications) {
      defaultNotificationsSectionInfo_ = section;
    }
  }
}

// With no location open there is nothing new to count: zero, never a count
// over every location.
void HomeViewController::getNewClassifiedsCount() {
  // Without a LumoPages controller the counts, the grid and any pending strip are left untouched.
  if (!lumoPagesController_) return;
  newClassifiedsCount_ = openDb_ ? countNew(LumoPagesSectionInfo::kClassifieds) : 0;
  // The grid reloads so badges show the new count. A pending strip can appear here because the
  // counting walk has finished and sectionWalks_ is back down.
  reloadGrid();
  showPendingNotification();
}

void HomeViewController::getNewNotificationsCount() {
  if (!lumoPagesController_) return;
  newNotificationsCount_ = openDb_ ? countNew(LumoPagesSectionInfo::kNotifications) : 0;
  reloadGrid();
  showPendingNotification();
}

// Counting makes each section of the type current in turn; a read it causes
// must not start another walk over the sections in the middle of this one.
int32_t HomeViewController::countNew(int32_t sectionType) {
  ++sectionWalks_;
  const int32_t count = lumoPagesController_->checkForNewLumoPages(openDbName(), sectionType);
  --sectionWalks_;
  return count;
}

void HomeViewController::reloadGrid() {
  if (homeCollectionView_) homeCollectionView_->reloadData();
}

int HomeViewController::numberOfItems(CollectionView&, int) { return static_cast<int>(collectionItemOptions_.size()); }

// Fonts are set on every dequeue: titles are 30 on a pad and 18 otherwise, and badge labels are
// set (18) on a pad only. A dequeue that yields no HomeCollectionViewCell returns a fresh,
// unconfigured cell.
std::shared_ptr<CollectionViewCell> HomeViewController::cellForItem(CollectionView& grid, IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<HomeCollectionViewCell>(
      grid.dequeueReusableCell(HomeCollectionViewCell::kReuseIdentifier));
  if (!cell) return std::make_shared<HomeCollectionViewCell>();
  const bool pad = Application::shared().isPad();
  const std::string& semiBold = fontsAndColors_.semiBoldFontName();
  if (pad) {
    cell->titleLabel()->setFont(FontsAndColors::font(semiBold, 30));
    cell->badgeLabel()->setFont(FontsAndColors::font(semiBold, 18));
  } else {
    cell->titleLabel()->setFont(FontsAndColors::font(semiBold, 18));
  }
  const size_t item = static_cast<size_t>(indexPath.item());
  // An index beyond the code list returns the cell with only its fonts set.
  if (item >= collectionItemOptions_.size()) return cell;
  const int32_t code = collectionItemOptions_[item];
  const auto title = HomeTiles::title(code);
  if (!title) return cell;  // not a tile: the cell stays as it came
  cell->titleLabel()->setText(*title);
  cell->setAccessibilityLabel(*title);
  cell->imageView()->setImage(Image::named(*HomeTiles::imageName(code, pad)));
  // With no badge, the image and text are cleared, so a reused cell does not keep an earlier
  // tile's badge.
  const auto badge = HomeTiles::badge(code, newNotificationsCount_, newClassifiedsCount_);
  cell->badgeImageView()->setImage(badge ? Image::named(badge->imageName) : Image());
  cell->badgeLabel()->setText(badge ? badge->text : std::string());
  return cell;
}

// Item size depends only on the grid width and on whether the device is a pad.
std::optional<Size> HomeViewController::sizeForItem(CollectionView& grid, IndexPath) {
  return HomeGridLayout::itemSize(grid.bounds().width(), Application::shared().isPad());
}

void HomeViewController::didSelectItem(CollectionView& grid, IndexPath indexPath) {
  // Deselects first so the tile does not stay highlighted, even when the index is out of range.
  grid.deselectItem(indexPath);
  const size_t item = static_cast<size_t>(indexPath.item());
  if (item < collectionItemOptions_.size()) selectTile(collectionItemOptions_[item]);
}

void HomeViewController::selectTile(int32_t code) {
  auto browse = ListingBrowseServices::shared();
  auto* stack = navigationController();
  auto push = [stack](const std::shared_ptr<ViewController>& screen) {
    if (stack && screen) stack->push(screen, true);
  };
  // Pages tiles need an open location. With locations installed but none open, the generic
  // no-location alert appears; with none installed, the alert names the tile, e.g. "White Pages
  // Unavailable".
  const bool pagesTile =
      code == HomeTiles::kWhitePages || code == HomeTiles::kYellowPages || code == HomeTiles::kVoruDodev;
  if (pagesTile && !openDb_) {
    if (hasInstalledLocations()) {
      displayDownloadDatabasesAlert(kNoLocationTitle, kUpdateLocationsMessage);
    } else {
      const std::string pages = *HomeTiles::title(code);
      displayDownloadDatabasesAlert(fmt::format("{} Unavailable", pages),
                                    fmt::format("Please download locations in order to view {}", pages));
    }
    return;
  }
  switch (code) {
    case HomeTiles::kWhitePages:
      // Without White Pages support the tap does nothing and shows no alert.
      if (!openDb_->getWhitePageSupportFlag()) return;
      FirebaseAnalyticsTracker::logSelectContentEvent("White Pages", kScreenName, "", "");
      sharedTracker_->insertQuillaryDataIntoDatabase(std::string("open_white"), openDb_->getDatabaseName());
      if (browse) push(browse->makeListScreen(true, false, std::nullopt, false));
      return;
    case HomeTiles::kYellowPages:
      if (!openDb_->getYellowPageSupportFlag()) {
        showAlert("Yellow Pages Coming Soon",
                  fmt::format("Yellow Pages not yet available for {}", openDb_->getDatabaseDisplayName()));
        return;
      }
      FirebaseAnalyticsTracker::logSelectContentEvent("Yellow Pages", kScreenName, "", "");
      sharedTracker_->insertQuillaryDataIntoDatabase(std::string("open_yellow"), openDb_->getDatabaseName());
      if (browse) push(browse->makeListScreen(true, false, std::nullopt, true));
      return;
    case HomeTiles::kVoruDodev: {
      const std::string comingSoon =
          fmt::format("Voru Dodev not yet available for {}", openDb_->getDatabaseDisplayName());
      // Voru Dodev needs both the blue-page flag and at least one filter with showInBluePages set;
      // the loop stops at the first such filter. The selection has already been tracked by the
      // time a failed filter check shows the coming-soon alert.
      if (!openDb_->getBluePageSupportFlag()) {
        showAlert("Voru Dodev Coming Soon", comingSoon);
        return;
      }
      FirebaseAnalyticsTracker::logSelectContentEvent("Voru Dodev", kScreenName, "", "");
      sharedTracker_->insertQuillaryDataIntoDatabase(std::string("open_blue"), openDb_->getDatabaseName());
      const FilterReader& filters = openDb_->getFilterReader();
      bool shown = false;
      for (int i = 0; i < filters.getCount() && !shown; ++i) {
        const FilterInfo* filter = filters.getDataP(i);
        shown = filter && filter->showInBluePages() != 0;
      }
      if (!shown) {
        showAlert("Voru Dodev Coming Soon", comingSoon);
        return;
      }
      if (browse) push(browse->makeBluePagesScreen());
      return;
    }
    case HomeTiles::kFavorites:
      FirebaseAnalyticsTracker::logSelectContentEvent("Favorites", kScreenName, "", "");
      if (browse) push(browse->makeFavoritesScreen());
      return;
    case HomeTiles::kRecents:
      FirebaseAnalyticsTracker::logSelectContentEvent("Recents", kScreenName, "", "");
      if (browse) push(browse->makeRecentScreen());
      return;
    case HomeTiles::kNotifications:
    case HomeTiles::kClassifieds:
      pushFeedList(code);
      return;
    default:
      return;
  }
}

// Looks the section up lazily while its default is still null. For classifieds, the last-viewed
// section name stored in settings wins over the default section's name; notifications always use
// the default's name. When no name is found, the unavailable alert is shown instead.
void HomeViewController::pushFeedList(int32_t code) {
  const bool notifications = code == HomeTiles::kNotifications;
  if (notifications ? !defaultNotificationsSectionInfo_ : !defaultClassifiedsSectionInfo_)
    setDefaultLumoPagesSections();
  const LumoPagesSectionInfoPtr& section =
      notifications ? defaultNotificationsSectionInfo_ : defaultClassifiedsSectionInfo_;
  std::string name;
  if (!notifications) name = AppSettings().text(UserDefaultsKeys::kLastViewedClassifiedsSection).value_or("");
  if (name.empty() && section && section->sectionName) name = *section->sectionName;
  if (name.empty()) {
    if (notifications) {
      showAlert("Notifications Unavailable", "Notifications Inbox temporarily unavailable.");
    } else {
      showAlert("Classifieds Unavailable", "Classifieds temporarily unvailable.");
    }
    return;
  }
  // A name can come from settings when there is no default section; the screen is then still
  // pushed, but without the analytics event.
  if (section) {
    FirebaseAnalyticsTracker::logSelectContentEvent(section->getSectionTypeDesc().value_or(""), kScreenName, "", "");
  }
  (notifications ? newNotificationsCount_ : newClassifiedsCount_) = -1;
  auto screens = LumoPagesScreens::shared();
  auto* stack = navigationController();
  if (!screens || !stack) return;
  const auto kind = notifications ? LumoPagesScreens::Kind::Notifications : LumoPagesScreens::Kind::Classifieds;
  if (auto screen = screens->makeLumoPagesScreen(kind, name, openDb_)) stack->push(screen, true);
}

}  // namespace kestrova
