/*
 * Shows every tip in a table where each tip is a heading row that a tap expands into a detail row
 * beneath it. The rows live in two parallel vectors, rowTips_ and rowTypes_, built by setUpTips
 * from the shared TipController's list and edited by toggleRow; the table callbacks read them by
 * row index. The controller serves as the table's data source and delegate, and the fonts chosen
 * in styleForDevice are used both to draw cells and to measure their heights.
 */
#include "shell/TipsViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "platform/ui/Application.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TextMeasurer.h"
#include "shell/MenuButton.h"

namespace kestrova {
namespace {

// Row text insets inside a cell.
constexpr float kCellMarginX = 15;
constexpr float kCellMarginY = 8;

}  // namespace

// A negative expandTipNum expands the first tip instead; see setUpTips.
TipsViewController::TipsViewController(int32_t expandTipNum)
    : ViewController("TipsViewController"),
      LinkForwardingScreen(kScreenName),
      tipController_(TipController::sharedTipController()),
      tipNumToExpand_(expandTipNum) {}

// The layout resource: the menu button, the light bulb and the heading in a
// row at the top, the table under them.
void TipsViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  menuButton_ = MenuButton::make(Rect(8, 8, 32, 32));
  lightBulbImageView_ = std::make_shared<ImageView>(Rect(48, 8, 32, 32), Image::named("lightbulb.png", Size{32, 32}));
  headingLabel_ = std::make_shared<Label>(Rect(88, 8, screen.width - 96, 32), "Quillary Tips");
  // Provisional frame; viewWillLayoutSubviews moves the table under the heading after the safe
  // area is applied.
  tipsTableView_ = std::make_shared<TableView>(Rect(0, 40, screen.width, screen.height - 40));
  tipsTableView_->setBackgroundColor(Color::white());
  for (const auto& v : std::initializer_list<std::shared_ptr<View>>{menuButton_, lightBulbImageView_, headingLabel_,
                                                                    tipsTableView_}) {
    view()->addSubview(v);
  }
}

void TipsViewController::viewDidLoad() {
  setTitle("Tips");
  view()->setBackgroundColor(tipsTableView_->backgroundColor());
  tipsTableView_->setSeparatorStyle(TableView::SeparatorStyle::None);
  menuButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { revealSideMenu(); });
  // Runs before rows are loaded, because cellForRow and heightForRow read headingFont_ and
  // detailFont_.
  styleForDevice();
  tipsTableView_->registerCell(kHeadingCellIdentifier, [] {
    return TableViewCell::make(TableViewCell::Style::Default, kHeadingCellIdentifier);
  });
  tipsTableView_->registerCell(kDetailCellIdentifier, [] {
    return TableViewCell::make(TableViewCell::Style::Default, kDetailCellIdentifier);
  });
  tipsTableView_->setDataSource(sharedAs<TableViewDataSource>());
  tipsTableView_->setDelegate(sharedAs<TableViewDelegate>());
  setUpTips();
  tipsTableView_->reloadData();
}

void TipsViewController::styleForDevice() {
  const bool pad = Application::shared().isPad();
  const float rowSize = pad ? 26 : 13;
  // On a pad the bulb doubles from 32x32 to 64x64 with a larger image and the heading grows from
  // 32 to 48 points high, which also pushes the table down in viewWillLayoutSubviews.
  if (pad) {
    const Rect bulb = lightBulbImageView_->frame();
    lightBulbImageView_->setFrame(Rect(bulb.minX(), bulb.minY(), bulb.width() * 2, bulb.height() * 2));
    lightBulbImageView_->setImage(Image::named("lightbulb-large.png", Size{64, 64}));
    const Rect heading = headingLabel_->frame();
    headingLabel_->setFrame(Rect(heading.minX(), heading.minY(), heading.width(), heading.height() * 1.5f));
    MenuButton::enlargeForPad(*menuButton_, 8, 8);
  }
  headingLabel_->setFont(FontsAndColors::font(fontsAndColors_.boldFontName(), pad ? 36 : 18));
  headingLabel_->setTextColor(fontsAndColors_.darkBlueColor());
  headingFont_ = FontsAndColors::font(fontsAndColors_.semiBoldFontName(), rowSize);
  detailFont_ = FontsAndColors::font(fontsAndColors_.fontName(), rowSize);
}

