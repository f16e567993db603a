/*
 * Shows the adverts that sit over the list screen: a splash page in a web view with its own close
 * button and a four-second timer, a record of the database, sort and filter in effect when a
 * banner's listing is opened, and pop-up adverts that can be paged with next and previous buttons.
 * Views are found again by tag in the screen's subviews when they are taken down, so the splash
 * close, pop-up and paging tags must not be reused by other subviews. Every button action and
 * timer captures the controller weakly, so none keeps it alive. Pop-up paging state lives in
 * popupCount_ and currentPopupIndex_, which each close resets to 0 and -1.
 */
#include "browse/ListViewController.h"
#include "shell/UserDefaultsKeys.h"

#include "ads/AdClientLinks.h"
#include "ads/FirebaseAnalyticsTracker.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "shell/AppSettings.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

// The advert name logged with every pop-up impression, click and close event.
constexpr const char* kPopup = "Popup";

// A paging button of the pop-up adverts, 50 points square, beside the pop-up's middle.
std::shared_ptr<Button> makePagingButton(int tag, float x, const Rect& popup, const char* phoneImage,
                                         const char* padImage, const char* name, std::function<void()> action) {
  // The button is centred on the pop-up's vertical middle: for a pop-up at y 100 and 400 high, y
  // is 100 + 200 - 25 = 275, so the 50-point button spans 275 to 325.
  auto button = Button::make(Button::Type::Custom, Rect(x, popup.minY() + popup.height() * 0.5f - 25, 50, 50));
  button->setTag(tag);
  // The image is 88 points on a pad and 44 on a phone, drawn inside the same 50-point button.
  button->setImage(Device::isPad() ? Image::named(padImage, Size{88, 88}) : Image::named(phoneImage, Size{44, 44}));
  button->setAccessibilityLabel(name);
  button->addTarget(Control::Event::TouchUpInside, [action = std::move(action)](Control&) { action(); });
  return button;
}

}  // namespace

// ---------------------------------------------------------------- splash page

Rect ListViewController::splashPageRoom() const {
  // The page gets a 15-point margin on each side and 25 points above: a list area of (0, 64, 320,
  // 400) gives (15, 89, 290, 375).
  const Rect area = layout_.listSubView->frame();
  return Rect(15, area.minY() + 25, area.width() - 30, area.height() - 25);
}

// The delegate is set before the HTML loads so that decidePolicy and didFinishNavigation see this
// page. The close button is added after the web view so it sits above it, its 25-point square
// centred on the page's top-right corner.
void ListViewController::showSplashScreen() {
  splashWebView_ = std::make_shared<WebView>(splashPageRoom());
  splashWebView_->setCornerRadius(10);
  splashWebView_->setClipsToBounds(true);
  splashWebView_->setBorderColor(Color::black());
  splashWebView_->setBorderWidth(2.75f);
  splashWebView_->setNavigationDelegate(sharedAs<WebViewNavigationDelegate>());
  splashWebView_->loadHTMLString(db_->getDbSplashScreen(), "");
  view()->addSubview(splashWebView_);

  const Rect w = splashWebView_->frame();
  closeButton_ = Button::make(Button::Type::Custom, Rect(w.minX() + w.width() - 12.5f, w.minY() - 17, 25, 25));
  closeButton_->setTag(kSplashCloseButtonTag);
  closeButton_->setImage(Image::named("close_icon_3.png", Size{25, 25}));
  // Both the button action and the timer hold this weak pointer, so a screen that has gone away is
  // simply skipped.
  std::weak_ptr<ListViewController> weak = std::static_pointer_cast<ListViewController>(shared_from_this());
  closeButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->closeSplashScreen();
  });
  view()->addSubview(closeButton_);

  splashScreenTimer_ = Timer::scheduled(4.0, false, [weak](Timer&) {
    if (auto self = weak.lock()) self->splashScreenTimerFired();
  });
  FirebaseAnalyticsTracker::logAdImpressionEvent("Splash Banner", "");
  // The database controller is told the splash page has been shown for this database name.
  ContactsDBController::getController()->setDbSplashScreenShown(db_->getDatabaseName());
}

