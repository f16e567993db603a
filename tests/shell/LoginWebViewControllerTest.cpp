/*
 * Tests LoginWebViewController, the web sign-in screen. It posts the session token to the log-in
 * page, limits navigation to allowed sites, reads a Google approval code from the page and
 * confirms the login when the success page loads. The fixture serves the account and product
 * web-host roles from one loopback server and answers the allowed-sites request with 404 by
 * default. It also replaces WebView's page source, so each load is recorded in `loaded` and any
 * URL in `unavailable` fails to load. `open` waits for the allowed-sites reply to be handled,
 * because that reply can change which hosts are allowed. Refused navigations show an alert, and
 * the URL opens in the browser only after OK.
 */
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenDriver.h"
#include "shell/GoogleLoginAccess.h"
#include "shell/LoginInfoDownload.h"
#include "shell/LoginWebViewController.h"
#include "shell/SessionTokenStore.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::LoopbackServer;
using test::PresentedAlerts;
using Type = NavigationAction::Type;

constexpr const char* kApprovalPage = "https://accounts.google.com/o/oauth2/approval?as=1&hl=en";

class LoginWebViewControllerTest : public test::ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    server_.serveRole(ServerRole::AccountService);
    server_.serveRole(ServerRole::ProductWebHost);
    server_.answer("/whiteList", LoopbackServer::Reply::with(404));
    WebView::setPageSource([this](const URLRequest& request) -> std::optional<std::string> {
      // Each load is kept as method, URL and body, so tests can check the exact POST body.
      loaded.push_back(request.method + " " + request.url + (request.body.empty() ? "" : " " + request.body));
      // Returning nullopt makes the load fail, which is how tests reach the error pages and the
      // approval-code scraping.
      if (unavailable.count(request.url)) return std::nullopt;
      return "<html><body>Page " + request.url + "</body></html>";
    });
    // The root screen is named like the log-in screen so tests can see the web screen pop back to
    // it.
    show(std::make_shared<ViewController>("LogInViewController"));
  }

  // Pushes the page and waits until the reply to the allowed-sites request
  // has been handled: by default the test server's 404, whose failure is
  // logged; `handled` says when a test's own reply has been.
  void open(const std::function<bool()>& handled = {}) {
    screen_ = std::make_shared<LoginWebViewController>();
    frontStack()->push(screen_, true);
    drain();
    ASSERT_TRUE(waitFor([&] { return handled ? handled() : logged("Failed to get allowed sites from server!"); }));
  }
  WebView& web() { return *screen_->loginWebView(); }
  bool onTop() const { return frontStack()->topViewController() == screen_; }

  LoopbackServer server_;
  std::shared_ptr<LoginWebViewController> screen_;
  std::vector<std::string> loaded;
  std::set<std::string> unavailable;
};

TEST_F(LoginWebViewControllerTest, TheLogInPageIsPostedWithTheTokenEncodedValueByValue) {
  // The token holds '&', '=' and a space, so the posted body shows each value percent-encoded
  // while the joining '&' and '=' stay plain.
  UserDefaults::standard().setString("SubmittedSessionLoginToken", "A&B=C D");
  open();
  EXPECT_EQ(screen_->title(), "Tarnwick Login");
  EXPECT_EQ(screen_->firstURLString(), server_.url("/registration/tarnwicklogin/"));
  ASSERT_FALSE(loaded.empty());
  EXPECT_EQ(loaded.front(), "POST " + server_.url("/registration/tarnwicklogin/") +
                                " sessionToken=A%26B%3DC%20D&source=device&os=ios&version=2.30");
  EXPECT_FALSE(screen_->backButton()->isEnabled());
  EXPECT_TRUE(screen_->loginLabel()->isHidden());
  EXPECT_EQ(screen_->activityIndicator()->frame().width(), 40);
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenName, "Tarnwick Login");
  EXPECT_TRUE(logged("Failed to get allowed sites from server!"));
  ASSERT_FALSE(server_.requests().empty());
  EXPECT_EQ(server_.requests().front().path, "/whiteList");
  EXPECT_EQ(server_.requests().front().method, "POST");

  // Without a stored token one is made and stored first.
  UserDefaults::standard().remove("SubmittedSessionLoginToken");
  auto second = std::make_shared<LoginWebViewController>();
  second->loadViewIfNeeded();
  ASSERT_TRUE(SessionTokenStore().submitted());
  // loginPageBody builds the same body from a token and version; the generated token appears
  // unchanged, so it needs no encoding.
  EXPECT_EQ(LoginWebViewController::loginPageBody(*SessionTokenStore().submitted(), "2.30"),
            "sessionToken=" + *SessionTokenStore().submitted() + "&source=device&os=ios&version=2.30");
}

