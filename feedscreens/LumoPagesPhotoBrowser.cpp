/*
 * A photo browser over items. It adds a bottom action toolbar, next and previous image buttons and
 * a menu button to the viewer, and keeps them in place as the view's height changes. Each page
 * shows one item, and currentPageImageNum_ picks which of the current page's images is shown.
 * Stepping that number releases and refetches the page. Leaving a page resets the number and
 * refetches the page left behind at its first image. Page changes and reloads record a view in
 * analytics. The toolbar shows the current photo's item and is updated when the photo changes.
 */
#include "feedscreens/LumoPagesPhotoBrowser.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toolbar.h"
#include "shell/LinkClickController.h"
#include "viewer/QVZoomingScrollView.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

// On a phone the toolbar uses Toolbar::kHeight instead.
constexpr float kPadToolbarHeight = 88;

// rise is how far above the bottom edge the button's top sits. The pad values are the phone's
// doubled.
struct MenuButtonPlace {
  float x, width, height, rise;
};
constexpr MenuButtonPlace kPhoneMenuButton = {-5, 38, 36, 33};
constexpr MenuButtonPlace kPadMenuButton = {-10, 76, 72, 66};

}  // namespace

std::shared_ptr<LumoPagesPhotoBrowser> LumoPagesPhotoBrowser::make(std::weak_ptr<QVPhotoBrowserDelegate> delegate) {
  auto browser = std::make_shared<LumoPagesPhotoBrowser>();
  browser->setDelegate(std::move(delegate));
  return browser;
}

// --- Views ---

void LumoPagesPhotoBrowser::loadItemViews() {
  const Size size = view()->frame().size;
  const bool pad = Device::isPad();
  const float toolbarHeight = pad ? kPadToolbarHeight : Toolbar::kHeight;
  actionToolbar_ = std::make_shared<Toolbar>(Rect(0, size.height - toolbarHeight, size.width, toolbarHeight));
  actionToolbar_->setTag(kActionToolbarTag);
  view()->addSubview(actionToolbar_);
  setActionToolbar(actionToolbar_);
  itemToolbar_ = ItemActionToolbar::make(*this, actionToolbar_);

  // Both image buttons are centred vertically in the view.
  const float y = size.height * 0.5f - kImageButtonSize / 2;
  // Next sits at the right inset and previous at the left inset. Both start hidden until
  // updateNavigation finds an item with more than one image.
  nextImageButton_ = makeImageButton(pad ? "next_arrow-88.png" : "next_arrow-44.png", "Next image",
                                     size.width - kImageButtonSize - kImageButtonInset, y);
  prevImageButton_ = makeImageButton(pad ? "prev_arrow-88.png" : "prev_arrow-44.png", "Previous image",
                                     kImageButtonInset, y);
  // Button targets capture the browser weakly, so the buttons do not keep it alive.
  std::weak_ptr<LumoPagesPhotoBrowser> weak = std::static_pointer_cast<LumoPagesPhotoBrowser>(shared_from_this());
  nextImageButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->nextImageButtonPressed();
  });
  prevImageButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->prevImageButtonPressed();
  });

  menuButton_ = Button::make(Button::Type::Custom);
  menuButton_->setImage(Image::named(pad ? "114-menu.png" : "58-menu.png"));
  menuButton_->setAccessibilityLabel("Menu");
  menuButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->revealSideMenu();
  });
  view()->addSubview(menuButton_);
  setMenuButtonFrame();
}

std::shared_ptr<Button> LumoPagesPhotoBrowser::makeImageButton(const char* name, const char* label, float x, float y) {
  auto button = Button::make(Button::Type::Custom, Rect(x, y, kImageButtonSize, kImageButtonSize));
  button->setImage(Image::named(name));
  button->setAccessibilityLabel(label);
  button->setHidden(true);
  view()->addSubview(button);
  return button;
}

