/*
 * Builds the cells of the classifieds list's item table. cellForRow passes rows of any other table
 * to the base screen, and for the item table it picks a builder by the row kind that rows_
 * reports. Title, filter and info rows come in two forms: a premium form, which uses a dedicated
 * cell class (the pad's identifier on a pad), or a plain default cell that is styled once when it
 * is created. Separator and border rows are coloured bars. pictures_ records which picture each
 * cell holds, and every builder releases a reused cell's entry before asking again. Title icons
 * and premium pictures load into their image view through the shared image cache. A plain info
 * row's picture loads by URL instead; when it arrives it is kept in pictures_ and the row is
 * reloaded, so the next build finds it at hand.
 */
#include "feedscreens/LumoPagesClassifiedsViewController.h"

#include "feed/LumoPagesController.h"
#include "feedscreens/LumoPagesClassifiedsInfoPremiumIPadTableViewCell.h"
#include "feedscreens/LumoPagesClassifiedsPremiumIPadTableViewCell.h"
#include "feedscreens/LumoPagesClassifiedsTitlePremiumIPadTableViewCell.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Application.h"

namespace kestrova {
namespace {

// Marks a bottom border's footer label, so that a reused cell can find and remove the previous
// item's footer before adding its own.
constexpr int kFooterTag = 9;

int32_t pixels(float points) { return static_cast<int32_t>(Application::shared().screenScale() * points); }

// The premium cell of a row: the pad's kind on a pad.
template <typename PhoneCell, typename PadCell>
std::shared_ptr<PhoneCell> dequeuePremium(TableView& table, IndexPath indexPath) {
  // The result is null when the dequeued cell is not a PhoneCell. Each caller turns null into an
  // empty default cell so the table still gets a cell.
  const char* identifier = Application::shared().isPad() ? PadCell::kReuseIdentifier : PhoneCell::kReuseIdentifier;
  return std::dynamic_pointer_cast<PhoneCell>(table.dequeueReusableCell(identifier, indexPath));
}

// Border and separator rows are made only of these single-colour views.
std::shared_ptr<View> bar(Rect frame, const Color& color) {
  auto view = std::make_shared<View>(frame);
  view->setBackgroundColor(color);
  return view;
}

}  // namespace

std::shared_ptr<TableViewCell> LumoPagesClassifiedsViewController::cellForRow(TableView& table, IndexPath indexPath) {
  // This runs whenever nibsRegistered_ is false, and always before the identifier-based dequeues
  // below.
  if (!nibsRegistered_) registerNibsAndSetFonts();
  // Tables are told apart by tag; only the item table's rows are built in this file.
  if (table.tag() != kItemTable) return LumoPagesViewController::cellForRow(table, indexPath);
  // Any kind other than title, filter or info reaches borderCell, which treats every unrecognised
  // kind as a bottom border.
  const char kind = rows_.kind(static_cast<size_t>(indexPath.row));
  switch (kind) {
    case LumoPagesClassifiedsRows::kTitle: return titleCell(table, indexPath);
    case LumoPagesClassifiedsRows::kFilter: return filterCell(table, indexPath);
    case LumoPagesClassifiedsRows::kInfo: return infoCell(table, indexPath);
    default: return borderCell(table, indexPath, kind);
  }
}

// Separator and border rows: coloured bars made once per cell; a bottom
// border shows its own item's footer only.
std::shared_ptr<TableViewCell> LumoPagesClassifiedsViewController::borderCell(TableView& table, IndexPath indexPath,
                                                                              char kind) {
  const float width = table.frame().width();
  // Each bar kind has its own reuse identifier, so a dequeued cell already carries the right bar
  // and only a new cell gets one added.
  const char* identifier = kind == LumoPagesClassifiedsRows::kSeparator     ? "separatorCell"
                           : kind == LumoPagesClassifiedsRows::kPremiumTop ? "premiumBorderCell"
                                                                           : "premiumBottomBorderCell";
  // This dequeue takes no index path and may return null; in that case the cell is made below.
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, identifier);
    cell->setBackgroundColor(Color::white());
    if (kind == LumoPagesClassifiedsRows::kSeparator) {
      cell->addSubview(bar(Rect(0, 0, width, 1), fontsAndColors().mediumBlueColor()));
    } else if (kind == LumoPagesClassifiedsRows::kPremiumTop) {
      // The top border is inset 8 points on each side, sits at y 8 and is 4 points high. With a
      // table 320 wide it runs 304 points, from x 8 to x 312.
      cell->addSubview(bar(Rect(8, 8, width - 16, 4), fontsAndColors().darkBlueColor()));
    } else {
      // The bottom border is 12 points high from the top of the row, with the same insets; the
      // footer label later takes this exact frame.
      cell->addSubview(bar(Rect(8, 0, width - 16, 12), fontsAndColors().darkBlueColor()));
    }
    // Separator and top-border cells carry nothing per row, so both new and reused ones return as
    // they are. Only bottom borders go on to the footer.
    if (kind != LumoPagesClassifiedsRows::kPremiumBottom) return cell;
  } else if (kind != LumoPagesClassifiedsRows::kPremiumBottom) {
    return cell;
  }
  // A reused bottom border may still carry the footer of the item it showed before. Removing that
  // footer first keeps at most one footer on the cell.
  if (auto old = cell->viewWithTag(kFooterTag)) old->removeFromSuperview();
  const auto info = rows_.item(static_cast<size_t>(indexPath.row));
  // When the row has no item, or the item's footer text is empty, no label is added and the bar
  // stays blank.
  if (info && !info->premiumFooter.empty()) {
    auto footer = std::make_shared<Label>(Rect(8, 0, width - 16, 12), info->premiumFooter);
    footer->setTag(kFooterTag);
    footer->setFont(FontsAndColors::font(fontsAndColors().semiBoldFontName(), 9));
    footer->setTextColor(Color::white());
    cell->addSubview(footer);
  }
  return cell;
}

