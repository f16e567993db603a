/*
 * Drives the pop-up advert view inside a test screen that acts as its delegate and counts close
 * and click callbacks. Each test loads pop-up adverts through the fixture and writes their
 * pictures to the image folder. It then builds the view with a frame, adds it to the screen, calls
 * showNext and drains so the web view loads the generated page. Advancing the clock shows when a
 * view is counted; the counts compared go view, click, close, as the tests read them. Layout,
 * image choice and page text are also checked directly through the static helpers.
 */
#include "ads/AdClientPopupView.h"

#include "ads/AdClientAdvertPopup.h"
#include "ads/AdClientPopupPage.h"
#include "platform/ui/Button.h"
#include "platform/ui/WebView.h"
#include "testkit/PngWriter.h"
#include "tests/ads/AdViewTest.h"

namespace kestrova {
namespace {

using test::PngWriter;
using test::SmartBannerFileBuilder;

// Stands in for the screen showing the pop-up: it records each delegate callback, so tests can
// tell a close or click reached the delegate.
class PopupScreen : public ViewController, public AdClientPopupViewDelegate {
 public:
  int closes = 0;
  int clicks = 0;
  void closeButtonPressed() override { ++closes; }
  void popupClicked() override { ++clicks; }
};

// Builds a POPUP advert with one picture whose name is the id plus .png, under the key that the
// choice test treats as the 2:3 portrait shape.
SmartBannerFileBuilder::Advert popupAdvert(int id, const std::string& link = "https://example.com/offer") {
  return SmartBannerFileBuilder::advert(id, "POPUP")
      .set("LINK", link)
      .image("R_0320_0480", std::to_string(id) + ".png");
}

class AdClientPopupViewTest : public test::AdViewTest {
 protected:
  std::shared_ptr<PopupScreen> screen = std::make_shared<PopupScreen>();
  std::shared_ptr<AdClientPopupView> popup;

  void SetUp() override {
    AdViewTest::SetUp();
    show(screen);
    // Every loaded page reports a 300-point body, so after loading the web view shrinks from 455
    // to 300 points tall.
    WebView::setScriptAnswer("document.body.scrollHeight", 300);
  }

