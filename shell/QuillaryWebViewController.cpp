/*
 * Shows the product's web pages in a web view with a bottom toolbar and a menu button. loadView
 * builds the views and viewDidLoad adds the web view, wires the buttons and loads the first page.
 * Each navigation goes through decidePolicy, which asks the static decide for a Decision. It then
 * applies the current page and the browser hand-off before answering the web view. Finished
 * navigations refresh the back and forward buttons. currentURLString_ is the page the toolbar's
 * action button opens in the browser.
 */
#include "shell/QuillaryWebViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "platform/net/URLComponents.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/MenuButton.h"
#include "shell/WebSites.h"

#include <algorithm>

namespace kestrova {
namespace {

// Schemes outside http and https that are left to the web view.
bool isHandedToWebView(const std::string& scheme) {
  return scheme == "about" || scheme == "tel" || scheme == "mailto" || scheme == "sms";
}

}  // namespace

QuillaryWebViewController::Decision QuillaryWebViewController::decide(const NavigationAction& action,
                                                                      const std::vector<std::string>& ownHosts) {
  // Loads, back and forward and reloads get the default Decision: allowed, with no current page
  // and no browser address.
  if (!action.isLinkOrForm()) return {};
  const std::string& address = action.request.url;
  const auto scheme = URLComponents::schemeOf(address);
  // An address with no scheme is cancelled.
  if (scheme.empty()) return {NavigationPolicy::Cancel, std::nullopt, std::nullopt};
  if (scheme != "http" && scheme != "https") {
    return {isHandedToWebView(scheme) ? NavigationPolicy::Allow : NavigationPolicy::Cancel, std::nullopt,
            std::nullopt};
  }
  const auto url = URLComponents::parse(address);
  if (!url) return {NavigationPolicy::Cancel, std::nullopt, std::nullopt};
  if (url->scheme == "https" && std::find(ownHosts.begin(), ownHosts.end(), url->host) != ownHosts.end()) {
    return {NavigationPolicy::Allow, std::nullopt, address};
  }
  // Any other http or https page is cancelled here and handed to the system browser by
  // decidePolicy.
  return {NavigationPolicy::Cancel, address, std::nullopt};
}

// Delegates to the two-argument constructor with the default screen name and the product page.
QuillaryWebViewController::QuillaryWebViewController()
    : QuillaryWebViewController(kDefaultScreenName, WebSites::shared()->productPage()) {}

QuillaryWebViewController::QuillaryWebViewController(std::string screenName, std::string urlString)
    : ViewController("QuillaryWebViewController"),
      LinkForwardingScreen(std::move(screenName)),
      currentURLString_(std::move(urlString)) {}

// The layout resource: the menu button over the page's top left corner, the
// toolbar with back, forward and open-in-browser along the bottom.
void QuillaryWebViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  menuButton_ = MenuButton::make(Rect(8, 8, 32, 32));
  // The toolbar spans the screen's width at its bottom edge.
  toolbar_ = std::make_shared<Toolbar>(Rect(0, screen.height - Toolbar::kHeight, screen.width, Toolbar::kHeight));
  backButton_ = BarButtonItem::withImage(Image::named("web_back.png", Size{24, 24}));
  forwardButton_ = BarButtonItem::withImage(Image::named("web_forward.png", Size{24, 24}));
  backButton_->setAccessibilityLabel("Previous Page");
  forwardButton_->setAccessibilityLabel("Next Page");
  // The system Action item must stay last: viewDidLoad wires the open-in-browser action to
  // items().back().
  toolbar_->setItems({backButton_, BarButtonItem::fixedSpace(20), forwardButton_, BarButtonItem::flexibleSpace(),
                      BarButtonItem::system(BarButtonItem::SystemItem::Action)});
  view()->addSubview(menuButton_);
  view()->addSubview(toolbar_);
}