void TipsViewController::setUpTips() {
  rowTips_.clear();
  rowTypes_.clear();
  const auto& tips = tipController_->getTips();
  for (const auto& tip : tips) {
    rowTips_.push_back(tip);
    rowTypes_.push_back(kHeadingRow);
    // Example: tips 14, 13, 12 with 13 requested give rows heading 14, heading 13, detail 13,
    // heading 12. A non-negative number that matches no tip expands nothing.
    if (tipNumToExpand_ >= 0 && tipNumToExpand_ == tip.tipNum) {
      rowTips_.push_back(tip);
      rowTypes_.push_back(kDetailRow);
    }
  }
  // With no request, the first tip's detail goes right after its heading, at index 1.
  if (tipNumToExpand_ < 0 && !tips.empty()) {
    rowTips_.insert(rowTips_.begin() + 1, tips.front());
    rowTypes_.insert(rowTypes_.begin() + 1, kDetailRow);
  }
  // Consumed here, so a later call expands the first tip rather than the requested one.
  tipNumToExpand_ = -1;
}

bool TipsViewController::toggleRow(size_t row) {
  // Detail rows and out-of-range rows are not toggled and return false, so didSelectRow skips the
  // reload.
  if (row >= rowTypes_.size() || rowTypes_[row] != kHeadingRow) return false;
  const size_t next = row + 1;
  // A detail row right after the heading means the tip is open: rows heading 14, detail 14,
  // heading 13 with row 0 tapped become heading 14, heading 13; tapping row 0 again reinserts the
  // detail copy.
  if (next < rowTypes_.size() && rowTypes_[next] == kDetailRow) {
    rowTips_.erase(rowTips_.begin() + static_cast<ptrdiff_t>(next));
    rowTypes_.erase(rowTypes_.begin() + static_cast<ptrdiff_t>(next));
  } else {
    rowTips_.insert(rowTips_.begin() + static_cast<ptrdiff_t>(next), rowTips_[row]);
    rowTypes_.insert(rowTypes_.begin() + static_cast<ptrdiff_t>(next), kDetailRow);
  }
  return true;
}

void TipsViewController::viewWillAppear(bool) {
  // The container's pan gesture is attached each time the screen is about to appear; without a
  // container nothing is added.
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
}

void TipsViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, "TipsViewController");
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, "None");
}

void TipsViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  const float top = headingLabel_->frame().maxY();
  const Rect bounds = view()->bounds();
  // The table starts at the heading's bottom edge: a heading at y 8 and 32 high in a 600-point
  // view gives a table from 40 that is 560 high; the height never goes below zero.
  tipsTableView_->setFrame(Rect(0, top, bounds.width(), std::max(0.0f, bounds.height() - top)));
}

int TipsViewController::numberOfRows(TableView&, int) { return static_cast<int>(rowTypes_.size()); }

const Font& TipsViewController::fontOfRow(size_t row) const {
  return rowTypes_[row] == kHeadingRow ? headingFont_ : detailFont_;
}

const std::string& TipsViewController::textOfRow(size_t row) const {
  return rowTypes_[row] == kHeadingRow ? rowTips_[row].tipHeading : rowTips_[row].tipDetail;
}

std::shared_ptr<TableViewCell> TipsViewController::cellForRow(TableView& table, IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  const bool heading = rowTypes_.at(row) == kHeadingRow;
  // Heading and detail cells use separate identifiers, so a reused cell comes from its own kind's
  // pool.
  auto cell = table.dequeueReusableCell(heading ? kHeadingCellIdentifier : kDetailCellIdentifier, indexPath);
  Label& label = cell->textLabel();
  label.setText(textOfRow(row));
  label.setFont(fontOfRow(row));
  label.setTextColor(heading ? fontsAndColors_.mediumBlueColor() : fontsAndColors_.grayTextColor());
  // Zero lines lets long detail text wrap to the height heightForRow computes.
  label.setNumberOfLines(0);
  return cell;
}

std::optional<float> TipsViewController::heightForRow(TableView& table, IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= rowTypes_.size()) return std::nullopt;
  // Text is measured at the table width less both side margins, so 375 gives 345, with a floor of
  // 1; then 8 points are added above and below.
  const float width = std::max(1.0f, table.frame().width() - 2 * kCellMarginX);
  return TextMeasurer::size(textOfRow(row), fontOfRow(row), width).height + 2 * kCellMarginY;
}

void TipsViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  table.deselectRow(indexPath, false);
  if (toggleRow(static_cast<size_t>(indexPath.row))) table.reloadData();
}

}  // namespace kestrova