TEST_F(LoginWebViewControllerTest, NavigationDecisions) {
  open();
  struct Case {
    Type type;
    std::string url;
    std::string mainDocument;
    bool allowed;
  };
  const std::string page = web().url();
  // Link and form actions pass only for listed https hosts or exact listed paths, so plain http, a
  // www host, an extra path segment and a resubmit are refused. Other types pass for a frame
  // inside the current page, about:blank, back/forward, reload, the first URL and the success
  // page, but not for a redirect of the main document.
  const Case cases[] = {
      {Type::LinkActivated, "https://kestrova.invalid/anything", "", true},
      {Type::FormSubmitted, "https://tarnwick.invalid/form", "", true},
      {Type::LinkActivated, "https://accounts.google.com/o/oauth2/auth", "", true},
      {Type::LinkActivated, "https://accounts.google.com/o/oauth2/auth/extra", "", false},
      {Type::FormResubmitted, "https://elsewhere.example/", "", false},
      {Type::LinkActivated, "http://kestrova.invalid/", "", false},
      {Type::LinkActivated, "https://www.kestrova.invalid/", "", false},
      {Type::Other, "https://elsewhere.example/redirect", "https://elsewhere.example/redirect", false},
      {Type::Other, "https://elsewhere.example/frame", page, true},  // a frame inside the page
      {Type::Other, "about:blank", "about:blank", true},
      {Type::BackForward, "https://elsewhere.example/", "https://elsewhere.example/", true},
      {Type::Reload, "https://elsewhere.example/", "https://elsewhere.example/", true},
      {Type::Other, screen_->firstURLString(), screen_->firstURLString(), true},
      {Type::LinkActivated, screen_->successPageURLString(), "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // An empty mainDocument means the action loads the main document itself, so its URL is used
    // for both.
    NavigationAction action{URLRequest::get(c.url), c.type, c.mainDocument.empty() ? c.url : c.mainDocument, true};
    std::optional<NavigationPolicy> decided;
    screen_->decidePolicy(web(), action, [&](NavigationPolicy p) { decided = p; });
    ASSERT_TRUE(decided);
    EXPECT_EQ(*decided, c.allowed ? NavigationPolicy::Allow : NavigationPolicy::Cancel);
    if (!c.allowed) {
      // A refused URL is held as browserURL until the alert is answered.
      EXPECT_EQ(screen_->browserURL(), c.url);
      ASSERT_TRUE(PresentedAlerts::last());
      EXPECT_EQ(PresentedAlerts::last()->message(), LoginWebViewController::kBrowserMessage);
      // Answering clears the alert, so the next refused case is checked against its own alert.
      if (auto alert = PresentedAlerts::shown()) alert->press("OK");
    }
  }
}

TEST_F(LoginWebViewControllerTest, ARefusedLinkIsOpenedInTheBrowserOnceTheAlertIsDismissed) {
  open();
  const std::string page = web().url();
  web().tapLink("https://elsewhere.example/register");
  drain();
  // The refused link leaves the page as it was and opens nothing until OK; then the URL goes to
  // the application's opened URLs and browserURL is cleared.
  EXPECT_EQ(web().url(), page);
  EXPECT_TRUE(Application::shared().openedURLs().empty());
  auto alert = PresentedAlerts::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle(), "");
  ASSERT_TRUE(alert->press("OK"));
  EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"https://elsewhere.example/register"}));
  EXPECT_FALSE(screen_->browserURL());

  web().tapLink("https://kestrova.invalid/help");
  drain();
  EXPECT_EQ(web().url(), "https://kestrova.invalid/help");
  // An allowed link loads in the view and enables the back button.
  EXPECT_TRUE(screen_->backButton()->isEnabled());
}

