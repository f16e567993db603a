/*
 * Tests for the advert strip, the banner view that shows one advert at a time in a web view and
 * reports what it shows and what is tapped. Each test loads a smart-banner file into the fixture's
 * client, binds a strip to that client with initBannerValues, and then drives it with refreshes,
 * rotation on the fake clock, client notifications or taps. The result is read back from the web
 * view's page lines or HTML, from the per-advert counts, from the opened URLs and from the
 * client's recorded browser requests. The fixture's template prints the strip's size numbers in
 * its first paragraph and the two text lines after it, so a page's lines tell exactly what was
 * filled in. Sibling strips are bound to each other so they never show the same advert.
 */
#include "ads/AdClientBannerView.h"

#include "ads/AdClientAdvertBanner.h"
#include "ads/AdClientBannerPage.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/WebView.h"
#include "testkit/PngWriter.h"
#include "tests/ads/AdViewTest.h"

#include <fstream>

namespace kestrova {
namespace {

using test::PngWriter;
using test::SmartBannerFileBuilder;

// Builds an advert whose second line is derived from the first and whose listing id is a hundred
// times the advert id, so advert -5 has listing -500, which the tap test expects in the in-app
// browser address.
SmartBannerFileBuilder::Advert textAdvert(int id, const std::string& line) {
  return SmartBannerFileBuilder::advert(id).text(line, "second " + line).listing(id * 100);
}

// Counts the clicks a screen hears of.
class ClickRecorder : public AdClientBannerViewDelegate {
 public:
  // Advert ids in the order the delegate heard them, as strings, so a negative id shows up as
  // "-5".
  std::vector<std::string> clicked;
  void bannerClicked(const std::string& advertId) override { clicked.push_back(advertId); }
};

// Every test here runs on the fake clock and event loop of the base fixture, so advance and drain
// decide when timers and page loads happen.
class AdClientBannerViewTest : public test::AdViewTest {
 protected:
  void SetUp() override {
    AdViewTest::SetUp();
    // A template that shows the numbers and texts it receives.
    std::filesystem::create_directories(root() / "Resources");
    // Writing the template before pointing the bundle at the folder means every strip made by a
    // test fills this template and not the one shipped with the build.
    std::ofstream(root() / "Resources" / "banner.html")
        << "<p>PH_HALF_WIDTH PH_HALF_HEIGHT PH_LINE_HEIGHT PH_FONT_HEIGHT PH_WIDTH PH_HEIGHT</p>"
           "<p>PH_LINE_ONE_TEXT</p><p>PH_LINE_TWO_TEXT</p>";
    Bundle::setResourceFolder(root() / "Resources");
  }

  // Used only for its address, as a notification sender that can never equal the client.
  int otherClient_ = 0;  // the address of a sender that is not the strip's client

  // The frame is set again after make so the web view is resized through the same path a running
  // screen uses.
  std::shared_ptr<AdClientBannerView> strip(float width = 320) {
    auto view = AdClientBannerView::make(Rect(0, 0, width, 50));
    view->setFrame(Rect(0, 0, width, 50));
    return view;
  }

