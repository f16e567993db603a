/*
 * Tests for the in-app web screen. They cover the navigation policy that keeps the site's own
 * https pages in the view and hands foreign web addresses to the system browser. They also check
 * the default address, analytics naming, form posts, the history buttons and the pad menu button.
 * Every load passes through a recording page source so tests can count requests and read their
 * bodies.
 */
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextScreen.h"
#include "shell/QuillaryWebViewController.h"
#include "shell/WebSites.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Type = NavigationAction::Type;

class QuillaryWebViewControllerTest : public test::ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    // Each request is recorded as its method, address and any body. Every page served holds one
    // relative link named Next.
    WebView::setPageSource([this](const URLRequest& request) -> std::optional<std::string> {
      loaded.push_back(request.method + " " + request.url + (request.body.empty() ? "" : " " + request.body));
      return "<html><body><a href=\"/next\">Next</a></body></html>";
    });
  }
  // Builds a GET navigation of the given type whose request and target address are the same.
  static NavigationAction action(Type type, std::string url) {
    return NavigationAction{URLRequest::get(url), type, url, true};
  }

  std::vector<std::string> loaded;
};

TEST_F(QuillaryWebViewControllerTest, PolicyTable) {
  const std::vector<std::string> own = WebSites().ownHosts();
  // Stay means the load is allowed and recorded as the current address. Browser means it is
  // cancelled and the address handed out to open. Cancelled means neither of these. Allowed lets
  // the page load without recording it.
  enum Outcome { Stay, Browser, Cancelled, Allowed };
  struct Case {
    Type type;
    const char* url;
    Outcome outcome;
  };
  // The host's letter case does not matter. A www prefix, a longer suffix, a user-info part, the
  // host appearing only in the path, and plain http all count as foreign. Phone, mail, text and
  // about:blank links load, while script, data, file and host-less links are stopped. Back,
  // forward, reload and other navigations load unchecked, even a script link.
  const Case cases[] = {
      {Type::LinkActivated, "https://kestrova.invalid/register/yp/advert", Stay},
      {Type::FormSubmitted, "https://test.kestrova.invalid/form", Stay},
      {Type::FormResubmitted, "https://TARNWICK.invalid/x", Stay},
      {Type::LinkActivated, "https://elsewhere.example/", Browser},
      {Type::LinkActivated, "https://www.kestrova.invalid/", Browser},
      {Type::LinkActivated, "https://kestrova.invalid.evil.example/", Browser},
      {Type::LinkActivated, "https://kestrova.invalid@evil.example/", Browser},
      {Type::LinkActivated, "https://evil.example/kestrova.invalid", Browser},
      {Type::LinkActivated, "http://kestrova.invalid/", Browser},  // own pages are https only
      {Type::LinkActivated, "tel:5551234", Allowed},
      {Type::LinkActivated, "mailto:help@kestrova.invalid", Allowed},
      {Type::LinkActivated, "sms:5551234", Allowed},
      {Type::LinkActivated, "about:blank", Allowed},
      {Type::LinkActivated, "javascript:alert(1)", Cancelled},
      {Type::FormSubmitted, "data:text/html,<b>x</b>", Cancelled},
      {Type::LinkActivated, "file:///etc/passwd", Cancelled},
      {Type::LinkActivated, "https://", Cancelled},
      {Type::Other, "https://elsewhere.example/", Allowed},
      {Type::BackForward, "https://elsewhere.example/", Allowed},
      {Type::Reload, "javascript:alert(1)", Allowed},
  };
  for (const auto& c : cases) {
    const auto decision = QuillaryWebViewController::decide(action(c.type, c.url), own);
    SCOPED_TRACE(c.url);
    EXPECT_EQ(decision.policy,
              c.outcome == Stay || c.outcome == Allowed ? NavigationPolicy::Allow : NavigationPolicy::Cancel);
    EXPECT_EQ(decision.currentURL.has_value(), c.outcome == Stay);
    EXPECT_EQ(decision.openInBrowser, c.outcome == Browser ? std::optional<std::string>(c.url) : std::nullopt);
  }
}