// Below the navigation bar the view is shorter than the screen: the toolbar
// keeps to the view's bottom, in the window, with the whole page above it,
// and a person goes back and forward through it.
TEST_F(LoginWebViewControllerTest, TheHistoryToolbarIsOnScreenUnderThePage) {
  open();
  const Rect view = screen_->view()->bounds();
  ASSERT_LT(view.height(), Application::shared().screenSize().height);
  const Rect bar = screen_->loginToolbar()->frame();
  EXPECT_EQ(bar.maxY(), view.height());
  EXPECT_EQ(bar.width(), view.width());
  // The web view stops one point above the toolbar.
  EXPECT_EQ(web().frame(), Rect(0, 0, view.width(), bar.minY() - 1));
  EXPECT_LE(screen_->loginToolbar()->frameInWindow().maxY(), window()->bounds().height());

  const std::string first = web().url();
  web().tapLink("https://kestrova.invalid/help");
  drain();
  ScreenDriver driver(window());
  const std::string shown = driver.draw();
  // After one link, the drawn line shows both toolbar buttons; tapping them moves back to the
  // first page and forward again.
  EXPECT_NE(shown.find("\n  [Previous Page] (Next Page)\n"), std::string::npos) << shown;
  Error error;
  ASSERT_TRUE(driver.tap("Previous Page", &error)) << error.message;
  EXPECT_EQ(web().url(), first);
  ASSERT_TRUE(driver.tap("Next Page", &error)) << error.message;
  EXPECT_EQ(web().url(), "https://kestrova.invalid/help");
}

TEST_F(LoginWebViewControllerTest, TheServersListReplacesTheHostsAndKeepsTheBuiltInPages) {
  // The server's ALLOWED_HOSTS replaces the built-in hosts, so a host allowed before now gets the
  // alert, while the 12 built-in host paths stay.
  server_.answer("/whiteList", LoopbackServer::Reply::with(200, R"({"ALLOWED_HOSTS": ["partner.example"]})"));
  open([this] { return screen_->allowedSites().hosts() == std::vector<std::string>{"partner.example"}; });
  EXPECT_EQ(screen_->allowedSites().hostPaths().size(), 12u);
  web().tapLink("https://partner.example/join");
  drain();
  EXPECT_EQ(web().url(), "https://partner.example/join");
  web().tapLink("https://kestrova.invalid/");
  drain();
  EXPECT_TRUE(PresentedAlerts::shown());
}

TEST_F(LoginWebViewControllerTest, TheSuccessPageConfirmsTheLogInAndCloses) {
  // The status reply is held back until the waiting screen has been looked at.
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  server_.route(LoginInfoDownload::kPath, [answered](const LoopbackServer::Request&) {
    answered.wait();
    return LoopbackServer::Reply::with(200, R"({"loginSessionStatus": true})");
  });
  // Release sets the promise whenever the test leaves scope, so the blocked route returns even if
  // an assertion ends the test early; a second set_value throws future_error, which it ignores.
  struct Release {
    std::promise<void>& answer;
    ~Release() {
      try {
        answer.set_value();
      } catch (const std::future_error&) {  // released already
      }
    }
  } release{answer};
  open();
  const auto token = SessionTokenStore().submitted();
  // A look-alike of the success page is not it.
  web().tapLink(server_.url("/success-not"));
  drain();
  EXPECT_FALSE(screen_->displayLoginAlertAndExit());
  if (auto alert = PresentedAlerts::shown()) alert->press("OK");

  web().submitForm(server_.url("/success?user=1"), "GET", "");
  drain();
  // A GET form submit to the success path with a query still counts as the success page: the page
  // and toolbar hide, and the label and spinner show until the status reply comes.
  EXPECT_TRUE(screen_->displayLoginAlertAndExit());
  EXPECT_TRUE(web().isHidden());
  EXPECT_TRUE(screen_->loginToolbar()->isHidden());
  EXPECT_FALSE(screen_->loginLabel()->isHidden());
  EXPECT_TRUE(screen_->activityIndicator()->isAnimating());
  answer.set_value();
  // Once released, the status reply confirms the submitted token, shows the success alert and pops
  // back without animation.
  ASSERT_TRUE(waitFor([&] { return !onTop(); }));
  EXPECT_EQ(SessionTokenStore().confirmed(), token);
  ASSERT_TRUE(PresentedAlerts::last());
  EXPECT_EQ(PresentedAlerts::last()->message(), "Logged in successfully!");
  EXPECT_EQ(frontStack()->topViewController()->nibName(), "LogInViewController");
  EXPECT_FALSE(frontStack()->transitions().back().animated);
}

TEST_F(LoginWebViewControllerTest, TheSuccessPageWithoutATokenFailsAndCloses) {
  open();
  // Removing the token after opening makes the success page's status step fail locally with the
  // error alert, and the screen still pops.
  UserDefaults::standard().remove("SubmittedSessionLoginToken");
  web().load(URLRequest::get(screen_->successPageURLString()));
  drain();
  ASSERT_TRUE(PresentedAlerts::last());
  EXPECT_EQ(PresentedAlerts::last()->message(), "Error Getting Login Status!");
  EXPECT_FALSE(onTop());
}