std::shared_ptr<TableViewCell> LumoPagesClassifiedsViewController::titleCell(TableView& table, IndexPath indexPath) {
  // A title row is assumed to have an item; info is dereferenced without a null check.
  const auto info = rows_.item(static_cast<size_t>(indexPath.row));
  const bool pad = Application::shared().isPad();
  if (LumoPagesClassifiedsRows::isPremium(*info)) {
    auto cell = dequeuePremium<LumoPagesClassifiedsTitlePremiumTableViewCell,
                               LumoPagesClassifiedsTitlePremiumIPadTableViewCell>(table, indexPath);
    if (!cell) return TableViewCell::make(TableViewCell::Style::Default, {});
    cell->titleLabel()->setText(info->title);
    // The view is cleared and the cell's pictures_ entry released before anything else. This keeps
    // a reused cell from showing, or later claiming, the previous item's icon while the new one
    // loads.
    ImageCache::shared()->clearImage(*cell->iconImageView());
    pictures_.release(*cell);
    if (!info->iconName.empty()) {
      // The icon is asked at the premium image view's own size in pixels. When getIconURLString
      // yields no URL, the view stays empty.
      const Size icon = cell->iconImageView()->frame().size;
      if (const auto url = info->getIconURLString(pixels(icon.width), pixels(icon.height))) {
        showPicture(cell->iconImageView(), *url, cell);
      }
    }
    // A premium cell shows its unread state through its own image view, so any accessory left by
    // reuse is removed.
    cell->setAccessoryView(nullptr);
    cell->unreadIconImageView()->setHidden(!isUnread(*info));
    return cell;
  }
  auto cell = table.dequeueReusableCell("titleCell");
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, "titleCell");
    cell->setBackgroundColor(Color::white());
    Label& label = cell->textLabel();
    label.setTextColor(fontsAndColors().mediumBlueColor());
    label.setFont(metrics_.titleFont);
    label.setNumberOfLines(0);
    label.setLineBreak(Label::LineBreak::WordWrap);
  }
  cell->textLabel().setText(info->title);
  // imageView() gives a reference, and shared_from_this turns it into the shared pointer that
  // showPicture and the cache's callback need.
  auto icon = std::static_pointer_cast<ImageView>(cell->imageView().shared_from_this());
  ImageCache::shared()->clearImage(*icon);
  pictures_.release(*cell);
  if (!info->iconName.empty()) {
    // The plain icon is 22 points square, or 44 on a pad. On a phone at scale 2 this asks for 44
    // by 44 pixels.
    const float side = pad ? 44 : 22;
    if (const auto url = info->getIconURLString(pixels(side), pixels(side))) showPicture(icon, *url, cell);
  }
  // Unread rows get a new mark view on every build, 24 points square (48 on a pad). Read rows
  // clear the accessory, so a reused cell drops its old mark.
  if (isUnread(*info)) {
    const float side = pad ? 48 : 24;
    auto mark = std::make_shared<ImageView>(Rect(0, 0, side, side),
                                            Image::named(pad ? "new_filled-48.png" : "new_filled-24.png", Size{side, side}));
    mark->setAccessibilityLabel(LumoPagesClassifiedsTitlePremiumTableViewCell::kUnreadLabel);
    cell->setAccessoryView(mark);
  } else {
    cell->setAccessoryView(nullptr);
  }
  return cell;
}