TEST_F(QuillaryWebViewControllerTest, AnEmptyAddressShowsTheSiteRootOverHttps) {
  // An empty address falls back to the site root, loaded once over https, with nothing to go back
  // to.
  auto screen = std::make_shared<QuillaryWebViewController>("Register Business", "");
  show(screen);
  EXPECT_EQ(screen->title(), "Register Business");
  EXPECT_EQ(screen->getCurrentURLString(), "https://kestrova.invalid/");
  EXPECT_EQ(loaded, (std::vector<std::string>{"GET https://kestrova.invalid/"}));
  EXPECT_EQ(screen->quillaryWebView()->url(), "https://kestrova.invalid/");
  EXPECT_FALSE(screen->backButton()->isEnabled());
  // The screen reports its title as the analytics screen name and its class name as the screen
  // class.
  ASSERT_FALSE(AnalyticsClient::shared().screens().empty());
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenName, "Register Business");
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenClass, "QuillaryWebViewController");

  // Without arguments the screen has a fixed display name and the same root address.
  auto plain = std::make_shared<QuillaryWebViewController>();
  EXPECT_EQ(plain->screenDisplayName(), "Quillary WebView");
  EXPECT_EQ(plain->getCurrentURLString(), "https://kestrova.invalid/");
}

TEST_F(QuillaryWebViewControllerTest, OwnPagesStayWithTheirFormBodyAndOthersGoToTheBrowser) {
  auto screen = std::make_shared<QuillaryWebViewController>(
      "Submit Classified", "https://kestrova.invalid/register/yp/formtoregister?classi");
  show(screen);
  auto& web = *screen->quillaryWebView();
  // The form action is relative and resolves against the current page's host.
  web.submitForm("/register/yp/save", "POST", "title=Bike&price=10");
  drain();
  // Loaded once, with its body: no second plain load.
  EXPECT_EQ(loaded.back(), "POST https://kestrova.invalid/register/yp/save title=Bike&price=10");
  EXPECT_EQ(loaded.size(), 2u);
  EXPECT_EQ(screen->getCurrentURLString(), "https://kestrova.invalid/register/yp/save");
  EXPECT_TRUE(screen->backButton()->isEnabled());
  // As a person reads it: the page's link, and the history buttons by name.
  const std::string shown = TextScreen(window()).render();
  EXPECT_NE(shown.find("\n  [Next]\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\n  [Previous Page] (Next Page) [Share]\n"), std::string::npos) << shown;

  // A foreign link opens outside and leaves both the page and the load count unchanged.
  web.tapLink("https://elsewhere.example/page");
  drain();
  EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"https://elsewhere.example/page"}));
  EXPECT_EQ(web.url(), "https://kestrova.invalid/register/yp/save");
  EXPECT_EQ(loaded.size(), 2u);

  // Going back changes the page, not the current address the menu compares.
  screen->goBack();
  drain();
  EXPECT_EQ(web.url(), "https://kestrova.invalid/register/yp/formtoregister?classi");
  EXPECT_EQ(screen->getCurrentURLString(), "https://kestrova.invalid/register/yp/save");
  EXPECT_TRUE(screen->forwardButton()->isEnabled());
  // Going back from the second page reaches the first, so only forward remains enabled.
  EXPECT_FALSE(screen->backButton()->isEnabled());

  // The browser receives the recorded current address rather than the page on screen, and the
  // screen stays on the stack.
  screen->launchBrowser();
  ASSERT_FALSE(Application::shared().openedURLs().empty());
  EXPECT_EQ(Application::shared().openedURLs().back(), "https://kestrova.invalid/register/yp/save");
  ASSERT_EQ(frontStack()->viewControllers().size(), 1u);
}

// On a pad the menu button is 64 by 64 at its view's top left. Tapping it leaves the delegate's
// view controller revealed.
TEST_F(QuillaryWebViewControllerTest, OnAPadTheMenuButtonIsTwiceItsSize) {
  DeviceInfo pad;
  pad.idiom = DeviceIdiom::Pad;
  Device::set(pad);
  auto screen = std::make_shared<QuillaryWebViewController>("Page", "https://kestrova.invalid/");
  show(screen);
  EXPECT_EQ(screen->menuButton()->frame(), Rect(0, 0, 64, 64));  // raised no higher than the top of its view
  EXPECT_EQ(screen->menuButton()->currentImage().name, "114-menu.png");
  ASSERT_TRUE(screen->menuButton()->tap());
  EXPECT_TRUE(delegate().viewController()->isRevealed());
}

}  // namespace
}  // namespace kestrova
