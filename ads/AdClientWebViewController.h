#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/WebViewNavigationDelegate.h"

#include <memory>
#include <string>

namespace kestrova {

class BarButtonItem;
class Toolbar;
class WebView;

// The in-app advert browser: a modal screen that shows an advert's page on
// one of our own sites, or the page of a push message, with back, forward,
// open-in-browser and share in a bottom toolbar and "Cancel" in the
// navigation bar. Links to our own hosts stay inside; mail, telephone,
// message and other web links go to the system; links of any other scheme
// are refused. A followed link of a push message is reported as "clicked".
class AdClientWebViewController : public ViewController, public WebViewNavigationDelegate {
 public:
  static constexpr const char* NibName = "AdClientWebViewController";
  static constexpr float ToolbarHeight = 44;

  // What the browser does with a link a person followed.
  enum class LinkRoute {
    AppLink,  // the application's own scheme: the system, and the browser closes when it opened it
    Inside,   // an own host: loaded here
    System,   // another web, mail, telephone or message link: the system, the page stays
    Refused,  // any other scheme: nothing
  };
  static LinkRoute routeFor(const std::string& url);

  // An address; with `includeDimensions` the web view's size is appended to it.
  static std::shared_ptr<AdClientWebViewController> makeWithURL(std::string url, bool includeDimensions,
                                                                std::string title, std::string info,
                                                                std::string notificationId);
  // A ready page text; only sharing is offered.
  static std::shared_ptr<AdClientWebViewController> makeWithHtml(std::string html, std::string title,
                                                                 std::string info, std::string notificationId);

  const std::string& currentURLString() const { return currentURLString_; }
  const std::string& currentHtmlString() const { return currentHtmlString_; }
  bool isHtmlMode() const { return htmlMode_; }
  const std::string& pushNotificationId() const { return pushNotificationId_; }

  const std::shared_ptr<WebView>& webView() const { return adClientWebView_; }
  const std::shared_ptr<Toolbar>& toolbar() const { return adClientToolbar_; }
  const std::shared_ptr<BarButtonItem>& backButton() const { return backButton_; }
  const std::shared_ptr<BarButtonItem>& forwardButton() const { return forwardButton_; }
  const std::shared_ptr<BarButtonItem>& launchBrowserButton() const { return launchBrowserButton_; }
  const std::shared_ptr<BarButtonItem>& shareButton() const { return shareButton_; }

  // The toolbar's and the navigation bar's actions.
  void goBack();
  void goForward();
  void launchBrowser();
  void shareButtonPressed();
  void cancelButtonClicked();

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewDidAppear(bool animated) override;

  void decidePolicy(WebView& webView, const NavigationAction& action,
                    std::function<void(NavigationPolicy)> decisionHandler) override;
  void didFinishNavigation(WebView& webView) override;

  // Use the factories.
  AdClientWebViewController(bool htmlMode, std::string content, bool includeDimensions, std::string title,
                            std::string info, std::string notificationId);

 private:
  void layOut();
  // Loads the address or the page text once the web view has its size.
  void loadPageOnce();
  void updateHistoryButtons();
  NavigationPolicy followLink(const std::string& url);

  bool htmlMode_;
  std::string currentURLString_;
  std::string currentHtmlString_;
  bool appendDimensions_;
  std::string viewControllerTitle_;
  std::string viewControllerInfo_;
  std::string pushNotificationId_;
  bool pageLoaded_ = false;

  std::shared_ptr<WebView> adClientWebView_;
  std::shared_ptr<Toolbar> adClientToolbar_;
  std::shared_ptr<BarButtonItem> backButton_;
  std::shared_ptr<BarButtonItem> forwardButton_;
  std::shared_ptr<BarButtonItem> launchBrowserButton_;
  std::shared_ptr<BarButtonItem> shareButton_;
};

}  // namespace kestrova