std::shared_ptr<TableViewCell> LumoPagesClassifiedsViewController::filterCell(TableView& table, IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  const auto info = rows_.item(row);
  // Both forms put the first text on the left or main label and the second on the right or detail
  // label. Both indices are read without a size check.
  const auto texts = LumoPagesController::getParentAndChildrenDescForTaggedFilters(*info, rows_.filterNumber(row));
  if (LumoPagesClassifiedsRows::isPremium(*info)) {
    auto cell = dequeuePremium<LumoPagesClassifiedsPremiumTableViewCell, LumoPagesClassifiedsPremiumIPadTableViewCell>(
        table, indexPath);
    if (!cell) return TableViewCell::make(TableViewCell::Style::Default, {});
    cell->leftTextLabel()->setText(texts[0]);
    cell->rightTextLabel()->setText(texts[1]);
    return cell;
  }
  auto cell = table.dequeueReusableCell("filterCell");
  if (!cell) {
    // The Value2 style supplies the two labels. Both are styled alike, and only when the cell is
    // made.
    cell = TableViewCell::make(TableViewCell::Style::Value2, "filterCell");
    cell->setBackgroundColor(Color::white());
    for (Label* label : {&cell->textLabel(), &cell->detailTextLabel()}) {
      label->setTextColor(fontsAndColors().grayTextColor(false));
      label->setFont(metrics_.tagFont);
      label->setNumberOfLines(0);
      label->setLineBreak(Label::LineBreak::WordWrap);
      label->setAlignment(Label::Alignment::Left);
    }
  }
  cell->textLabel().setText(texts[0]);
  cell->detailTextLabel().setText(texts[1]);
  return cell;
}

// The URL is for image 0, sized at imageWidth_ by imageHeight_ points converted to pixels.
// pictureArrived compares against this same URL, so a load started for another picture or size is
// dropped.
std::optional<std::string> LumoPagesClassifiedsViewController::infoPictureURL(const LumoPagesInfo& info) const {
  if (!LumoPagesClassifiedsRows::hasPicture(info)) return std::nullopt;
  return info.getImageURLStringForImageNum(0, pixels(static_cast<float>(imageWidth_)),
                                           pixels(static_cast<float>(imageHeight_)));
}

std::shared_ptr<TableViewCell> LumoPagesClassifiedsViewController::infoCell(TableView& table, IndexPath indexPath) {
  const auto info = rows_.item(static_cast<size_t>(indexPath.row));
  // The URL is worked out once and used by both the premium and the plain form.
  const auto url = infoPictureURL(*info);
  if (LumoPagesClassifiedsRows::isPremium(*info)) {
    auto cell = dequeuePremium<LumoPagesClassifiedsInfoPremiumTableViewCell,
                               LumoPagesClassifiedsInfoPremiumIPadTableViewCell>(table, indexPath);
    if (!cell) return TableViewCell::make(TableViewCell::Style::Default, {});
    cell->infoLabel()->setText(info->info);
    ImageCache::shared()->clearImage(*cell->classifiedImageView());
    pictures_.release(*cell);
    // The premium picture goes into its image view the same way the title icon does.
    if (url) showPicture(cell->classifiedImageView(), *url, cell);
    return cell;
  }
  auto cell = table.dequeueReusableCell("infoCell");
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, "infoCell");
    cell->setBackgroundColor(Color::white());
    Label& label = cell->textLabel();
    label.setTextColor(fontsAndColors().grayTextColor(false));
    label.setFont(metrics_.infoFont);
    label.setAlignment(Label::Alignment::Center);
    label.setNumberOfLines(0);
    label.setLineBreak(Label::LineBreak::WordWrap);
  }
  cell->textLabel().setText(info->info);
  // The plain form shows its picture as the accessory view. Clearing the accessory and the
  // pictures_ entry first keeps a reused cell from showing the old item's picture.
  cell->setAccessoryView(nullptr);
  pictures_.release(*cell);
  if (!url) return cell;
  // When the picture is at hand, an image view at the image's own size is made now and recorded
  // for this cell.
  if (const auto kept = pictureAtHand(*url)) {
    auto picture = std::make_shared<ImageView>(Rect(0, 0, kept->size.width, kept->size.height), *kept);
    picture->setAccessibilityLabel(ImageCache::kPictureLabelPrefix + kept->name);
    cell->setAccessoryView(picture);
    pictures_.hand(*cell, *url, *kept);
  } else {
    // Otherwise the cell shows only its text for now. When the picture arrives, the row is
    // reloaded, this method runs again and finds the picture at hand.
    loadPictureForRow(indexPath.row, *url);
  }
  return cell;
}

