/*
 * Shows a single classified from a LumoPagesController's list as a table whose rows updatePage
 * rebuilds from the item at currentPageIndex_. rowTypes_ and rowFilterNums_ run in parallel: each
 * row has a type letter and, for filter rows, the filter's index. The data source methods read
 * both and fetch the item again through currentItem on every call, so a list that shrank under the
 * page yields empty rows rather than another item. loadView builds the views; viewDidLoad then
 * sets metrics, swipes, table delegates and the item toolbar; viewDidAppear records the screen and
 * shows the page. One image view is reused by every image row and moved into a fresh zoom view on
 * each fill, with currentImageNum_ shared between the step buttons and the cell.
 */
#include "feedscreens/LumoPagesClassifiedsDetailViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "feedscreens/ItemPageSwipes.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextMeasurer.h"
#include "shell/LinkClickController.h"
#include "shell/MenuButton.h"

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

// Caps measured text heights so a very long text cannot ask the table for an unbounded row;
// wrappedTextHeight applies the cap before rounding up.
constexpr float kTextHeightLimit = 20000;

// Converts points to whole device pixels for image URL sizes, truncating: at screen scale 2, 44
// points give 88 pixels and 22.7 points give 45.
int32_t screenPixels(float points) { return static_cast<int32_t>(Application::shared().screenScale() * points); }

float wrappedTextHeight(const std::string& text, const Font& font, float width) {
  // The width is clamped to at least one point so a zero or negative column still measures; the
  // height is capped, then rounded up, so a measured 40.2 becomes 41.
  return std::ceil(std::min(TextMeasurer::size(text, font, std::max(width, 1.0f)).height, kTextHeightLimit));
}

// An image row appears only when the item lists at least one picture name and the first name is
// non-empty; later names are not checked here.
bool showsFirstImage(const LumoPagesInfo& info) { return !info.imageNames.empty() && !info.imageNames.front().empty(); }

}  // namespace

LumoPagesClassifiedsDetailViewController::Metrics LumoPagesClassifiedsDetailViewController::Metrics::forDevice(
    const FontsAndColors& fonts, bool pad) {
  Metrics metrics;
  const float unit = pad ? 2 : 1;
  metrics.iconImageWidth *= unit;
  metrics.iconImageHeight *= unit;
  metrics.imageMargin *= unit;
  metrics.prevNextArrowSize *= unit;
  metrics.prevNextArrowMargin *= unit;
  // Fonts scale with the same unit: the title is bold 22 on a phone and 44 on a pad, the tags
  // semibold 18 or 36, the text 16 or 32.
  metrics.titleFont = FontsAndColors::font(fonts.boldFontName(), 22 * unit);
  metrics.tagFont = FontsAndColors::font(fonts.semiBoldFontName(), 18 * unit);
  metrics.infoFont = FontsAndColors::font(fonts.fontName(), 16 * unit);
  return metrics;
}

// Without a controller the page index becomes -1, which viewDidAppear and the swipe handlers treat
// as no page, so nothing is shown or recorded.
LumoPagesClassifiedsDetailViewController::LumoPagesClassifiedsDetailViewController(
    std::shared_ptr<LumoPagesController> controller, int64_t pageIndex, std::shared_ptr<ListingDB> db)
    : ViewController(kNibName),
      LinkForwardingScreen(kDefaultSectionName),
      lumoPagesController_(std::move(controller)),
      currentDb_(std::move(db)),
      currentPageIndex_(lumoPagesController_ ? pageIndex : -1) {}

LumoPagesInfoPtr LumoPagesClassifiedsDetailViewController::currentItem() const {
  // The item is looked up by index on each call, so it follows the controller's current list; null
  // with no controller or an index outside 0..count-1.
  if (!lumoPagesController_ || currentPageIndex_ < 0 ||
      currentPageIndex_ >= lumoPagesController_->getLumoPagesCount()) {
    return nullptr;
  }
  return lumoPagesController_->getLumoPagesInfoAtIndex(currentPageIndex_);
}

std::string LumoPagesClassifiedsDetailViewController::sectionName() const {
  const auto section = lumoPagesController_ ? lumoPagesController_->getCurrentLumoPagesSectionInfo() : nullptr;
  // Falls back to kDefaultSectionName with no controller, no current section or an unnamed
  // section; the result feeds the title, the analytics screen name and the link source.
  return section && section->sectionName ? *section->sectionName : kDefaultSectionName;
}

