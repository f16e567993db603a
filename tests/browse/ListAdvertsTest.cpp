#include "ads/AdClientAdvertPopup.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/WebView.h"
#include "shell/AppDelegateState.h"
#include "testkit/ListScreenTest.h"
#include "testkit/PngWriter.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using test::ListFixtureLocation;

// The list screen's adverts: the pop-up due at the first appearance, the
// pop-ups on request with their paging buttons, the splash page's fit and
// links, and the menu button.
class ListAdvertsTest : public test::ListScreenTest {
 protected:
  // Pop-up adverts with these ids, their pictures on disk, as the ad client's.
  void givePopups(std::initializer_list<int32_t> ids) {
    adClient()->adverts.clear();
    for (const int32_t id : ids) {
      auto advert = std::make_shared<AdClientAdvertPopup>();
      advert->advertId = id;
      advert->type = "POPUP";
      advert->link = "https://www.example.com/offer/" + std::to_string(id);
      advert->imageNames = {{"R_0320_0480", "popup" + std::to_string(id) + ".png"}};
      test::PngWriter::writeTo(AdClient::getImageDirectory() / advert->imageNames["R_0320_0480"], 320, 480);
      adClient()->adverts.push_back(advert);
    }
  }

  // The screen's own views with the tag.
  int countTagged(int tag) const {
    int count = 0;
    for (const auto& view : screen->view()->subviews()) count += view->tag() == tag;
    return count;
  }
  bool popupShown() const { return countTagged(ListViewController::kPopupViewTag) > 0; }
  bool nextShown() const { return countTagged(ListViewController::kNextPopupButtonTag) > 0; }
  bool previousShown() const { return countTagged(ListViewController::kPrevPopupButtonTag) > 0; }
  std::shared_ptr<Button> taggedButton(int tag) const {
    return std::dynamic_pointer_cast<Button>(screen->view()->viewWithTag(tag));
  }
  int32_t shownAdvertId() const { return screen->popupView()->getCurrentAdvertId(); }
  // Pushes a list screen and reports whether it showed a pop-up by itself.
  bool openShowsPopup() {
    open();
    const bool shown = popupShown();
    stack->pop(false);
    drain();
    return shown;
  }

  std::shared_ptr<WebView> splashPage() const {
    for (const auto& view : screen->view()->subviews()) {
      if (auto page = std::dynamic_pointer_cast<WebView>(view)) return page;
    }
    return nullptr;
  }
};

TEST_F(ListAdvertsTest, TheFirstAppearancesPopupClosesAfterFourSeconds) {
  givePopups({31, 32});
  open();
  ASSERT_TRUE(popupShown());
  EXPECT_EQ(screen->popupView()->frame(), screen->listSubView()->frame());
  EXPECT_FALSE(nextShown());  // the automatic pop-up pages nowhere
  EXPECT_FALSE(previousShown());
  EXPECT_FALSE(screen->showPopupAd());
  advance(3.9);
  EXPECT_TRUE(popupShown());
  advance(0.1);
  EXPECT_FALSE(popupShown());

  // Later appearances of the same screen show none.
  stack->push(std::make_shared<ViewController>(), false);
  drain();
  stack->pop(false);
  drain();
  EXPECT_FALSE(popupShown());
}

TEST_F(ListAdvertsTest, ItsCloseButtonRemovesItAtOnceAndStopsTheTimer) {
  givePopups({31, 32});
  open();
  ASSERT_TRUE(screen->popupView()->closeButton()->tap());
  EXPECT_FALSE(popupShown());

  // Shown again on request: the stopped timer takes nothing away.
  tapTab("Popup Ad");
  ASSERT_TRUE(popupShown());
  advance(10);
  EXPECT_TRUE(popupShown());
}

TEST_F(ListAdvertsTest, APopupOnRequestGoesWhenTheFirstPopupsTimerFires) {
  givePopups({31, 32, 33});
  open();
  advance(2);
  tapTab("Popup Ad");
  ASSERT_TRUE(nextShown());
  advance(2);
  EXPECT_FALSE(popupShown());
  EXPECT_FALSE(nextShown());
  EXPECT_EQ(screen->popupCount(), 0);
  EXPECT_EQ(screen->currentPopupIndex(), -1);
}