// ---- Pictures ----

std::optional<Image> LumoPagesClassifiedsViewController::pictureAtHand(const std::string& url) {
  // Only pictures_ and the cache's memory are checked, never disk or network, so the answer is
  // immediate and may be empty.
  if (auto kept = pictures_.find(url)) return kept;
  return ImageCache::shared()->imageFromMemory(ImageCache::cacheKey(url));
}

void LumoPagesClassifiedsViewController::showPicture(const std::shared_ptr<ImageView>& view, const std::string& url,
                                                     const std::shared_ptr<TableViewCell>& cell) {
  auto cache = ImageCache::shared();
  // A picture already at hand is shown directly, after clearing any load pending on the view, and
  // is recorded for the cell.
  if (const auto kept = pictureAtHand(url)) {
    cache->clearImage(*view);
    ImageCache::show(*view, *kept);
    pictures_.hand(*cell, url, *kept);
    return;
  }
  // The callback holds only weak pointers, so a pending load keeps neither the screen nor the cell
  // alive.
  std::weak_ptr<LumoPagesClassifiedsViewController> weakScreen =
      std::static_pointer_cast<LumoPagesClassifiedsViewController>(shared_from_this());
  std::weak_ptr<TableViewCell> weakCell = cell;
  // A view given another picture meanwhile cancels this load, so its end is the cell's.
  cache->setImage(view, url, std::nullopt, [weakScreen, weakCell, url](const auto& image, const auto&) {
    // If the cell is gone, nothing is done. If only the screen is gone, the cell still lays out
    // again.
    auto shown = weakCell.lock();
    if (!shown) return;
    auto screen = weakScreen.lock();
    // Only a loaded image is recorded; the cell lays out again whether the load succeeded or
    // failed.
    if (screen && image) screen->pictures_.hand(*shown, url, *image);
    shown->setNeedsLayout();
  });
}

// When the picture arrives the row is drawn again, if it is still in sight
// and still wants it, and takes the picture as it was handed over. A failed
// load draws nothing again, so a picture that cannot be had is not asked
// for over and over.
void LumoPagesClassifiedsViewController::loadPictureForRow(int row, const std::string& url) {
  std::weak_ptr<LumoPagesClassifiedsViewController> weak =
      std::static_pointer_cast<LumoPagesClassifiedsViewController>(shared_from_this());
  // The row and URL are captured by value. By the time the picture arrives, the row may hold
  // another item, which pictureArrived checks.
  ImageCache::shared()->load(url, [weak, row, url](const std::optional<Image>& image, const std::optional<Error>&) {
    auto screen = weak.lock();
    if (screen && image) screen->pictureArrived(row, url, *image);
  });
}

// A list that has left the screen (popped, or covered by an item's pages)
// draws nothing: shown again, it redraws every row and finds the picture in
// the cache.
void LumoPagesClassifiedsViewController::pictureArrived(int row, const std::string& url, const Image& image) {
  auto& table = *lumoPagesTableView();
  const auto index = static_cast<size_t>(row);
  // The picture is dropped when the table is off the window, the row is negative or past the end,
  // or the row is no longer an info row.
  if (!table.isInWindow() || row < 0 || index >= rows_.size() || rows_.kind(index) != LumoPagesClassifiedsRows::kInfo) {
    return;
  }
  const auto info = rows_.item(index);
  // It is also dropped when the row's item is gone, its picture URL has changed, or the row's cell
  // in section 0 is not currently shown.
  if (!info || infoPictureURL(*info) != url || !table.cellForRow(IndexPath{0, row})) return;
  // Keeping the picture must come before the reload. The reload calls infoCell, whose
  // pictureAtHand then finds the picture in pictures_.
  pictures_.keep(url, image);
  table.reloadRows({IndexPath{0, row}}, TableView::RowAnimation::None);
}

}  // namespace kestrova
