/*
 * Drives the own-account log-in page in a web view. viewDidLoad posts the session token to the
 * account service's log-in page. Every navigation then passes decidePolicy, which lets the first
 * page, the success page, back/forward and reloads through, and checks link, form and top-level
 * loads against allowedSites_, offering the system browser for refused addresses. When a load
 * fails on the Google approval page, a script reads the page, and the code found in it goes to
 * GoogleLoginAccess; success there loads the success page. Reaching the success page sets
 * displayLoginAlertAndExit_ and starts the LoginConfirmation status check, which hides the page
 * and ends in an alert and a pop.
 */
#include "shell/LoginWebViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/GoogleLoginAccess.h"
#include "shell/LoginConfirmation.h"
#include "shell/MenuButton.h"
#include "shell/SessionTokenStore.h"
#include "shell/WebSites.h"

#include <algorithm>

namespace kestrova {
namespace {

ServerAddress accountService() { return ServerConfiguration::shared()->address(ServerRole::AccountService); }

}  // namespace

std::weak_ptr<LoginWebViewController> LoginWebViewController::weakSelf() {
  // Empty when no shared_ptr owns this controller. Callbacks hold this weak form so a closed
  // screen is not kept alive, and they do nothing once it is gone.
  return std::static_pointer_cast<LoginWebViewController>(weak_from_this().lock());
}

LoginWebViewController::LoginWebViewController()
    : ViewController("LoginWebViewController"),
      LinkForwardingScreen(kScreenName),
      allowedSites_(AllowedSites::builtIn(*WebSites::shared(), accountService().host)) {
  // An address that does not parse leaves a default value with an empty scheme, and isSuccessPage
  // never matches that.
  successPage_ = URLComponents::parse(successPageURLString()).value_or(URLComponents{});
}

std::optional<std::string> LoginWebViewController::approvalCode(std::string_view html) {
  const size_t marker = html.find("code=");
  if (marker == std::string_view::npos) return std::nullopt;
  // Skips the five characters of "code=". Only the first "code=" in the page is used, and the code
  // ends at the next "&amp".
  const size_t start = marker + 5;
  const size_t end = html.find("&amp", start);
  // For example, "code=4%2F0A&amp;scope" gives "4/0A". With no "&amp" after the marker, or nothing
  // between the two, there is no code.
  if (end == std::string_view::npos || end == start) return std::nullopt;
  return URLComponents::percentDecoded(html.substr(start, end - start));
}

std::string LoginWebViewController::loginPageBody(const std::string& sessionToken, const std::string& version) {
  // With no submitted token, viewDidLoad passes "", so an empty sessionToken field is still sent.
  return HttpClient::formEncode(
      {{"sessionToken", sessionToken}, {"source", "device"}, {"os", "ios"}, {"version", version}});
}

std::string LoginWebViewController::successPageURLString() const { return accountService().url(kSuccessPagePath); }

// The layout resource: the page above a toolbar with back and forward, the
// menu button over the page's top left corner, and the label and spinner
// shown while the log-in is confirmed.
void LoginWebViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  // Starts at the screen's bottom; viewWillLayoutSubviews moves it to the bottom of the view that
  // is actually left.
  loginToolbar_ = std::make_shared<Toolbar>(Rect(0, screen.height - Toolbar::kHeight, screen.width, Toolbar::kHeight));
  backButton_ = BarButtonItem::withImage(Image::named("web_back.png", Size{24, 24}));
  forwardButton_ = BarButtonItem::withImage(Image::named("web_forward.png", Size{24, 24}));
  backButton_->setAccessibilityLabel("Previous Page");
  forwardButton_->setAccessibilityLabel("Next Page");
  // The trailing flexible space keeps both arrows at the toolbar's left end, 20 points apart.
  loginToolbar_->setItems({backButton_, BarButtonItem::fixedSpace(20), forwardButton_, BarButtonItem::flexibleSpace()});
  menuButton_ = MenuButton::make(Rect(8, 8, 32, 32));
  loginLabel_ =
      std::make_shared<Label>(Rect(20, screen.height / 2 - 60, screen.width - 40, 30), "Logging in to Quillary...");
  loginLabel_->setAlignment(Label::Alignment::Center);
  activityIndicator_ = std::make_shared<ActivityIndicator>(Rect(0, 0, 20, 20));
  for (const auto& v :
       std::initializer_list<std::shared_ptr<View>>{loginToolbar_, menuButton_, loginLabel_, activityIndicator_}) {
    view()->addSubview(v);
  }
}

