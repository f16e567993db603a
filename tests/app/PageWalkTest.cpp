#include "engine/ContactsDBController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextWrap.h"
#include "tests/app/DemoHomeFixture.h"
#include "tests/app/FrameReading.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationDownloadServer.h"
#include "testkit/LumoPagesFeedFolder.h"
#include "testkit/Sanitized.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;
using test::controlKeys;
using test::frameLines;
using test::readRows;
using test::showsRow;
using test::wentBackTo;
using test::wordsOf;

// A screen of the application, how a person reaches it from home, what it
// shows once there and, scrolled through, once its pictures have come (each
// picture changes how the lines beside it wrap).
struct WalkedScreen {
  std::string name;
  std::string steps;
  std::string shows;
  std::vector<std::string> showsWhole;
};

void PrintTo(const std::tuple<WalkedScreen, TerminalSize::Size>& walked, std::ostream* out) {
  const auto& [screen, window] = walked;
  *out << screen.name << " at " << window.columns << " x " << window.rows;
}

// One of each kind: a list of rows with buttons and an advert (a listing's
// detail), a page whose paragraph is taller than any window (a notice), a
// form in a scroll view, a page of text and links (About) and a feed item's
// pages (a classified).
const WalkedScreen kWalkedScreens[] = {
    {"Listing", "tap \"White Pages\"\nrow 0\n", "== Detail ==", {}},
    {"Notice", "tap \"Notifications\"\nwait \"Road works\"\ntap \"Summer sale\"\n", "word300", {}},
    {"Correction", "tap \"White Pages\"\nrow 0\ntap \"Correction\"\n", "Correct Listing", {}},
    {"About", "menu\nscroll down\ntap \"About\"\n", "== About ==", {}},
    {"Classified", "tap \"Classifieds\"\nwait \"(picture bike.jpg)\"\ntap \"Mountain bike, 21 gears\"\n",
     "== For Sale Detail ==", {"bike-icon.png)", "(picture bike.jpg)"}},
};

// Under a sanitizer, for the memory faults a walk runs into, the smallest
// and the usual window.
const std::vector<TerminalSize::Size> kWalkWindows =
    test::kSanitized ? std::vector<TerminalSize::Size>{{20, 6}, {80, 24}}
                     : std::vector<TerminalSize::Size>{{20, 6}, {24, 7}, {30, 8}, {37, 9}, {80, 24}};

// What the arrows did before a page walk starts: nothing, or a walk over the
// screen, which leaves its lists and pages scrolled and the cursor's place
// remembered.
struct ArrowWalk {
  const char* name;
  std::vector<Key> keys;
};

std::vector<Key> pressed(Key first, Key then, int times) {
  std::vector<Key> keys{first};
  keys.insert(keys.end(), static_cast<size_t>(times), then);
  return keys;
}

const ArrowWalk kArrowWalks[] = {
    {"at once", {}},
    {"after End and Up 30 times", pressed(Key::End, Key::Up, 30)},
    {"after Home and Down 30 times", pressed(Key::Home, Key::Down, 30)},
};