// The layout resource: the item table over the item action toolbar, the menu
// button at the bottom left just above the toolbar.
void LumoPagesClassifiedsDetailViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  // The table takes the screen height less one toolbar height and the toolbar fills the rest, so
  // the two stack without overlap.
  const float tableHeight = screen.height - Toolbar::kHeight;
  tableView_ = std::make_shared<TableView>(Rect(0, 0, screen.width, tableHeight));
  actionToolbar_ = std::make_shared<Toolbar>(Rect(0, tableHeight, screen.width, Toolbar::kHeight));
  // With its top at tableHeight - 40 and a height of 32, the menu button leaves an 8-point gap
  // above the toolbar, the gap placeMenuButtonAboveToolbar keeps on a phone.
  menuButton_ = MenuButton::make(Rect(8, tableHeight - 40, 32, 32));
  view()->addSubview(tableView_);
  view()->addSubview(actionToolbar_);
  view()->addSubview(menuButton_);
}

void LumoPagesClassifiedsDetailViewController::viewDidLoad() {
  // With no section name this gives "Classifieds Detail".
  setTitle(sectionName() + " Detail");
  navigationItem().setTitle(title());
  const bool pad = Application::shared().isPad();
  // Metrics are set before the image frame below and before any cell is made, since both read
  // them.
  metrics_ = Metrics::forDevice(fontsAndColors_, pad);
  if (pad) styleForPad();
  tableView_->setSeparatorStyle(TableView::SeparatorStyle::None);
  tableView_->setDataSource(sharedAs<TableViewDataSource>());
  tableView_->setDelegate(sharedAs<TableViewDelegate>());
  // On a 375-point wide phone view with a 25-point margin this gives 325, so the image frame is
  // 325 by 432.25 points.
  imageWidth_ = static_cast<int32_t>(view()->frame().width() - 2 * metrics_.imageMargin);
  imageView_ = std::make_shared<ImageView>(
      Rect(metrics_.imageMargin, metrics_.imageMargin, imageWidth_, metrics_.imageScale * imageWidth_));
  // -1 makes the first image fill start at picture 0; the rows stay empty until updatePage builds
  // them.
  currentImageNum_ = -1;
  rowTypes_.clear();
  rowFilterNums_.clear();
  // The swipe handlers hold the controller weakly, so they do not keep it alive and a swipe after
  // it is gone does nothing.
  std::weak_ptr<LumoPagesClassifiedsDetailViewController> weak = sharedAs<LumoPagesClassifiedsDetailViewController>();
  ItemPageSwipes::attach(
      *view(),
      [weak] {
        if (auto page = weak.lock()) page->swipedLeft();
      },
      [weak] {
        if (auto page = weak.lock()) page->swipedRight();
      });
  menuButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { revealSideMenu(); });
  // updatePage fills this toolbar for each item, so it must exist before the first viewDidAppear.
  itemActionToolbar_ = ItemActionToolbar::make(*this, actionToolbar_);
}

// On a pad the toolbar doubles upwards, the table ends at it and the menu
// button doubles just above it.
void LumoPagesClassifiedsDetailViewController::styleForPad() {
  const Rect bar = actionToolbar_->frame();
  // The bottom edge stays and the top moves up by one height: a toolbar at y 756 of height 44
  // becomes y 712 of height 88.
  actionToolbar_->setFrame(Rect(bar.minX(), bar.maxY() - 2 * bar.height(), bar.width(), 2 * bar.height()));
  const Rect table = tableView_->frame();
  // The table's height becomes the distance from its own top to the enlarged toolbar's top.
  tableView_->setFrame(Rect(table.minX(), table.minY(), table.width(), actionToolbar_->frame().minY() - table.minY()));
  MenuButton::enlargeForPad(*menuButton_, 8, 0);
}

void LumoPagesClassifiedsDetailViewController::viewDidAppear(bool) {
  const std::string name = sectionName();
  FirebaseAnalyticsTracker::updateScreenName(name + " Detail", kNibName);
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, name);
  // The analytics run on every appearance; with a non-negative index the page is rebuilt as well,
  // so each return to the screen records another view of the item.
  if (currentPageIndex_ >= 0) updatePage();
}

