/*
 * Builds the in-app browser screen. loadView makes the toolbar, and viewDidLoad adds the web view
 * beneath it and trims the toolbar for HTML mode. The first layout or appearance then loads the
 * address or page text once. Link and form navigations go through routeFor and followLink, which
 * decide whether the web view loads the link, the system opens it or it is dropped; a push
 * message's id is reported as clicked for each of them. Back and forward are enabled from the web
 * view's history after each finished load.
 */
#include "ads/AdClientWebViewController.h"

#include "ads/AdClientLinks.h"
#include "engine/AdClient.h"
#include "platform/foundation/Log.h"
#include "platform/net/URLComponents.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewSnapshot.h"
#include "platform/ui/WebView.h"

#include <fmt/core.h>

namespace kestrova {

// Only one of the two content strings is filled, chosen by mode, and dimensions can apply only to
// an address.
AdClientWebViewController::AdClientWebViewController(bool htmlMode, std::string content, bool includeDimensions,
                                                     std::string title, std::string info, std::string notificationId)
    : ViewController(NibName),
      htmlMode_(htmlMode),
      currentURLString_(htmlMode ? std::string() : content),
      currentHtmlString_(htmlMode ? std::move(content) : std::string()),
      appendDimensions_(!htmlMode && includeDimensions),
      viewControllerTitle_(std::move(title)),
      viewControllerInfo_(std::move(info)),
      pushNotificationId_(std::move(notificationId)) {}

std::shared_ptr<AdClientWebViewController> AdClientWebViewController::makeWithURL(std::string url,
                                                                                  bool includeDimensions,
                                                                                  std::string title, std::string info,
                                                                                  std::string notificationId) {
  return std::make_shared<AdClientWebViewController>(false, std::move(url), includeDimensions, std::move(title),
                                                     std::move(info), std::move(notificationId));
}

std::shared_ptr<AdClientWebViewController> AdClientWebViewController::makeWithHtml(std::string html,
                                                                                   std::string title,
                                                                                   std::string info,
                                                                                   std::string notificationId) {
  return std::make_shared<AdClientWebViewController>(true, std::move(html), false, std::move(title), std::move(info),
                                                     std::move(notificationId));
}

// The application's own scheme is tested first, so it never reaches the scheme checks. "https" on
// a browser host is Inside, on another host System, and "ftp" is Refused.
AdClientWebViewController::LinkRoute AdClientWebViewController::routeFor(const std::string& url) {
  if (AdClientLinks::hasAppScheme(url)) return LinkRoute::AppLink;
  const std::string scheme = URLComponents::schemeOf(url);
  if (scheme == "http" || scheme == "https") {
    return AdClientLinks::shared()->isBrowserHost(url) ? LinkRoute::Inside : LinkRoute::System;
  }
  if (scheme == "mailto" || scheme == "tel" || scheme == "sms") return LinkRoute::System;
  return LinkRoute::Refused;
}

// The layout resource: the page over a full-width bottom toolbar of four items.
void AdClientWebViewController::loadView() {
  ViewController::loadView();
  // Capturing the controller weakly keeps the bar items from owning it; a tap after the controller
  // is gone does nothing.
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Turns a member function into a tap handler that calls it on the controller while it is alive.
  auto action = [weak](void (AdClientWebViewController::*method)()) {
    return [weak, method](BarButtonItem&) {
      if (auto self = std::static_pointer_cast<AdClientWebViewController>(weak.lock())) ((*self).*method)();
    };
  };
  backButton_ = BarButtonItem::titled("Back", action(&AdClientWebViewController::goBack));
  forwardButton_ = BarButtonItem::titled("Forward", action(&AdClientWebViewController::goForward));
  launchBrowserButton_ = BarButtonItem::titled("Open in Browser", action(&AdClientWebViewController::launchBrowser));
  shareButton_ = BarButtonItem::titled("Share", action(&AdClientWebViewController::shareButtonPressed));
  adClientToolbar_ = std::make_shared<Toolbar>();
  // The flexible spaces spread the four items evenly across the bar.
  adClientToolbar_->setItems({backButton_, BarButtonItem::flexibleSpace(), forwardButton_,
                              BarButtonItem::flexibleSpace(), launchBrowserButton_, BarButtonItem::flexibleSpace(),
                              shareButton_});
  view()->addSubview(adClientToolbar_);
}

void AdClientWebViewController::viewDidLoad() {
  setTitle(viewControllerTitle_);
  std::weak_ptr<ViewController> weak = weak_from_this();
  navigationItem().setLeftBarButtonItem(BarButtonItem::titled("Cancel", [weak](BarButtonItem&) {
    if (auto self = std::static_pointer_cast<AdClientWebViewController>(weak.lock())) self->cancelButtonClicked();
  }));

  adClientWebView_ = std::make_shared<WebView>();
  adClientWebView_->setNavigationDelegate(sharedAs<WebViewNavigationDelegate>());
  // Inserted at index 0 so that the toolbar, added in loadView, stays above the page.
  view()->insertSubview(adClientWebView_, 0);
  // Laid out here too, so the web view has a frame before the first layout pass.
  layOut();

  // An HTML page has no address to open, so only a centred share button remains.
  if (htmlMode_) {
    launchBrowserButton_->setEnabled(false);
    adClientToolbar_->setItems({BarButtonItem::flexibleSpace(), shareButton_, BarButtonItem::flexibleSpace()});
  }
  // Nothing is loaded yet, so there is no history; updateHistoryButtons enables them after a load
  // finishes.
  backButton_->setEnabled(false);
  forwardButton_->setEnabled(false);
}

void AdClientWebViewController::layOut() {
  const Rect bounds = view()->bounds();
  adClientToolbar_->setFrame(Rect(0, bounds.height() - ToolbarHeight, bounds.width(), ToolbarHeight));
  // Clamped at zero so a view shorter than the toolbar gives no negative height. For a
  // 600-point-high view the page is 556 high and the toolbar starts at y 556.
  adClientWebView_->setFrame(Rect(0, 0, bounds.width(), std::max(0.0f, bounds.height() - ToolbarHeight)));
}

void AdClientWebViewController::viewDidLayoutSubviews() {
  // Layout can run before viewDidLoad has made the web view; then there is nothing to place or
  // load.
  if (!adClientWebView_) return;
  layOut();
  // Loading after layOut means any appended size is the laid-out one.
  loadPageOnce();
}

void AdClientWebViewController::viewDidAppear(bool) { loadPageOnce(); }

void AdClientWebViewController::loadPageOnce() {
  // Called from both viewDidLayoutSubviews and viewDidAppear; the flag lets the first call load
  // and makes later ones return, so the dimensions are appended only once.
  if (pageLoaded_ || !adClientWebView_) return;
  pageLoaded_ = true;
  if (htmlMode_) {
    adClientWebView_->loadHTMLString(currentHtmlString_, "");
    return;
  }
  if (appendDimensions_) {
    const Size size = adClientWebView_->frame().size;
    // For a 375×556 web view this appends "&inner_height=556.000000&inner_width=375.000000" as
    // further query parameters.
    currentURLString_ += fmt::format("&inner_height={:.6f}&inner_width={:.6f}", size.height, size.width);
  }
  adClientWebView_->load(URLRequest::get(currentURLString_));
}

void AdClientWebViewController::didFinishNavigation(WebView&) { updateHistoryButtons(); }

void AdClientWebViewController::updateHistoryButtons() {
  // Runs after each finished navigation, so the buttons follow the web view's history.
  backButton_->setEnabled(adClientWebView_->canGoBack());
  forwardButton_->setEnabled(adClientWebView_->canGoForward());
}

void AdClientWebViewController::goBack() { adClientWebView_->goBack(); }

void AdClientWebViewController::goForward() { adClientWebView_->goForward(); }

void AdClientWebViewController::launchBrowser() {
  // Does nothing while no address is known, as in HTML mode before any inside link.
  if (!currentURLString_.empty()) Application::shared().openURL(currentURLString_);
}

void AdClientWebViewController::shareButtonPressed() {
  std::vector<ActivityViewController::Item> items;
  // The title, the info and the page text are shared only when they are set; a snapshot of the
  // page always is.
  if (!viewControllerTitle_.empty()) items.emplace_back(viewControllerTitle_);
  if (!viewControllerInfo_.empty()) items.emplace_back(viewControllerInfo_);
  items.emplace_back(ViewSnapshot::image(*adClientWebView_));
  if (!currentHtmlString_.empty()) items.emplace_back(currentHtmlString_);
  auto sheet = ActivityViewController::make(std::move(items));
  // On iPad the sheet is anchored to the share button.
  if (Application::shared().isPad()) sheet->setPopoverAnchor(shareButton_, view());
  present(sheet, true);
}

void AdClientWebViewController::cancelButtonClicked() { dismiss(true); }

void AdClientWebViewController::decidePolicy(WebView&, const NavigationAction& action,
                                             std::function<void(NavigationPolicy)> decisionHandler) {
  // Navigations that are not a link or a form are allowed as they come, without routing or a
  // report.
  if (!action.isLinkOrForm()) {
    decisionHandler(NavigationPolicy::Allow);
    return;
  }
  // The strong reference lasts until decisionHandler has run below.
  auto keep = weak_from_this().lock();  // following a link may dismiss the browser
  const NavigationPolicy policy = followLink(action.request.url);
  auto client = AdClient::sharedAdClient();
  // Reported for every followed link of a push message, whatever its route, refused ones included;
  // adverts carry an empty id and report nothing.
  if (client && !pushNotificationId_.empty()) {
    client->sendPushNotificationLiveTrackingToServer(pushNotificationId_, "clicked");
  }
  // The handler is called once for each action, on both paths.
  decisionHandler(policy);
}

NavigationPolicy AdClientWebViewController::followLink(const std::string& url) {
  switch (routeFor(url)) {
    case LinkRoute::AppLink:
      // The system hands it to the application's link handling; the page stays either way.
      if (Application::shared().openURL(url)) dismiss(true);
      return NavigationPolicy::Cancel;
    case LinkRoute::Inside:
      // Allowed once: the web view loads it, so it is not loaded a second time here.
      currentURLString_ = url;
      launchBrowserButton_->setEnabled(true);
      return NavigationPolicy::Allow;
    case LinkRoute::System:
      // The result of opening is ignored, and the browser keeps its page.
      Application::shared().openURL(url);
      return NavigationPolicy::Cancel;
    case LinkRoute::Refused:
      Log::warning("The advert browser refused a link of an unsupported kind");
      return NavigationPolicy::Cancel;
  }
  // Reached only for a value outside the four cases.
  return NavigationPolicy::Cancel;
}

}  // namespace kestrova
