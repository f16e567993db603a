/*
 * Serves four tables told apart by tag: the filter, sort and viewed option tables, and, for any
 * other tag, the item list. Row count, height, cell and selection each dispatch on that tag. Item
 * rows load their thumbnail and record its pixel size, which the photo viewer reuses to find
 * placeholders. After reloads and when scrolling settles, fully visible items join
 * viewedLumoPagesInfoList_ once each. pushDetailViewForSpecifiedLumoPagesId opens a pending item
 * by its id once it is in the list.
 */
#include "feedscreens/LumoPagesViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "feedscreens/LumoPagesIPadTableViewCell.h"
#include "feedscreens/LumoPagesPremiumIPadTableViewCell.h"
#include "feedscreens/LumoPagesPremiumTableViewCell.h"
#include "feedscreens/LumoPagesTableViewCell.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Application.h"

#include <algorithm>

namespace kestrova {

// ---- The four tables ----

int LumoPagesViewController::numberOfRows(TableView& table, int) {
  switch (table.tag()) {
    case kFilterTable: return static_cast<int>(filterRows_.size());
    case kSortTable: return static_cast<int>(std::size(kSortRows));
    case kViewedTable: return static_cast<int>(std::size(kViewedRows));
    // Without a controller the item list has no rows.
    default: return static_cast<int>(lumoPagesController_ ? lumoPagesController_->getLumoPagesCount() : 0);
  }
}

std::optional<float> LumoPagesViewController::heightForRow(TableView& table, IndexPath indexPath) {
  // A pad doubles every height; a premium item row there is 160×2 = 320 points.
  const float unit = Application::shared().isPad() ? 2 : 1;
  switch (table.tag()) {
    case kFilterTable:
      // Range rows are 54 points and other filter rows 36 (108 and 72 on a pad).
      return (filterRows_.type(static_cast<size_t>(indexPath.row)) == LumoPagesFilterRows::kRange ? 54 : 36) * unit;
    case kSortTable:
    case kViewedTable: return 30 * unit;
    default: {
      const auto info = lumoPagesController_->getLumoPagesInfoAtIndex(indexPath.row);
      // A missing item takes the ordinary 150-point height.
      return (info && info->premiumLevel >= 2 ? 160 : 150) * unit;
    }
  }
}

std::shared_ptr<TableViewCell> LumoPagesViewController::cellForRow(TableView& table, IndexPath indexPath) {
  switch (table.tag()) {
    case kFilterTable: return filterOptionCell(table, indexPath);
    case kSortTable:
      // The row index is the sort type, so the checkmark sits on the row equal to the current
      // sort.
      return optionCell(table, "sortCell", kSortRows[indexPath.row],
                        indexPath.row == lumoPagesController_->getCurrentSortType());
    case kViewedTable:
      return optionCell(table, "unreadFilterCell", kViewedRows[indexPath.row],
                        indexPath.row == lumoPagesController_->getCurrentViewedFilter());
    default: return lumoPagesCell(table, indexPath);
  }
}

void LumoPagesViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  // The tap highlight is cleared before any table is reloaded.
  table.deselectRow(indexPath, true);
  switch (table.tag()) {
    case kFilterTable: filterRowTapped(table, indexPath); return;
    case kSortTable:
      // The list reload also marks visible rows viewed; the option table reloads so its checkmark
      // moves to the chosen row.
      lumoPagesController_->sortLumoPagesBySortType(indexPath.row);
      reloadLumoPagesTableAndUpdateViewedCells();
      table.reloadData();
      return;
    case kViewedTable:
      lumoPagesController_->filterLumoPagesToViewed(indexPath.row);
      reloadLumoPagesTableAndUpdateViewedCells();
      table.reloadData();
      return;
    default: {
      const auto info = lumoPagesController_->getLumoPagesInfoAtIndex(indexPath.row);
      // Analytics is logged only for a found item, but the detail opens either way.
      if (info) FirebaseAnalyticsTracker::logSelectItemEvent(std::to_string(info->lumoPagesId), info->title, "");
      displayDetailForLumoPagesInfoAtIndex(indexPath.row, false);
    }
  }
}

// ---- Item rows ----

