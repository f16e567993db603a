#include "feedscreens/NotificationsDetailViewController.h"

#include "feedscreens/NotificationsTableViewCell.h"
#include "feedscreens/NotificationsViewController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toolbar.h"
#include "testkit/RecordingAdClient.h"
#include "tests/feedscreens/FeedScreenTest.h"

namespace kestrova {
namespace {

using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;

constexpr const char* kNotices = "Notices";
const std::string kHtml = "<html><body><p>Summer sale</p><a href=\"https://example.org/sale\">Sale</a></body></html>";

class NotificationsViewControllerTest : public test::FeedScreenTest {
 protected:
  void SetUp() override {
    FeedScreenTest::SetUp();
    test::RecordingAdClient::install();
  }
  void TearDown() override {
    AdClient::installFactory(nullptr);
    FeedScreenTest::TearDown();
  }

  // In the default order: a notice in html, two plain ones (the first with a
  // picture), and, with `more`, that many plain notices of which only the
  // first three have a picture.
  LumoPagesSectionBuilder notices(int more = 0) {
    auto list = section(kNotices);
    int order = 1;
    const auto item = [&order](int32_t id, const std::string& title) {
      LumoPagesItemBuilder built(id);
      built.title(title).set("defaultOrder", order++).at(kEverywhere);
      return built;
    };
    list.item(item(1, "Summer sale").info("Up to half off").set("html", kHtml))
        .item(item(2, "New opening hours").info("We open at eight now").images({"hours"}))
        .item(item(3, "Road works").info("Main Street is closed on Monday"));
    for (int n = 0; n < more; ++n) {
      auto extra = item(10 + n, "Notice " + std::to_string(n)).info("More news");
      if (n < 3) extra.images({"news" + std::to_string(n)});
      list.item(extra);
    }
    return list;
  }

  std::shared_ptr<NotificationsViewController> openInbox(int more = 0) {
    storeFeed({}, {}, {notices(more)});
    return open(std::make_shared<NotificationsViewController>(kNotices, nullptr));
  }

