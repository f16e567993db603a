/*
 * The filter panel of the list screen. Opening the panel copies the controller's current filter
 * choice into filterRows_. The rows are then drawn from filterRows_: parent rows with an open or
 * closed arrow, range rows with a slider, and the other rows with a tick box. Taps and slider
 * moves change only filterRows_, and Apply hands that selection to the controller and reloads the
 * item list. The side menu's pan gesture is detached while the panel is open and attached again
 * when it closes.
 */
#include "feedscreens/LumoPagesViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "feedscreens/LumoPagesFilterRangeTableViewCell.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Application.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

// What a tick box or an arrow reads as in the text presentation.
constexpr const char* kTicked = "x";
constexpr const char* kNotTicked = " ";
constexpr const char* kOpen = "-";
constexpr const char* kClosed = "+";

// The filter's icon, in pixels at the icon's size, through the image cache;
// the placeholder while it loads or when the filter names none.
void showFilterIcon(const std::shared_ptr<TableViewCell>& cell, const LumoPagesFilter& filter, const Image& placeholder) {
  auto icon = std::static_pointer_cast<ImageView>(cell->imageView().shared_from_this());
  // Pixel size of the icon asked of the server: the screen scale times the placeholder's width,
  // e.g. 2 × 20 points gives a 40 × 40 request.
  const auto side = static_cast<int32_t>(Application::shared().screenScale() * placeholder.size.width);
  const auto url = filter.iconName.empty() ? std::nullopt : filter.getIconURLString(side, side);
  // With no URL (the filter names no icon, or none is built) the placeholder is shown at once and
  // nothing is fetched.
  if (!url) {
    icon->setImage(placeholder);
    return;
  }
  // The completion holds the cell weakly, so it keeps no cell alive and lays out only a cell that
  // still exists.
  std::weak_ptr<TableViewCell> weakCell = cell;
  ImageCache::shared()->setImage(icon, *url, placeholder, [weakCell](const auto&, const auto&) {
    if (auto shown = weakCell.lock()) shown->setNeedsLayout();
  });
}

// A square picture of `side` points; `spoken` is read out for it, so the tick and arrow rows use
// the text marks above.
std::shared_ptr<ImageView> accessoryPicture(const char* image, const char* spoken, float side) {
  auto picture = std::make_shared<ImageView>(Rect(0, 0, side, side), Image::named(image, Size{side, side}));
  picture->setAccessibilityLabel(spoken);
  return picture;
}

}  // namespace

// ---- The panel ----

void LumoPagesViewController::filterOptionButtonPressed() {
  auto& l = layout_;
  if (l.filterSubView->isHidden()) {
    const auto [parents, children] = lumoPagesController_->getLumoPagesFilters();
    // Rows are ticked as the controller has them now, so the panel always opens on the applied
    // choice.
    filterRows_.takeSelection(parents, children, [this](const LumoPagesFilterPtr& filter) {
      return lumoPagesController_->checkIfFilterIsSelected(filter);
    });
    // Only one option panel is shown at a time.
    l.sortTableView->setHidden(true);
    l.unreadFilterTableView->setHidden(true);
    l.filterTableView->reloadData();
    showPanel(*l.filterSubView);
    detachPanGesture();  // a drag on a slider must not pull the side menu
    return;
  }
  l.filterSubView->setHidden(true);  // the edits since it opened are dropped
  // The dismiss button stays while the sort or viewed table is still open.
  if (l.sortTableView->isHidden() && l.unreadFilterTableView->isHidden()) dismissButton_->setHidden(true);
  attachPanGesture();
}

void LumoPagesViewController::selectAllFiltersButtonPressed() {
  const auto [parents, children] = lumoPagesController_->getLumoPagesFilters();
  filterRows_.selectAll(parents, children);
  layout_.filterTableView->reloadData();
}

void LumoPagesViewController::unselectAllFiltersButtonPressed() {
  filterRows_.unselectAll();
  layout_.filterTableView->reloadData();
}

void LumoPagesViewController::applyFilterButtonPressed() {
  // The controller takes the panel's selection; the reload also notes the items now wholly
  // visible.
  lumoPagesController_->filterLumoPagesToFilters(filterRows_.selection());
  reloadLumoPagesTableAndUpdateViewedCells();
  layout_.filterSubView->setHidden(true);
  attachPanGesture();
  // An active search keeps its bar showing after the panel closes.
  if (lumoPagesController_->getCurrentSearchString()) layout_.lumoPagesSearchBar->setHidden(false);
  FirebaseAnalyticsTracker::logFilterEvent("");
  view()->setNeedsLayout();
}

void LumoPagesViewController::rangeSliderValueDidChange(RangeSlider& slider, float selectedMinimum,
                                                        float selectedMaximum) {
  // The slider's tag is its row (set in filterOptionCell), which tells filterRows_ which range
  // filter moved.
  filterRows_.slide(slider.tag(), selectedMinimum, selectedMaximum);
}

// ---- Rows ----

