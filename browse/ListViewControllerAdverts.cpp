#include "browse/ListViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "engine/ContactsDBController.h"
#include "platform/ui/Application.h"

namespace kestrova {

// ---------------------------------------------------------------- splash page

void ListViewController::showSplashScreen() {
  const Rect area = layout_.listSubView->frame();
  splashWebView_ = std::make_shared<WebView>(Rect(15, area.minY() + 25, area.width() - 30, area.height() - 25));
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
  std::weak_ptr<ListViewController> weak = std::static_pointer_cast<ListViewController>(shared_from_this());
  closeButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->closeSplashScreen();
  });
  view()->addSubview(closeButton_);

  splashScreenTimer_ = Timer::scheduled(4.0, false, [weak](Timer&) {
    if (auto self = weak.lock()) self->splashScreenTimerFired();
  });
  FirebaseAnalyticsTracker::logAdImpressionEvent("Splash Banner", "");
  ContactsDBController::getController()->setDbSplashScreenShown(db_->getDatabaseName());
}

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

void ListViewController::closeSplashScreen() {
  FirebaseAnalyticsTracker::logAdCloseEvent("Splash Banner", "");
  splashScreenTimerFired();
  if (splashScreenTimer_) splashScreenTimer_->invalidate();
}

void ListViewController::decidePolicy(WebView&, const NavigationAction& action,
                                      std::function<void(NavigationPolicy)> decisionHandler) {
  using Type = NavigationAction::Type;
  if (action.type == Type::LinkActivated || action.type == Type::FormSubmitted ||
      action.type == Type::FormResubmitted) {
    FirebaseAnalyticsTracker::logAdClickEvent("Splash Banner", "");
    Application::shared().openURL(action.request.url);
    decisionHandler(NavigationPolicy::Cancel);
    return;
  }
  decisionHandler(NavigationPolicy::Allow);
}

// ---------------------------------------------------------------- banner

void ListViewController::bannerClicked(const std::string& advertId) {
  FirebaseAnalyticsTracker::logAdClickEvent("Banner", advertId);
}

bool ListViewController::viewListingForBanner(int32_t listingId) {
  dbBeforeViewingBannerAd_ = db_;
  sortBeforeViewingBannerAd_ = sortOrder();
  filterBeforeViewingBannerAd_ = db_ ? db_->getCurrentFilter() : kNoFilter;
  viewedBannerAd_ = true;
  return LinkForwardingScreen::viewListingForBanner(listingId);
}

}  // namespace kestrova