// Page keys and Down in every window from 20 x 6 up, over the real
// composition root with a generated Demo Town and the demo feed, whose first
// notice has paragraphs of 300 and 200 words.
class PageWalkTest : public test::DemoHomeFixture,
                     public ::testing::WithParamInterface<std::tuple<WalkedScreen, TerminalSize::Size>> {
 protected:
  void SetUp() override {
    DemoHomeFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(launchDemoHome());
  }

  // What a window of that size draws of a text, as the terminal does.
  static size_t longestText(TerminalSize::Size size) {
    return std::max<size_t>(static_cast<size_t>(size.columns * size.rows) * 4, 4096);
  }

  // Every line the screen draws, as the window wraps it (the title bar
  // left out: a small window cuts it), each of its lists and scroll views
  // scrolled from its start to its end a little at a time; and every
  // control it draws.
  void readWholeScreen(TerminalSize::Size size) {
    ScreenDriver drawer(window());
    drawer.setLongestText(longestText(size));
    rows.clear();
    wholeText.clear();
    controls.clear();
    const auto take = [&] {
      const auto lines = frameLines(drawer.draw());
      for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const auto text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (text == "... more above" || text == "... more below") continue;
        wholeText += line + "\n";
        for (auto& row : TextWrap::wrap(line, size.columns)) {
          if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
        }
      }
      for (const auto& key : controlKeys(drawer.targets())) {
        if (std::find(controls.begin(), controls.end(), key) == controls.end()) controls.push_back(key);
      }
    };
    drawer.draw();
    std::vector<std::shared_ptr<ScrollView>> scrollers;
    for (const auto& target : drawer.targets()) {
      auto scroller = target.scroller.lock();
      if (scroller && std::find(scrollers.begin(), scrollers.end(), scroller) == scrollers.end()) {
        scrollers.push_back(scroller);
      }
    }
    take();
    while (drawer.scroll(1, 0.25f)) take();
    drawer.scrollToEnd(-1);
    for (const auto& scroller : scrollers) {
      while (drawer.scroll(*scroller, 1, 0.25f)) take();
      drawer.scrollToEnd(*scroller, -1);
    }
  }

  // The control under the terminal's cursor; "" when it is on none.
  std::string underCursor() const {
    const auto keys = controlKeys(driver->targets());
    const int at = driver->cursor();
    return at >= 0 && static_cast<size_t>(at) < keys.size() ? keys[static_cast<size_t>(at)] : "";
  }
  int orderOf(const std::string& control) const {
    const auto at = std::find(downOrder.begin(), downOrder.end(), control);
    return at == downOrder.end() ? -1 : static_cast<int>(at - downOrder.begin());
  }

  // Down from Home until nothing moves: the controls it stood on, in
  // order, each one it had not (on the way the cursor may be on none while
  // the window shows what lies between two controls).
  void walkDown() {
    driver->handle({Key::Home, ""});
    downOrder = {underCursor()};
    std::string frame = driver->frame();
    for (int press = 0; press < 400; ++press) {
      driver->handle({Key::Down, ""});
      const std::string now = underCursor();
      if (driver->frame() == frame) break;
      frame = driver->frame();
      if (now.empty() || now == downOrder.back()) continue;
      ASSERT_EQ(orderOf(now), -1) << "Down went back to " << now << "\n" << frame;
      downOrder.push_back(now);
    }
  }

  // What a page walk showed: each frame, and the control under the cursor
  // in each ("" on none).
  struct PageWalk {
    std::string name;
    bool down = true;
    std::vector<std::string> frames;
    std::vector<std::string> cursors;
  };

  // Page Down (Page Up) from Home (End), after `before`, until the frame
  // stays: each press changes the frame to one not shown before, which
  // shows no row again that an earlier window showed and the last one did
  // not, and the walk ends at the screen's end (start); every row of the
  // screen is in some frame.
  PageWalk walkPages(Key key, const ArrowWalk& before) {
    PageWalk walk{before.name, key == Key::PageDown, {}, {}};
    SCOPED_TRACE(testing::Message() << (walk.down ? "Page Down " : "Page Up ") << walk.name);
    for (const Key pressed : before.keys) driver->handle({pressed, ""});
    driver->handle({walk.down ? Key::Home : Key::End, ""});
    std::vector<std::string>& frames = walk.frames;
    frames.push_back(driver->frame());
    walk.cursors.push_back(underCursor());
    const int most = static_cast<int>(rows.size()) + 10;
    // The rows the windows before the last one showed.
    std::set<std::string> passed;
    for (int press = 0; press < most; ++press) {
      driver->handle({key, ""});
      const std::string frame = driver->frame();
      if (frame == frames.back()) break;
      EXPECT_EQ(std::find(frames.begin(), frames.end(), frame), frames.end())
          << "press " << press + 1 << " went back to\n" << frame;
      EXPECT_EQ(wentBackTo(frames.back(), frame, passed, walk.down), "")
          << "press " << press + 1 << " went back\nfrom\n" << frames.back() << "\nto\n" << frame;
      for (const auto& row : readRows(frames.back())) passed.insert(row);
      frames.push_back(frame);
      walk.cursors.push_back(underCursor());
    }
    EXPECT_NE(frames.size(), static_cast<size_t>(most) + 1) << "the walk does not end\n" << frames.back();
    // It ends at the screen's end (start): it shows the last (first) row
    // End (Home) shows.
    driver->handle({walk.down ? Key::End : Key::Home, ""});
    const auto ends = readRows(driver->frame());
    const std::string& edgeRow = walk.down ? ends.back() : rows.front();
    EXPECT_TRUE(showsRow(wordsOf(frames.back()), wordsOf(edgeRow))) << "the walk stopped before the end\n"
                                                                     << frames.back() << "\n" << driver->frame();
    std::vector<std::vector<std::string>> shown;
    for (const auto& frame : frames) shown.push_back(wordsOf(frame));
    std::vector<std::string> unseen;
    for (const auto& row : rows) {
      const auto words = wordsOf(row);
      const bool seen = std::any_of(shown.begin(), shown.end(), [&words](const auto& frame) { return showsRow(frame, words); });
      if (!seen) unseen.push_back(row);
    }
    std::string walked;
    for (const auto& frame : frames) walked += frame + "\n----\n";
    EXPECT_TRUE(unseen.empty()) << unseen.size() << " of " << rows.size() << " rows never shown, the first:\n"
                                << unseen.front() << "\nframes:\n" << walked;
    return walk;
  }

  // Each press of a page walk moved the cursor forward, in the order Down
  // takes, or left it; on no control, it is before (after) every control.
  void expectCursorForward(const PageWalk& walk) const {
    SCOPED_TRACE(testing::Message() << (walk.down ? "Page Down " : "Page Up ") << walk.name);
    const auto& first = walk.cursors.front();
    int order = first.empty() ? (walk.down ? -1 : static_cast<int>(downOrder.size())) : orderOf(first);
    for (size_t press = 1; press < walk.cursors.size(); ++press) {
      if (walk.cursors[press].empty()) continue;
      const int now = orderOf(walk.cursors[press]);
      EXPECT_TRUE(walk.down ? now >= order : now <= order)
          << "press " << press << " moved the cursor back\nfrom\n" << walk.frames[press - 1] << "\nto\n" << walk.frames[press];
      order = now;
    }
  }

  TerminalSize::Size size;
  std::vector<std::string> rows;
  std::string wholeText;
  std::vector<std::string> controls;
  std::vector<std::string> downOrder;
};

