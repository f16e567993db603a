/*
 * Shows the open location's Voru Dodev categories as a table in which even rows are category
 * titles and odd rows thin bands, between two banner strips. Every appearance rereads the
 * registry's current location, gives its view back unfiltered and rebuilds the category list that
 * the row, height, cell and tap handlers all read. A tap narrows the view to a category and pushes
 * the listings screen, and the location sheet reloads everything only when it reports a switch.
 */
#include "browse/BluePagesViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "browse/BluePagesDetailViewController.h"
#include "browse/LocationSwitchSheet.h"
#include "browse/SearchText.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/MenuButton.h"

namespace kestrova {

BluePagesViewController::BluePagesViewController() : ViewController(kNibName), LinkForwardingScreen(kScreenName) {
  setTitle(kScreenName);
}

bool BluePagesViewController::isPad() const { return Device::isPad(); }

// ---------------------------------------------------------------- loading

void BluePagesViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  // The root is the screen's size less 64 points of height; the banner pair places its strips in
  // it and returns the frame left over for the table's container.
  const Size size{screen.width, screen.height - 64};
  auto root = std::make_shared<View>(Rect(0, 0, size.width, size.height));
  const Rect content = banners_.place(size);
  bluePagesSubView_ = std::make_shared<View>(content);
  bluePagesTableView_ = std::make_shared<TableView>(Rect(0, 0, content.width(), content.height()));
  bluePagesSubView_->addSubview(bluePagesTableView_);
  menuButton_ = MenuButton::make(Rect(0, 0, 30, 30));
  root->addSubview(banners_.top());
  root->addSubview(bluePagesSubView_);
  root->addSubview(banners_.bottom());
  root->addSubview(menuButton_);
  locationButton_ = BarButtonItem::titled("Location");
  setView(root);
}

void BluePagesViewController::viewDidLoad() {
  setTitle(kScreenName);
  // Each stored action holds only a weak pointer, so neither button keeps the controller alive;
  // once the controller is gone, a tap does nothing.
  std::weak_ptr<BluePagesViewController> weak = std::static_pointer_cast<BluePagesViewController>(shared_from_this());
  locationButton_->setAction([weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->locationButtonAction();
  });
  navigationItem().setRightBarButtonItem(locationButton_);
  banners_.setDelegate(sharedAs<AdClientBannerViewDelegate>());
  bluePagesSubView_->setBackgroundColor(fontsAndColors_.mediumBlueColor());
  bluePagesTableView_->setBackgroundColor(fontsAndColors_.mediumBlueColor());
  bluePagesTableView_->setSeparatorStyle(TableView::SeparatorStyle::None);
  bluePagesTableView_->setDataSource(sharedAs<TableViewDataSource>());
  bluePagesTableView_->setDelegate(sharedAs<TableViewDelegate>());
  menuButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->revealSideMenu();
  });
  if (isPad()) MenuButton::enlargeForPad(*menuButton_, 8, 10);
}

// ---------------------------------------------------------------- appearing

void BluePagesViewController::viewWillAppear(bool) {
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
  setDatabaseAndUpdateInfo();
}

void BluePagesViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(std::string(kScreenName), std::string(kNibName));
  FirebaseAnalyticsTracker::updateUserProperty(1, "Quillary");
  banners_.didAppear();
}

void BluePagesViewController::viewDidDisappear(bool) {
  // A covered screen's strips stop rotating; the next appearance starts them again.
  banners_.stopRotating();
}

void BluePagesViewController::viewWillLayoutSubviews() {
  // Before the view exists there is nothing to lay out. The banners settle first, and the table is
  // then sized from the content frame they leave.
  if (!isViewLoaded()) return;
  banners_.layOut(*view(), *bluePagesSubView_);
  const Rect content = bluePagesSubView_->frame();
  bluePagesTableView_->setFrame(Rect(0, 0, content.width(), content.height()));
}

void BluePagesViewController::setDatabaseAndUpdateInfo() {
  currentDb_ = ContactsDBController::getController()->getDB();
  // With no location open, the title is the bare screen name, the banners are bound to nothing and
  // the category list comes out empty.
  setTitle(currentDb_ ? std::string(kScreenName) + " - " + SearchText::capitalized(currentDb_->getDatabaseDisplayName())
                      : std::string(kScreenName));
  // Gives back the view a visit to a category's listings narrowed.
  if (currentDb_) currentDb_->setSortFilterOrder(0, kNoFilter, 0);
  banners_.bind(currentDb_ ? currentDb_->getAdClient() : nullptr);
  setBluePagesCategories();
}