// The toolbar keeps to the bottom of the space the navigation stack gives,
// the table fills the rest and the menu button sits just above the toolbar.
void LumoPagesClassifiedsDetailViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  const Rect bounds = view()->bounds();
  // The toolbar's current height is read rather than Toolbar::kHeight, so the doubled pad toolbar
  // keeps its height on every layout pass.
  const float toolbarHeight = actionToolbar_->frame().height();
  const float tableHeight = bounds.height() - toolbarHeight;
  actionToolbar_->setFrame(Rect(0, tableHeight, bounds.width(), toolbarHeight));
  tableView_->setFrame(Rect(0, 0, bounds.width(), tableHeight));
  // Runs after the toolbar frame is set, because the button's position is taken from the toolbar's
  // new top.
  placeMenuButtonAboveToolbar();
}

// On a phone the button keeps the layout resource's 8 points above the
// toolbar; on a pad the doubled button stands directly on it (its top at
// the toolbar's top less twice the phone button's height).
void LumoPagesClassifiedsDetailViewController::placeMenuButtonAboveToolbar() {
  const Rect menu = menuButton_->frame();
  const float gap = Application::shared().isPad() ? 0 : 8;
  // Phone example: a toolbar top at 756 and a 32-point button give y = 756 - 32 - 8 = 716.
  menuButton_->setFrame(
      Rect(menu.minX(), actionToolbar_->frame().minY() - menu.height() - gap, menu.width(), menu.height()));
}

void LumoPagesClassifiedsDetailViewController::addRow(char type, int32_t filterNum) {
  // Both vectors grow together so they stay the same length; rows without a filter carry -1.
  rowTypes_.push_back(type);
  rowFilterNums_.push_back(filterNum);
}

// The picture number is kept: the next item opens at the same picture when
// it has one there. Without an item (the list re-read its section) only the
// title row stands, the toolbar offers Share alone and nothing is recorded.
void LumoPagesClassifiedsDetailViewController::updatePage() {
  // Rows come in a fixed order: title, one filter row per tagged parent filter (index n), the text
  // row when the text is non-empty, then the image row; two filters, text and a first picture give
  // "tffdi".
  rowTypes_.clear();
  rowFilterNums_.clear();
  const auto info = currentItem();
  addRow(kTitleRow, -1);
  if (info) {
    for (size_t n = 0; n < info->taggedParentLumoPagesFilters.size(); ++n) addRow(kFilterRow, static_cast<int32_t>(n));
    if (!info->info.empty()) addRow(kInfoRow, -1);
    if (showsFirstImage(*info)) addRow(kImageRow, -1);
  }
  tableView_->reloadData();
  // Rebuilt for every page shown: the item's links may differ even where the
  // item object looks the same (the list re-read its section).
  itemActionToolbar_->update(info.get());
  if (!info) return;
  // A view is tracked and logged on every run with an item, including each swipe and each
  // reappearance.
  itemActionToolbar_->addTracking("view");
  FirebaseAnalyticsTracker::logViewItemEvent(std::to_string(info->lumoPagesId), info->title);
}

std::optional<float> LumoPagesClassifiedsDetailViewController::heightForRow(TableView& table, IndexPath indexPath) {
  const auto info = currentItem();
  const auto row = static_cast<size_t>(indexPath.row);
  // With no item every row is zero high, and so is any row past rowTypes_.
  if (!info || row >= rowTypes_.size()) return 0.0f;
  const float width = table.frame().width();
  const Metrics& m = metrics_;
  float height = 0;
  switch (rowTypes_[row]) {
    case kTitleRow:
      // The title wraps beside the icon, so it measures at the row width less the icon width; the
      // row is at least the icon height plus 15, so a title measuring 27 on a phone still gives
      // 59.
      height = std::max(wrappedTextHeight(info->title, m.titleFont, width - m.iconImageWidth), m.iconImageHeight) + 15;
      break;
    case kFilterRow: {
      if (rowFilterNums_[row] < 0) return 0.0f;
      const auto texts = LumoPagesController::getParentAndChildrenDescForTaggedFilters(*info, rowFilterNums_[row]);
      // The parent text measures at a third of the width and the children at two thirds (125 and
      // 250 on a 375-point row); the taller one plus 15 sets the height.
      height = std::max(wrappedTextHeight(texts[0], m.tagFont, width / 3),
                        wrappedTextHeight(texts[1], m.tagFont, width / 3 * 2)) +
               15;
      break;
    }
    case kInfoRow:
      height = wrappedTextHeight(info->info, m.infoFont, width) + 25;
      break;
    case kImageRow:
      // Uses imageWidth_ as last set, by viewDidLoad or the latest image fill: on a phone 25 +
      // floor(1.33 * 325) = 25 + 432 = 457.
      height = m.imageMargin + std::floor(m.imageScale * imageWidth_);
      break;
    default:
      break;
  }
  return std::floor(height);
}

