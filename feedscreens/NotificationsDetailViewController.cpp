#include "feedscreens/NotificationsDetailViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "engine/AdClient.h"
#include "engine/ContactsDBController.h"
#include "feedscreens/ItemPageSwipes.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewSnapshot.h"
#include "shell/LinkClickController.h"
#include "shell/MenuButton.h"
#include "shell/WebSites.h"

#include <cmath>

namespace kestrova {
namespace {

constexpr float kMargin = 16;
constexpr float kSubjectHeight = 56;
constexpr float kPreviewSide = 150;

}  // namespace

NotificationsDetailViewController::NotificationsDetailViewController(std::shared_ptr<LumoPagesController> controller,
                                                                     int64_t pageIndex, bool inAppNotification,
                                                                     int32_t imageWidth, int32_t imageHeight)
    : ViewController(kNibName),
      LinkForwardingScreen(kSourceScreenName),
      lumoPagesController_(std::move(controller)),
      currentPageIndex_(lumoPagesController_ ? pageIndex : -1),
      inAppNotification_(inAppNotification),
      imageWidth_(imageWidth),
      imageHeight_(imageHeight) {}

std::vector<std::string> NotificationsDetailViewController::ownHosts() {
  const auto& hosts = WebSites::shared()->hosts();
  return {hosts.productDomain, hosts.productTestHost, hosts.makerDomain, hosts.adNetworkDomain,
          hosts.secondProductDomain};
}

LumoPagesInfoPtr NotificationsDetailViewController::currentItem() const {
  if (!lumoPagesController_ || currentPageIndex_ < 0) return nullptr;
  return lumoPagesController_->getLumoPagesInfoAtIndex(currentPageIndex_);
}

std::string NotificationsDetailViewController::sectionName() const {
  const auto section = lumoPagesController_ ? lumoPagesController_->getCurrentLumoPagesSectionInfo() : nullptr;
  return section && section->sectionName ? *section->sectionName : std::string();
}

// The layout resource: the plain layout (subject, picture, body) and the
// web view over it, the item action toolbar along the bottom and the menu
// button in the top left corner.
void NotificationsDetailViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  const float width = screen.width;
  const float pageHeight = screen.height - Toolbar::kHeight;
  actionToolbar_ = std::make_shared<Toolbar>(Rect(0, pageHeight, width, Toolbar::kHeight));
  defaultSubview_ = std::make_shared<View>(Rect(0, 0, width, pageHeight));
  subjectLabel_ = std::make_shared<Label>(Rect(kMargin, kMargin + 32, width - 2 * kMargin, kSubjectHeight));
  htmlPreviewImageView_ = std::make_shared<ImageView>(
      Rect((width - kPreviewSide) / 2, kMargin + 40 + kSubjectHeight, kPreviewSide, kPreviewSide));
  const float bodyTop = htmlPreviewImageView_->frame().maxY() + kMargin;
  bodyLabel_ = std::make_shared<Label>(Rect(kMargin, bodyTop, width - 2 * kMargin, pageHeight - bodyTop - kMargin));
  defaultSubview_->addSubview(subjectLabel_);
  defaultSubview_->addSubview(htmlPreviewImageView_);
  defaultSubview_->addSubview(bodyLabel_);
  menuButton_ = MenuButton::make(Rect(8, 8, 32, 32));
  view()->addSubview(defaultSubview_);
  view()->addSubview(actionToolbar_);
  view()->addSubview(menuButton_);
}

void NotificationsDetailViewController::viewDidLoad() {
  setTitle(sectionName() + " Detail");
  navigationItem().setTitle(title());
  std::weak_ptr<NotificationsDetailViewController> weak = sharedAs<NotificationsDetailViewController>();
  ItemPageSwipes::attach(
      *view(),
      [weak] {
        if (auto page = weak.lock()) page->swipedLeft();
      },
      [weak] {
        if (auto page = weak.lock()) page->swipedRight();
      });
  const Rect bounds = view()->bounds();
  notificationWebView_ =
      std::make_shared<WebView>(Rect(0, 0, bounds.width(), bounds.height() - actionToolbar_->frame().height()));
  notificationWebView_->setNavigationDelegate(sharedAs<WebViewNavigationDelegate>());
  view()->addSubview(notificationWebView_);
  view()->bringSubviewToFront(menuButton_);
  defaultSubview_->setHidden(true);
  menuButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { revealSideMenu(); });

  subjectLabel_->setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), 22));
  subjectLabel_->setTextColor(fontsAndColors_.mediumBlueColor());
  bodyLabel_->setFont(FontsAndColors::font(fontsAndColors_.fontName(), 17));
  bodyLabel_->setTextColor(fontsAndColors_.grayTextColor(false));
  for (Label* label : {subjectLabel_.get(), bodyLabel_.get()}) {
    label->setNumberOfLines(0);
    label->setLineBreak(Label::LineBreak::WordWrap);
  }
  if (Application::shared().isPad()) styleForPad();
  itemActionToolbar_ = ItemActionToolbar::make(*this, actionToolbar_);
  currentDb_ = ContactsDBController::getController()->getDB();
}

