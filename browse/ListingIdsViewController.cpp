/*
 * Builds and runs the shared listing-id screen. loadView makes the banner, the content area under
 * it holding the table and the subclass's own views, and the menu button; viewDidLoad wires the
 * delegates and captures the current location's view. Each appearance calls the subclass's
 * refresh(), takes the registry's current database, gives its ad client to the banner and starts
 * rotation. Each disappearance stops rotation and gives the captured view back. Rows are
 * listingIds_, set by subclasses; a tap pushes a detail screen paging over all ids, and a delete
 * goes through deleteListing() and then refresh().
 */
#include "browse/ListingIdsViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "engine/AdClient.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/ListingDetailServices.h"
#include "shell/MenuButton.h"
#include "shell/SafeAreaLayout.h"

#include <fmt/core.h>

#include <algorithm>

namespace kestrova {

ListingIdsViewController::ListingIdsViewController(Values values)
    : ViewController(values.nibName), LinkForwardingScreen(values.title), values_(values) {}

bool ListingIdsViewController::isPad() const { return Device::isPad(); }

std::shared_ptr<ContactsDBController> ListingIdsViewController::registry() const {
  return ContactsDBController::getController();
}

std::string ListingIdsViewController::getlistingDatabaseDisplayName(int32_t listingId) const {
  return resolver_.locationName(listingId).value_or("");
}

// ---------------------------------------------------------------- loading

void ListingIdsViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  const Rect bounds(0, 0, screen.width, screen.height - 64);
  auto view = std::make_shared<View>(bounds);
  view->setBackgroundColor(Color::white());
  const auto suggested = AdClient::getSuggestedBannerAdSize(bounds.width());
  const float bannerHeight = bounds.width() * static_cast<float>(suggested.height / suggested.width);
  // The banner spans the full width at the top; the content area starts at its bottom edge and
  // takes the remaining height, and the table fills the content area until layout places it.
  topBannerAd_ = AdClientBannerView::make(Rect(0, 0, bounds.width(), bannerHeight));
  contentView_ = std::make_shared<View>(Rect(0, bannerHeight, bounds.width(), bounds.height() - bannerHeight));
  tableView_ = std::make_shared<TableView>(Rect(0, 0, bounds.width(), contentView_->frame().height()));
  contentView_->addSubview(tableView_);
  buildContent(*contentView_);
  menuButton_ = MenuButton::make(Rect(0, 0, 30, 30));
  view->addSubview(topBannerAd_);
  view->addSubview(contentView_);
  // Added last so the 30-point menu button draws over the banner's left corner.
  view->addSubview(menuButton_);
  setView(view);
}

void ListingIdsViewController::viewDidLoad() {
  setTitle(values_.title);
  navigationItem().setRightBarButtonItem(editButtonItem());
  if (isPad()) MenuButton::enlargeForPad(*menuButton_, values_.menuButtonLeft, 10);
  topBannerAd_->setDelegate(sharedAs<AdClientBannerViewDelegate>());
  // Makes the first viewDidAppear after loading refresh the banner once.
  viewJustLoaded_ = true;
  tableView_->setDataSource(sharedAs<TableViewDataSource>());
  tableView_->setDelegate(sharedAs<TableViewDelegate>());
  // The handler holds only a weak pointer, so the button, owned through the view, does not keep
  // the controller alive.
  std::weak_ptr<ListingIdsViewController> weak = std::static_pointer_cast<ListingIdsViewController>(shared_from_this());
  menuButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->revealSideMenu();
  });
  if (auto registry = this->registry()) capturedView_ = LocationViewCapture::capture(*registry);
}

// ---------------------------------------------------------------- appearing and leaving

void ListingIdsViewController::viewWillAppear(bool) {
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
  // Rows are rebuilt on every appearance, before the banner is set up, so the list follows the
  // store each time the screen comes back.
  refresh();
  const auto registry = this->registry();
  currentDb_ = registry ? registry->getDB() : nullptr;
  if (registry) capturedView_.noteShownLocation(*registry);
  topBannerAd_->initBannerValues(currentDb_ ? currentDb_->getAdClient() : nullptr, {});
  topBannerAd_->showNext();
}

void ListingIdsViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(std::string(values_.title), std::string(values_.nibName));
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, kSectionName);
  // Only the first appearance after loading refreshes the current banner; every appearance
  // restarts rotation every kBannerRotationSeconds (10) seconds.
  if (viewJustLoaded_) {
    topBannerAd_->refreshCurrentBanner();
    viewJustLoaded_ = false;
  }
  topBannerAd_->rotateBannerAds(true, kBannerRotationSeconds);
}

void ListingIdsViewController::viewWillDisappear(bool) {
  topBannerAd_->rotateBannerAds(false, 0);
  // Nothing was current at loading: there is nothing to give back, and the
  // location current now keeps its view.
  if (const auto registry = this->registry(); registry && !capturedView_.isEmpty()) {
    // The restored database becomes currentDb_, since the detail screen may have made another
    // location current.
    currentDb_ = capturedView_.restore(*registry);
  }
}