void LumoPagesPhotoBrowser::setMenuButtonFrame() {
  if (!menuButton_ || !actionToolbar_) return;
  const MenuButtonPlace place = Device::isPad() ? kPadMenuButton : kPhoneMenuButton;
  // For example, on a pad with a view 600 high and a shown 88-point toolbar, the bottom is 512 and
  // the button's top is 512 − 66 = 446.
  float bottom = view()->frame().height();
  // When the toolbar is hidden, the button drops to the view's own bottom.
  if (!actionToolbar_->isHidden()) bottom -= actionToolbar_->frame().height();
  menuButton_->setFrame(Rect(place.x, bottom - place.rise, place.width, place.height));
}

void LumoPagesPhotoBrowser::revealSideMenu() { LinkClickController::revealSideMenu(*this); }

// The view ends above the bottom safe-area inset when the application asks
// for it, before the viewer lays its pages out (they ask for their pictures
// at their size). The toolbar stays at the view's bottom through every
// change of the view's height (the navigation bar's, the safe area's, a
// rotation).
void LumoPagesPhotoBrowser::viewWillLayoutSubviews() {
  // Before loadItemViews has made the toolbar, only the base layout runs.
  if (actionToolbar_) safeArea_.apply(*view());
  QVPhotoBrowser::viewWillLayoutSubviews();
  if (!actionToolbar_) return;
  Rect frame = actionToolbar_->frame();
  // The toolbar keeps its height, and its bottom is pinned to the view's bottom.
  frame.origin.y = view()->frame().height() - frame.height();
  actionToolbar_->setFrame(frame);
  setMenuButtonFrame();
}

void LumoPagesPhotoBrowser::actionButtonNotHandled() {
  if (!actionToolbar_) return;
  // An action that is not otherwise handled toggles the toolbar's visibility and moves the menu
  // button with it.
  actionToolbar_->setHidden(!actionToolbar_->isHidden());
  setMenuButtonFrame();
}

// --- Pages and images ---

// Filling a slot may ask the data source; the page shown is logically
// part of the viewer's state either way.
QVPhotoPtr LumoPagesPhotoBrowser::currentPhoto() const {
  // currentIndex and photoAtIndex are non-const, so the const accessor casts constness away.
  auto& self = const_cast<LumoPagesPhotoBrowser&>(*this);
  return self.photoAtIndex(self.currentIndex());
}

int32_t LumoPagesPhotoBrowser::imageIndexForPage(size_t index) {
  // Only the current page uses the chosen image; every other page asks for image 0.
  return index == currentIndex() ? currentPageImageNum_ : 0;
}

void LumoPagesPhotoBrowser::stepImage(int delta) {
  const QVPhotoPtr photo = currentPhoto();
  const auto item = photo ? photo->lumoPagesInfo() : nullptr;
  // Nothing happens without an item or images, and a step past either end is ignored. For example,
  // with 3 images at number 2, a step of +1 gives 3, which is not below 3, so it is ignored.
  if (!item || item->imageNames.empty()) return;
  const auto count = static_cast<int32_t>(item->imageNames.size());
  const int32_t next = currentPageImageNum_ + delta;
  if (next < 0 || next >= count) return;
  currentPageImageNum_ = next;
  refetchPhoto(currentIndex());
}

void LumoPagesPhotoBrowser::refetchPhoto(size_t index) {
  // The slot is released before photoAtIndex so it can be filled again rather than returning the
  // photo for the old image number.
  releasePhotoAtIndex(index);
  const QVPhotoPtr photo = photoAtIndex(index);
  // Only a page already on screen is configured and redrawn; the photo's image load starts either
  // way.
  if (auto page = pageDisplayedAtIndex(index)) {
    configurePage(*page, index);
    page->displayImage();
  }
  if (photo) photo->loadUnderlyingImageAndNotify();
}

