/*
 * Tests the in-app browser screen that the presenter shows inside a navigation controller over a
 * home screen. A stubbed page source records every URL requested and returns a page naming that
 * URL, so tests can tell exactly what loaded and how often. Each test presents an address or a
 * push message page, drains the queues, then taps links, moves through history, shares or cancels,
 * and checks the requests, the toolbar, the system's opened URLs and the events reported to the
 * recording ad client. Link routing is also checked directly through the static route lookup.
 */
#include "ads/AdClientWebViewController.h"

#include "ads/AdClientWebViewControllerPresenter.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"
#include "tests/ads/AdViewTest.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

using Route = AdClientWebViewController::LinkRoute;

class AdClientWebViewControllerTest : public test::AdViewTest {
 protected:
  std::shared_ptr<ViewController> home = std::make_shared<ViewController>();
  AdClientWebViewControllerPresenter presenter;
  std::vector<std::string> requested;  // what the page source was asked for

  void SetUp() override {
    AdViewTest::SetUp();
    // Returns the same small page for every request, with the requested URL in its text.
    WebView::setPageSource([this](const URLRequest& r) -> std::optional<std::string> {
      requested.push_back(r.url);
      return "<html><title>Page</title><body><p>Page " + r.url + "</p></body></html>";
    });
    show(NavigationController::make(home));
  }

  std::shared_ptr<AdClientWebViewController> browser() {
    // Null when nothing is presented or the top is another kind of screen; tests use this to see
    // that the browser closed.
    auto nav = std::dynamic_pointer_cast<NavigationController>(home->navigationController()->presentedViewController());
    return nav ? std::dynamic_pointer_cast<AdClientWebViewController>(nav->topViewController()) : nullptr;
  }

  std::shared_ptr<AdClientWebViewController> openAddress(const std::string& url) {
    // With false the address is loaded as given, without the web view's size appended.
    presenter.present(url, false, "Banner Link", "", "");
    drain();
    return browser();
  }

  // Spacers are skipped, and a disabled item is marked with (off).
  static std::vector<std::string> toolbarTitles(const AdClientWebViewController& screen) {
    std::vector<std::string> titles;
    for (const auto& item : screen.toolbar()->items()) {
      if (!item->isSpace()) titles.push_back(item->displayTitle() + (item->isEnabled() ? "" : " (off)"));
    }
    return titles;
  }
};

TEST_F(AdClientWebViewControllerTest, PresentsAnAddressWithTheWebViewsSizeAppended) {
  presenter.present("https://kestrova.invalid/listingWebView/index.php?listingID=5", true, "Banner Link", "", "");
  drain();
  auto screen = browser();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->isVisible());
  EXPECT_EQ(screen->navigationController()->navigationBar().title(), "Banner Link");
  const Rect page = screen->webView()->frame();
  // The toolbar takes the bottom 44 points and starts where the page ends.
  EXPECT_EQ(page.height(), screen->view()->bounds().height() - 44);
  EXPECT_EQ(screen->toolbar()->frame().minY(), page.height());
  // With true the web view's height and width are appended with six decimals.
  const std::string expected = "https://kestrova.invalid/listingWebView/index.php?listingID=5" +
                               fmt::format("&inner_height={:.6f}&inner_width={:.6f}", page.height(), page.width());
  EXPECT_EQ(requested, std::vector<std::string>{expected});
  EXPECT_EQ(screen->webView()->url(), expected);
  EXPECT_EQ(toolbarTitles(*screen),
            (std::vector<std::string>{"Back (off)", "Forward (off)", "Open in Browser", "Share"}));

  Error error;
  ScreenDriver driver(window());
  // The drawn text puts disabled items in parentheses and enabled ones in brackets.
  const std::string text = driver.draw();
  EXPECT_NE(text.find("Page " + expected), std::string::npos) << text;
  EXPECT_NE(text.find("(Back) (Forward) [Open in Browser] [Share]"), std::string::npos) << text;
  // Cancel dismisses the browser and leaves the home screen visible.
  ASSERT_TRUE(driver.tap("Cancel", &error)) << error.message;
  EXPECT_EQ(browser(), nullptr);
  EXPECT_TRUE(home->isVisible());
}