void BluePagesViewController::setBluePagesCategories() {
  // The list is cleared and the table reloaded even without a location, so switching to none
  // leaves no stale rows.
  bluePagesCategories_.clear();
  if (currentDb_) {
    for (const FilterInfo& filter : currentDb_->getFilterReader().filters()) {
      if (filter.showInBluePages() != 0) bluePagesCategories_.push_back(filter);
    }
  }
  bluePagesTableView_->reloadData();
}

// ---------------------------------------------------------------- rows

std::optional<FilterInfo> BluePagesViewController::categoryForRow(int row) const {
  // Categories and bands interleave, so n categories give 2n − 1 rows, and row 2k and band row 2k
  // + 1 both map to category k. With three categories, rows 0 to 4 are valid, row 3 gives category
  // 1 and row 5 gives none. With no categories, every row gives none.
  if (row < 0 || row >= static_cast<int>(2 * bluePagesCategories_.size()) - 1) return std::nullopt;
  return bluePagesCategories_[static_cast<size_t>(row / 2)];
}

int BluePagesViewController::numberOfRows(TableView&, int) {
  return bluePagesCategories_.empty() ? 0 : static_cast<int>(2 * bluePagesCategories_.size() - 1);
}

std::optional<float> BluePagesViewController::heightForRow(TableView&, IndexPath indexPath) {
  // Bands are 10 points and categories 75; the pad doubles both to 20 and 150, which matches the
  // band view's height in makeCell.
  const float height = indexPath.row % 2 == 1 ? 10 : 75;
  return isPad() ? 2 * height : height;
}

std::shared_ptr<TableViewCell> BluePagesViewController::makeCell(TableView& table, bool separator) {
  auto cell = TableViewCell::make(TableViewCell::Style::Default,
                                  separator ? kSeparatorCellIdentifier : kCategoryCellIdentifier);
  cell->setBackgroundColor(fontsAndColors_.lightBlueColor());
  if (separator) {
    // The band goes in once, when the cell is made: a reused cell keeps it.
    auto band = std::make_shared<View>(Rect(0, 0, table.frame().width(), isPad() ? 20 : 10));
    band->setBackgroundColor(fontsAndColors_.mediumBlueColor());
    band->setTag(kBandTag);
    cell->contentView()->addSubview(band);
    return cell;
  }
  // Category cells are styled only here, and cellForRow only sets the text, so a reused cell keeps
  // its font, colour and centring.
  Label& label = cell->textLabel();
  label.setFont(FontsAndColors::font(fontsAndColors_.boldFontName(), isPad() ? 50 : 25));
  label.setTextColor(fontsAndColors_.grayTextColor(false));
  label.setAlignment(Label::Alignment::Center);
  label.setBackgroundColor(fontsAndColors_.lightBlueColor());
  return cell;
}

std::shared_ptr<TableViewCell> BluePagesViewController::cellForRow(TableView& table, IndexPath indexPath) {
  const bool separator = indexPath.row % 2 == 1;
  auto cell = table.dequeueReusableCell(separator ? kSeparatorCellIdentifier : kCategoryCellIdentifier);
  if (!cell) cell = makeCell(table, separator);
  if (!separator) {
    if (const auto category = categoryForRow(indexPath.row)) cell->textLabel().setText(category->defaultNameText());
  }
  return cell;
}

void BluePagesViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  // The filter is set on the shared location before the push because the listings screen reads the
  // view already narrowed. A band row narrows to the category above it, and only the category's
  // first code is used.
  table.deselectRow(indexPath, true);
  const auto category = categoryForRow(indexPath.row);
  if (!category || !currentDb_) return;
  currentDb_->setFilter(category->getCategoryCode(0));
  if (auto* stack = navigationController()) stack->push(BluePagesDetailViewController::make(), true);
}

// ---------------------------------------------------------------- location switch

void BluePagesViewController::locationButtonAction() {
  LocationSwitchSheet::show(sharedAs<AlertControllerDelegate>(), kLocationSheet, locationButton_);
}

void BluePagesViewController::alertClickedButtonAtIndex(AlertController& alert, int index) {
  // Only the location sheet's own buttons act here; any other alert, any non-sheet style and the
  // cancel button are all ignored.
  if (alert.style() != AlertController::Style::ActionSheet || alert.tag() != kLocationSheet ||
      index == alert.cancelButtonIndex()) {
    return;
  }
  // The sheet is told whether a location is open. The screen reloads only on kSwitched, so any
  // other outcome keeps the current location, its view and its categories.
  if (LocationSwitchSheet::choose(index, currentDb_ != nullptr, *this) == LocationSwitchSheet::Outcome::kSwitched) {
    setDatabaseAndUpdateInfo();
  }
}

void BluePagesViewController::bannerClicked(const std::string& advertId) {
  FirebaseAnalyticsTracker::logAdClickEvent("Banner", advertId);
}

}  // namespace kestrova