TEST_F(LoginWebViewControllerTest, TheCodeOnGooglesApprovalPageIsHandedOverAndConfirmed) {
  server_.answer(GoogleLoginAccess::kPath, LoopbackServer::Reply::with(200, R"({"successMessage": "success"})"));
  server_.answer(LoginInfoDownload::kPath, LoopbackServer::Reply::with(200, R"({"loginSessionStatus": true})"));
  // The script's answer holds the code percent-encoded and followed by "&amp;", which should reach
  // the server as "4/0AbC-d_e".
  WebView::setScriptAnswer(LoginWebViewController::kPageScript,
                           "<html><title>Success code=4%2F0AbC-d_e&amp;scope=email</title></html>");
  open();
  web().tapLink(kApprovalPage);
  drain();
  ASSERT_EQ(web().url(), kApprovalPage);
  // The code is scraped only when a load fails after the approval page, so the next load is made
  // unavailable.
  unavailable.insert("https://accounts.google.com/ServiceLogin");
  web().tapLink("https://accounts.google.com/ServiceLogin");  // the page's next step fails
  drain();
  ASSERT_TRUE(waitFor([&] { return !onTop(); }));
  const auto requests = server_.requests();
  // The allowed-sites post comes first, then the code post, then the status request; the last page
  // loaded is the success page.
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[1].path, "/google");
  EXPECT_EQ(requests[1].field("code"), "4/0AbC-d_e");
  EXPECT_EQ(requests[1].field("sessionToken"), SessionTokenStore().submitted());
  EXPECT_EQ(loaded.back(), "GET " + screen_->successPageURLString());
  EXPECT_TRUE(SessionTokenStore().isLoggedIn());
}

TEST_F(LoginWebViewControllerTest, ARefusedCodeShowsTheErrorPageAndOtherPagesAreNotScraped) {
  // A refused code replaces the page with kGoogleErrorPage and keeps the screen; failed loads
  // after other pages, including an approval-page look-alike, send no code.
  server_.answer(GoogleLoginAccess::kPath, LoopbackServer::Reply::with(200, R"({"successMessage": "no"})"));
  WebView::setScriptAnswer(LoginWebViewController::kPageScript, "<p>code=4/x&amp;</p>");
  open();
  // A failure on a look-alike of the approval page reads nothing.
  web().tapLink("https://accounts.google.com/o/oauth2/approval/more");
  drain();
  if (auto alert = PresentedAlerts::shown()) alert->press("OK");
  unavailable.insert("https://kestrova.invalid/missing");
  web().tapLink("https://kestrova.invalid/missing");
  drain();
  // Running the loop briefly means a code post, had one started, would have reached the server.
  runLoopFor(0.05);
  EXPECT_EQ(server_.requests().size(), 1u);  // no code sent

  web().tapLink(kApprovalPage);
  drain();
  unavailable.insert("https://accounts.google.com/ServiceLogin");
  web().tapLink("https://accounts.google.com/ServiceLogin");
  drain();
  ASSERT_TRUE(waitFor([&] { return web().html() == LoginWebViewController::kGoogleErrorPage; }));
  EXPECT_TRUE(onTop());
  EXPECT_FALSE(SessionTokenStore().isLoggedIn());
}

TEST_F(LoginWebViewControllerTest, ApprovalCodeTable) {
  struct Case {
    const char* html;
    std::optional<std::string> code;
  };
  // The code is the text after the first "code=", percent-decoded, up to "&amp", with or without
  // ';'. No end marker, or an empty code, gives nullopt, and later matches are ignored.
  const Case cases[] = {
      {"<title>Success code=4/abc&amp;scope=x</title>", "4/abc"},
      {"a code=4%2Fabc&amp;b code=other&amp;", "4/abc"},
      {"code=plain&ampersand", "plain"},
      {"code=4/abc\" no end marker", std::nullopt},
      {"code=&amp;scope", std::nullopt},
      {"no marker at all", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LoginWebViewController::approvalCode(c.html), c.code) << c.html;
}

TEST_F(LoginWebViewControllerTest, AnUnreachableLogInPageShowsTheErrorText) {
  unavailable.insert(server_.url("/registration/tarnwicklogin/"));
  open();
  // When the log-in page itself fails to load, the view shows kConnectErrorPage at about:blank.
  EXPECT_EQ(web().html(), LoginWebViewController::kConnectErrorPage);
  EXPECT_EQ(web().url(), "about:blank");
}

}  // namespace
}  // namespace kestrova
