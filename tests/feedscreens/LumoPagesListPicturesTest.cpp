#include "feedscreens/LumoPagesClassifiedsDetailViewController.h"
#include "feedscreens/LumoPagesClassifiedsViewController.h"
#include "testkit/PngWriter.h"
#include "tests/feedscreens/FeedScreenTest.h"

#include <future>
#include <map>

namespace kestrova {
namespace {

using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;

constexpr const char* kPictureSale = "For Sale";
constexpr const char* kPictureNews = "Town News";

// What the feed's lists ask of the image cache as they are drawn again and
// again (a keystroke in the search bar redraws every row in sight), and what
// becomes of a picture that arrives when its list is no longer shown.
class LumoPagesListPicturesTest : public test::FeedScreenTest {
 protected:
  void TearDown() override {
    releasePictures();
    FeedScreenTest::TearDown();
  }

  // Items "Item 1", "Item 2", ... everywhere, each with a text and the picture of that name.
  static void addItems(LumoPagesSectionBuilder& built, const std::vector<std::string>& pictures) {
    int32_t id = 1;
    for (const auto& picture : pictures) {
      built.item(LumoPagesItemBuilder(id)
                     .title("Item " + std::to_string(id))
                     .info("About item " + std::to_string(id))
                     .set("defaultOrder", id)
                     .images({picture})
                     .at(kEverywhere));
      ++id;
    }
  }
  LumoPagesSectionBuilder classifieds(const std::vector<std::string>& pictures) {
    auto built = section(kPictureSale);
    addItems(built, pictures);
    return built;
  }
  LumoPagesSectionBuilder magazine(const std::vector<std::string>& pictures) {
    auto built = section(kPictureNews);
    addItems(built, pictures);
    return built;
  }

  std::shared_ptr<LumoPagesClassifiedsViewController> openClassifieds() {
    return open(std::make_shared<LumoPagesClassifiedsViewController>(kPictureSale, nullptr));
  }

  // Requests for pictures so far, by path.
  std::map<std::string, size_t> pictureRequests() {
    std::map<std::string, size_t> counts;
    for (const auto& path : server_.paths()) {
      if (path.rfind(test::ImageRoute::kPrefix, 0) == 0) ++counts[path];
    }
    return counts;
  }

  // Types at the end of the search bar's text, a character at a time; each
  // one redraws the list.
  void type(const std::string& text) {
    Error error;
    ASSERT_TRUE(driver().type(text, &error)) << error.message;
    drain();
  }

  // The picture at `path` is answered only once releasePictures() is called.
  void holdPicture(const std::string& path) {
    auto released = held_.emplace_back().get_future().share();
    server_.server().route(path, [released](const test::LoopbackServer::Request& request) {
      released.wait();
      return test::ImageRoute().reply(request.path);
    });
  }
  // Every picture whose name starts with "held" is answered only once
  // releasePictures() is called, whatever size it is asked at.
  void holdPicturesNamedHeld() {
    auto released = held_.emplace_back().get_future().share();
    server_.server().route(std::string(test::ImageRoute::kPrefix) + "*",
                           [released](const test::LoopbackServer::Request& request) {
                             if (request.path.find("/held") != std::string::npos) released.wait();
                             return test::ImageRoute().reply(request.path);
                           });
  }
  void releasePictures() {
    for (auto& promise : held_) promise.set_value();
    held_.clear();
  }