  // A pop-up of (0, 0, 320, 480) on the screen, for adverts whose pictures are on disk.
  void showPopup(const std::vector<SmartBannerFileBuilder::Advert>& adverts) {
    // The list is loaded before the pictures are written; showNext only needs the files to be
    // present by the time it runs.
    loadPopups(adverts);
    for (const auto& advert : adverts) {
      // Each name under IMAGES is written as a real 320x480 PNG; without these files showNext
      // returns false.
      for (const auto& [key, name] : advert.json()["IMAGES"].items()) {
        PngWriter::writeTo(imageFolder() / name.get<std::string>(), 320, 480);
      }
    }
    popup = AdClientPopupView::make(Rect(0, 0, 320, 480), client());
    // The screen must be the delegate for closes and clicks to be counted.
    popup->setDelegate(screen);
    // The pop-up has to be on screen; taking it off stops the view from being counted.
    screen->view()->addSubview(popup);
  }
};

TEST_F(AdClientPopupViewTest, PlacesTheWebViewAndTheCloseButtonFromTheViewsFrame) {
  struct Case {
    Rect view;
    Rect webView;
    Rect closeButton;
  };
  // Web view: inset 25 on left, top and right, bottom at the view's bottom, so 320 wide gives 270
  // and 480 tall from y 25 gives 455; from y 64 it gives 89 and 578. Close button: 35x35 at width
  // minus 42 and top plus 3, so 278 and 3, or 333 and 67.
  for (const Case& c : {Case{Rect(0, 0, 320, 480), Rect(25, 25, 270, 455), Rect(278, 3, 35, 35)},
                        Case{Rect(0, 64, 375, 603), Rect(25, 89, 325, 578), Rect(333, 67, 35, 35)}}) {
    auto view = AdClientPopupView::make(c.view, client());
    EXPECT_EQ(view->webViewMaxFrame(), c.webView);
    EXPECT_EQ(view->webView()->frame(), c.webView);
    EXPECT_EQ(view->closeButtonFrame(), c.closeButton);
    EXPECT_EQ(view->closeButton()->frame(), c.closeButton);
  }
  auto view = AdClientPopupView::make(Rect(0, 0, 320, 480), client());
  EXPECT_EQ(view->viewWithTag(AdClientPopupView::CloseButtonTag), view->closeButton());
  EXPECT_EQ(view->closeButton()->currentImage().name, "close_icon_3.png");
  EXPECT_EQ(view->webView()->cornerRadius(), 10);
  EXPECT_EQ(view->webView()->borderWidth(), 2.75f);
}

TEST_F(AdClientPopupViewTest, ChoosesTheImageWhoseShapeFitsBest) {
  AdClientAdvertPopup advert;
  advert.imageNames = {{"R_0320_0480", "portrait.png"}, {"R_0480_0320", "landscape.png"},
                       {"R_0640_0960", "portrait2x.png"}};
  struct Case {
    Size size;
    std::string chosen;
  };
  const std::vector<Case> cases = {
      {{270, 455}, "portrait.png"},    // shape 0.59: 2:3 is nearer than 3:2
      {{455, 270}, "landscape.png"},
      {{600, 900}, "portrait2x.png"},  // equal shapes: the nearer width
      {{330, 495}, "portrait.png"},
      {{270, 0}, "portrait.png"},      // no height: the fallback's shape, no division by zero
  };
  for (const Case& c : cases) {
    // The fallback size is the web view's largest frame, 270x455; its shape is used when the asked
    // size has no height.
    EXPECT_EQ(AdClientPopupPage::imageName(advert, c.size, Size{270, 455}), c.chosen)
        << c.size.width << "x" << c.size.height;
  }
  // An advert with no images gives an empty name.
  EXPECT_EQ(AdClientPopupPage::imageName(AdClientAdvertPopup(), Size{270, 455}, Size{270, 455}), "");
}

TEST_F(AdClientPopupViewTest, ThePageFitsThePictureAndHoldsOnlySafeLinks) {
  const std::string portrait =
      AdClientPopupPage::page("https://example.com/a?b=1&c=2", "7.png", Rect(25, 25, 270, 455));
  // A portrait frame, 270 wide by 455 tall, lets the picture take the full width; the link's
  // ampersand is escaped.
  EXPECT_NE(portrait.find("content=\"width=100%, initial-scale=1\""), std::string::npos);
  EXPECT_NE(portrait.find("<a href=\"https://example.com/a?b=1&amp;c=2\"><img src=\"7.png\""), std::string::npos);
  EXPECT_NE(portrait.find("width:100%;height:auto"), std::string::npos);
  // A wider than tall frame swaps to full height, and a tel link is kept as given.
  const std::string landscape = AdClientPopupPage::page("tel:555", "7.png", Rect(25, 25, 455, 270));
  EXPECT_NE(landscape.find("width:auto;height:100%"), std::string::npos);
  EXPECT_NE(landscape.find("href=\"tel:555\""), std::string::npos);
  // A refused scheme or a link that would break out of the attribute leaves an empty href and
  // never puts a script tag in the page.
  for (const char* hostile : {"javascript:alert(1)", "data:text/html,<b>x</b>", "\"><script>x</script>"}) {
    const std::string page = AdClientPopupPage::page(hostile, "7.png", Rect(25, 25, 270, 455));
    EXPECT_NE(page.find("<a href=\"\">"), std::string::npos) << hostile;
    EXPECT_EQ(page.find("<script>"), std::string::npos) << hostile;
  }
}

TEST_F(AdClientPopupViewTest, CountsAViewWhenTheSameAdvertIsStillShownTwoSecondsAfterItsPageLoaded) {
  showPopup({popupAdvert(11)});
  ASSERT_TRUE(popup->showNext());
  EXPECT_EQ(popup->getCurrentAdvertId(), 11);
  drain();
  EXPECT_NE(popup->webView()->html().find("src=\"11.png\""), std::string::npos);
  // The frame keeps its top, left and width; only the height follows the page's reported 300.
  EXPECT_EQ(popup->webView()->frame(), Rect(25, 25, 270, 300));  // shrunk to the picture's height
  // At 1.9 seconds nothing is counted; the further 0.1 reaches the two seconds that count the
  // view.
  advance(1.9);
  EXPECT_EQ(popupCounts("11"), (Counts{0, 0, 0}));
  advance(0.1);
  EXPECT_EQ(popupCounts("11"), (Counts{1, 0, 0}));
  EXPECT_EQ(client()->advertEvents, (std::vector<test::RecordingAdClient::AdvertEvent>{{11, 'p', "view"}}));
  // Closing adds only the close count, since this load already counted its view; the view stays in
  // its superview for the delegate to remove.
  popup->closePopup();  // already counted for this load
  EXPECT_EQ(popupCounts("11"), (Counts{1, 0, 1}));
  EXPECT_EQ(screen->closes, 1);
  EXPECT_EQ(popup->superview(), screen->view().get());  // the screen removes it, not the view
}

// The pop-up's own background, beside the picture and the close button,
// lets a touch through to the screen below; the picture and the button take theirs.
TEST_F(AdClientPopupViewTest, ATouchOnTheBackgroundReachesTheScreenBelow) {
  // A full-screen button under the pop-up shows which touches pass through.
  auto below = Button::make(Button::Type::System, Rect(0, 0, 320, 480));
  below->setTitle("List");
  int belowTaps = 0;
  below->addTarget(Control::Event::TouchUpInside, [&belowTaps](Control&) { ++belowTaps; });
  screen->view()->addSubview(below);
  showPopup({popupAdvert(15)});
  ASSERT_TRUE(popup->showNext());
  drain();
  const Point background{10, 200};    // left of the web view (25, 25, 270, ...)
  const Point picture{100, 100};
  const Point closeButton{290, 10};   // the close button (278, 3, 35, 35)
  EXPECT_EQ(window()->hitTest(background), below);
  EXPECT_EQ(window()->hitTest(picture), popup->webView());
  EXPECT_EQ(window()->hitTest(closeButton), popup->closeButton());
  // The background tap reaches the button underneath and does not close the pop-up.
  ASSERT_TRUE(window()->tap(background));
  EXPECT_EQ(belowTaps, 1);
  EXPECT_EQ(screen->closes, 0);
  ASSERT_TRUE(window()->tap(closeButton));
  EXPECT_EQ(screen->closes, 1);
  EXPECT_EQ(belowTaps, 1);
}

TEST_F(AdClientPopupViewTest, ClosingCountsTheViewOnlyAfterThePageLoaded) {
  showPopup({popupAdvert(12)});
  ASSERT_TRUE(popup->showNext());
  drain();
  advance(1);
  // Closing one second after the load counts the view right away, then stops the timer so it is
  // not counted again later.
  ASSERT_TRUE(popup->closeButton()->tap());
  EXPECT_EQ(popupCounts("12"), (Counts{1, 0, 1}));
  advance(5);  // the view timer was stopped
  EXPECT_EQ(popupCounts("12"), (Counts{1, 0, 1}));

  // This second showing is closed before draining, so its page never loads: the close is counted,
  // the view is not.
  ASSERT_TRUE(popup->showNext());  // closed before its page loaded
  popup->closePopup();
  drain();
  EXPECT_EQ(popupCounts("12"), (Counts{1, 0, 2}));
  EXPECT_EQ(screen->closes, 2);
}

TEST_F(AdClientPopupViewTest, APopupTakenOffTheScreenOrReplacedIsNotCountedAsViewed) {
  showPopup({popupAdvert(13), popupAdvert(14)});
  ASSERT_TRUE(popup->showNext());
  drain();
  advance(1);
  // Switching adverts one second after the load drops advert 13's pending check.
  ASSERT_EQ(popup->displayAdvertAtIndex(1), 14);  // another advert before the check
  advance(1);
  EXPECT_EQ(popupCounts("13"), (Counts{0, 0, 0}));
  drain();
  // Advert 14 loads and is then taken off the screen, so three seconds later it still has no view.
  popup->removeFromSuperview();
  advance(3);
  EXPECT_EQ(popupCounts("14"), (Counts{0, 0, 0}));
  EXPECT_TRUE(client()->advertEvents.empty());
}

TEST_F(AdClientPopupViewTest, ATapOnThePictureIsReportedAndOpensTheLinkWithTheSystem) {
  showPopup({popupAdvert(15, "https://example.com/offer")});
  ASSERT_TRUE(popup->showNext());
  drain();
  // Tapping the picture's link opens it through the system, keeps the page, tells the delegate and
  // records a click.
  popup->webView()->tapLink("https://example.com/offer");
  drain();
  EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{"https://example.com/offer"});
  EXPECT_NE(popup->webView()->html().find("src=\"15.png\""), std::string::npos);  // the page stays
  EXPECT_EQ(screen->clicks, 1);
  EXPECT_EQ(popupCounts("15"), (Counts{0, 1, 0}));
  EXPECT_EQ(client()->advertEvents.back(), (test::RecordingAdClient::AdvertEvent{15, 'p', "click"}));

