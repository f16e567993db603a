#include "engine/ContactsDBController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/app/CompositionRootFixture.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationDownloadServer.h"
#include "testkit/LumoPagesFeedFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;

// A screen, how a person reaches it from home (script steps, then keys in
// the terminal), and what it shows once it is there.
struct IdleScreen {
  std::string name;
  std::string steps;
  std::vector<Key> keys;
  std::string shows;
};

void PrintTo(const IdleScreen& screen, std::ostream* out) { *out << screen.name; }

// Lakeside downloaded from the locations screen and made the open location.
const std::string kToLakeside =
    "tap \"Location\"\ntap \"More Locations....\"\nwait \"Lakeside | [Download]\"\ntap \"Download\"\n"
    "wait \"Switch Locations?\"\ntap \"Yes\"\nback\n";

// Every screen reachable from home and the side menu, over the demo's data:
// Demo Town installed, Lakeside offered by the download service, which also
// serves the demo feed with its pictures.
const IdleScreen kScreens[] = {
    {"Home", "", {}, "#6 8 Classifieds"},
    {"Switch location", "tap \"Location\"\n", {}, "== Switch Location =="},
    {"White Pages", "tap \"White Pages\"\n", {}, "== White Pages - Demo Town =="},
    {"White Pages at their end", "tap \"White Pages\"\n", {Key::End}, "== White Pages - Demo Town =="},
    {"Listing", "tap \"White Pages\"\nrow 0\n", {}, "== Detail =="},
    {"Yellow Pages", "tap \"Yellow Pages\"\n", {}, "== Yellow Pages - Demo Town =="},
    {"Yellow Pages at their end", "tap \"Yellow Pages\"\n", {Key::End}, "== Yellow Pages - Demo Town =="},
    {"Voru Dodev", "tap \"Voru Dodev\"\n", {}, "Voru Dodev"},
    {"Voru Dodev at its end", "tap \"Voru Dodev\"\n", {Key::End}, "Voru Dodev"},
    {"Favorites", "tap \"Favorites\"\n", {}, "== Favorites =="},
    {"Recents", "tap \"Recents\"\n", {}, "Recents"},
    {"Notifications", "tap \"Notifications\"\n", {}, "Road works"},
    {"Notifications at their end", "tap \"Notifications\"\nwait \"Road works\"\n", {Key::End}, "Road works"},
    {"Notice", "tap \"Notifications\"\nwait \"Road works\"\ntap \"Summer sale\"\n", {}, "Notices Detail"},
    {"Classifieds", "tap \"Classifieds\"\n", {}, "(picture"},
    {"Classifieds at their end", "tap \"Classifieds\"\nwait \"(picture\"\n", {Key::End}, "(picture"},
    {"Classified", "tap \"Classifieds\"\nwait \"(picture bike.jpg)\"\ntap \"Mountain bike, 21 gears\"\n", {},
     "== For Sale Detail =="},
    {"Menu", "menu\n", {}, "More Locations...."},
    {"Locations", "menu\ntap \"More Locations....\"\n", {}, "Lakeside | [Download]"},
    {"Log in", "menu\ntap \"Log In/Register\"\n", {}, "== Login =="},
    {"Lumo Pages", "menu\ntap \"Lumo Pages\"\n", {}, "(picture lanterns.jpg)"},
    {"Lumo Pages at their end", "menu\ntap \"Lumo Pages\"\nwait \"(picture lanterns.jpg)\"\n", {Key::End},
     "== Demo Town Lumo Pages =="},
    {"Photo viewer", "menu\ntap \"Lumo Pages\"\nwait \"(picture lanterns.jpg)\"\nrow 0\n", {},
     "(picture lanterns.jpg 750x"},
    {"Search", "menu\ntap \"Search\"\n", {}, "Search"},
    {"Add listing", "menu\ntap \"Add Listing\"\n", {}, "Listing"},
    {"Register business", "menu\ntap \"Register Business\"\n", {}, "(The page could not be loaded"},
    {"Submit classified", "menu\ntap \"Submit Classified\"\n", {}, "(The page could not be loaded"},
    {"Share", "menu\ntap \"Share Quillary\"\n", {}, "1)"},
    {"Feedback", "menu\ntap \"Send Feedback\"\n", {}, "Feedback"},
    {"Tips", "menu\ntap \"Tips\"\n", {}, "Tip"},
    {"Settings", "menu\nscroll down\ntap \"Settings\"\n", {}, "== Settings =="},
    {"Disclosure", "menu\nscroll down\ntap \"Disclosure\"\n", {}, "Disclosure"},
    {"About", "menu\nscroll down\ntap \"About\"\n", {}, "== About =="},
    // A downloaded location's lists: its Lumo Pages at their start draw no
    // picture's row out of sight, at their end they do.
    {"Lakeside's White Pages at their end", kToLakeside + "tap \"White Pages\"\n", {Key::End},
     "== White Pages - Lakeside =="},
    {"Lakeside's Lumo Pages", kToLakeside + "menu\ntap \"Lumo Pages\"\n", {}, "(picture lanterns.jpg)"},
    {"Lakeside's Lumo Pages at their end", kToLakeside + "menu\ntap \"Lumo Pages\"\nwait \"(picture lanterns.jpg)\"\n",
     {Key::End}, "== Lakeside Lumo Pages =="},
};