 private:
  std::vector<std::promise<void>> held_;
};

// Three pictures in sight and a memory that holds one of them: the rows keep
// the pictures they were handed, so redrawing them reads nothing from disk
// and asks nothing of the server.
TEST_F(LumoPagesListPicturesTest, RedrawnRowsKeepTheirPicturesWithoutReadingThemAgain) {
  const size_t one = test::PngWriter::png(200, 150).size();
  ImageCache::Limits limits;
  limits.memoryBytes = one + one / 2;
  auto cache = ImageCache::create(ImageCache::defaultFolder(), nullptr, limits);
  ImageCache::install(cache);
  storeFeed({}, {classifieds({"red", "green", "blue"})});
  auto screen = openClassifieds();
  const auto showsEvery = [&] {
    const std::string shown = text();
    for (const std::string name : {"red", "green", "blue"}) {
      if (shown.find("(picture " + name + ".jpg)") == std::string::npos) return false;
    }
    return true;
  };
  ASSERT_TRUE(showsEvery()) << text();
  const size_t reads = cache->diskReads();
  const auto requests = pictureRequests();
  tap("Find");
  type("item");
  EXPECT_TRUE(showsEvery()) << text();
  EXPECT_EQ(cache->diskReads(), reads);
  EXPECT_EQ(pictureRequests(), requests);
}

// Pictures that cannot be had are asked for once per address, however often
// the rows are drawn, until the failure is old enough to try again.
TEST_F(LumoPagesListPicturesTest, APictureThatFailedIsNotAskedForAtEveryRedraw) {
  const std::vector<std::string> missing = {"missing-a", "missing-b", "missing-c", "missing-d"};
  for (const bool isClassifieds : {false, true}) {
    SCOPED_TRACE(isClassifieds ? "classifieds" : "magazine");
    ImageCache::install(nullptr);
    if (isClassifieds) {
      storeFeed({}, {classifieds(missing)});
      openClassifieds();
    } else {
      storeFeed({magazine(missing)});
      open(std::make_shared<LumoPagesViewController>(kPictureNews, nullptr));
    }
    const auto before = pictureRequests();
    ASSERT_FALSE(before.empty());
    tap("Find");
    type("item");
    ASSERT_TRUE(settle(*std::dynamic_pointer_cast<LumoPagesViewController>(stack_->topViewController())));
    EXPECT_EQ(pictureRequests(), before);

    advance(ImageCache::kDefaultFailureMemorySeconds);
    type(" ");  // one more redraw, now that the failures may be tried again
    ASSERT_TRUE(settle(*std::dynamic_pointer_cast<LumoPagesViewController>(stack_->topViewController())));
    const auto after = pictureRequests();
    size_t askedAgain = 0;
    for (const auto& [path, count] : after) askedAgain += count > before.at(path);
    EXPECT_GT(askedAgain, 0u);
    stack_->pop(false);
    drain();
  }
}

// A picture still on its way when the list is drawn again (a keystroke in
// the search bar redraws every row in sight) is not asked for again: the
// row's new ask waits for the request already made.
TEST_F(LumoPagesListPicturesTest, APictureStillArrivingIsAskedForOnceHoweverOftenItsRowIsDrawn) {
  holdPicturesNamedHeld();
  storeFeed({magazine({"held-harbour"})});
  open(std::make_shared<LumoPagesViewController>(kPictureNews, nullptr), Await::FeedOnly);
  ASSERT_TRUE(waitFor([&] { return pictureRequests().size() == 1; }));
  tap("Find");
  for (const char* typed : {"i", "t", "e", "m", " "}) type(typed);
  releasePictures();
  ASSERT_TRUE(waitFor([&] { return text().find("(picture held-harbour.jpg)") != std::string::npos; })) << text();
  ASSERT_TRUE(waitFor([] { return ImageCache::shared()->downloadsInProgress() == 0; }));
  // The first request reached the server before the typing began; any other
  // made since and not dropped at once would be there too.
  const auto requests = pictureRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.begin()->second, 1u) << requests.begin()->first;
}

// A picture that arrives after its list was left (popped, or covered by an
// item's pages) draws nothing on the old table; a list shown again finds it.
TEST_F(LumoPagesListPicturesTest, APictureThatArrivesWhenItsListIsGoneDrawsNothing) {
  for (const bool popped : {true, false}) {
    SCOPED_TRACE(popped ? "popped" : "item opened");
    const std::string picture = popped ? "late-popped" : "late-opened";
    const std::string path = "/images/200x150/" + picture + ".jpg";
    holdPicture(path);
    storeFeed({}, {classifieds({picture})});
    auto screen = std::make_shared<LumoPagesClassifiedsViewController>(kPictureSale, nullptr);
    stack_->push(screen, false);
    ASSERT_TRUE(waitFor([&] {
      return screen->lumoPagesController()->getDownloadsInProgress() == 0 && server_.requestsTo(path).size() == 1;
    }));
    const std::shared_ptr<TableView> table = screen->lumoPagesTableView();
    const size_t updates = table->updates().size();
    const size_t lines = logLines().size();
    if (popped) {
      stack_->pop(false);
      screen.reset();
    } else {
      tap("Item 1");
      ASSERT_TRUE(std::dynamic_pointer_cast<LumoPagesClassifiedsDetailViewController>(stack_->topViewController()));
    }
    drain();
    releasePictures();
    ASSERT_TRUE(waitFor([&] { return ImageCache::shared()->downloadsInProgress() == 0; }));
    drain();
    for (size_t i = updates; i < table->updates().size(); ++i) {
      EXPECT_NE(table->updates()[i].kind, TableView::Update::Kind::ReloadRows);
    }
    for (size_t i = lines; i < logLines().size(); ++i) {
      EXPECT_EQ(logLines()[i].find("A table's rows disagree"), std::string::npos) << logLines()[i];
    }
    if (!popped) {
      stack_->pop(false);
      drain();
      EXPECT_NE(text().find("(picture " + picture + ".jpg)"), std::string::npos) << text();
      stack_->pop(false);
      drain();
    }
  }
}

}  // namespace
}  // namespace kestrova