TEST_F(AdClientWebViewControllerTest, OwnLinksLoadOnceInsideAndTheToolbarFollowsTheHistory) {
  auto screen = openAddress("https://kestrova.invalid/one");
  // A relative link resolves against the current page's host and is requested once.
  screen->webView()->tapLink("/two");
  drain();
  EXPECT_EQ(requested, (std::vector<std::string>{"https://kestrova.invalid/one", "https://kestrova.invalid/two"}));
  EXPECT_EQ(screen->currentURLString(), "https://kestrova.invalid/two");
  EXPECT_EQ(toolbarTitles(*screen), (std::vector<std::string>{"Back", "Forward (off)", "Open in Browser", "Share"}));

  screen->goBack();
  drain();
  EXPECT_EQ(screen->webView()->url(), "https://kestrova.invalid/one");
  EXPECT_EQ(toolbarTitles(*screen), (std::vector<std::string>{"Back (off)", "Forward", "Open in Browser", "Share"}));
  screen->goForward();
  drain();
  EXPECT_EQ(screen->webView()->url(), "https://kestrova.invalid/two");

  screen->launchBrowser();
  EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{"https://kestrova.invalid/two"});
}

// Own hosts load inside; a lookalike host, or one placed before a user-info @, goes to the system
// like any other web, mail, phone or message link. The app-link scheme is its own route, and
// script, file, data and ftp links are refused.
TEST_F(AdClientWebViewControllerTest, DecidesEveryFollowedLinkByItsSchemeAndRealHost) {
  struct Case {
    std::string link;
    Route route;
  };
  const std::vector<Case> cases = {
      {"https://kestrova.invalid/a", Route::Inside},
      {"http://TEST.kestrova.invalid/b", Route::Inside},
      {"https://kestrova-pages.invalid/c", Route::Inside},
      {"https://www.kestrova.invalid/", Route::System},
      {"https://kestrova.invalid.example.net/", Route::System},
      {"https://kestrova.invalid@example.net/", Route::System},
      {"https://example.com/", Route::System},
      {"mailto:shop@example.com", Route::System},
      {"tel:5551234", Route::System},
      {"sms:5551234", Route::System},
      {"quillary://details?id=3", Route::AppLink},
      {"javascript:alert(1)", Route::Refused},
      {"file:///etc/passwd", Route::Refused},
      {"data:text/html,<b>x</b>", Route::Refused},
      {"ftp://kestrova.invalid/", Route::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(AdClientWebViewController::routeFor(c.link), c.route);
    auto screen = openAddress("https://kestrova.invalid/start");
    // The opener refuses app links here, yet they still count as opened: the list records each
    // request to open, whatever the answer.
    Application::shared().setURLOpener([](const std::string& url) { return url.rfind("quillary:", 0) != 0; });
    const size_t before = Application::shared().openedURLs().size();
    screen->webView()->tapLink(c.link);
    drain();
    const bool opened = Application::shared().openedURLs().size() > before;
    EXPECT_EQ(opened, c.route == Route::System || c.route == Route::AppLink);
    // Only an inside route changes the page; every other route leaves the start page loaded.
    EXPECT_EQ(screen->webView()->url(), c.route == Route::Inside ? c.link : "https://kestrova.invalid/start");
    // Cancelling before the next case lets the next address be presented; a second presentation is
    // refused while one is shown.
    screen->cancelButtonClicked();
    drain();
  }
}

TEST_F(AdClientWebViewControllerTest, AnAppLinkTheSystemOpenedClosesTheBrowser) {
  auto screen = openAddress("https://kestrova.invalid/start");
  // A refused app link keeps the browser open.
  screen->webView()->tapLink("quillary://details?id=3");  // the system refuses it by default
  drain();
  EXPECT_EQ(browser(), screen);
  Application::shared().setURLOpener([](const std::string&) { return true; });
  screen->webView()->tapLink("quillary://details?id=3");
  drain();
  // Once the system opens the app link, the browser is dismissed.
  EXPECT_EQ(browser(), nullptr);
  ASSERT_FALSE(Application::shared().openedURLs().empty());
  EXPECT_EQ(Application::shared().openedURLs().back(), "quillary://details?id=3");
}

TEST_F(AdClientWebViewControllerTest, APushMessagePageOffersOnlySharingAndReportsEveryFollowedLink) {
  presenter.presentHtml("<p>Sale today</p><a href=\"tel:5551234\">Call</a>", "Shop", "Shop: Sale today", "pn-7");
  drain();
  auto screen = browser();
  ASSERT_NE(screen, nullptr);
  // A message page offers only Share and turns the open-in-browser button off.
  EXPECT_TRUE(screen->isHtmlMode());
  EXPECT_EQ(screen->webView()->page().lines().front(), "Sale today");
  EXPECT_EQ(toolbarTitles(*screen), std::vector<std::string>{"Share"});
  EXPECT_FALSE(screen->launchBrowserButton()->isEnabled());

  // Each followed link is reported as clicked with the message's id, whether it goes to the
  // system, loads inside or is refused.
  for (const char* link : {"tel:5551234", "https://kestrova.invalid/x", "javascript:void(0)"}) {
    screen->webView()->tapLink(link);
    drain();
  }
  screen->webView()->reload();  // not a followed link
  drain();
  const std::vector<test::RecordingAdClient::PushEvent> clicked(3, {"pn-7", "clicked"});
  EXPECT_EQ(client()->pushEvents, clicked);
  EXPECT_EQ(toolbarTitles(*screen), std::vector<std::string>{"Share"});

  // Presenting while the message page is up returns the same screen.
  auto advert = openAddress("https://kestrova.invalid/start");  // no push id: no report
  EXPECT_EQ(advert, screen);  // still presented: a second presentation is refused
  screen->cancelButtonClicked();
  advert = openAddress("https://kestrova.invalid/start");
  // An address has no push id, so its links report nothing.
  advert->webView()->tapLink("tel:5551234");
  drain();
  EXPECT_EQ(client()->pushEvents, clicked);
}

TEST_F(AdClientWebViewControllerTest, SharesTheTitleTheMessageAPictureAndThePageText) {
  const std::string html = "<p>Sale today</p>";
  presenter.presentHtml(html, "Shop", "Shop: Sale today", "pn-7");
  drain();
  auto screen = browser();
  screen->shareButtonPressed();
  auto sheet = std::dynamic_pointer_cast<ActivityViewController>(Application::shared().presentedLog().back());
  ASSERT_NE(sheet, nullptr);
  const auto& items = sheet->activityItems();
  // A message page shares its title, its message, a picture the size of the web view and its HTML.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(std::get<std::string>(items[0]), "Shop");
  EXPECT_EQ(std::get<std::string>(items[1]), "Shop: Sale today");
  EXPECT_EQ(std::get<Image>(items[2]).size, screen->webView()->frame().size);
  EXPECT_EQ(std::get<std::string>(items[3]), html);
  EXPECT_EQ(sheet->popoverBarButtonItem(), nullptr);  // a phone shows a sheet, not a popover
  sheet->cancel();
  screen->cancelButtonClicked();

  DeviceInfo pad;
  pad.idiom = DeviceIdiom::Pad;
  // On a pad the share sheet becomes a popover anchored to the share button.
  Device::set(pad);
  auto advert = openAddress("https://kestrova.invalid/start");
  ASSERT_NE(advert, nullptr);
  ASSERT_NE(advert, screen);
  advert->shareButtonPressed();
  sheet = std::dynamic_pointer_cast<ActivityViewController>(Application::shared().presentedLog().back());
  ASSERT_NE(sheet, nullptr);
  // An address page shares only its title and picture.
  EXPECT_EQ(sheet->activityItems().size(), 2u);  // the title and the picture
  EXPECT_EQ(sheet->popoverBarButtonItem(), advert->shareButton());
  EXPECT_EQ(sheet->popoverSourceView(), advert->view());
}

TEST_F(AdClientWebViewControllerTest, NothingIsPresentedWithoutAWindow) {
  // Resetting leaves no window, so the presenter shows nothing and never asks for the page.
  Application::shared().reset();
  presenter.present("https://kestrova.invalid/start", false, "Banner Link", "", "");
  drain();
  EXPECT_TRUE(Application::shared().presentedLog().empty());
  EXPECT_TRUE(requested.empty());
}

}  // namespace
}  // namespace kestrova