// "PopupInterval" and "PopupFrequency", absent or below 1, are 21600 seconds
// and 4 requests; each opening of the list asks once, shown or not.
TEST_F(ListAdvertsTest, ThePopupIsDueAfterTheIntervalOrTheNumberOfRequests) {
  const struct {
    const char* name;
    std::optional<int64_t> interval, frequency;
    std::vector<double> waits;  // seconds before each opening
    std::vector<bool> shown;
  } cases[] = {
      {"absent", {}, {}, {0, 60, 60, 60, 60, 60}, {true, false, false, false, true, false}},
      {"zero", 0, 0, {0, 60, 60, 60, 60}, {true, false, false, false, true}},
      {"negative", -5, -1, {0, 60, 60, 60, 60}, {true, false, false, false, true}},
      {"default interval", {}, 100, {0, 21599, 1}, {true, false, true}},
      {"given", 30, 100, {0, 20, 20, 5}, {true, false, true, false}},
      {"every second request", 100000, 2, {0, 1, 1, 1}, {true, false, true, false}},
  };
  for (const auto& c : cases) {
    UserDefaults::install(UserDefaults::inMemory());
    if (c.interval) UserDefaults::standard().setInteger("PopupInterval", *c.interval);
    if (c.frequency) UserDefaults::standard().setInteger("PopupFrequency", *c.frequency);
    givePopups({41});
    std::vector<bool> shown;
    for (const double wait : c.waits) {
      advance(wait);
      shown.push_back(openShowsPopup());
    }
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

TEST_F(ListAdvertsTest, NoPopupDueOrNoneToShowShowsNothing) {
  open();  // the ad client has no pop-up
  EXPECT_FALSE(popupShown());
  EXPECT_EQ(UserDefaults::standard().integerForKey("ListPopupAdRequestCounter"), 1);  // still counted
  install(ListFixtureLocation::builder().splashScreen("<p>Welcome</p>"), "fixture");
  givePopups({31});
  open(false, true);  // a splash page: no pop-up is considered
  EXPECT_TRUE(splashPage());
  EXPECT_FALSE(popupShown());
  EXPECT_FALSE(screen->popupView());
}

// The paging buttons follow the position: next below the last, previous from the second.
TEST_F(ListAdvertsTest, ThePagingButtonsFollowThePosition) {
  givePopups({51, 52, 53});
  UserDefaults::standard().setDate("DateListPopupLastShown", clock().now());  // none due by itself
  open();
  ASSERT_FALSE(popupShown());
  tapTab("Popup Ad");
  ASSERT_TRUE(popupShown());
  EXPECT_EQ(screen->popupView()->frame(), screen->listSubView()->frame());  // grown to full size
  EXPECT_EQ(screen->sortTabBar()->selectedIndex(), 0);                      // the sort tab stays selected
  const struct {
    const char* step;
    int32_t index;
    int32_t advert;
    bool next, previous;
  } table[] = {
      {"first", 0, 51, true, false},   {"next", 1, 52, true, true},      {"next", 2, 53, false, true},
      {"next", 2, 53, false, true},    {"previous", 1, 52, true, true}, {"previous", 0, 51, true, false},
      {"previous", 0, 51, true, false},
  };
  for (const auto& row : table) {
    const std::string step = row.step;
    if (step == "next") screen->nextPopupButtonPressed();
    if (step == "previous") screen->prevPopupButtonPressed();
    EXPECT_EQ(screen->currentPopupIndex(), row.index) << step;
    EXPECT_EQ(shownAdvertId(), row.advert) << step;
    EXPECT_EQ(nextShown(), row.next) << step;
    EXPECT_EQ(previousShown(), row.previous) << step;
    EXPECT_LE(countTagged(ListViewController::kNextPopupButtonTag), 1);
    EXPECT_LE(countTagged(ListViewController::kPrevPopupButtonTag), 1);
  }

  // The buttons are where a thumb finds them, and are pressed by their names.
  screen->nextPopupButtonPressed();
  auto next = taggedButton(ListViewController::kNextPopupButtonTag);
  auto previous = taggedButton(ListViewController::kPrevPopupButtonTag);
  ASSERT_TRUE(next && previous);
  const Rect popup = screen->popupView()->frame();
  EXPECT_EQ(next->frame(), Rect(screen->listSubView()->frame().width() - 50, popup.minY() + popup.height() * 0.5f - 25,
                                50, 50));
  EXPECT_EQ(previous->frame().minX(), screen->listSubView()->frame().minX());
  EXPECT_EQ(next->currentImage().name, "next_arrow-44.png");
  EXPECT_EQ(previous->currentImage().name, "prev_arrow-44.png");
  EXPECT_EQ(next->displayTitle(), "Next");
  ASSERT_TRUE(next->tap());
  EXPECT_EQ(shownAdvertId(), 53);

  // Closing takes the pop-up and every paging button away.
  screen->prevPopupButtonPressed();
  ASSERT_TRUE(nextShown() && previousShown());
  ASSERT_TRUE(screen->popupView()->closeButton()->tap());
  EXPECT_FALSE(popupShown());
  EXPECT_FALSE(nextShown());
  EXPECT_FALSE(previousShown());
}

TEST_F(ListAdvertsTest, PagingStartsAtTheClientsCurrentPopup) {
  givePopups({51, 52, 53});
  UserDefaults::standard().setDate("DateListPopupLastShown", clock().now());
  open();
  const struct {
    int32_t clientIndex;
    int32_t shownIndex;
    bool next, previous;
  } cases[] = {{-1, 0, true, false}, {1, 1, true, true}, {2, 2, false, true}};
  for (const auto& c : cases) {
    adClient()->currentIndex = c.clientIndex;
    screen->displayPopupAds();
    EXPECT_EQ(screen->currentPopupIndex(), c.shownIndex) << c.clientIndex;
    EXPECT_EQ(nextShown(), c.next) << c.clientIndex;
    EXPECT_EQ(previousShown(), c.previous) << c.clientIndex;
    screen->closeButtonPressed();
  }
}

TEST_F(ListAdvertsTest, WithoutPopupsTheRequestTellsSo) {
  open();
  tapTab("Popup Ad");
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle(), "Popup Ads Unavailable");
  EXPECT_EQ(alert->message(), "No popup ads currently available. Check back later for more ads.");
  EXPECT_EQ(buttonTitles(*alert), (std::vector<std::string>{"OK"}));
  EXPECT_FALSE(popupShown());
}

TEST_F(ListAdvertsTest, AScreenThatShowedASplashPageShowsPopupsOnRequest) {
  install(ListFixtureLocation::builder().splashScreen("<p>Welcome</p>"), "fixture");
  givePopups({61, 62});
  open(false, true);
  ASSERT_FALSE(screen->popupView());
  tapTab("Popup Ad");
  EXPECT_TRUE(popupShown());
  EXPECT_EQ(shownAdvertId(), 61);
}

TEST_F(ListAdvertsTest, OnAPadThePopupButtonShowsThePopups) {
  DeviceInfo pad = Device::current();
  pad.idiom = DeviceIdiom::Pad;
  Device::set(pad);
  Application::shared().setScreen(Size{768, 1024});
  givePopups({71, 72});
  UserDefaults::standard().setDate("DateListPopupLastShown", clock().now());
  open();
  ASSERT_TRUE(screen->popupAdButton()->tap());
  EXPECT_TRUE(popupShown());
  EXPECT_EQ(taggedButton(ListViewController::kNextPopupButtonTag)->currentImage().name, "next_arrow-88.png");
}

// A page narrower than the room is centred under its close button; a page
// taller than the room scrolls inside it.
TEST_F(ListAdvertsTest, TheSplashPageFitsItsContent) {
  Application::shared().setScreen(Size{320, 568});
  const std::string narrow(25, 'w');  // 25 characters of 8 points: 200 points wide
  std::string tall;
  for (int i = 0; i < 60; ++i) tall += "<p>line</p>";
  std::string wide;
  for (int i = 0; i < 3; ++i) wide += "<p>" + std::string(60, 'w') + "</p>";
  // Lines of 16-point text are 19.2 points high; the fit measures the page at its own width.
  const struct {
    const char* name;
    std::string html;
    float x, width, closeShift, height;
  } cases[] = {
      {"narrow", "<p>" + narrow + "</p>", 56, 208, 41, 19.2f},
      {"wide", wide, 15, 290, 0, 3 * 19.2f},
      {"tall", tall, 140, 40, 125, 0},  // "line" is 32 points wide; 0: as tall as the room
  };
  for (const auto& c : cases) {
    install(ListFixtureLocation::builder().name(c.name).splashScreen(c.html), c.name);
    registry()->openDatabaseName(c.name);
    open(false, true);
    auto page = splashPage();
    ASSERT_TRUE(page) << c.name;
    const Rect area = screen->listSubView()->frame();
    const Rect before(15, area.minY() + 25, area.width() - 30, area.height() - 25);
    const Rect fitted = page->frame();
    EXPECT_FLOAT_EQ(fitted.minX(), c.x) << c.name;
    EXPECT_FLOAT_EQ(fitted.minY(), before.minY()) << c.name;
    EXPECT_FLOAT_EQ(fitted.width(), c.width) << c.name;
    EXPECT_FLOAT_EQ(fitted.height(), c.height > 0 ? c.height : area.height() - 25) << c.name;
    auto close = taggedButton(ListViewController::kSplashCloseButtonTag);
    ASSERT_TRUE(close);
    EXPECT_FLOAT_EQ(close->frame().minX(), before.maxX() - 12.5f - c.closeShift) << c.name;
    // The page loading again is fitted again from the same room.
    page->loadHTMLString(c.html, "");
    drain();
    EXPECT_EQ(page->frame(), fitted) << c.name;
    EXPECT_FLOAT_EQ(close->frame().minX(), before.maxX() - 12.5f - c.closeShift) << c.name;
  }
}

// Only web, phone, mail and message links leave for the system, and the
// application's own links for the application; every link or form stays out
// of the page; the page's own loading goes ahead.
TEST_F(ListAdvertsTest, TheSplashPageHandsOnlySafeLinksToTheSystem) {
  Application::shared().setOwnURLSchemes({"quillary"});
  install(ListFixtureLocation::builder().splashScreen("<p>Welcome</p>"), "fixture");
  open(false, true);
  auto page = splashPage();
  ASSERT_TRUE(page);
  const std::string shown = page->html();
  const struct {
    std::string url;
    bool opened;
  } links[] = {
      {"https://example.org/deals", true}, {"http://example.org/", true},   {"tel:+12125550100", true},
      {"mailto:shop@example.org", true},    {"sms:+12125550100", true},      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},        {"quillary://details?id=5", true}, {"ftp://example.org/x", false},
  };
  for (const auto& link : links) {
    const size_t before = Application::shared().openedURLs().size();
    page->tapLink(link.url);
    drain();
    const auto& opened = Application::shared().openedURLs();
    EXPECT_EQ(opened.size() - before, link.opened ? 1u : 0u) << link.url;
    if (link.opened && opened.size() > before) {
      EXPECT_EQ(opened.back(), link.url);
    }
    EXPECT_EQ(page->html(), shown) << link.url;  // the page stays as it was
  }
  page->submitForm("https://example.org/form", "POST", "a=1");
  drain();
  EXPECT_EQ(Application::shared().openedURLs().back(), "https://example.org/form");
  EXPECT_EQ(page->html(), shown);

  // The page's own loading is allowed.
  page->loadHTMLString("<p>Again</p>", "");
  drain();
  EXPECT_NE(page->html().find("Again"), std::string::npos);
}

TEST_F(ListAdvertsTest, TheMenuButtonRedrawsTheRowsWhenTheLogInChanged) {
  // Unregistered numbers are shown to users who are logged in only.
  install(ListFixtureLocation::builder().unregisteredIndicator(0x2B), "fixture");
  open();
  type("smithers");
  ASSERT_EQ(shownIds(), (std::vector<int32_t>{ListFixtureLocation::kSmithersUnregistered}));
  const std::string loggedOut = rowTexts(*screen->listTableView()).front();
  UserDefaults::standard().setString("ConfirmedSessionLoginToken", "token");
  ASSERT_TRUE(screen->menuButton()->tap());
  drain();
  EXPECT_TRUE(screen->options().isLoggedIn);
  EXPECT_EQ(loggedOut, "Smithers | Log in to view | Wayne | 10 Hill Rd");
  EXPECT_EQ(rowTexts(*screen->listTableView()).front(), "Smithers | (217) 555-0199 | Wayne | 10 Hill Rd");
  EXPECT_TRUE(AppDelegateState::rootContainer()->isRevealed());
}

}  // namespace
}  // namespace kestrova
