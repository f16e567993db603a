/*
 * Sets up the inbox's table of notice rows and pushes the notification page for a tapped notice.
 * Row kinds are registered lazily: heightForRow and cellForRow register them if the table asks
 * before viewDidLoad has. The preview's pixel size is the row's preview frame times the screen
 * scale. It is stored with setURLImageSize, used for picture URLs, and handed to the detail page
 * so both ask pictures at the same size.
 */
#include "feedscreens/NotificationsViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "feedscreens/NotificationsDetailViewController.h"
#include "feedscreens/NotificationsTableViewCell.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace kestrova {

void NotificationsViewController::viewDidLoad() {
  LumoPagesViewController::viewDidLoad();
  auto& table = *lumoPagesTableView();
  table.setBackgroundColor(Color::white());
  table.setSeparatorStyle(TableView::SeparatorStyle::SingleLine);
  table.setEstimatedRowHeight(Application::shared().isPad() ? NotificationsTableViewCell::kIPadRowHeight
                                                            : NotificationsTableViewCell::kRowHeight);
  registerNibsAndSetFonts();
  setOptionsBackgroundColor(fontsAndColors().lightGrayBackgroundColor());
  setBackgroundColorForOptions();
  // The base's white spinner would not show over the inbox's white rows.
  activityIndicator()->setStyle(ActivityIndicator::Style::Gray);
}

void NotificationsViewController::viewDidAppear(bool animated) {
  LumoPagesViewController::viewDidAppear(animated);
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, kClassName);
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, kScreenName);
}

void NotificationsViewController::registerNibsAndSetFonts() {
  auto& table = *lumoPagesTableView();
  const bool pad = Application::shared().isPad();
  table.registerCell(NotificationsTableViewCell::kReuseIdentifier,
                     [] { return NotificationsTableViewCell::make(false); });
  if (pad) {
    table.registerCell(NotificationsTableViewCell::kIPadReuseIdentifier,
                       [] { return NotificationsTableViewCell::make(true); });
  }
  // A throwaway row of the kind this device uses supplies the preview frame; a 109x109-point phone
  // preview at scale 3 gives 327x327 pixels.
  takePreviewSize(*NotificationsTableViewCell::make(pad));
  nibsRegistered_ = true;
}

void NotificationsViewController::takePreviewSize(const NotificationsTableViewCell& cell) {
  const float scale = Application::shared().screenScale();
  const Size size = cell.htmlPreviewImageView()->frame().size;
  // The casts truncate, so a fractional product such as 272.5 becomes 272.
  setURLImageSize(static_cast<int32_t>(scale * size.width), static_cast<int32_t>(scale * size.height));
}

std::optional<float> NotificationsViewController::heightForRow(TableView& table, IndexPath indexPath) {
  if (!nibsRegistered_) registerNibsAndSetFonts();
  // Only the item table gets the fixed row heights; any other table, told apart by tag, falls back
  // to the base.
  if (table.tag() != kItemTable) return LumoPagesViewController::heightForRow(table, indexPath);
  return Application::shared().isPad() ? NotificationsTableViewCell::kIPadRowHeight
                                       : NotificationsTableViewCell::kRowHeight;
}

std::shared_ptr<TableViewCell> NotificationsViewController::cellForRow(TableView& table, IndexPath indexPath) {
  if (!nibsRegistered_) registerNibsAndSetFonts();
  if (table.tag() != kItemTable) return LumoPagesViewController::cellForRow(table, indexPath);
  const char* identifier = Application::shared().isPad() ? NotificationsTableViewCell::kIPadReuseIdentifier
                                                         : NotificationsTableViewCell::kReuseIdentifier;
  auto dequeued = table.dequeueReusableCell(identifier, indexPath);
  auto cell = std::dynamic_pointer_cast<NotificationsTableViewCell>(dequeued);
  const auto info = lumoPagesController()->getLumoPagesInfoAtIndex(indexPath.row);
  // With no item at this row, or a dequeued cell of another kind, the dequeued cell is returned
  // unfilled.
  if (!info || !cell) return dequeued;

  // A reused row must not show, nor later receive, the picture of the notice it showed before.
  auto& cache = *ImageCache::shared();
  cache.clearImage(*cell->htmlPreviewImageView());
  // A picture is requested only when the first image name is non-empty; otherwise the just-cleared
  // preview stays empty.
  if (!info->imageNames.empty() && !info->imageNames.front().empty()) {
    // Re-reads the pixel size from the row being drawn, so the URL below asks for the size this
    // row shows.
    takePreviewSize(*cell);
    const Size points = cell->htmlPreviewImageView()->frame().size;
    if (const auto url = info->getImageURLStringForImageNum(0, urlImageWidth(), urlImageHeight())) {
      // The completion holds the row weakly, so a picture arriving late does not keep a discarded
      // row alive. When it does arrive, the row is asked to lay out again so the picture shows.
      std::weak_ptr<TableViewCell> weakCell = cell;
      cache.setImage(cell->htmlPreviewImageView(), *url, Image::named(kPlaceholderThumb, points),
                     [weakCell](const auto&, const auto&) {
                       if (auto shown = weakCell.lock()) shown->setNeedsLayout();
                     });
    }
  }
  cell->subjectLabel()->setText(info->title);
  cell->bodyLabel()->setText(info->info);
  // The mark is set on every draw, so a reused row never keeps the previous notice's unread state.
  cell->unreadIconImageView()->setHidden(!isUnread(*info));
  return cell;
}

void NotificationsViewController::displayDetailForLumoPagesInfoAtIndex(int64_t index, bool inAppNotif) {
  auto* stack = navigationController();
  if (!stack) return;
  // The page shares this inbox's controller, so its swipes page through the same current items.
  stack->push(std::make_shared<NotificationsDetailViewController>(lumoPagesController(), index, inAppNotif,
                                                                  urlImageWidth(), urlImageHeight()),
              true);
}

}  // namespace kestrova