// ---------------------------------------------------------------- layout

void ListingIdsViewController::viewWillLayoutSubviews() {
  if (!isViewLoaded()) return;
  layoutBanner();
  const float top = topBannerAd_->frame().maxY();
  // Content runs from the banner's bottom to the view's bottom less the safe-area inset, never
  // negative: a 600-point view with a 50-point banner and a 34-point inset gives a content frame
  // at y 50, 516 high.
  const float bottom = view()->frame().height() - SafeAreaLayout::bottomInsetToClear();
  const Rect content = contentView_->frame();
  contentView_->setFrame(Rect(content.minX(), top, content.width(), std::max(0.0f, bottom - top)));
  layoutContent(contentView_->bounds());
}

void ListingIdsViewController::layoutBanner() {
  const auto suggested = AdClient::getSuggestedBannerAdSize(view()->frame().width());
  const Rect banner = topBannerAd_->frame();
  if (banner.width() == static_cast<float>(suggested.width) && banner.height() == static_cast<float>(suggested.height)) {
    return;
  }
  const float ratio = static_cast<float>(suggested.height) / static_cast<float>(suggested.width);
  // The width is kept and the height follows the suggested aspect ratio: a 320 by 50 suggestion on
  // a 375-wide banner gives 375 × 50 / 320 ≈ 58.6 points.
  topBannerAd_->setFrame(Rect(banner.minX(), banner.minY(), banner.width(), banner.width() * ratio));
}

void ListingIdsViewController::layoutContent(const Rect& bounds) { tableView_->setFrame(bounds); }

// ---------------------------------------------------------------- list

std::shared_ptr<Label> ListingIdsViewController::accessoryLabel(TableView& table, std::string text) {
  // Pad sizes are doubled: the label is 140 wide and twice the phone row height, with 26-point
  // text.
  const float scale = isPad() ? 2 : 1;
  const float width = 70 * scale;
  auto label = std::make_shared<Label>(Rect(table.bounds().width() - width, 0, width, values_.rowHeight * scale));
  label->setFont(FontsAndColors::font(fontsAndColors_.fontName(), 13 * scale));
  label->setTextColor(fontsAndColors_.grayTextColor(false));
  label->setNumberOfLines(0);
  label->setText(std::move(text));
  return label;
}

void ListingIdsViewController::paint(TableViewCell& cell, const Color& color) {
  cell.setBackgroundColor(color);
  cell.contentView()->setBackgroundColor(color);
  cell.textLabel().setBackgroundColor(color);
}

void ListingIdsViewController::setEditing(bool editing, bool animated) {
  ViewController::setEditing(editing, animated);
  tableView_->setEditing(editing, animated);
}

int ListingIdsViewController::numberOfRows(TableView&, int) { return static_cast<int>(listingIds_.size()); }

std::optional<float> ListingIdsViewController::heightForRow(TableView&, IndexPath) {
  return isPad() ? values_.rowHeight * 2 : values_.rowHeight;
}

void ListingIdsViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= listingIds_.size()) return;
  // The detail screen gets every listed id and the tapped row as its start, so it pages through
  // the list in the order shown; nothing is pushed without the detail services or a navigation
  // controller.
  const std::vector<uint32_t> ids(listingIds_.begin(), listingIds_.end());
  FirebaseAnalyticsTracker::logSelectItemEvent(std::to_string(listingIds_[static_cast<size_t>(indexPath.row)]), "",
                                               values_.title);
  auto detail = ListingDetailServices::shared();
  auto* stack = navigationController();
  if (!detail || !stack) return;
  if (auto screen = detail->makeDetailScreenForListingIds(ids, indexPath.row)) stack->push(screen, true);
}

std::string ListingIdsViewController::itemOfRow(TableView&, IndexPath indexPath) {
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= listingIds_.size()) return {};
  // Id and location keep two listings of one name apart: id 42 gives "listing 42 of " plus its
  // location name, which is empty until the name has been resolved.
  const int32_t id = listingIds_[static_cast<size_t>(indexPath.row)];
  return fmt::format("listing {} of {}", id, getlistingDatabaseDisplayName(id));
}

void ListingIdsViewController::commitEditing(TableView&, EditingStyle style, IndexPath indexPath) {
  if (style != EditingStyle::Delete || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= listingIds_.size()) {
    return;
  }
  // The store changes first, then refresh() rebuilds listingIds_ and reloads the table; the vector
  // is not edited here.
  deleteListing(listingIds_[static_cast<size_t>(indexPath.row)]);
  refresh();
}

void ListingIdsViewController::bannerClicked(const std::string& advertId) {
  FirebaseAnalyticsTracker::logAdClickEvent("Banner", advertId);
}

}  // namespace kestrova