// On a pad the fonts, the toolbar and the picture double; the page areas end
// at the taller toolbar.
void NotificationsDetailViewController::styleForPad() {
  subjectLabel_->setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), 44));
  bodyLabel_->setFont(FontsAndColors::font(fontsAndColors_.fontName(), 34));
  Rect bar = actionToolbar_->frame();
  actionToolbar_->setFrame(Rect(bar.minX(), bar.maxY() - 2 * bar.height(), bar.width(), 2 * bar.height()));
  const float pageBottom = actionToolbar_->frame().minY();
  for (View* area : {static_cast<View*>(notificationWebView_.get()), defaultSubview_.get()}) {
    const Rect frame = area->frame();
    area->setFrame(Rect(frame.minX(), frame.minY(), frame.width(), pageBottom - frame.minY()));
  }
  const Rect subject = subjectLabel_->frame();
  subjectLabel_->setFrame(Rect(subject.minX(), subject.minY(), subject.width(), 2 * subject.height()));
  const Rect image = htmlPreviewImageView_->frame();
  htmlPreviewImageView_->setFrame(Rect((image.minX() + image.width() / 2) - image.width(),
                                       (image.minY() + image.height() / 2) - image.height(), 2 * image.width(),
                                       2 * image.height()));
  const Rect body = bodyLabel_->frame();
  bodyLabel_->setFrame(
      Rect(body.minX(), (body.minY() + body.height() / 2) - body.height(), body.width(), 2 * body.height()));
  MenuButton::enlargeForPad(*menuButton_, 8, 0);
  placeMenuButtonOnToolbar();
}

// On a pad the doubled menu button stands on the toolbar's top edge, its
// lower 8 points over the bar, wherever the bar is laid out.
void NotificationsDetailViewController::placeMenuButtonOnToolbar() {
  const Rect menu = menuButton_->frame();
  menuButton_->setFrame(
      Rect(menu.minX(), actionToolbar_->frame().minY() - menu.height() + 8, menu.width(), menu.height()));
}

void NotificationsDetailViewController::viewDidAppear(bool) {
  const std::string name = sectionName();
  FirebaseAnalyticsTracker::updateScreenName(name + " Detail", "NotificationsDetailViewController");
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, name);
  if (currentPageIndex_ >= 0) updatePage();
}

void NotificationsDetailViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  // The toolbar keeps to the bottom of the space the navigation stack gives.
  const Rect bounds = view()->bounds();
  const float toolbarHeight = actionToolbar_->frame().height();
  const float pageHeight = bounds.height() - toolbarHeight;
  actionToolbar_->setFrame(Rect(0, pageHeight, bounds.width(), toolbarHeight));
  defaultSubview_->setFrame(Rect(0, 0, bounds.width(), pageHeight));
  notificationWebView_->setFrame(Rect(0, 0, bounds.width(), pageHeight));
  if (Application::shared().isPad()) placeMenuButtonOnToolbar();
}

// The page's preview is larger than the inbox's, so the inbox's width is
// taken at the screen's scale once more, square. A page made without the
// inbox's size asks for its own preview's pixels.
Size NotificationsDetailViewController::previewPixelSize() const {
  const float scale = Application::shared().screenScale();
  if (imageWidth_ >= 1) {
    const float side = std::floor(scale * static_cast<float>(imageWidth_));
    return Size{side, side};
  }
  const Size points = htmlPreviewImageView_ ? htmlPreviewImageView_->frame().size : Size{kPreviewSide, kPreviewSide};
  return Size{std::floor(scale * points.width), std::floor(scale * points.height)};
}