// Walks a copy of the subviews from the top down and removes the topmost web view and the topmost
// button carrying the splash close tag, stopping once both are gone. splashWebView_ and
// closeButton_ still point at the removed views afterwards.
void ListViewController::splashScreenTimerFired() {
  if (!isViewLoaded()) return;
  bool removedPage = false;
  bool removedButton = false;
  auto subviews = view()->subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend() && !(removedPage && removedButton); ++it) {
    if (std::dynamic_pointer_cast<WebView>(*it)) {
      (*it)->removeFromSuperview();
      removedPage = true;
    } else if (std::dynamic_pointer_cast<Button>(*it) && (*it)->tag() == kSplashCloseButtonTag) {
      (*it)->removeFromSuperview();
      removedButton = true;
    }
  }
}

// The views come down first, then the timer is invalidated so its four-second pass does not run
// again.
void ListViewController::closeSplashScreen() {
  FirebaseAnalyticsTracker::logAdCloseEvent("Splash Banner", "");
  splashScreenTimerFired();
  if (splashScreenTimer_) splashScreenTimer_->invalidate();
}

void ListViewController::decidePolicy(WebView&, const NavigationAction& action,
                                      std::function<void(NavigationPolicy)> decisionHandler) {
  // Navigations that are not a link or form, such as the page's own HTML load, go ahead.
  if (!action.isLinkOrForm()) {
    decisionHandler(NavigationPolicy::Allow);
    return;
  }
  // A link of the page never opens inside it; web, phone, mail and message
  // links go to the system and the application's own links to the
  // application, anything else (a script, a file, another application's
  // scheme) goes nowhere.
  FirebaseAnalyticsTracker::logAdClickEvent("Splash Banner", "");
  const std::string& url = action.request.url;
  if (AdClientLinks::isPageLink(url)) {
    Application::shared().openURL(url);
  } else {
    Log::warning("Splash page link not opened: {}", url);
  }
  // Every link or form navigation is cancelled, whether or not it was handed to the application.
  decisionHandler(NavigationPolicy::Cancel);
}

void ListViewController::didFinishNavigation(WebView& webView) {
  // Only the splash page is resized; any other web view using this delegate is left as it is.
  if (&webView != splashWebView_.get()) return;
  // Fitted from the room each time, so a page that loads again does not drift.
  const Rect room = splashPageRoom();
  // Shrinking to 1 by 1 first makes sizeThatFits report the page's own size rather than the
  // current frame's.
  webView.setFrame(Rect(room.minX(), room.minY(), 1, 1));
  const Size fitting = webView.sizeThatFits(Size{0, 0});
  const float height = std::min(fitting.height, room.height());
  float width = room.width();
  float shift = 0;
  // With a 290-wide room and a 200-wide page, width becomes 208 and shift 41: the page sits at x
  // 56 to 264, and the close button moves to 305 - 12.5 - 41 = 251.5, again centred on the page's
  // right edge.
  if (fitting.width < room.width()) {
    // A page narrower than the room is centred under its close button.
    width = fitting.width + 8;
    shift = (room.width() - width) * 0.5f;
  }
  if (closeButton_) {
    const Rect c = closeButton_->frame();
    closeButton_->setFrame(Rect(room.maxX() - 12.5f - shift, c.minY(), c.width(), c.height()));
  }
  webView.setFrame(Rect(room.minX() + shift, room.minY(), width, height));
}

// ---------------------------------------------------------------- banner

void ListViewController::bannerClicked(const std::string& advertId) {
  FirebaseAnalyticsTracker::logAdClickEvent("Banner", advertId);
}

// The database, sort order and filter in effect are stored and viewedBannerAd_ set before the base
// class opens the listing; with no database the filter stored is kNoFilter.
bool ListViewController::viewListingForBanner(int32_t listingId) {
  dbBeforeViewingBannerAd_ = db_;
  sortBeforeViewingBannerAd_ = sortOrder();
  filterBeforeViewingBannerAd_ = db_ ? db_->getCurrentFilter() : kNoFilter;
  viewedBannerAd_ = true;
  return LinkForwardingScreen::viewListingForBanner(listingId);
}

// ---------------------------------------------------------------- pop-up adverts

void ListViewController::makePopupView() {
  // The pop-up covers the list area and uses the shared ad client; the controller receives its
  // delegate calls.
  popupView_ = AdClientPopupView::make(layout_.listSubView->frame(), AdClient::sharedAdClient());
  popupView_->setDelegate(sharedAs<AdClientPopupViewDelegate>());
}