void QuillaryWebViewController::viewDidLoad() {
  setTitle(screenDisplayName());
  navigationItem().setTitle(screenDisplayName());
  const Rect bounds = view()->bounds();
  // The web view fills the view above the toolbar, so loadView must have made the toolbar first.
  quillaryWebView_ =
      std::make_shared<WebView>(Rect(0, 0, bounds.width(), bounds.height() - toolbar_->frame().height()));
  quillaryWebView_->setNavigationDelegate(sharedAs<WebViewNavigationDelegate>());
  view()->addSubview(quillaryWebView_);
  // The web view is added after the menu button, so the button is raised again to stay over the
  // page's corner.
  view()->bringSubviewToFront(menuButton_);
  menuButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { revealSideMenu(); });
  backButton_->setAction([this](BarButtonItem&) { goBack(); });
  forwardButton_->setAction([this](BarButtonItem&) { goForward(); });
  toolbar_->items().back()->setAction([this](BarButtonItem&) { launchBrowser(); });

  // An empty address, such as one passed to the two-argument constructor, falls back to the
  // product page.
  if (currentURLString_.empty()) currentURLString_ = WebSites::shared()->productPage();
  quillaryWebView_->load(URLRequest::get(currentURLString_));
  // Both history buttons start disabled. didFinishNavigation enables them once the web view has
  // history.
  backButton_->setEnabled(false);
  forwardButton_->setEnabled(false);

  if (Application::shared().isPad()) {
    MenuButton::enlargeForPad(*menuButton_, 8, 5);
  }
}

void QuillaryWebViewController::viewWillAppear(bool) {
  auto* stack = navigationController();
  auto* container = slideOutContainer();
  // The slide-out container's pan gesture is added to the navigation bar only when the screen is
  // both in a stack and in a container.
  if (stack && container) stack->navigationBarView()->addGestureRecognizer(container->panGestureRecognizer());
}

void QuillaryWebViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(screenDisplayName(), "QuillaryWebViewController");
}

void QuillaryWebViewController::viewWillLayoutSubviews() {
  // The safe-area height is applied first, so the bounds read next already leave the bottom inset
  // clear.
  safeArea_.apply(*view());
  const Rect bounds = view()->bounds();
  const float toolbarHeight = toolbar_->frame().height();
  toolbar_->setFrame(Rect(0, bounds.height() - toolbarHeight, bounds.width(), toolbarHeight));
  // Layout can run before viewDidLoad has made the web view, so the web view is only moved when it
  // exists.
  if (quillaryWebView_) quillaryWebView_->setFrame(Rect(0, 0, bounds.width(), bounds.height() - toolbarHeight));
}

void QuillaryWebViewController::decidePolicy(WebView& webView, const NavigationAction& action,
                                             std::function<void(NavigationPolicy)> decisionHandler) {
  (void)webView;
  const Decision decision = decide(action, WebSites::shared()->ownHosts());
  // The current page is recorded and the browser hand-off made before the web view gets its
  // answer.
  if (decision.currentURL) currentURLString_ = *decision.currentURL;
  if (decision.openInBrowser) Application::shared().openURL(*decision.openInBrowser);
  decisionHandler(decision.policy);
}

void QuillaryWebViewController::didFinishNavigation(WebView&) { updateHistoryButtons(); }

void QuillaryWebViewController::updateHistoryButtons() {
  backButton_->setEnabled(quillaryWebView_->canGoBack());
  forwardButton_->setEnabled(quillaryWebView_->canGoForward());
}

void QuillaryWebViewController::goBack() {
  if (quillaryWebView_) quillaryWebView_->goBack();
}

void QuillaryWebViewController::goForward() {
  if (quillaryWebView_) quillaryWebView_->goForward();
}

// Only links and forms to own https pages change currentURLString_. After going back or forward,
// this still opens the last page reached by a link.
void QuillaryWebViewController::launchBrowser() { Application::shared().openURL(currentURLString_); }

}  // namespace kestrova