std::shared_ptr<TableViewCell> LumoPagesViewController::lumoPagesCell(TableView& table, IndexPath indexPath) {
  const auto info = lumoPagesController_->getLumoPagesInfoAtIndex(indexPath.row);
  const bool premium = info && info->premiumLevel >= 2;
  const bool pad = Application::shared().isPad();
  // Four reuse identifiers, one per combination of premium and pad.
  const char* identifier = premium ? (pad ? LumoPagesPremiumIPadTableViewCell::kReuseIdentifier
                                          : LumoPagesPremiumTableViewCell::kReuseIdentifier)
                                   : (pad ? LumoPagesIPadTableViewCell::kReuseIdentifier
                                          : LumoPagesTableViewCell::kReuseIdentifier);
  auto dequeued = table.dequeueReusableCell(identifier, indexPath);
  auto cell = std::dynamic_pointer_cast<LumoPagesTableViewCell>(dequeued);
  // A missing item, or a cell that is not an item cell, is returned as dequeued, without text or
  // picture.
  if (!info || !cell) return dequeued;

  // A reused row must not go on showing the picture of the item it showed before.
  ImageCache::shared()->clearImage(*cell->lumoPagesImageView());
  if (!info->imageNames.empty() && !info->imageNames.front().empty()) {
    const float scale = Application::shared().screenScale();
    const Rect frame = cell->lumoPagesImageView()->frame();
    // Example: scale 2 and a 100×80 frame ask for 200×160 pixels, truncated. The last row laid out
    // of each kind sets the recorded size.
    const auto width = static_cast<int32_t>(scale * frame.width());
    const auto height = static_cast<int32_t>(scale * frame.height());
    if (premium) {
      premiumURLImageWidth_ = width;
      premiumURLImageHeight_ = height;
    } else {
      urlImageWidth_ = width;
      urlImageHeight_ = height;
    }
    // The placeholder image is sized to the image view's frame.
    const Image placeholder = Image::named(kPlaceholderThumb, frame.size);
    if (const auto url = info->getImageURLStringForImageNum(0, width, height)) {
      // The completion holds the cell weakly, so a released cell is not kept alive; a live cell
      // lays out again once its picture arrives.
      std::weak_ptr<TableViewCell> weakCell = cell;
      ImageCache::shared()->setImage(cell->lumoPagesImageView(), *url, placeholder, [weakCell](const auto&, const auto&) {
        if (auto shown = weakCell.lock()) shown->setNeedsLayout();
      });
    }
  }
  cell->titleLabel()->setText(info->title);
  cell->infoLabel()->setText(getCaptionForLumoPagesInfo(*info, true));
  // Only premium cells have a footer.
  if (auto premiumCell = std::dynamic_pointer_cast<LumoPagesPremiumTableViewCell>(cell)) {
    premiumCell->footerLabel()->setText(info->premiumFooter);
  }
  // The unread icon shows while the item has never been viewed in the current section.
  cell->unreadIconImageView()->setHidden(!isUnread(*info));
  return cell;
}

bool LumoPagesViewController::isUnread(const LumoPagesInfo& info) {
  const auto section = getCurrentSectionInfo();
  return lumoPagesDatabase_.getDateLumoPageListingViewed(info.lumoPagesId, section.get()) ==
         LumoPagesDatabase::kNeverViewed;
}

std::string LumoPagesViewController::getCaptionForLumoPagesInfo(const LumoPagesInfo& info,
                                                                bool includeNewLines) const {
  std::string caption = info.info;
  const std::string tags = LumoPagesController::getDescForFilterTags(info, includeNewLines);
  // Example: info "A" and tags "B" give "A\n\nB" with new lines and "A\nB" without; if either is
  // empty the other stands alone.
  if (!tags.empty() && !caption.empty()) caption += includeNewLines ? "\n\n" : "\n";
  return caption + tags;
}

// ---- Viewed marking ----

void LumoPagesViewController::reloadLumoPagesTableAndUpdateViewedCells() {
  // Reloading first makes the visible rows those of the new data before they are marked.
  layout_.lumoPagesTableView->reloadData();
  addVisibleLumoPagesCellsToViewedList();
}

void LumoPagesViewController::addVisibleLumoPagesCellsToViewedList() {
  auto& table = *layout_.lumoPagesTableView;
  const Rect bounds = table.bounds();
  for (const IndexPath& indexPath : table.indexPathsForVisibleRows()) {
    const auto rect = table.rectForRow(indexPath);
    // Rows cut off at the top or bottom, or without a rect, are not marked.
    if (!rect || rect->minY() < bounds.minY() || rect->maxY() > bounds.maxY()) continue;
    noteViewed(lumoPagesController_->getLumoPagesInfoAtIndex(indexPath.row));
  }
}

void LumoPagesViewController::noteViewed(const LumoPagesInfoPtr& info) {
  if (!info) return;
  // Items compare by pointer, so the same item object is added once, in the order first seen.
  if (std::find(viewedLumoPagesInfoList_.begin(), viewedLumoPagesInfoList_.end(), info) ==
      viewedLumoPagesInfoList_.end()) {
    viewedLumoPagesInfoList_.push_back(info);
  }
}

void LumoPagesViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
  // Scrolling in the option tables marks nothing.
  if (&scrollView == layout_.lumoPagesTableView.get()) addVisibleLumoPagesCellsToViewedList();
}

// ---- Opening items ----

void LumoPagesViewController::pushDetailViewForSpecifiedLumoPagesId() {
  const int64_t count = lumoPagesController_->getLumoPagesCount();
  // A negative id means nothing is pending; an empty list leaves the id pending.
  if (lumoPagesIdToView_ < 0 || count < 1) return;
  for (int64_t index = 0; index < count; ++index) {
    const auto info = lumoPagesController_->getLumoPagesInfoAtIndex(index);
    if (!info || info->lumoPagesId != lumoPagesIdToView_) continue;
    // The pending id is cleared before opening, so a later call does not reopen it; an id not in
    // the list stays pending.
    lumoPagesIdToView_ = -1;
    displayDetailForLumoPagesInfoAtIndex(index, inAppNotification_);
    // The in-app flag applies only to the opening it was passed to.
    inAppNotification_ = false;
    return;
  }
}

void LumoPagesViewController::displayDetailForLumoPagesInfoAtIndex(int64_t index, bool) {
  // The flag is ignored: every item opens in the photo viewer.
  openPhotoViewerAtIndex(index);
}

}  // namespace kestrova
