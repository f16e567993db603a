/*
 * Tests the browser's modes beyond plain paging: a video page whose address arrives later,
 * selection buttons on pages, starting on the grid, where Done leads, and the timing of the
 * progress overlay. VideoSource keeps each video's address request open in a HeldVideo, so a test
 * can answer it with an address, with none, or after the person has moved to another page. advance
 * moves the test clock in seconds, which lets the tests bracket each delay to a tenth of a second.
 */
#include "viewer/QVPhotoBrowser.h"

#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TextScreen.h"
#include "tests/viewer/ViewerTest.h"

namespace kestrova {
namespace {

using test::PhotoSource;
using test::picture;

// Pages 0 and 2 are pictures; page 1 is a video whose address the test hands over.
class VideoSource : public PhotoSource {
 public:
  using PhotoSource::PhotoSource;

  // Stores the completion instead of answering, so pending stays empty until the browser asks for
  // the address.
  struct HeldVideo : QVPhoto {
    VideoURLCompletion pending;
    void getVideoURL(VideoURLCompletion completion) override { pending = std::move(completion); }
  };

  PhotoAnswer photoAtIndex(QVPhotoBrowser& b, size_t index) override {
    // Every page other than 1 comes from the base source.
    if (index != 1) return PhotoSource::photoAtIndex(b, index);
    auto video = std::make_shared<HeldVideo>();
    video->setIsVideo(true);
    // The poster is set at once, so the page has a picture without a load and can offer its play
    // button.
    video->setUnderlyingImage(picture("poster.jpg", 375, 300));
    // A page may be asked for more than once, so tests take the newest video from the back.
    videos.push_back(video);
    return QVPhotoPtr(video);
  }
  std::vector<std::shared_ptr<HeldVideo>> videos;
};

class QVPhotoBrowserModesTest : public test::ViewerTest {};

TEST_F(QVPhotoBrowserModesTest, AVideoPlaysItsAddressAndAnErrorClosesThePlayerAfterASecond) {
  auto source = std::make_shared<VideoSource>(3);
  auto browser = open(source, 1, [](QVPhotoBrowser& b) { b.setEnableGrid(false); });
  auto page = browser->pageDisplayedAtIndex(1);
  ASSERT_TRUE(page->playButton());
  // The action button stays off on a video page.
  EXPECT_FALSE(browser->actionButton()->isEnabled());
  ScreenDriver driver(window());
  ASSERT_TRUE(driver.tap("Play", nullptr));
  // Waiting for the address: a spinner instead of the play button; a second tap does nothing.
  EXPECT_TRUE(browser->currentVideoLoadingIndicator());
  EXPECT_TRUE(page->playButton()->isHidden());
  browser->playVideoAtIndex(1);  // a second request for the same page
  ASSERT_FALSE(source->videos.empty());
  auto video = source->videos.back();
  ASSERT_TRUE(video->pending);
  // Answering with an address opens the player; drain lets the presentation happen.
  video->pending(std::string("https://video.test/v.mp4"));
  drain();
  auto player = browser->currentVideoPlayer();
  ASSERT_TRUE(player);
  EXPECT_EQ(browser->presentedViewController(), nullptr);  // presented by the stack's host
  EXPECT_EQ(nav->presentedViewController(), player);
  EXPECT_NE(TextScreen(window()).render().find("Playing https://video.test/v.mp4"), std::string::npos);

  // On a playback error the browser's video state clears at once, with the play button back and no
  // current index, but the player stays presented until one second later, seen between 0.9 and 1.1
  // seconds.
  player->finish(MoviePlayerViewController::FinishReason::PlaybackError);
  drain();
  EXPECT_FALSE(browser->currentVideoPlayer());
  EXPECT_FALSE(page->playButton()->isHidden());
  EXPECT_EQ(browser->currentVideoIndex(), QVPhotoBrowser::kNoIndex);
  advance(0.9);
  EXPECT_EQ(nav->presentedViewController(), player);
  advance(0.2);
  EXPECT_FALSE(nav->presentedViewController());
}

TEST_F(QVPhotoBrowserModesTest, ThePlayersDoneClosesItAtOnce) {
  auto source = std::make_shared<VideoSource>(3);
  auto browser = open(source, 1, [](QVPhotoBrowser& b) {
    b.setEnableGrid(false);
    // Auto-play asks for the address as soon as the page appears, so no tap is needed.
    b.setAutoPlayOnAppear(true);
  });
  ASSERT_FALSE(source->videos.empty());
  source->videos.back()->pending(std::string("https://video.test/v.mp4"));
  drain();
  ASSERT_TRUE(browser->currentVideoPlayer());
  // Done closes the player at once, with no clock advance, unlike the error path.
  ASSERT_TRUE(ScreenDriver(window()).tap("Done", nullptr));
  EXPECT_FALSE(nav->presentedViewController());
}

TEST_F(QVPhotoBrowserModesTest, AnAddressThatComesTooLateOrNotAtAllIsIgnored) {
  auto source = std::make_shared<VideoSource>(3);
  auto browser = open(source, 1, [](QVPhotoBrowser& b) { b.setEnableGrid(false); });
  browser->playVideoAtIndex(1);
  auto first = source->videos.back();
  // No address: the spinner goes and the play button returns.
  first->pending(std::nullopt);
  drain();
  EXPECT_FALSE(browser->currentVideoLoadingIndicator());
  EXPECT_FALSE(browser->pageDisplayedAtIndex(1)->playButton()->isHidden());
  // An address after the person moved on plays nothing.
  browser->playVideoAtIndex(1);
  // The second request stored a new completion in the same photo; it is moved out here so it can
  // run after the swipe.
  auto pending = std::move(first->pending);
  // Moves forward one page, from page 1 to page 2.
  browser->pagingScrollView()->swipePage(1, 0);
  ASSERT_EQ(browser->currentIndex(), 2u);
  pending(std::string("https://video.test/late.mp4"));
  drain();
  EXPECT_FALSE(browser->currentVideoPlayer());
  EXPECT_FALSE(nav->presentedViewController());
}

// The source starts without selection answers: taps are reported to it, but a refresh reads no
// selection back until withSelection is on.
TEST_F(QVPhotoBrowserModesTest, SelectionButtonsWithoutTheDataSourcesAnswersOnlyToggle) {
  auto source = std::make_shared<PhotoSource>(3);
  auto browser = open(source, 0, [](QVPhotoBrowser& b) {
    b.setEnableGrid(false);
    b.setDisplaySelectionButtons(true);
  });
  auto button = browser->pageDisplayedAtIndex(0)->selectedButton();
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->isSelected());
  // 20 points inside the page's right edge, 20 below the navigation bar's bottom.
  EXPECT_EQ(button->frame().maxX(), browser->frameForPageAtIndex(0).maxX() - 20);
  EXPECT_EQ(button->frame().minY(), 20);
  button->tap();
  EXPECT_TRUE(button->isSelected());
  EXPECT_EQ(source->changes, (std::vector<std::pair<size_t, bool>>{{0, true}}));
  // The data source keeps no selection: a refresh shows none.
  browser->updateVisiblePageStates();
  EXPECT_FALSE(button->isSelected());
  // From here the source answers with the selection it recorded, so the tap's state survives a
  // refresh.
  source->withSelection = true;
  button->tap();
  browser->updateVisiblePageStates();
  EXPECT_TRUE(button->isSelected());
}

TEST_F(QVPhotoBrowserModesTest, StartOnGridNeedsThumbnails) {
  auto source = std::make_shared<PhotoSource>(3);  // answers no thumbnails
  auto browser = open(source, 0, [](QVPhotoBrowser& b) { b.setStartOnGrid(true); });
  // With no thumbnails the browser turns both grid options off by itself and shows the page title.
  EXPECT_FALSE(browser->enableGrid());
  EXPECT_FALSE(browser->startOnGrid());
  EXPECT_FALSE(browser->gridController());
  EXPECT_EQ(browser->title(), "1 of 3");
}

TEST_F(QVPhotoBrowserModesTest, DoneGoesBackToTheGridItStartedOnThenEndsThePresentation) {
  auto source = std::make_shared<PhotoSource>(3);
  source->withThumbs = true;
  // The browser is presented in a stack of its own, the only place where Done exists.
  auto host = std::make_shared<ViewController>();
  show(host);
  auto browser = QVPhotoBrowser::make(source);
  browser->setStartOnGrid(true);
  host->present(NavigationController::make(browser), false);
  drain();
  ASSERT_TRUE(browser->gridController());
  ScreenDriver driver(window());
  // "Photo 2" is index 1, since labels count from 1.
  ASSERT_TRUE(driver.tap("Photo 2", nullptr));
  EXPECT_FALSE(browser->gridController());
  ASSERT_TRUE(driver.tap("Done", nullptr));  // back to the grid
  EXPECT_TRUE(browser->gridController());
  // Leaving the page for the grid keeps the presentation.
  EXPECT_TRUE(host->presentedViewController());
  browser->hideGrid();
  drain();
  ASSERT_TRUE(driver.tap("Done", nullptr));
  EXPECT_TRUE(host->presentedViewController());  // the grid again: it started on the grid
  browser->hideGrid();
  drain();
  // Only once start-on-grid is off does Done end the presentation.
  browser->setStartOnGrid(false);
  ASSERT_TRUE(driver.tap("Done", nullptr));
  EXPECT_FALSE(host->presentedViewController());
}

TEST_F(QVPhotoBrowserModesTest, TheProgressOverlayStaysItsMinimumAndTheCompleteMessageGoesAfterOneAndAHalfSeconds) {
  auto browser = open(std::make_shared<PhotoSource>(2), 0, [](QVPhotoBrowser& b) { b.setEnableGrid(false); });
  browser->showProgressHUDWithMessage("Saving");
  auto hud = browser->progressHUD();
  EXPECT_TRUE(hud->isShown());
  // The overlay has a 120 by 120 minimum size, and the navigation bar takes no input while it
  // shows.
  EXPECT_EQ(hud->minimumSize(), (Size{120, 120}));
  EXPECT_FALSE(nav->navigationBar().isUserInteractionEnabled());
  EXPECT_NE(TextScreen(window()).render().find("(Saving)"), std::string::npos);
  advance(0.4);
  // A hide requested at 0.4 seconds takes the bar's input back at once, but the overlay waits for
  // its one-second minimum: still shown at 0.4, gone by 1.1.
  browser->hideProgressHUD(true);
  EXPECT_TRUE(nav->navigationBar().isUserInteractionEnabled());
  EXPECT_TRUE(hud->isShown());  // shown for a second at least
  advance(0.7);
  EXPECT_FALSE(hud->isShown());

  // The complete message uses a custom view and is gone between 1.4 and 1.6 seconds.
  browser->showProgressHUDCompleteMessage(std::string("Saved"));
  EXPECT_TRUE(hud->isShown());
  EXPECT_EQ(hud->mode(), ProgressOverlay::Mode::CustomView);
  advance(1.4);
  EXPECT_TRUE(hud->isShown());
  advance(0.2);
  EXPECT_FALSE(hud->isShown());
}

}  // namespace
}  // namespace kestrova