// A new pop-up view and a pop-up timer built from the stored interval and frequency are made each
// call, and showPopup then decides whether an advert appears now.
void ListViewController::showFirstPopup() {
  makePopupView();
  AppSettings settings;
  // The settings read 21600 seconds and 4 requests for absent or non-positive values.
  popupTimer_.emplace(settings.integer(UserDefaultsKeys::kPopupInterval),
                      settings.integer(UserDefaultsKeys::kPopupFrequency), UserDefaultsKeys::kListPopupTypeWord);
  showPopup();
}

void ListViewController::showPopup() {
  if (!popupTimer_ || !popupView_ || !isViewLoaded()) return;
  // The timer decides whether an advert is due, and showNext must also yield one, or nothing is
  // shown or logged.
  if (!popupTimer_->showAd() || !popupView_->showNext()) return;
  FirebaseAnalyticsTracker::logAdImpressionEvent(kPopup, fmt::format("{}", popupView_->getCurrentAdvertId()));
  popupView_->setTag(kPopupViewTag);
  view()->addSubview(popupView_);
  // Only one close timer runs: any earlier one is stopped before the new kPopupSeconds timer
  // starts.
  if (closePopupTimer_) closePopupTimer_->invalidate();
  std::weak_ptr<ListViewController> weak = std::static_pointer_cast<ListViewController>(shared_from_this());
  closePopupTimer_ = Timer::scheduled(kPopupSeconds, false, [weak](Timer&) {
    if (auto self = weak.lock()) self->closePopupTimerFired();
  });
}

// The counters are reset even when the view is not loaded, so the next display starts from the
// pop-up view's own index.
void ListViewController::closePopupTimerFired() {
  if (isViewLoaded()) {
    // A copy: removing views while walking the screen's own list would skip some.
    const auto subviews = view()->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
      if ((*it)->tag() == kPopupViewTag) {
        (*it)->removeFromSuperview();
        break;
      }
    }
    // Every paging button with either tag is removed, not only the first found.
    for (const auto& subview : subviews) {
      const int tag = subview->tag();
      if ((tag == kNextPopupButtonTag || tag == kPrevPopupButtonTag) && std::dynamic_pointer_cast<Button>(subview)) {
        subview->removeFromSuperview();
      }
    }
  }
  popupCount_ = 0;
  currentPopupIndex_ = -1;
}

void ListViewController::popupAdButtonPressed() { displayPopupAds(); }

// Counts and index are read from the pop-up view each time; an index of -1 with adverts present
// starts at 0. A negative advert id from displayAdvertAtIndex means there is nothing to show and
// an alert is raised instead.
void ListViewController::displayPopupAds() {
  if (!isViewLoaded()) return;
  FirebaseAnalyticsTracker::logSelectContentEvent("Popups", kWhitePages, "", "");
  // A screen that showed a splash page when it loaded has no pop-up view yet.
  if (!popupView_) makePopupView();
  popupCount_ = popupView_->getCurrentAdvertCount();
  currentPopupIndex_ = popupView_->getCurrentAdvertIndex();
  if (currentPopupIndex_ < 0 && popupCount_ > 0) currentPopupIndex_ = 0;
  const int32_t advertId = popupView_->displayAdvertAtIndex(currentPopupIndex_);
  if (advertId < 0) {
    showAlert("Popup Ads Unavailable", "No popup ads currently available. Check back later for more ads.");
    return;
  }
  FirebaseAnalyticsTracker::logAdImpressionEvent(kPopup, fmt::format("{}", advertId));
  // It grows from a quarter of its size about its centre.
  const Rect full = layout_.listSubView->frame();
  // For a list area of (0, 64, 320, 400) the pop-up starts 80 by 100 at (120, 214) and grows to
  // the full area over one second.
  const Size quarter{full.width() * 0.25f, full.height() * 0.25f};
  popupView_->setFrame(Rect(full.minX() + (full.width() - quarter.width) / 2,
                            full.minY() + (full.height() - quarter.height) / 2, quarter.width, quarter.height));
  popupView_->setTag(kPopupViewTag);
  view()->addSubview(popupView_);
  View::animate(1.0, [popup = popupView_, full] { popup->setFrame(full); });
  updateNextAndPrevButtons();
}