// A page index that no longer names an item (the inbox re-read its section)
// shows nothing and records nothing; its toolbar offers Share alone.
void NotificationsDetailViewController::updatePage() {
  const auto info = currentItem();
  // Rebuilt for every page shown: the item's links may differ even where the
  // item object looks the same (the list re-read its section).
  itemActionToolbar_->update(info.get());
  if (!info) return;
  if (info->html && !info->html->empty()) {
    showHtml(*info->html);
  } else {
    showPlain(*info);
  }
  itemActionToolbar_->addTracking("view");
  FirebaseAnalyticsTracker::logViewItemEvent(std::to_string(info->lumoPagesId), info->title);
}

// The web view is reused from page to page: the blank page first, so nothing
// of the previous notice stays while the next one loads.
void NotificationsDetailViewController::showHtml(const std::string& html) {
  notificationWebView_->setHidden(false);
  defaultSubview_->setHidden(true);
  notificationWebView_->load(URLRequest::get("about:blank"));
  notificationWebView_->loadHTMLString(html, "");
}

void NotificationsDetailViewController::showPlain(const LumoPagesInfo& info) {
  notificationWebView_->setHidden(true);
  defaultSubview_->setHidden(false);
  subjectLabel_->setText(info.title);
  bodyLabel_->setText(info.info);
  auto& cache = *ImageCache::shared();
  cache.clearImage(*htmlPreviewImageView_);
  if (info.imageNames.empty() || info.imageNames.front().empty()) return;
  const Size pixels = previewPixelSize();
  const auto url =
      info.getImageURLStringForImageNum(0, static_cast<int32_t>(pixels.width), static_cast<int32_t>(pixels.height));
  if (url) cache.setImage(htmlPreviewImageView_, *url, std::nullopt);
}

LumoPagesSectionInfoPtr NotificationsDetailViewController::toolbarSection() const {
  return lumoPagesController_ ? lumoPagesController_->getCurrentLumoPagesSectionInfo() : nullptr;
}

std::vector<ActivityViewController::Item> NotificationsDetailViewController::shareItems(const LumoPagesInfo* item) {
  std::vector<ActivityViewController::Item> items;
  if (!item) {
    items.emplace_back(std::string(ItemActionToolbar::kSentThrough));
    return items;
  }
  items.emplace_back(ItemActionToolbar::shareText(*item));
  if (item->html) items.emplace_back(*item->html);
  std::optional<Image> picture;
  if (imageWidth_ >= 1 && imageHeight_ >= 1) {
    auto& cache = *ImageCache::shared();
    const auto url = item->getImageURLStringForImageNum(0, imageWidth_, imageHeight_);
    if (url && cache.isCached(*url)) picture = cache.imageFromMemory(ImageCache::cacheKey(*url));
  }
  if (!picture && notificationWebView_) picture = ViewSnapshot::image(*notificationWebView_);
  // A web view without area gives no picture; the html is not offered twice.
  if (picture && !picture->isEmpty()) items.emplace_back(*picture);
  return items;
}

void NotificationsDetailViewController::swipedLeft() {
  if (!lumoPagesController_ || currentPageIndex_ >= lumoPagesController_->getLumoPagesCount() - 1) return;
  ++currentPageIndex_;
  inAppNotification_ = false;
  updatePage();
}

void NotificationsDetailViewController::swipedRight() {
  if (currentPageIndex_ < 1) return;
  --currentPageIndex_;
  inAppNotification_ = false;
  updatePage();
}

void NotificationsDetailViewController::decidePolicy(WebView&, const NavigationAction& action,
                                                     std::function<void(NavigationPolicy)> decisionHandler) {
  const auto decision = NotificationLinkPolicy::decide(action, ownHosts());
  if (decision.openInApplication) {
    // The system hands the application's own scheme back to the application.
    if (Application::shared().handleURL(*decision.openInApplication)) dismiss(true);
  }
  if (decision.openOutside) Application::shared().openURL(*decision.openOutside);
  if (decision.followedByPerson && inAppNotification_) {
    const auto info = currentItem();
    auto client = AdClient::sharedAdClient();
    if (info && client)
      client->sendPushNotificationLiveTrackingToServer(std::to_string(info->lumoPagesId), kClickedInApp);
  }
  decisionHandler(decision.policy);
}

// Unlike the classifieds pages, a link to the notice already shown still
// goes to the router.
bool NotificationsDetailViewController::viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section,
                                                             int32_t lumoPagesId,
                                                             const std::optional<std::string>& linkMedium,
                                                             bool inAppNotif) {
  return LinkClickController(sharedAs<ViewController>())
      .viewLumoPagesListing(section, lumoPagesId, linkMedium, false, inAppNotif, kSourceScreenName);
}

}  // namespace kestrova