void LumoPagesPhotoBrowser::didChangePage(size_t previousIndex) {
  // When the page left was showing a later image, it is refetched at image 0, so returning to it
  // starts from its first image.
  if (currentPageImageNum_ != 0) {
    currentPageImageNum_ = 0;
    const QVPhotoPtr left = photoAtIndex(previousIndex);
    const auto item = left ? left->lumoPagesInfo() : nullptr;
    if (item && !item->imageNames.empty()) refetchPhoto(previousIndex);
  }
  recordView();
}

void LumoPagesPhotoBrowser::reloadData() {
  QVPhotoBrowser::reloadData();
  // Before the view is loaded, no analytics are sent.
  if (!isViewLoaded()) return;
  setSectionNameForFirebaseAnalytics();
  recordView();
}

// A page without an item records nothing.
void LumoPagesPhotoBrowser::recordView() {
  const auto item = toolbarItem();
  if (!item || !itemToolbar_) return;
  itemToolbar_->addTracking("view");
  FirebaseAnalyticsTracker::logViewItemEvent(std::to_string(item->lumoPagesId), item->title);
}

void LumoPagesPhotoBrowser::updateNavigation() {
  QVPhotoBrowser::updateNavigation();
  if (!itemToolbar_) return;
  const QVPhotoPtr photo = currentPhoto();
  // The toolbar is updated when the photo changes, and on every call while there is no photo.
  if (!photo || photo != actionToolbarPhoto_) {
    itemToolbar_->update(photo ? photo->lumoPagesInfo().get() : nullptr);
    actionToolbarPhoto_ = photo;
  }
  nextImageButton_->setHidden(true);
  prevImageButton_->setHidden(true);
  const auto item = photo ? photo->lumoPagesInfo() : nullptr;
  if (!item || item->imageNames.size() <= 1) return;
  // For example, with 3 images at number 1 both buttons show; at 0 only next shows, and at 2 only
  // previous shows.
  nextImageButton_->setHidden(currentPageImageNum_ >= static_cast<int32_t>(item->imageNames.size()) - 1);
  prevImageButton_->setHidden(currentPageImageNum_ <= 0);
}

// --- Analytics ---

std::string LumoPagesPhotoBrowser::sectionNameForAnalytics() {
  const QVPhotoPtr photo = currentPhoto();
  const auto section = photo ? photo->lumoPagesSectionInfo() : nullptr;
  // The default name is used when there is no photo, no section or no section name.
  return section && section->sectionName ? *section->sectionName : kDefaultSectionName;
}

void LumoPagesPhotoBrowser::setSectionNameForFirebaseAnalytics() {
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty,
                                               sectionNameForAnalytics());
}

void LumoPagesPhotoBrowser::viewDidBecomeActive() {
  FirebaseAnalyticsTracker::updateScreenName(fmt::format("{} Detail", sectionNameForAnalytics()), kScreenClass);
  setSectionNameForFirebaseAnalytics();
}

// --- The action toolbar's view ---

LumoPagesInfoPtr LumoPagesPhotoBrowser::toolbarItem() const {
  const QVPhotoPtr photo = currentPhoto();
  return photo ? photo->lumoPagesInfo() : nullptr;
}

LumoPagesSectionInfoPtr LumoPagesPhotoBrowser::toolbarSection() const {
  const QVPhotoPtr photo = currentPhoto();
  return photo ? photo->lumoPagesSectionInfo() : nullptr;
}

// Read when the sheet opens, so a picture that arrived meanwhile is offered.
std::vector<ActivityViewController::Item> LumoPagesPhotoBrowser::shareItems(const LumoPagesInfo*) {
  std::vector<ActivityViewController::Item> items;
  // The image is offered only once the photo's image has loaded; the sent-through text is always
  // added.
  if (auto image = composerAttachment()) items.emplace_back(*image);
  items.emplace_back(std::string(ItemActionToolbar::kSentThrough));
  return items;
}

std::optional<Image> LumoPagesPhotoBrowser::composerAttachment() const {
  const QVPhotoPtr photo = currentPhoto();
  return photo ? photo->underlyingImage() : std::nullopt;
}

}  // namespace kestrova