  // The first text line of the page the strip shows now.
  std::string shownLine(const AdClientBannerView& view) {
    // Page loads finish on the loop, so draining first makes the lines reflect the latest refresh.
    drain();
    const auto lines = view.webView()->page().lines();
    return lines.size() > 1 ? lines[1] : std::string();
  }
};

// Binding alone picks advert 1 without drawing it; the refresh draws it and counts one showing,
// and each rotation step afterwards draws and counts the next advert in file order.
TEST_F(AdClientBannerViewTest, RotatesOnTheFakeClockAndFillsTheTemplateForTheStrip) {
  loadBanners({textAdvert(1, "Alpha"), textAdvert(2, "Beta"), textAdvert(3, "Gamma")});
  auto view = strip();
  view->initBannerValues(client(), {});
  EXPECT_EQ(view->getCurrentAdClientAdvertBanner()->advertId, 1);
  view->refreshCurrentBanner();
  drain();
  ASSERT_FALSE(view->webView()->page().lines().empty());
  // These are the numbers the template receives for a 320 by 50 strip, in the order of its
  // placeholders.
  EXPECT_EQ(view->webView()->page().lines().front(), "161 26 23 20 320 50");
  EXPECT_EQ(shownLine(*view), "Alpha");

  view->rotateBannerAds(true, 0);  // below 1 second: every 10 seconds
  view->rotateBannerAds(true, 3);  // a running rotation keeps its interval
  // At 9.9 seconds the 10-second interval has not passed, so the first advert is still shown; the
  // next tenth of a second moves it on.
  advance(9.9);
  EXPECT_EQ(shownLine(*view), "Alpha");
  advance(0.1);
  EXPECT_EQ(shownLine(*view), "Beta");
  advance(10);
  EXPECT_EQ(shownLine(*view), "Gamma");
  advance(10);
  EXPECT_EQ(shownLine(*view), "Alpha");
  // After stopping, sixty more seconds bring no change, which shows no timer is left behind.
  view->rotateBannerAds(false, 10);
  EXPECT_FALSE(view->isRotating());
  advance(60);
  EXPECT_EQ(shownLine(*view), "Alpha");

  // Alpha was drawn twice, by the first refresh and when the rotation wrapped round, Beta and
  // Gamma once each; the first count field holds showings.
  EXPECT_EQ(bannerCounts("1"), (Counts{2, 0, 0}));
  EXPECT_EQ(bannerCounts("2"), (Counts{1, 0, 0}));
  EXPECT_EQ(bannerCounts("3"), (Counts{1, 0, 0}));
}

// A strip that goes takes its rotation timer with it.
TEST_F(AdClientBannerViewTest, TheRotationStopsWhenTheStripGoes) {
  loadBanners({textAdvert(1, "Alpha"), textAdvert(2, "Beta")});
  drain();
  // Checking that no timer is due before the strip exists means a due timer at the end could only
  // come from the strip.
  ASSERT_FALSE(loop().nextTimerDue());
  auto view = strip();
  view->initBannerValues(client(), {});
  view->rotateBannerAds(true, 5);
  ASSERT_TRUE(view->isRotating());
  // The weak pointer shows that nothing else keeps the strip alive, so its destruction is what
  // removes the timer.
  std::weak_ptr<AdClientBannerView> gone = view;
  view.reset();
  ASSERT_TRUE(gone.expired());
  EXPECT_FALSE(loop().nextTimerDue());
}

// Drawing the same advert again adds no showing; binding the strip again resets its record of the
// last counted advert, so the next refresh counts once more.
TEST_F(AdClientBannerViewTest, RedrawingCountsNothingAndBindingForgetsTheLastCount) {
  // Id -1 is also the value lastAdNum holds after binding, so this advert checks that the two do
  // not get mixed up.
  loadBanners({textAdvert(-1, "Minus one")});
  auto view = strip();
  view->initBannerValues(client(), {});
  EXPECT_EQ(view->lastAdNum(), -1);
  view->refreshCurrentBanner();
  view->refreshCurrentBanner();
  EXPECT_EQ(bannerCounts("4294967295"), (Counts{1, 0, 0}));  // the id -1 counts, under its unsigned form
  // After the second binding lastAdNum is back at -1, and the refresh after it still counts,
  // bringing the showings to two.
  view->initBannerValues(client(), {});
  EXPECT_EQ(view->lastAdNum(), -1);
  view->refreshCurrentBanner();
  EXPECT_EQ(bannerCounts("4294967295"), (Counts{2, 0, 0}));
}

// Each strip names the other as a sibling, and each pick leaves out what the siblings show now, so
// with two adverts the strips keep swapping them.
TEST_F(AdClientBannerViewTest, SiblingStripsNeverShowTheSameAdvert) {
  loadBanners({textAdvert(1, "Alpha"), textAdvert(2, "Beta")});
  auto top = strip();
  auto bottom = strip();
  top->initBannerValues(client(), {bottom});
  bottom->initBannerValues(client(), {top});
  top->showNext();
  bottom->showNext();
  top->rotateBannerAds(true, 10);
  bottom->rotateBannerAds(true, 10);
  // Six ticks of ten seconds run both timers through several swaps, and the ids are compared
  // before every tick.
  for (int tick = 0; tick < 6; ++tick) {
    EXPECT_NE(top->getCurrentAdClientAdvertBanner()->advertId, bottom->getCurrentAdClientAdvertBanner()->advertId)
        << tick;
    advance(10);
  }
  // A strip's sibling list holds the adverts its siblings show now, here the single advert on top.
  EXPECT_EQ(bottom->getSiblingAdClientAdvertBanners(),
            (std::vector<std::shared_ptr<AdClientAdvert>>{top->getCurrentAdClientAdvertBanner()}));
  // Stopping both rotations leaves no timers running for the next test.
  top->rotateBannerAds(false, 0);
  bottom->rotateBannerAds(false, 0);
}

// When the sibling holds the only file advert and no defaults exist, the strip falls back to the
// built-in banner with id 0, counts a showing under "0" and logs the zero id.
TEST_F(AdClientBannerViewTest, WithoutAnyAdvertTheBuiltInBannerShowsAndCountsUnderZero) {
  loadBanners({textAdvert(1, "Only")});
  auto top = strip();
  auto bottom = strip();
  top->initBannerValues(client(), {bottom});
  bottom->initBannerValues(client(), {top});
  top->showNext();
  bottom->showNext();  // the one advert is on the sibling, and there are no default adverts
  EXPECT_EQ(bottom->getCurrentAdClientAdvertBanner()->advertId, 0);
  EXPECT_EQ(shownLine(*bottom), "Quillary");
  EXPECT_EQ(bottom->getCurrentAdClientAdvertBanner()->link, "https://kestrova.invalid");
  EXPECT_EQ(bannerCounts("0"), (Counts{1, 0, 0}));
  EXPECT_TRUE(logged("Advert has id of zero!"));
}

// A strip bound before any file is read shows the built-in banner, then reacts to the adverts-read
// notification only when its own client sent it.
TEST_F(AdClientBannerViewTest, AStripTakesAnAdvertFromItsClientsNewlyReadAdverts) {
  auto view = strip();
  view->initBannerValues(client(), {});
  view->showNext(7);
  ASSERT_EQ(view->getCurrentAdClientAdvertBanner()->advertId, 0);

  loadBanners({textAdvert(1, "Stored")});
  NotificationCenter::defaultCenter().post(AdClient::AdvertsReadNotification, &otherClient_);
  EXPECT_EQ(view->getCurrentAdClientAdvertBanner()->advertId, 0) << "another client's adverts are not this strip's";
  // The sender is passed as a const AdClient pointer so its address is the client's as an
  // AdClient, which is how the notification's sender is compared.
  NotificationCenter::defaultCenter().post(AdClient::AdvertsReadNotification,
                                           static_cast<const AdClient*>(client().get()));
  EXPECT_EQ(view->getCurrentAdClientAdvertBanner()->advertId, 1);
  EXPECT_EQ(shownLine(*view), "Stored");

  // An advert the new file no longer holds leaves the strip.
  loadBanners({textAdvert(2, "Replacement")});
  NotificationCenter::defaultCenter().post(AdClient::AdvertsReadNotification,
                                           static_cast<const AdClient*>(client().get()));
  // Advert 1 is gone from the new file, so the strip replaces it on the next notification instead
  // of keeping a stale advert.
  EXPECT_EQ(view->getCurrentAdClientAdvertBanner()->advertId, 2);
  EXPECT_EQ(shownLine(*view), "Replacement");
}

// A strip chooses the image size for its width and shows that image only once the file is on disk;
// until then it shows the text banner.
TEST_F(AdClientBannerViewTest, ShowsTheImageForTheStripsWidthOnceItIsOnDisk) {
  loadBanners({textAdvert(7, "Text of seven")
                   .image("R_0320_0050", "seven320.png")
                   .image("R_0480_0050", "seven480.png")});
  // Only the 480-wide image exists at first, so 414 points picks it while 413 and 375 pick the
  // missing 320-wide image and fall back to text.
  PngWriter::writeTo(imageFolder() / "seven480.png", 480, 50);
  const std::string folderURL = "file://" + imageFolder().string() + "/";

  struct Case {
    float width;
    std::string shows;  // the image file, or empty for the text banner
  };
  // 413 and 414 sit on either side of the point where the strip switches from the 320-wide to the
  // 480-wide image.
  for (const Case& c : {Case{414, "seven480.png"}, Case{413, ""}, Case{375, ""}}) {
    auto view = strip(c.width);
    view->initBannerValues(client(), {});
    view->refreshCurrentBanner();
    drain();
    if (c.shows.empty()) {
      EXPECT_EQ(shownLine(*view), "Text of seven") << c.width;  // not downloaded yet
      continue;
    }
    // The image source is a bare file name, so the web view's base URL must be the image folder
    // for it to load.
    EXPECT_NE(view->webView()->html().find("<img src=\"" + c.shows + "\""), std::string::npos) << c.width;
    EXPECT_EQ(view->webView()->url(), folderURL);
    EXPECT_EQ(view->webView()->borderWidth(), 1);
  }
  // Once the 320-wide file exists, a 375-point strip shows it in the same way.
  PngWriter::writeTo(imageFolder() / "seven320.png", 320, 50);
  auto view = strip(375);
  view->initBannerValues(client(), {});
  view->refreshCurrentBanner();
  drain();
  EXPECT_NE(view->webView()->html().find("<img src=\"seven320.png\""), std::string::npos);
}

TEST_F(AdClientBannerViewTest, AnAdvertWithoutImageOrFirstLineBecomesTheBuiltInBanner) {
  // This advert has no text lines, and its only image name leads outside the image folder, so it
  // has nothing that can be shown.
  loadBanners({SmartBannerFileBuilder::advert(8).image("R_0320_0050", "../outside.png")});
  auto view = strip();
  view->initBannerValues(client(), {});
  view->refreshCurrentBanner();
  EXPECT_EQ(shownLine(*view), "Quillary");
  // The strip switches to the built-in banner, counting under "0" and nothing under "8".
  EXPECT_EQ(view->getCurrentAdClientAdvertBanner()->advertId, 0);
  EXPECT_EQ(bannerCounts("0"), (Counts{1, 0, 0}));
  EXPECT_EQ(bannerCounts("8"), (Counts{0, 0, 0}));
}

TEST_F(AdClientBannerViewTest, EscapesHostileTextsAndColoursInTheShippedTemplate) {
  // An empty resource folder makes the bundle read the template shipped with the build, whose
  // escaping and colour handling are checked here.
  Bundle::setResourceFolder({});
  AdClientAdvertBanner advert;
  advert.lineOneText = "<script>alert('x')</script>";
  advert.lineTwoText = "PH_LINE_ONE_TEXT & \"more\"";
  advert.backgroundColor = "fff;background:url(javascript:x)";
  // A colour with an "0x" prefix and six hex digits is kept, written after "#".
  advert.lineOneColor = "0x00ff7F";
  // A colour that is not six hex digits falls back to the default shown below, as does the
  // background value that carries CSS.
  advert.lineTwoColor = "12345G";
  const std::string page =
      AdClientBannerPage::textBanner(*Bundle::readResource("banner", "html"), advert, Size{320, 50});
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
  // Placeholders are filled once, so a placeholder name inside advert text stays as literal,
  // escaped text.
  EXPECT_NE(page.find("PH_LINE_ONE_TEXT &amp; &quot;more&quot;"), std::string::npos);  // not filled again
  EXPECT_EQ(page.find("javascript"), std::string::npos);
  EXPECT_NE(page.find("background-color: #499DBD"), std::string::npos);
  EXPECT_NE(page.find("color: #00ff7F"), std::string::npos);
  EXPECT_NE(page.find("color: #FFFFFF"), std::string::npos);
  EXPECT_EQ(page.find("PH_WIDTH"), std::string::npos);

  // The image name is escaped as well, so a quote in it cannot close the src attribute and open a
  // tag.
  EXPECT_EQ(AdClientBannerPage::imageBanner("a\"><script>.png").find("<script>"), std::string::npos);
}

// Each case sets one advert's link, taps the strip, and checks who opened what; every tap is
// reported to the delegate, to the client's event log and to the touch-up target, whatever the
// link.
TEST_F(AdClientBannerViewTest, TapsGoToTheRightPlaceAndAreAlwaysReported) {
  // The system opens every scheme but the application's own, which it refuses here.
  Application::shared().setURLOpener([](const std::string& url) { return url.rfind("quillary:", 0) != 0; });
  struct Case {
    std::string link;
    std::string opened;  // by the system
    std::string inside;  // in the in-app browser
    bool withDimensions = false;
  };
  // An app-scheme link goes to the system first and, refused, to the listing page with dimensions;
  // https to the ad host, with any letter case, opens inside; http, other hosts, look-alike hosts
  // and other schemes go to the system; a javascript link and an empty one open nothing.
  const std::vector<Case> cases = {
      {"quillary://details?id=5", "quillary://details?id=5",
       "https://kestrova.invalid/listingWebView/index.php?listingID=-500", true},
      {"https://kestrova.invalid/offer?x=1", "", "https://kestrova.invalid/offer?x=1"},
      {"https://KESTROVA-ADS.invalid/a", "", "https://KESTROVA-ADS.invalid/a"},
      {"http://kestrova.invalid/offer", "http://kestrova.invalid/offer", ""},
      {"https://www.kestrova.invalid/", "https://www.kestrova.invalid/", ""},
      {"https://kestrova.invalid.example.net/", "https://kestrova.invalid.example.net/", ""},
      {"https://kestrova.invalid@example.net/", "https://kestrova.invalid@example.net/", ""},
      {"https://example.com/", "https://example.com/", ""},
      {"tel:5551234", "tel:5551234", ""},
      {"mailto:shop@example.com", "mailto:shop@example.com", ""},
      {"javascript:alert(1)", "", ""},
      {"", "", ""},
  };
  auto recorder = std::make_shared<ClickRecorder>();
  int touchUps = 0;
  int32_t clicks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // A fresh file and strip per case keep one link from leaking into the next.
    loadBanners({textAdvert(-5, "Hostile or not").set("LINK", c.link)});
    auto view = strip();
    view->setDelegate(recorder);
    view->addTarget(Control::Event::TouchUpInside, [&](Control&) { ++touchUps; });
    view->initBannerValues(client(), {});
    // Resetting the application clears the opened URLs from the binding, so the opener is
    // installed again after it.
    Application::shared().reset();
    Application::shared().setURLOpener([](const std::string& url) { return url.rfind("quillary:", 0) != 0; });
    // Clearing the recorded browser requests makes each case's check see only its own tap.
    client()->webViews.clear();

    view->tapRecognizer()->tap();
    ++clicks;

    EXPECT_EQ(Application::shared().openedURLs(),
              c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    if (c.inside.empty()) {
      EXPECT_TRUE(client()->webViews.empty());
    } else {
      ASSERT_EQ(client()->webViews.size(), 1u);
      EXPECT_EQ(client()->webViews[0].url, c.inside);
      EXPECT_EQ(client()->webViews[0].includeDimensions, c.withDimensions);
      EXPECT_EQ(client()->webViews[0].title, "Banner Link");
    }
    EXPECT_EQ(recorder->clicked.back(), "-5");
    EXPECT_EQ(client()->advertEvents.back(), (test::RecordingAdClient::AdvertEvent{-5, 'b', "click"}));
    EXPECT_EQ(touchUps, clicks);
  }
  // -5 stored as an unsigned 32-bit number is 4294967291; every tap added one click and no
  // showing.
  EXPECT_EQ(bannerCounts("4294967291"), (Counts{0, clicks, 0}));
}

// On the screen a strip is a button: named by its text, or as an advert
// while it shows a picture; pressing it is a tap on the strip.
TEST_F(AdClientBannerViewTest, TheTextPresentationShowsAStripAsAButtonThatTapsIt) {
  // One text strip with a phone link and one image strip whose image is on disk, so both
  // presentations are checked on one screen.
  loadBanners({textAdvert(7, "Call us today").set("LINK", "tel:5551234"),
               textAdvert(8, "Fresh bread").image("R_0320_0050", "eight320.png")});
  PngWriter::writeTo(imageFolder() / "eight320.png", 320, 50);
  auto screen = std::make_shared<ViewController>();
  show(screen);
  auto recorder = std::make_shared<ClickRecorder>();
  auto top = strip();
  auto bottom = strip();
  // The bottom strip is moved below the top one so the two are drawn and tapped separately.
  bottom->setFrame(Rect(0, 100, 320, 50));
  for (const auto& view : {top, bottom}) {
    view->setDelegate(recorder);
    screen->view()->addSubview(view);
  }
  top->initBannerValues(client(), {bottom});
  bottom->initBannerValues(client(), {top});
  top->refreshCurrentBanner();
  bottom->refreshCurrentBanner();
  drain();
  ScreenDriver driver(window());
  // The text strip is drawn as a button labelled with its page text, the image strip as a button
  // named "Advert".
  EXPECT_EQ(driver.draw(), "  [161 26 23 20 320 50 | Call us today | second Call us today]\n  [Advert]\n");
  Error error;
  // Tapping by label goes through the strip's tap handling, so the phone link reaches the system
  // opener.
  ASSERT_TRUE(driver.tap("Call us today", &error)) << error.message;
  EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{"tel:5551234"});
  ASSERT_TRUE(driver.tap("Advert", &error)) << error.message;
  // Both taps reached the delegate in order.
  EXPECT_EQ(recorder->clicked, (std::vector<std::string>{"7", "8"}));
}

// The web view takes the strip's bounds whenever the strip's frame changes, and starts at banner
// height whatever the frame passed to make.
TEST_F(AdClientBannerViewTest, ANewFrameResizesTheWebView) {
  auto view = AdClientBannerView::make(Rect(0, 0, 320, 80));
  EXPECT_EQ(view->webView()->frame(), Rect(0, 0, 320, 50));  // a banner's shape at first
  view->setFrame(Rect(0, 100, 480, 50));
  EXPECT_EQ(view->webView()->frame(), Rect(0, 0, 480, 50));
  // Setting the frame through the View base does not resize the web view by itself here; the
  // layout pass that follows does.
  static_cast<View&>(*view).setFrame(Rect(0, 0, 375, 60));
  view->layoutIfNeeded();
  EXPECT_EQ(view->webView()->frame(), Rect(0, 0, 375, 60));
}

}  // namespace
}  // namespace kestrova