  // A reload is a navigation but not a link tap, so no click is reported.
  popup->webView()->reload();  // not a click
  drain();
  EXPECT_EQ(screen->clicks, 1);
}

TEST_F(AdClientPopupViewTest, AHostileLinkIsCountedButNothingIsOpened) {
  showPopup({popupAdvert(16, "javascript:alert(document.cookie)")});
  ASSERT_TRUE(popup->showNext());
  drain();
  // The page still holds one link; whatever href it carries is tapped.
  ASSERT_EQ(popup->webView()->page().links().size(), 1u);
  popup->webView()->tapLink(popup->webView()->page().links()[0].url);
  drain();
  EXPECT_TRUE(Application::shared().openedURLs().empty());
  // The click is counted even though nothing is opened.
  EXPECT_EQ(popupCounts("16"), (Counts{0, 1, 0}));
}

TEST_F(AdClientPopupViewTest, NothingIsShownWithoutAnAdvertOrItsPicture) {
  loadPopups({popupAdvert(17)});  // picture not downloaded
  popup = AdClientPopupView::make(Rect(0, 0, 320, 480), client());
  // The advert is chosen as current even though its picture is absent, so showNext reports nothing
  // shown.
  EXPECT_FALSE(popup->showNext());
  EXPECT_EQ(popup->getCurrentAdvertId(), 17);
  // An empty list leaves no current advert, reported as -1.
  loadPopups({});
  EXPECT_FALSE(popup->showNext());
  EXPECT_EQ(popup->getCurrentAdvertId(), -1);
}

TEST_F(AdClientPopupViewTest, PagesThroughTheCurrentList) {
  showPopup({popupAdvert(21), popupAdvert(22)});
  EXPECT_EQ(popup->getCurrentAdvertCount(), 2);
  EXPECT_EQ(popup->displayAdvertAtIndex(1), 22);
  // Indices below zero or past the count return -1 without moving the current advert.
  EXPECT_EQ(popup->displayAdvertAtIndex(-1), -1);
  EXPECT_EQ(popup->displayAdvertAtIndex(2), -1);
  EXPECT_EQ(popup->getCurrentAdvertId(), 22);  // left alone
  EXPECT_EQ(popup->displayAdvertAtIndex(0), 21);
}

TEST_F(AdClientPopupViewTest, APageWithoutAHeightCollapsesAndTheNextPictureStillFits) {
  // With no answer to the height script the page's height is unknown and the web view collapses to
  // zero.
  WebView::resetForTests();  // the height question has no answer
  loadPopups({SmartBannerFileBuilder::advert(31, "POPUP")
                  .image("R_0480_0320", "wide.png")
                  .image("R_0320_0480", "tall.png")});
  PngWriter::writeTo(imageFolder() / "wide.png", 480, 320);
  PngWriter::writeTo(imageFolder() / "tall.png", 320, 480);
  popup = AdClientPopupView::make(Rect(0, 0, 320, 480), client());
  screen->view()->addSubview(popup);
  ASSERT_TRUE(popup->showNext());
  drain();
  EXPECT_EQ(popup->webView()->frame().height(), 0);
  // The close button is placed from the view's frame, not the web view's.
  EXPECT_EQ(popup->closeButton()->frame(), Rect(278, 3, 35, 35));  // the close button stays
  // With a zero height the choice falls back to the largest frame's shape, so the portrait picture
  // is chosen again.
  ASSERT_TRUE(popup->showNext());
  drain();
  EXPECT_NE(popup->webView()->html().find("src=\"tall.png\""), std::string::npos);
}

}  // namespace
}  // namespace kestrova
