#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewNavigationDelegate.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// A page of the product's web site inside the application (business
// registration, classified submission). Pages of the product's own hosts
// stay in the screen; other web pages open in the system browser.
//
// Navigation policy for links and forms: an own page must be https with a
// parsed host exactly one of the own hosts; it is allowed as it is (a form's
// body goes along) and becomes the current page. Other http and https
// addresses open in the system browser and are cancelled. Of the other
// schemes only about:, tel:, mailto: and sms: go ahead; the rest (javascript:,
// data:, file: ...) are cancelled. Loads, back and forward and reloads are
// allowed.
class QuillaryWebViewController : public ViewController, public WebViewNavigationDelegate, public LinkForwardingScreen {
 public:
  static constexpr const char* kDefaultScreenName = "Quillary WebView";

  struct Decision {
    NavigationPolicy policy = NavigationPolicy::Allow;
    std::optional<std::string> openInBrowser;  // the address to hand to the system browser
    std::optional<std::string> currentURL;     // the page that becomes current
  };
  // The policy for one navigation among these own hosts.
  static Decision decide(const NavigationAction& action, const std::vector<std::string>& ownHosts);

  // The product's site root under the default screen name.
  QuillaryWebViewController();
  // An empty address shows the product's site root.
  QuillaryWebViewController(std::string screenName, std::string urlString);

  const std::string& getCurrentURLString() const { return currentURLString_; }
  const std::string& screenDisplayName() const { return sourceScreenName(); }

  void goBack();
  void goForward();
  // Opens the current page in the system browser; the screen stays.
  void launchBrowser();

  const std::shared_ptr<WebView>& quillaryWebView() const { return quillaryWebView_; }
  const std::shared_ptr<Toolbar>& quillaryWebViewToolbar() const { return toolbar_; }
  const std::shared_ptr<BarButtonItem>& backButton() const { return backButton_; }
  const std::shared_ptr<BarButtonItem>& forwardButton() const { return forwardButton_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }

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

 private:
  void updateHistoryButtons();

  std::string currentURLString_;
  SafeAreaLayout safeArea_;
  std::shared_ptr<WebView> quillaryWebView_;
  std::shared_ptr<Toolbar> toolbar_;
  std::shared_ptr<BarButtonItem> backButton_;
  std::shared_ptr<BarButtonItem> forwardButton_;
  std::shared_ptr<Button> menuButton_;
};

}  // namespace kestrova