std::shared_ptr<TableViewCell> LumoPagesViewController::filterOptionCell(TableView& table, IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  const bool pad = Application::shared().isPad();
  const char type = filterRows_.type(row);
  const LumoPagesFilterPtr filter = row < filterRows_.size() ? filterRows_.filters()[row] : nullptr;
  // A row past the filters, or one without a filter, gets an empty default cell.
  if (!filter) return TableViewCell::make(TableViewCell::Style::Default, {});
  if (type == LumoPagesFilterRows::kRange) {
    auto cell = std::dynamic_pointer_cast<LumoPagesFilterRangeTableViewCell>(
        table.dequeueReusableCell(LumoPagesFilterRangeTableViewCell::kReuseIdentifier, indexPath));
    // If the dequeued cell is not a range cell, an empty one is returned.
    if (!cell) return TableViewCell::make(TableViewCell::Style::Default, {});
    cell->setBackgroundColor(optionsBackgroundColor_);
    cell->contentView()->setBackgroundColor(optionsBackgroundColor_);
    RangeSlider& slider = *cell->rangeSlider();
    slider.setBackgroundColor(optionsBackgroundColor_);
    slider.setTag(indexPath.row);
    slider.setAccessibilityLabel(filter->name);
    slider.setRange(filter->minValue, filter->maxValue);
    slider.setValues(filter->selectedMinValue, filter->selectedMaxValue);
    // A precision other than 1 gets a decimal formatter with that many fraction digits at most,
    // e.g. 2 shows 3.25.
    if (filter->rangeDecimalPrecision != 1) {
      auto formatter = std::make_shared<NumberFormatter>(NumberFormatter::Style::Decimal);
      formatter->setMaximumFractionDigits(filter->rangeDecimalPrecision);
      slider.setNumberFormatter(std::move(formatter));
    }
    // A step of 0 or less leaves the slider continuous, with no snapping.
    slider.setStep(filter->rangeStep > 0 ? filter->rangeStep : 0);
    slider.setSnapsToStep(filter->rangeStep > 0);
    // The screen is the delegate, so moves reach rangeSliderValueDidChange.
    slider.setDelegate(sharedAs<RangeSliderDelegate>());
    return cell;
  }

  auto cell = table.dequeueReusableCell("filterCell");
  // Only a new cell is styled; a reused one keeps its colours and truncation.
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, "filterCell");
    cell->setBackgroundColor(optionsBackgroundColor_);
    cell->textLabel().setTextColor(fontsAndColors_.grayTextColor(false));
    cell->textLabel().setLineBreak(Label::LineBreak::TruncateMiddle);
  }
  // On a pad, icons, accessories and fonts are twice the phone size (40 and 26 points against 20
  // and 13).
  const float iconSide = pad ? 40 : 20;
  const Image placeholder = Image::named(pad ? "icons8-filter-40.png" : "filter_thick-20.png", Size{iconSide, iconSide});
  const bool parentRow = type == LumoPagesFilterRows::kParent;
  const bool childRow = type == LumoPagesFilterRows::kChild;
  const std::string& font = childRow ? fontsAndColors_.fontName() : fontsAndColors_.semiBoldFontName();
  cell->textLabel().setFont(FontsAndColors::font(font, pad ? 26 : 13));
  // Parent rows show the bare name; the others add the controller's item count, e.g. "Red (12)".
  cell->textLabel().setText(parentRow ? filter->name
                                      : fmt::format("{} ({})", filter->name,
                                                    lumoPagesController_->getFilterLumoPagesCountForFilter(*filter)));
  // The cached image is cleared first, so a reused cell keeps no earlier icon; child rows get
  // none.
  ImageCache::shared()->clearImage(cell->imageView());
  if (!childRow) showFilterIcon(cell, *filter, placeholder);
  const float accessorySide = pad ? 40 : 20;
  if (parentRow) {
    const bool open = filterRows_.isOpen(row);
    cell->setAccessoryView(open ? accessoryPicture(pad ? "icons8-collapse-arrow-30.png" : "collapse_arrow-15.png", kOpen,
                                                   accessorySide)
                                : accessoryPicture(pad ? "icons8-expand-arrow-30.png" : "expand_arrow-15.png", kClosed,
                                                   accessorySide));
  } else {
    const bool ticked = checkIfUserSelectedFilter(*filter);
    cell->setAccessoryView(ticked ? accessoryPicture(pad ? "icons8-tick-box-40.png" : "checked_checkbox-20.png",
                                                     kTicked, accessorySide)
                                  : accessoryPicture(pad ? "icons8-unchecked-checkbox-40.png" : "unchecked_checkbox-20.png",
                                                     kNotTicked, accessorySide));
  }
  return cell;
}

void LumoPagesViewController::filterRowTapped(TableView& table, IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (filterRows_.type(row) == LumoPagesFilterRows::kParent) {
    const auto [parents, children] = lumoPagesController_->getLumoPagesFilters();
    // Tapping a parent opens or closes its group, and the whole table reloads only when
    // toggleParent reports a change.
    if (filterRows_.toggleParent(row, parents, children)) table.reloadData();
    return;
  }
  // Taps past the last filter are ignored.
  if (row >= filterRows_.size()) return;
  filterRows_.toggle(filterRows_.filters()[row]);
  // Only the tapped row is redrawn, without animation, to show its new tick.
  table.reloadRows({indexPath}, TableView::RowAnimation::None);
}

}  // namespace kestrova