std::shared_ptr<TableViewCell> LumoPagesClassifiedsDetailViewController::textCell(TableView& table,
                                                                                  const char* identifier,
                                                                                  TableViewCell::Style style) {
  // A dequeued cell is returned as it is, so styling applies only to new cells, and only to the
  // title, filter and text identifiers; "imageCell" cells get none.
  if (auto cell = table.dequeueReusableCell(identifier)) return cell;
  auto cell = TableViewCell::make(style, identifier);
  const std::string kind = identifier;
  if (kind == "titleCell") {
    Label& label = cell->textLabel();
    label.setTextColor(fontsAndColors_.darkBlueColor());
    label.setFont(metrics_.titleFont);
    label.setNumberOfLines(0);
    label.setLineBreak(Label::LineBreak::WordWrap);
    label.setAlignment(Label::Alignment::Left);
  } else if (kind == "filterCell") {
    for (Label* label : {&cell->textLabel(), &cell->detailTextLabel()}) {
      label->setTextColor(fontsAndColors_.grayTextColor(true));
      label->setFont(metrics_.tagFont);
      label->setNumberOfLines(0);
      label->setLineBreak(Label::LineBreak::WordWrap);
      label->setAlignment(Label::Alignment::Left);
    }
  } else if (kind == "infoCell") {
    Label& label = cell->textLabel();
    label.setTextColor(fontsAndColors_.grayTextColor(true));
    label.setFont(metrics_.infoFont);
    label.setNumberOfLines(0);
    label.setLineBreak(Label::LineBreak::WordWrap);
    label.setAlignment(Label::Alignment::Center);
  }
  return cell;
}

// Rows past the item (the list re-read its section under the page) get an
// empty title cell.
std::shared_ptr<TableViewCell> LumoPagesClassifiedsDetailViewController::cellForRow(TableView& table,
                                                                                    IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  // An index past rowTypes_ falls through to the title case; filter rows are therefore reached
  // only inside it, where rowFilterNums_ has the same index.
  const char type = row < rowTypes_.size() ? rowTypes_[row] : kTitleRow;
  const auto info = currentItem();
  switch (type) {
    case kFilterRow: {
      auto cell = textCell(table, "filterCell", TableViewCell::Style::Value1);
      if (info) {
        const auto texts = LumoPagesController::getParentAndChildrenDescForTaggedFilters(*info, rowFilterNums_[row]);
        cell->textLabel().setText(texts[0]);
        cell->detailTextLabel().setText(texts[1]);
      }
      return cell;
    }
    case kInfoRow: {
      auto cell = textCell(table, "infoCell", TableViewCell::Style::Default);
      // A reused text cell is emptied when there is no item, so the previous item's text is not
      // left behind.
      cell->textLabel().setText(info ? info->info : std::string());
      return cell;
    }
    case kImageRow: {
      auto cell = textCell(table, "imageCell", TableViewCell::Style::Default);
      if (info) fillImageCell(table, *cell, indexPath, *info);
      return cell;
    }
    default: {
      auto cell = textCell(table, "titleCell", TableViewCell::Style::Default);
      if (info) {
        fillTitleCell(*cell, *info);
      } else {
        // A reused title cell loses its text and its icon, so nothing of an earlier item remains.
        cell->textLabel().setText({});
        ImageCache::shared()->clearImage(cell->imageView());
      }
      return cell;
    }
  }
}

void LumoPagesClassifiedsDetailViewController::fillTitleCell(TableViewCell& cell, const LumoPagesInfo& info) {
  cell.textLabel().setText(info.title);
  auto icon = std::static_pointer_cast<ImageView>(cell.imageView().shared_from_this());
  // The icon is cleared before any new load, so a reused cell never shows the previous item's
  // icon; a missing icon name or URL leaves it empty.
  ImageCache::shared()->clearImage(*icon);
  if (info.iconName.empty()) return;
  // The icon is requested in pixels: 88 by 88 on a scale-2 phone.
  const auto url = info.getIconURLString(screenPixels(metrics_.iconImageWidth), screenPixels(metrics_.iconImageHeight));
  if (!url) return;
  std::weak_ptr<TableViewCell> weakCell = std::static_pointer_cast<TableViewCell>(cell.shared_from_this());
  // The completion holds the cell weakly and only asks it to lay out again, if it still exists.
  ImageCache::shared()->setImage(icon, *url, std::nullopt, [weakCell](const auto&, const auto&) {
    if (auto shown = weakCell.lock()) shown->setNeedsLayout();
  });
}