void LoginWebViewController::viewDidLoad() {
  setTitle(kScreenName);
  if (Application::shared().isPad()) {
    MenuButton::enlargeForPad(*menuButton_, 8, 8);
  }
  // Created here rather than in loadView; its frame comes from the toolbar's current top.
  // Inserting it at index 0 puts it below the toolbar, menu button, label and spinner.
  loginWebView_ = std::make_shared<WebView>(webViewFrame());
  loginWebView_->setNavigationDelegate(sharedAs<WebViewNavigationDelegate>());
  view()->insertSubview(loginWebView_, 0);
  menuButton_->addTarget(Control::Event::TouchUpInside, [this](Control&) { revealSideMenu(); });
  backButton_->setAction([this](BarButtonItem&) { goBack(); });
  forwardButton_->setAction([this](BarButtonItem&) { goForward(); });

  // Remembered so decide always lets this POSTed first page through.
  firstURLString_ = accountService().url(kLoginPagePath);
  const auto token = SessionTokenStore().ensureSubmitted();
  URLRequest request =
      URLRequest::post(firstURLString_, loginPageBody(token.value_or(""), Device::current().shortVersion));
  // The body is form-encoded, so the request declares it that way.
  request.headers["Content-Type"] = "application/x-www-form-urlencoded";
  loginWebView_->load(request);

  // Both stay off until the first didFinishNavigation reports the history.
  backButton_->setEnabled(false);
  forwardButton_->setEnabled(false);
  displayLoginAlertAndExit_ = false;
  // The spinner is drawn at twice its size.
  activityIndicator_->setScale(2, 2);
  activityIndicator_->setHidden(true);
  loginLabel_->setHidden(true);
  sideMenu_.forget();
  // Until the server replies, the built-in list alone decides which addresses are allowed.
  getAllowedSitesFromServer();
}

void LoginWebViewController::viewWillAppear(bool) {
  auto* stack = navigationController();
  auto* container = slideOutContainer();
  if (stack && container) stack->navigationBarView()->addGestureRecognizer(container->panGestureRecognizer());
}

void LoginWebViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, "LoginWebViewController");
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, "None");
}

// The navigation bar and the safe area leave the view shorter than the
// screen: the toolbar keeps to the view's bottom and the page ends 1 point
// above it.
void LoginWebViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  const Rect bounds = view()->bounds();
  const float toolbarHeight = loginToolbar_->frame().height();
  // For example, a 603-point-high view and a 44-point toolbar put the toolbar at y 559, and
  // webViewFrame then gives the page a height of 558.
  loginToolbar_->setFrame(Rect(0, bounds.height() - toolbarHeight, bounds.width(), toolbarHeight));
  // The web view does not exist before viewDidLoad, so an earlier layout pass only places the
  // toolbar.
  if (loginWebView_) loginWebView_->setFrame(webViewFrame());
}

Rect LoginWebViewController::webViewFrame() {
  // The height is clamped at 0 in case the toolbar's top is above y 1.
  return Rect(0, 0, view()->bounds().width(), std::max(0.0f, loginToolbar_->frame().minY() - 1));
}

void LoginWebViewController::getAllowedSitesFromServer() {
  // An empty POST to the product web host. An empty reply body is ignored, and a failure only
  // logs, keeping the current list.
  HttpClient client(ServerConfiguration::shared()->address(ServerRole::ProductWebHost).url());
  auto weak = weakSelf();
  HttpCallbacks callbacks;
  callbacks.success = [weak](const HttpResponse& response) {
    auto self = weak.lock();
    if (self && !response.body.empty()) self->allowedSites_.applyServerReply(response.body);
  };
  callbacks.failure = [](const HttpResponse&, const Error&) { Log::error("Failed to get allowed sites from server!"); };
  client.postForm(kAllowedSitesPath, {}, std::move(callbacks));
}

bool LoginWebViewController::isSuccessPage(const std::string& address) const {
  const auto url = URLComponents::parse(address);
  // Never true when the success page address did not parse with a scheme.
  return url && !successPage_.scheme.empty() && url->samePage(successPage_);
}

bool LoginWebViewController::isApprovalPage(const std::string& address) const {
  const auto url = URLComponents::parse(address);
  // Every part must match exactly: an http address, another host, another port or another path is
  // not the approval page.
  return url && url->scheme == "https" && url->host == WebSites::shared()->hosts().googleAccountsHost &&
         url->port == 443 && url->path == kApprovalPagePath;
}

bool LoginWebViewController::checkIfURLAllowed(const std::string& address) {
  // A refused address is cancelled at once. The alert's OK button then opens it in the system
  // browser, and it is cleared afterwards so it opens only once.
  if (allowedSites_.allows(address)) return true;
  browserURL_ = address;
  auto weak = weakSelf();
  auto alert = AlertController::make("", kBrowserMessage);
  alert->addButton("OK", AlertController::ButtonStyle::Cancel, [weak](AlertController&, int) {
    auto self = weak.lock();
    if (!self || !self->browserURL_) return;
    Application::shared().openURL(*self->browserURL_);
    self->browserURL_.reset();
  });
  alert->show();
  return false;
}