  std::shared_ptr<NotificationsTableViewCell> row(NotificationsViewController& inbox, int index) {
    auto& table = *inbox.lumoPagesTableView();
    table.layoutIfNeeded();
    return std::dynamic_pointer_cast<NotificationsTableViewCell>(table.cellForRow({0, index}));
  }
  std::vector<bool> unreadMarks(NotificationsViewController& inbox) {
    std::vector<bool> marks;
    for (int i = 0; i < 3; ++i) marks.push_back(!row(inbox, i)->unreadIconImageView()->isHidden());
    return marks;
  }
  // The texts among the items a share offers, in order.
  static std::vector<std::string> texts(const std::vector<ActivityViewController::Item>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
      if (const auto* text = std::get_if<std::string>(&item)) out.push_back(*text);
    }
    return out;
  }
  std::shared_ptr<NotificationsDetailViewController> topPage() {
    return std::dynamic_pointer_cast<NotificationsDetailViewController>(stack_->topViewController());
  }
};

TEST_F(NotificationsViewControllerTest, RowsShowTheNoticesAtAFixedHeightWithTheirUnreadMarks) {
  auto inbox = openInbox();
  auto& table = *inbox->lumoPagesTableView();
  ASSERT_EQ(table.numberOfRows(0), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(table.rectForRow({0, i})->height(), 125);
  auto first = row(*inbox, 0);
  EXPECT_EQ(first->subjectLabel()->text(), "Summer sale");
  EXPECT_EQ(first->bodyLabel()->text(), "Up to half off");
  EXPECT_EQ(first->bodyLabel()->numberOfLines(), 7);
  EXPECT_EQ(unreadMarks(*inbox), (std::vector<bool>{true, true, true}));
  // The preview's pixel size is the row's picture at the screen's scale.
  EXPECT_EQ(inbox->urlImageWidth(), 218);
  EXPECT_EQ(inbox->urlImageHeight(), 218);
  EXPECT_EQ(row(*inbox, 1)->htmlPreviewImageView()->image().name, "hours.jpg");
}

// Opened before the feed's header has come, the inbox knows nothing of its
// section. The header that comes names it with the tag already stored and
// with every section file stored, so no section is fetched: the inbox reads
// its stored notices all the same.
TEST_F(NotificationsViewControllerTest, AnInboxOpenedBeforeTheHeaderShowsItsNoticesOnceTheHeaderNamesIt) {
  storeFeed({}, {}, {notices()});
  const auto headerFile = LumoPagesController::getLumoPagesJSONHeaderFilePath();
  const auto header = test::LumoPagesStoredFeed::storedFile(headerFile);
  ASSERT_TRUE(header);
  std::filesystem::remove(headerFile);
  server_.answerHeader(test::LumoPagesFeedServer::ok(*header));

  auto inbox = open(std::make_shared<NotificationsViewController>(kNotices, nullptr));
  EXPECT_EQ(server_.headerRequests().size(), 1u);
  EXPECT_TRUE(server_.sectionRequests(kNotices).empty());
  ASSERT_EQ(inbox->lumoPagesTableView()->numberOfRows(0), 3);
  EXPECT_EQ(row(*inbox, 0)->subjectLabel()->text(), "Summer sale");
  EXPECT_FALSE(inbox->activityIndicator()->isAnimating());
}

TEST_F(NotificationsViewControllerTest, ANoticeShownOnItsPageIsNoLongerMarkedWhenTheInboxIsBack) {
  auto inbox = openInbox();
  tap("New opening hours");
  drain();
  auto page = topPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->currentPageIndex(), 1);
  EXPECT_FALSE(page->inAppNotification());
  EXPECT_EQ(page->title(), "Notices Detail");
  EXPECT_EQ(trackerRows("NOTIFICATIONS_TRACKER").size(), 1u);
  stack_->pop(false);
  drain();
  EXPECT_EQ(unreadMarks(*inbox), (std::vector<bool>{true, false, true}));
}

TEST_F(NotificationsViewControllerTest, AReusedRowDropsThePictureOfTheNoticeItShowedBefore) {
  auto inbox = openInbox(20);
  settle(*inbox);
  auto& table = *inbox->lumoPagesTableView();
  table.scrollToRow({0, 22}, TableView::ScrollPosition::Bottom, false);
  table.layoutIfNeeded();
  settle(*inbox);
  // Every row now in sight is a reused one, several of which showed a picture.
  int checked = 0;
  for (const auto& path : table.indexPathsForVisibleRows()) {
    const auto info = inbox->lumoPagesController()->getLumoPagesInfoAtIndex(path.row);
    auto cell = std::dynamic_pointer_cast<NotificationsTableViewCell>(table.cellForRow(path));
    ASSERT_TRUE(info && cell);
    if (!info->imageNames.empty()) continue;
    ++checked;
    EXPECT_TRUE(cell->htmlPreviewImageView()->image().isEmpty()) << info->title;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(NotificationsViewControllerTest, ThePageShowsHtmlOrThePlainLayoutAndPagesWithoutWrapping) {
  auto inbox = openInbox();
  tap("Summer sale");
  drain();
  auto page = topPage();
  ASSERT_TRUE(page);
  auto web = page->notificationWebView();
  EXPECT_FALSE(web->isHidden());
  EXPECT_TRUE(page->defaultSubview()->isHidden());
  EXPECT_TRUE(web->isJavaScriptEnabled());  // the web view's default configuration
  EXPECT_NE(web->html().find("Summer sale"), std::string::npos);

  page->swipedRight();  // the first: nothing happens, nothing is recorded
  EXPECT_EQ(page->currentPageIndex(), 0);
  EXPECT_EQ(trackerRows("NOTIFICATIONS_TRACKER").size(), 1u);

  page->swipedLeft();
  drain();
  EXPECT_TRUE(web->isHidden());
  EXPECT_FALSE(page->defaultSubview()->isHidden());
  EXPECT_EQ(page->subjectLabel()->text(), "New opening hours");
  EXPECT_EQ(page->bodyLabel()->text(), "We open at eight now");
  settle(*inbox);
  // The inbox's pixel width at the screen's scale once more, square: the
  // page's 150-point preview is larger than the inbox's 109-point one.
  EXPECT_EQ(page->htmlPreviewImageView()->image().name, "hours.jpg");
  EXPECT_EQ(page->previewPixelSize(), (Size{436, 436}));
  EXPECT_FALSE(server_.requestsTo(std::string(test::ImageRoute::kPrefix) + "436x436/hours.jpg").empty());

  page->swipedLeft();
  drain();
  EXPECT_EQ(page->subjectLabel()->text(), "Road works");
  EXPECT_TRUE(page->htmlPreviewImageView()->image().isEmpty());  // no picture left from the notice before
  page->swipedLeft();                                            // the last: nothing happens
  EXPECT_EQ(page->currentPageIndex(), 2);
  EXPECT_EQ(trackerRows("NOTIFICATIONS_TRACKER").size(), 3u);

  page->swipedRight();
  page->swipedRight();
  drain();
  EXPECT_FALSE(web->isHidden());
  EXPECT_NE(web->html().find("Summer sale"), std::string::npos);
}

// The item at the same address with other links (a re-read section's new
// item where the old one was): shown again, the toolbar follows it.
TEST_F(NotificationsViewControllerTest, ThePageRebuildsItsToolbarEachTimeItShowsTheItem) {
  auto inbox = openInbox();
  tap("Road works");
  drain();
  auto page = topPage();
  ASSERT_TRUE(page);
  const auto titles = [&] {
    std::vector<std::string> shown;
    for (const auto& item : page->actionToolbar()->items()) {
      if (!item->isSpace()) shown.push_back(item->title());
    }
    return shown;
  };
  EXPECT_EQ(titles(), (std::vector<std::string>{"Share"}));
  auto shown = inbox->lumoPagesController()->getLumoPagesInfoAtIndex(page->currentPageIndex());
  ASSERT_TRUE(shown);
  shown->phoneLinks = {"7095550142"};
  shown->phoneLinkTypes = {"Office"};
  page->updatePage();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Call", "Share"}));
}

// On a pad the menu button doubles, moves 8 points left and stands on the
// doubled toolbar: its top edge is twice its old height above the toolbar's
// top, less 8 points, also after the page is laid out again.
TEST_F(NotificationsViewControllerTest, OnAPadTheMenuButtonStandsOnTheToolbar) {
  DeviceInfo pad = Device::current();
  pad.idiom = DeviceIdiom::Pad;
  Device::set(pad);
  stack_ = show(std::make_shared<ViewController>());
  openInbox();
  tap("New opening hours");
  drain();
  auto page = topPage();
  ASSERT_TRUE(page);
  const auto expectOnToolbar = [&] {
    const Rect toolbar = page->actionToolbar()->frame();
    const Rect menu = page->menuButton()->frame();
    EXPECT_EQ(toolbar.height(), 2 * Toolbar::kHeight);
    EXPECT_EQ(menu, Rect(0, toolbar.minY() - 2 * 32 + 8, 64, 64));
  };
  expectOnToolbar();
  page->view()->setFrame(Rect(0, 64, 768, 900));
  page->view()->setNeedsLayout();
  page->view()->layoutIfNeeded();
  expectOnToolbar();
  EXPECT_EQ(page->actionToolbar()->frame().maxY(), page->view()->bounds().height());
}

TEST_F(NotificationsViewControllerTest, LinksFollowThePolicyAndCountAsInAppClicksUntilTheFirstSwipe) {
  auto inbox = openInbox();
  inbox->displayDetailForLumoPagesInfoAtIndex(0, true);  // as the in-app strip's deep link opens it
  drain();
  auto page = topPage();
  ASSERT_TRUE(page);
  auto web = page->notificationWebView();
  const size_t openedBefore = Application::shared().openedURLs().size();

  web->tapLink("https://example.org/sale");
  drain();
  web->tapLink("mailto:shop@example.org");
  drain();
  web->tapLink("javascript:alert(1)");
  drain();
  const std::vector<std::string> opened(Application::shared().openedURLs().begin() + openedBefore,
                                        Application::shared().openedURLs().end());
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/sale", "mailto:shop@example.org"}));
  EXPECT_NE(web->html().find("Summer sale"), std::string::npos);  // the page stayed
  using Push = test::RecordingAdClient::PushEvent;
  EXPECT_EQ(test::RecordingAdClient::shared()->pushEvents,
            (std::vector<Push>{{"1", "clicked_in_app"}, {"1", "clicked_in_app"}, {"1", "clicked_in_app"}}));

  // After a swipe away and back, the same notice's links are not counted.
  page->swipedLeft();
  page->swipedRight();
  drain();
  web->tapLink("https://example.org/sale");
  drain();
  EXPECT_EQ(test::RecordingAdClient::shared()->pushEvents.size(), 3u);
}

TEST_F(NotificationsViewControllerTest, AnOwnHostLinkLoadsInThePageOnce) {
  std::vector<std::string> loads;
  WebView::setPageSource([&loads](const URLRequest& request) -> std::optional<std::string> {
    loads.push_back(request.method + " " + request.url);
    return "<html><body>Offers</body></html>";
  });
  auto inbox = openInbox();
  inbox->displayDetailForLumoPagesInfoAtIndex(0, false);
  drain();
  auto page = topPage();
  ASSERT_TRUE(page);
  const size_t openedBefore = Application::shared().openedURLs().size();
  page->notificationWebView()->tapLink("https://kestrova.invalid/offers");
  drain();
  EXPECT_EQ(page->notificationWebView()->url(), "https://kestrova.invalid/offers");
  EXPECT_EQ(std::count(loads.begin(), loads.end(), "GET https://kestrova.invalid/offers"), 1);
  EXPECT_EQ(Application::shared().openedURLs().size(), openedBefore);
  EXPECT_TRUE(test::RecordingAdClient::shared()->pushEvents.empty());
  WebView::setPageSource(nullptr);
}

// The share offers the text, the html once, and the preview from memory at
// the inbox's size; a plain notice offers no html.
TEST_F(NotificationsViewControllerTest, ShareOffersTheTextTheHtmlOnceAndThePreview) {
  auto inbox = openInbox();
  inbox->displayDetailForLumoPagesInfoAtIndex(0, false);
  drain();
  auto page = topPage();
  ASSERT_TRUE(page);
  const auto html = page->currentItem();
  auto items = page->shareItems(html.get());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(std::get<std::string>(items[0]).substr(0, 11), "Summer sale");
  EXPECT_EQ(std::get<std::string>(items[1]), kHtml);
  EXPECT_TRUE(std::holds_alternative<Image>(items[2]));  // the page's snapshot: this notice has no picture

  page->swipedLeft();
  drain();
  settle(*inbox);
  const auto plain = page->currentItem();
  items = page->shareItems(plain.get());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(std::get<Image>(items[1]).name, "hours.jpg");
}

// An html that is an empty text is still the notice's html and is shared,
// though the page shows the notice plain; a notice without any html shares none.
TEST_F(NotificationsViewControllerTest, AnEmptyHtmlIsSharedAndAMissingOneIsNot) {
  auto list = section(kNotices);
  list.item(LumoPagesItemBuilder(1).title("Empty page").info("Nothing in html").set("html", "").set("defaultOrder", 1)
                .at(kEverywhere))
      .item(LumoPagesItemBuilder(2).title("No page").info("No html at all").set("defaultOrder", 2).at(kEverywhere));
  storeFeed({}, {}, {list});
  auto inbox = open(std::make_shared<NotificationsViewController>(kNotices, nullptr));
  inbox->displayDetailForLumoPagesInfoAtIndex(0, false);
  drain();
  auto page = topPage();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->notificationWebView()->isHidden());  // nothing to show in a web view
  const auto empty = page->currentItem();
  ASSERT_TRUE(empty && empty->html);
  EXPECT_EQ(texts(page->shareItems(empty.get())), (std::vector<std::string>{ItemActionToolbar::shareText(*empty), ""}));

  page->swipedLeft();
  drain();
  const auto none = page->currentItem();
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->html);
  EXPECT_EQ(texts(page->shareItems(none.get())), (std::vector<std::string>{ItemActionToolbar::shareText(*none)}));
}

}  // namespace
}  // namespace kestrova
