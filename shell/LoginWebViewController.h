#pragma once

#include "platform/net/URLComponents.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewNavigationDelegate.h"
#include "shell/AllowedSites.h"
#include "shell/GoogleLoginAccessDelegate.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/LoginInfoDownloadDelegate.h"
#include "shell/SafeAreaLayout.h"
#include "shell/SideMenuToggle.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The account service's own log-in page inside the application, loaded as a
// POST carrying the device's session token, so that a log-in on the page
// ties the token to the account. Pages outside the allowed sites (built in,
// then the account service's "whiteList") are offered to the system browser
// instead. The screen recognises two pages by their parsed scheme, host,
// port and path: the account service's success page, on which it confirms
// the log-in (LoginInfoDownload), stores the confirmed token, tells the user
// and closes; and Google's approval page, from which it takes the one-time
// code of a Google log-in started inside the page and hands it to the
// account service (GoogleLoginAccess). The log-in page and the success page,
// addresses the screen builds itself, are always allowed.
class LoginWebViewController : public ViewController,
                               public WebViewNavigationDelegate,
                               public LoginInfoDownloadDelegate,
                               public GoogleLoginAccessDelegate,
                               public LinkForwardingScreen {
 public:
  static constexpr const char* kScreenName = "Tarnwick Login";
  static constexpr const char* kLoginPagePath = "/registration/tarnwicklogin/";
  static constexpr const char* kSuccessPagePath = "/success";
  static constexpr const char* kAllowedSitesPath = "whiteList";
  static constexpr const char* kApprovalPagePath = "/o/oauth2/approval";
  static constexpr const char* kPageScript = "document.documentElement.outerHTML";
  static constexpr const char* kBrowserMessage =
      "To complete this action a separate browser will be opened.  Return to Quillary when you are done to register.";
  static constexpr const char* kConnectErrorPage =
      "<html><body>Error connecting to server!</br>Login feature unavailable!</body></html>";
  static constexpr const char* kGoogleErrorPage = "<html><body>Error logging in with Google login!</body></html>";

  LoginWebViewController();

  // The one-time code on Google's approval page: the text after the first
  // "code=" up to the first "&amp" that follows, percent-decoded (the code
  // stands there as part of an address). None when either marker is
  // missing or the code is empty.
  static std::optional<std::string> approvalCode(std::string_view html);

  // The log-in page's POST body, form-encoded value by value.
  static std::string loginPageBody(const std::string& sessionToken, const std::string& version);

  const std::string& firstURLString() const { return firstURLString_; }
  std::string successPageURLString() const;
  const AllowedSites& allowedSites() const { return allowedSites_; }
  bool displayLoginAlertAndExit() const { return displayLoginAlertAndExit_; }
  const std::optional<std::string>& browserURL() const { return browserURL_; }

  void getAllowedSitesFromServer();
  // The allowed-list test; a refused address is offered to the system browser.
  bool checkIfURLAllowed(const std::string& address);
  void checkLoginStatus();
  void goBack();
  void goForward();
  void revealSideMenu() override;

  const std::shared_ptr<WebView>& loginWebView() const { return loginWebView_; }
  const std::shared_ptr<Toolbar>& loginToolbar() const { return loginToolbar_; }
  const std::shared_ptr<BarButtonItem>& backButton() const { return backButton_; }
  const std::shared_ptr<BarButtonItem>& forwardButton() const { return forwardButton_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  const std::shared_ptr<Label>& loginLabel() const { return loginLabel_; }
  const std::shared_ptr<ActivityIndicator>& activityIndicator() const { return activityIndicator_; }

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Web view.
  void decidePolicy(WebView& webView, const NavigationAction& action,
                    std::function<void(NavigationPolicy)> decisionHandler) override;
  void didFinishNavigation(WebView& webView) override;
  void didFailProvisionalNavigation(WebView& webView, const Error& error) override;
  void didFailNavigation(WebView& webView, const Error& error) override;

  // The status request and the code hand-over.
  void loginInfoRequestDone(const nlohmann::json& result) override;
  void requestComplete(const nlohmann::json& result) override;

 private:
  // This screen, weakly, for replies that may outlive it (empty when it is not shared).
  std::weak_ptr<LoginWebViewController> weakSelf();
  bool isSuccessPage(const std::string& address) const;
  bool isApprovalPage(const std::string& address) const;
  bool decide(const NavigationAction& action);
  // From the view's top to 1 point above the toolbar.
  Rect webViewFrame();
  void navigationFailed();
  void handOverApprovalCode(const nlohmann::json& page);
  void close();

  std::string firstURLString_;
  URLComponents successPage_;
  AllowedSites allowedSites_;
  std::optional<std::string> browserURL_;
  bool displayLoginAlertAndExit_ = false;
  SideMenuToggle sideMenu_;
  SafeAreaLayout safeArea_;

  std::shared_ptr<WebView> loginWebView_;
  std::shared_ptr<Toolbar> loginToolbar_;
  std::shared_ptr<BarButtonItem> backButton_;
  std::shared_ptr<BarButtonItem> forwardButton_;
  std::shared_ptr<Button> menuButton_;
  std::shared_ptr<Label> loginLabel_;
  std::shared_ptr<ActivityIndicator> activityIndicator_;
};

}  // namespace kestrova
