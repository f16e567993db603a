#pragma once

#include "ads/TrackerDatabase.h"
#include "engine/ListingDB.h"
#include "feedscreens/LumoPagesTableViewCell.h"
#include "feedscreens/LumoPagesViewController.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/foundation/SqliteConnection.h"
#include "platform/foundation/SqliteStatement.h"
#include "platform/services/ImageCache.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TextScreen.h"
#include "testkit/ImageRoute.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LumoPagesFeedServer.h"
#include "testkit/LumoPagesStoredFeed.h"
#include "testkit/ShellScreenTest.h"

#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::test {

// Fixture of the feed's list screens: the shell's screen fixture with a
// fresh tracker store, a feed server on the product web host role that also
// serves pictures (ImageRoute), and a front stack under a plain home screen
// onto which a test opens the list it drives. Section replies can be held
// back until the test lets them go.
class FeedScreenTest : public ShellScreenTest {
 protected:
  using Texts = std::vector<std::string>;
  static constexpr const char* kEverywhere = "L00000000";

  void SetUp() override {
    ShellScreenTest::SetUp();
    server_.server().serveRole(ServerRole::ProductWebHost);  // the set-up read the configuration afresh
    TrackerDatabase::install(TrackerDatabase::create());
    ImageRoute().attach(server_.server());
    stack_ = show(std::make_shared<ViewController>());
  }

  void TearDown() override {
    releaseParsing();
    releaseHeldReplies();
    stack_.reset();
    TrackerDatabase::install(nullptr);
    ShellScreenTest::TearDown();
  }

  // A section with the server's picture template, as the feed writes one.
  LumoPagesSectionBuilder section(const std::string& name) {
    LumoPagesSectionBuilder built(name);
    built.imageUrl(1, ImageRoute::urlTemplate(server_.server()));
    return built;
  }
  // Stores a header naming the sections (magazine, classifieds or
  // notifications by the list they come in) and serves and stores each section.
  void storeFeed(const std::vector<LumoPagesSectionBuilder>& magazines,
                 const std::vector<LumoPagesSectionBuilder>& classifieds = {},
                 const std::vector<LumoPagesSectionBuilder>& notifications = {}) {
    LumoPagesHeaderBuilder header;
    for (const auto& [list, type] : {std::pair{&magazines, 1}, std::pair{&classifieds, 2}, std::pair{&notifications, 3}}) {
      for (const auto& built : *list) {
        const std::string name = built.document()["data"]["sectionName"].get<std::string>();
        if (type == 2) {
          header.classifieds(name, server_.sectionURL(name));
        } else if (type == 3) {
          header.notifications(name, server_.sectionURL(name));
        } else {
          header.magazine(name, server_.sectionURL(name));
        }
        LumoPagesStoredFeed::storeSection(name, built);
        server_.answerSection(name, LumoPagesFeedServer::ok(built.text()));
      }
    }
    LumoPagesStoredFeed::storeHeader(header);
  }
  // Replies to the section wait until releaseHeldReplies().
  void holdSectionReplies(const std::string& name, const LumoPagesSectionBuilder& built) {
    auto released = released_.get_future().share();
    const std::string body = built.text();
    server_.server().route(LumoPagesFeedServer::sectionPath(name), [released, body](const LoopbackServer::Request&) {
      released.wait();
      return LumoPagesFeedServer::ok(body);
    });
  }
  void releaseHeldReplies() {
    if (!releasedOnce_) released_.set_value();
    releasedOnce_ = true;
  }
  // Nothing handed to the parse queue after this runs until releaseParsing().
  void holdParsing() {
    releaseParsing();
    parsing_ = std::promise<void>();
    auto parsing = parsing_.get_future().share();
    ParseQueue::shared().addOperation([parsing](const Operation&) { parsing.wait(); });
    parsingHeld_ = true;
  }
  void releaseParsing() {
    if (parsingHeld_) parsing_.set_value();
    parsingHeld_ = false;
  }

  // What opening a screen waits for: its feed (downloads and the parsing
  // they start) and the pictures its rows ask for, or its feed alone, for a
  // test that holds a picture back.
  enum class Await { FeedAndPictures, FeedOnly };

  // Pushes the screen onto the front stack and waits until what it needs is in.
  template <typename Screen>
  std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen, Await await = Await::FeedAndPictures) {
    stack_->push(screen, false);
    drain();
    EXPECT_TRUE(settle(*screen, await)) << "the screen's feed or pictures never came in";
    return screen;
  }
  // Waits for the screen's downloads, the parsing they start and (unless
  // told otherwise) the pictures the rebuilt rows ask for.
  bool settle(const LumoPagesViewController& screen, Await await = Await::FeedAndPictures) {
    const auto quiet = [&] {
      const auto& controller = screen.lumoPagesController();
      return (!controller || (controller->getDownloadsInProgress() == 0 && controller->getReadsInProgress() == 0)) &&
             (await == Await::FeedOnly || ImageCache::shared()->downloadsInProgress() == 0);
    };
    for (int round = 0; round < 10; ++round) {
      if (!waitFor(quiet)) return false;
      settleParsing();
      if (quiet()) return true;
    }
    return false;
  }

  // A location on disk, opened.
  std::shared_ptr<ListingDB> location(const std::string& name, const std::string& displayName) {
    const auto folder = root() / "locations" / name;
    LocationBuilder::generated(5, 1).name(name).displayName(displayName).build(folder);
    return std::shared_ptr<ListingDB>(ListingDB::open(folder));
  }

  std::string text() { return TextScreen(window()).render(); }
  // A person's actions on the screen, by what it shows.
  ScreenDriver driver() { return ScreenDriver(window()); }
  void tap(const std::string& title) {
    Error error;
    EXPECT_TRUE(driver().tap(title, &error)) << error.message;
  }
  // The titles of the magazine rows now in sight, top to bottom.
  static Texts shownTitles(LumoPagesViewController& screen) {
    Texts titles;
    auto& table = *screen.lumoPagesTableView();
    auto rows = table.indexPathsForVisibleRows();
    std::sort(rows.begin(), rows.end());
    for (const auto& row : rows) {
      if (auto cell = std::dynamic_pointer_cast<LumoPagesTableViewCell>(table.cellForRow(row))) {
        titles.push_back(cell->titleLabel()->text());
      }
    }
    return titles;
  }

  // Rows of a tracker table: "ACTION|DATABASE_NAME" for QUILLARY_TRACKER,
  // "LUMOPAGESID|ACTION|TIME" for the feed's.
  static Texts trackerRows(const std::string& table) {
    Texts rows;
    SqliteConnection db(TrackerDatabase::sharedTracker()->databasePath());
    const bool events = table == "QUILLARY_TRACKER";
    SqliteStatement select(db, events ? "SELECT ACTION, DATABASE_NAME FROM QUILLARY_TRACKER ORDER BY ID"
                                      : "SELECT LUMOPAGESID, ACTION, TIME FROM " + table + " ORDER BY ID");
    while (select.step()) {
      if (events) {
        rows.push_back(std::string(select.columnText(0).value_or("")) + "|" +
                       std::string(select.columnText(1).value_or("")));
      } else {
        rows.push_back(std::to_string(select.columnInt(0)) + "|" + std::string(select.columnText(1).value_or("")) +
                       "|" + std::to_string(select.columnInt64(2)));
      }
    }
    return rows;
  }

  LumoPagesFeedServer server_;
  std::shared_ptr<NavigationController> stack_;

 private:
  std::promise<void> released_;
  bool releasedOnce_ = false;
  std::promise<void> parsing_;
  bool parsingHeld_ = false;
};

}  // namespace kestrova::test