bool LoginWebViewController::decide(const NavigationAction& action) {
  const std::string& address = action.request.url;
  // The first page and the success page pass whatever the navigation type.
  if (address == firstURLString_ || isSuccessPage(address)) return true;
  switch (action.type) {
    case NavigationAction::Type::LinkActivated:
    case NavigationAction::Type::FormSubmitted:
    case NavigationAction::Type::FormResubmitted:
      return checkIfURLAllowed(address);
    case NavigationAction::Type::Other:
      // Only top-level loads are checked. Frame loads, whose address differs from the main
      // document, pass, and so does about:blank.
      if (address == action.mainDocumentURL && action.mainDocumentURL != "about:blank") {
        return checkIfURLAllowed(address);
      }
      return true;
    case NavigationAction::Type::BackForward:
    case NavigationAction::Type::Reload:
      return true;
  }
  // Reached only for a type outside the cases above; such loads are allowed.
  return true;
}

void LoginWebViewController::decidePolicy(WebView&, const NavigationAction& action,
                                          std::function<void(NavigationPolicy)> decisionHandler) {
  // The handler is answered at once, exactly once per action.
  decisionHandler(decide(action) ? NavigationPolicy::Allow : NavigationPolicy::Cancel);
}

void LoginWebViewController::didFinishNavigation(WebView& webView) {
  // Run on every finished load, so the arrows always follow the page history.
  backButton_->setEnabled(webView.canGoBack());
  forwardButton_->setEnabled(webView.canGoForward());
  // Any other page only updates the arrows.
  if (!isSuccessPage(webView.url())) return;
  displayLoginAlertAndExit_ = true;
  checkLoginStatus();
}

void LoginWebViewController::didFailProvisionalNavigation(WebView&, const Error&) { navigationFailed(); }

void LoginWebViewController::didFailNavigation(WebView&, const Error&) { navigationFailed(); }

void LoginWebViewController::navigationFailed() {
  const std::string address = loginWebView_->url();
  // A failed load that stops on the Google approval page is where the code is read. The script's
  // result goes to handOverApprovalCode, unless the screen is gone or the script failed.
  if (isApprovalPage(address)) {
    auto weak = weakSelf();
    loginWebView_->evaluateJavaScript(kPageScript, [weak](const nlohmann::json& result, const Error* error) {
      auto self = weak.lock();
      if (self && !error) self->handOverApprovalCode(result);
    });
    return;
  }
  // With no address at all the connect error page is shown; other failures leave the page as it
  // is.
  if (address.empty()) loginWebView_->loadHTMLString(kConnectErrorPage, "");
}

void LoginWebViewController::handOverApprovalCode(const nlohmann::json& page) {
  // A result that is not a string, or a page without a code, ends here with nothing submitted.
  if (!page.is_string()) return;
  const auto code = approvalCode(page.get_ref<const std::string&>());
  if (!code) return;
  auto access = GoogleLoginAccess::make();
  access->setDelegate(sharedAs<GoogleLoginAccessDelegate>());
  // The service's answer comes back in requestComplete.
  access->submitGoogleAccessToken(code, SessionTokenStore().submitted());
}

void LoginWebViewController::requestComplete(const nlohmann::json& result) {
  if (GoogleLoginAccessDelegate::failedIn(result)) {
    Log::error("Failed to post Google Access Token: {}", GoogleLoginAccessDelegate::messageIn(result));
    // A refused code shows the error page in place of the log-in page; the flag is not changed.
    loginWebView_->loadHTMLString(kGoogleErrorPage, "");
    return;
  }
  // An accepted code loads the success page, and its didFinishNavigation starts the status check.
  loginWebView_->load(URLRequest::get(successPageURLString()));
}

void LoginWebViewController::checkLoginStatus() {
  // While the check is pending, the label replaces the page and its toolbar.
  if (LoginConfirmation::requestStatus(sharedAs<LoginInfoDownloadDelegate>(), *activityIndicator_, view()->bounds())) {
    loginWebView_->setHidden(true);
    loginToolbar_->setHidden(true);
    loginLabel_->setHidden(false);
    return;
  }
  // No submitted token: the failure is reported and the screen closed only once the success page
  // was reached.
  if (!displayLoginAlertAndExit_) return;
  AlertController::okAlert("", LoginConfirmation::kStatusFailedMessage)->show();
  close();
}

void LoginWebViewController::loginInfoRequestDone(const nlohmann::json& result) {
  // With the flag unset only the spinner stops; otherwise the side menu shuts and the screen pops.
  if (!LoginConfirmation::finishStatus(result, displayLoginAlertAndExit_, *activityIndicator_)) return;
  sideMenu_.closeIfOpened(*this);
  close();
}

void LoginWebViewController::goBack() { loginWebView_->goBack(); }

void LoginWebViewController::goForward() { loginWebView_->goForward(); }

void LoginWebViewController::revealSideMenu() { sideMenu_.toggle(*this); }

void LoginWebViewController::close() {
  auto* stack = navigationController();
  // Pops without animation, and only when this screen is the top of its stack.
  if (stack && stack->topViewController().get() == this) stack->pop(false);
}

}  // namespace kestrova