// A screen left alone in the terminal draws nothing and leaves its loop
// nothing to do, so the loop waits in poll. No time is measured: the loop's
// turns and the frames it writes are counted.
class IdleScreensTest : public test::CompositionRootFixture, public ::testing::WithParamInterface<IdleScreen> {
 protected:
  // Turns that a screen may take to settle: its replies, their pictures, a
  // timer or two.
  static constexpr int kMostTurns = 50;
  // Timers due within this are part of settling, and one that keeps coming
  // back as soon is a screen that never rests; a later one is a change of
  // its own (an advert's rotation, the photo viewer's controls hiding).
  static constexpr TimeInterval kSoonSeconds = 1;

  void SetUp() override {
    CompositionRootFixture::SetUp();
    FileLocations::setRoot(home);
    test::LocationBuilder::generated(300, 1)
        .name("demo")
        .displayName("Demo Town")
        .build(ContactsDBController::getFilePath("demo"));
    test::LocationBuilder::generated(300, 2)
        .name("lakeside")
        .displayName("Lakeside")
        .build(root() / "offered" / "lakeside");
    test::LumoPagesFeedFolder::write(root() / "feed", {"demo", "lakeside"}, static_cast<int64_t>(clock().now()));
    service = std::make_unique<test::LocationDownloadServer>(root() / "offered");
    ASSERT_TRUE(test::LumoPagesFeedFolder::attach(service->server(), root() / "feed"));
    writeServersFor(service->server());
    launchToHome();
    driver = std::make_unique<TerminalDriver>(Application::shared().keyWindow(), out);
    driver->setWindowSize({80, 24});
  }
  void TearDown() override {
    driver.reset();
    CompositionRootFixture::TearDown();
    service.reset();
  }

  std::string screen() { return ScreenDriver(Application::shared().keyWindow()).draw(); }
  // The frames written, each as it was written.
  std::vector<std::string> frames() const {
    const std::string written = out.str();
    std::vector<std::string> all;
    for (size_t at = written.find(kClear); at != std::string::npos;) {
      const size_t next = written.find(kClear, at + 1);
      all.push_back(written.substr(at, next == std::string::npos ? std::string::npos : next - at));
      at = next;
    }
    return all;
  }

  // Turns of the terminal's loop, as when the screen is left alone: while
  // work is due, and with the clock moved on to each timer due soon. True
  // once a turn taken with nothing due wrote no frame and left nothing due,
  // so the loop would wait in poll.
  bool settle() {
    for (int turn = 0; turn < kMostTurns; ++turn) {
      bool due = loop().hasWorkDue();
      if (!due) {
        if (const auto next = loop().nextTimerDue(); next && *next - clock().now() <= kSoonSeconds) {
          clock().set(std::max(*next, clock().now()));
          due = true;
        }
      }
      const size_t before = frames().size();
      driver->turn();
      if (!due && frames().size() == before && !loop().hasWorkDue()) return true;
    }
    return false;
  }

  static constexpr const char* kClear = "\x1b[H\x1b[2J";
  std::unique_ptr<test::LocationDownloadServer> service;
  std::ostringstream out;
  std::unique_ptr<TerminalDriver> driver;
};

TEST_P(IdleScreensTest, ALeftAloneScreenDrawsNothingAndLeavesTheLoopNothingToDo) {
  const IdleScreen& idle = GetParam();
  ASSERT_TRUE(waitFor([this] { return screen().find("#6 8 Classifieds") != std::string::npos; })) << screen();
  runScript(idle.steps);
  for (Key key : idle.keys) driver->handle({key, ""});
  ASSERT_TRUE(waitFor([&] { return screen().find(idle.shows) != std::string::npos; })) << screen();

  EXPECT_TRUE(settle()) << idle.name << ": the loop still has work after " << kMostTurns << " turns\n"
                        << driver->frame();
  // A frame is written only when it differs from the one on the window.
  const auto written = frames();
  for (size_t i = 1; i < written.size(); ++i) {
    EXPECT_NE(written[i], written[i - 1]) << idle.name << ": frame " << i << " written twice\n" << written[i];
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, IdleScreensTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<IdleScreen>& info) {
                           std::string name = info.param.name;
                           std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                           return name;
                         });

}  // namespace
}  // namespace kestrova