// The one image view moves into the new row's zoom view; the step buttons
// stand over it while the item has more than one picture.
void LumoPagesClassifiedsDetailViewController::fillImageCell(TableView& table, TableViewCell& cell, IndexPath indexPath,
                                                             const LumoPagesInfo& info) {
  View& content = *cell.contentView();
  while (!content.subviews().empty()) content.subviews().back()->removeFromSuperview();
  const auto count = static_cast<int32_t>(info.imageNames.size());
  if (count == 0) return;
  // A picture number beyond this item's count, or the initial -1, restarts at 0: picture 3 on an
  // item with two pictures becomes 0.
  if (currentImageNum_ < 0 || currentImageNum_ >= count) currentImageNum_ = 0;
  if (info.imageNames[currentImageNum_].empty()) return;
  const auto rowRect = table.rectForRow(indexPath);
  // The table's own rect for the row is used when it has one, else the table width.
  const float rowWidth = rowRect ? rowRect->width() : table.frame().width();
  const Metrics& m = metrics_;
  // imageWidth_ is recomputed here and heightForRow reads it on the next height pass.
  imageWidth_ = static_cast<int32_t>(rowWidth - 2 * m.imageMargin);
  imageView_->setFrame(Rect(m.imageMargin, m.imageMargin, imageWidth_, m.imageScale * imageWidth_));
  if (const auto url =
          info.getImageURLStringForImageNum(currentImageNum_, screenPixels(imageWidth_), screenPixels(imageWidth_))) {
    std::weak_ptr<TableViewCell> weakCell = std::static_pointer_cast<TableViewCell>(cell.shared_from_this());
    ImageCache::shared()->setImage(imageView_, *url, std::nullopt, [weakCell](const auto&, const auto&) {
      if (auto shown = weakCell.lock()) shown->setNeedsLayout();
    });
  }
  // The zoom view covers the image plus a margin above and below: 432.25 + 50 = 482.25 points on a
  // phone.
  auto zoom = std::make_shared<ScrollView>(Rect(0, 0, rowWidth, m.imageScale * imageWidth_ + 2 * m.imageMargin));
  zoom->setZoomLimits(0.5f, 6);
  zoom->setContentSize(imageView_->frame().size);
  // viewForZooming and scrollViewDidZoom tell this zoom view apart from the table by identity,
  // since the controller is the delegate of both.
  zoom->setScrollDelegate(sharedAs<ScrollViewDelegate>());
  // The shared image view is taken from whichever zoom view held it before, then added here.
  imageView_->removeFromSuperview();
  zoom->addSubview(imageView_);
  content.addSubview(zoom);
  if (count < 2) return;
  // Centres the buttons vertically on the zoom view: 482.25 / 2 - 22 = 219.125 on a phone.
  const float y = static_cast<float>(zoom->frame().height() / 2 - m.prevNextArrowSize / 2);
  // The next button shows unless on the last picture, at x = 375 - 44 - 2 = 329 on a phone; the
  // previous one shows unless on the first, at x = 2.
  if (currentImageNum_ < count - 1)
    addStepButton(content, rowWidth - m.prevNextArrowSize - m.prevNextArrowMargin, y, true);
  if (currentImageNum_ > 0) addStepButton(content, m.prevNextArrowMargin, y, false);
}

void LumoPagesClassifiedsDetailViewController::addStepButton(View& content, float x, float y, bool next) {
  const bool pad = Application::shared().isPad();
  const float side = metrics_.prevNextArrowSize;
  auto button = Button::make(Button::Type::Custom, Rect(x, y, side, side));
  const char* image =
      next ? (pad ? "icons8-forward-88.png" : "next_arrow-44.png") : (pad ? "icons8-back-88.png" : "prev_arrow-44.png");
  // The image is drawn at the arrow size from the metrics: 44 points on a phone, 88 on a pad.
  button->setImage(Image::named(image, Size{side, side}));
  button->setAccessibilityLabel(next ? kNextImageLabel : kPreviousImageLabel);
  std::weak_ptr<LumoPagesClassifiedsDetailViewController> weak = sharedAs<LumoPagesClassifiedsDetailViewController>();
  // The button holds the controller weakly; after the controller is gone a press does nothing.
  button->addTarget(Control::Event::TouchUpInside, [weak, next](Control&) {
    if (auto page = weak.lock()) next ? page->nextImageButtonPressed() : page->prevImageButtonPressed();
  });
  content.addSubview(button);
}