void ListViewController::nextPopupButtonPressed() {
  // Nothing happens with no adverts, at the last advert or without a pop-up view. With 3 adverts
  // at index 1, advert 2 is shown and updateNextAndPrevButtons then removes the next button.
  if (popupCount_ <= 0 || currentPopupIndex_ >= popupCount_ - 1 || !popupView_) return;
  const int32_t advertId = popupView_->displayAdvertAtIndex(++currentPopupIndex_);
  if (advertId < 0) return;
  FirebaseAnalyticsTracker::logAdImpressionEvent(kPopup, fmt::format("{}", advertId));
  updateNextAndPrevButtons();
}

void ListViewController::prevPopupButtonPressed() {
  // The mirror of next: nothing happens at index 0 or below, otherwise the index steps back by
  // one.
  if (popupCount_ <= 0 || currentPopupIndex_ <= 0 || !popupView_) return;
  const int32_t advertId = popupView_->displayAdvertAtIndex(--currentPopupIndex_);
  if (advertId < 0) return;
  FirebaseAnalyticsTracker::logAdImpressionEvent(kPopup, fmt::format("{}", advertId));
  updateNextAndPrevButtons();
}

std::shared_ptr<View> ListViewController::pagingButton(int tag) const {
  // Returns the topmost Button with the tag, or null; a non-button view with the same tag is
  // passed over.
  const auto& subviews = layout_.view->subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if ((*it)->tag() == tag && std::dynamic_pointer_cast<Button>(*it)) return *it;
  }
  return nullptr;
}

void ListViewController::updateNextAndPrevButtons() {
  if (!isViewLoaded()) return;
  const auto next = pagingButton(kNextPopupButtonTag);
  const auto previous = pagingButton(kPrevPopupButtonTag);
  // Next is shown while a later advert exists and previous from index 1 on; each is added only
  // when missing, so repeated calls never stack buttons. With one advert at index 0 neither
  // appears.
  if (currentPopupIndex_ < popupCount_ - 1) {
    if (!next) addNextButton();
  } else if (next) {
    next->removeFromSuperview();
  }
  if (currentPopupIndex_ < 1) {
    if (previous) previous->removeFromSuperview();
  } else if (!previous) {
    addPrevButton();
  }
}

void ListViewController::addNextButton() {
  std::weak_ptr<ListViewController> weak = std::static_pointer_cast<ListViewController>(shared_from_this());
  // The next button sits at the list area's width less 50, at the pop-up's current vertical
  // middle.
  view()->addSubview(makePagingButton(kNextPopupButtonTag, layout_.listSubView->frame().width() - 50,
                                  popupView_ ? popupView_->frame() : Rect(), "next_arrow-44.png",
                                  "next_arrow-88.png", "Next", [weak] {
                                    if (auto self = weak.lock()) self->nextPopupButtonPressed();
                                  }));
}

void ListViewController::addPrevButton() {
  std::weak_ptr<ListViewController> weak = std::static_pointer_cast<ListViewController>(shared_from_this());
  // The previous button sits at the list area's left edge.
  view()->addSubview(makePagingButton(kPrevPopupButtonTag, layout_.listSubView->frame().minX(),
                                  popupView_ ? popupView_->frame() : Rect(), "prev_arrow-44.png",
                                  "prev_arrow-88.png", "Previous", [weak] {
                                    if (auto self = weak.lock()) self->prevPopupButtonPressed();
                                  }));
}

void ListViewController::popupClicked() {
  // The advert id logged is -1 when there is no pop-up view.
  FirebaseAnalyticsTracker::logAdClickEvent(kPopup,
                                            fmt::format("{}", popupView_ ? popupView_->getCurrentAdvertId() : -1));
}

void ListViewController::closeButtonPressed() {
  FirebaseAnalyticsTracker::logAdCloseEvent(kPopup,
                                            fmt::format("{}", popupView_ ? popupView_->getCurrentAdvertId() : -1));
  // Like closing the splash page: the views are removed and then the pending close timer is
  // stopped.
  closePopupTimerFired();
  if (closePopupTimer_) closePopupTimer_->invalidate();
}

}  // namespace kestrova