// Each screen freshly opened in a terminal of each size: the page walks
// first (from the screen as it opened, then after walks of the arrows),
// then Down from Home, which gives the order the page walks' cursor must
// keep.
TEST_P(PageWalkTest, PageKeysShowEveryLineForwardAndDownReachesEveryControl) {
  const WalkedScreen& walked = std::get<0>(GetParam());
  size = std::get<1>(GetParam());
  runScript(walked.steps);
  ASSERT_TRUE(waitFor([&] { return drawing().find(walked.shows) != std::string::npos; })) << drawing();
  const auto whole = [this, &walked] {
    readWholeScreen(size);
    return std::all_of(walked.showsWhole.begin(), walked.showsWhole.end(),
                       [this](const std::string& text) { return wholeText.find(text) != std::string::npos; });
  };
  ASSERT_TRUE(waitFor(whole)) << "the pictures never came:\n" << wholeText;
  // The terminal starts at 80 x 24 and is then resized, as a person's is.
  driver = std::make_unique<TerminalDriver>(Application::shared().keyWindow(), out);
  driver->setWindowSize(size);
  std::vector<PageWalk> walks;
  for (const auto& arrows : kArrowWalks) {
    walks.push_back(walkPages(Key::PageDown, arrows));
    walks.push_back(walkPages(Key::PageUp, arrows));
  }
  walkDown();
  for (size_t i = 0; i < controls.size(); ++i) {
    EXPECT_NE(orderOf(controls[i]), -1) << "Down never reaches " << controls[i] << ", at last on\n" << driver->frame();
  }
  for (const auto& walk : walks) expectCursorForward(walk);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfScreen, PageWalkTest,
                         ::testing::Combine(::testing::ValuesIn(kWalkedScreens), ::testing::ValuesIn(kWalkWindows)),
                         [](const ::testing::TestParamInfo<PageWalkTest::ParamType>& info) {
                           const TerminalSize::Size window = std::get<1>(info.param);
                           return std::get<0>(info.param).name + "_" + std::to_string(window.columns) + "x" +
                                  std::to_string(window.rows);
                         });

}  // namespace
}  // namespace kestrova