void LumoPagesClassifiedsDetailViewController::nextImageButtonPressed() {
  const auto info = currentItem();
  if (!info || info->imageNames.empty() || currentImageNum_ >= static_cast<int32_t>(info->imageNames.size()) - 1)
    return;
  ++currentImageNum_;
  tableView_->reloadData();
}

void LumoPagesClassifiedsDetailViewController::prevImageButtonPressed() {
  const auto info = currentItem();
  // Stops at the first picture or when there is no item.
  if (!info || info->imageNames.empty() || currentImageNum_ <= 0) return;
  --currentImageNum_;
  tableView_->reloadData();
}

std::shared_ptr<View> LumoPagesClassifiedsDetailViewController::viewForZooming(ScrollView& scrollView) {
  // The table never zooms; any other scroll view here is an image row's zoom view, which zooms the
  // shared image view.
  return &scrollView == tableView_.get() ? nullptr : imageView_;
}

// Keeps the zoomed picture centred while it is smaller than its row.
void LumoPagesClassifiedsDetailViewController::scrollViewDidZoom(ScrollView& scrollView) {
  if (&scrollView == tableView_.get() || scrollView.subviews().empty()) return;
  const Size content = scrollView.contentSize();
  const Rect bounds = scrollView.bounds();
  // Each inset is half the room left on its axis, never negative: bounds 375 wide with content
  // 187.5 give dx = 93.75, putting the centre at 93.75 + 93.75 = 187.5, the middle of the row.
  const float dx = std::max((bounds.width() - content.width) / 2, 0.0f);
  const float dy = std::max((bounds.height() - content.height) / 2, 0.0f);
  // The first subview is the image view fillImageCell added.
  View& first = *scrollView.subviews().front();
  const Size size = first.frame().size;
  first.setFrame(Rect(content.width / 2 + dx - size.width / 2, content.height / 2 + dy - size.height / 2, size.width,
                      size.height));
}

LumoPagesSectionInfoPtr LumoPagesClassifiedsDetailViewController::toolbarSection() const {
  return lumoPagesController_ ? lumoPagesController_->getCurrentLumoPagesSectionInfo() : nullptr;
}

std::vector<ActivityViewController::Item> LumoPagesClassifiedsDetailViewController::shareItems(
    const LumoPagesInfo* item) {
  // Without an item only ItemActionToolbar::kSentThrough is shared.
  return {item ? ItemActionToolbar::shareText(*item) : std::string(ItemActionToolbar::kSentThrough)};
}

void LumoPagesClassifiedsDetailViewController::swipedLeft() {
  // Stops at the controller's last item; with no controller nothing happens.
  if (!lumoPagesController_ || currentPageIndex_ >= lumoPagesController_->getLumoPagesCount() - 1) return;
  ++currentPageIndex_;
  updatePage();
}

void LumoPagesClassifiedsDetailViewController::swipedRight() {
  // Stops at the first item; an index of -1 (no controller) also stays put.
  if (currentPageIndex_ <= 0) return;
  --currentPageIndex_;
  updatePage();
}

bool LumoPagesClassifiedsDetailViewController::viewLumoPagesListing(
    const std::shared_ptr<LumoPagesSectionInfo>& section, int32_t lumoPagesId,
    const std::optional<std::string>& linkMedium, bool inAppNotif) {
  const auto shown = currentItem();
  // The section is matched by pointer against the controller's current section, then the id
  // against the item actually shown; true tells the caller the link is handled.
  if (section && lumoPagesController_ && section == lumoPagesController_->getCurrentLumoPagesSectionInfo() && shown &&
      shown->lumoPagesId == lumoPagesId) {
    return true;
  }
  // Any other link goes to a LinkClickController for this screen, with this screen's title as the
  // source.
  return LinkClickController(sharedAs<ViewController>())
      .viewLumoPagesListing(section, lumoPagesId, linkMedium, false, inAppNotif, sectionName() + " Detail");
}

}  // namespace kestrova
