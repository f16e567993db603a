#include "platform/foundation/Error.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextScreen.h"
#include "tests/app/DemoHomeFixture.h"
#include "tests/app/FrameReading.h"
#include "testkit/Sanitized.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

// Where the application's screens scroll their lists themselves, shown in a
// terminal: the first window a screen shows has its list where the screen's
// own scroll put it, in any window, whether the screen was opened fresh,
// opened right after the window shrank, or gone back to. The rows a scroll
// puts at the top are read from the `screen` command's drawing of the same
// scroll made by a script (no terminal has fitted the screen to a window
// then), over the real composition root and a generated Demo Town of 300
// listings.

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;
using test::framed;
using test::sizeName;

// How the scroll places its row in the list's part of the window.
enum class Placed {
  Top,     // the row at the top
  Branch,  // a category opened: its row, as much of its branch under it as fits
};

// A scroll a screen makes: `setUp` (script steps from Home, back at Home)
// leaves it something to scroll to; `reference` (script steps from Home)
// makes the same scroll in script mode, whose drawing at its `screen` step
// shows at its list's top the row the scroll puts there (empty: `anchor`
// names it), and goes
// back home with a state the terminal's steps start from; `before` leads
// from Home to the screen before, where Enter on `opener` opens the screen;
// `keys` (Enter on a control's label, or "/text" typed into the search bar)
// then make the scroll where it follows a key. Gone back to: Enter on
// `above` opens a screen over it, Escape comes back.
struct ScreenScroll {
  std::string name;
  std::string setUp;
  std::string reference;
  std::string before;
  std::string opener;
  std::vector<std::string> keys;
  Placed placed = Placed::Top;
  std::string anchor;
  std::string above;
  // Opened, the screen scrolls nothing (its list at its start); it scrolls
  // only when gone back to.
  bool scrollsOnlyBack = false;
};

const std::string kViewRow40 = "tap \"White Pages\"\nrow 40\nback\nback\n";

// The generated town's listing row 40 is an auto repair shop; its detail's
// Categories row leads to the Yellow Pages branch of that category, longer
// than most windows' lists.
const ScreenScroll kScrolls[] = {
    {"WhitePagesOnTheListingLastViewed", kViewRow40, "tap \"White Pages\"\nscreen\nback\n", "", "White Pages", {},
     Placed::Top, "", "Summit Auto Repair"},
    {"DetailsCategoryOpensItsBranch", "", "", "tap \"White Pages\"\nrow 40\n", "Categories", {}, Placed::Branch,
     "Auto Repair", "Pioneer Auto Repair"},
    {"YellowPagesPushedOnTheRememberedCategory", kViewRow40, "", "tap \"Recents\"\nrow 0\n", "Categories", {},
     Placed::Branch, "Auto Repair", "Pioneer Auto Repair"},
    {"VoruDodevBackOnTheLastListingShown", "", "tap \"Voru Dodev\"\nrow 0\nscreen\nback\nback\n", "tap \"Voru Dodev\"\n",
     "Commercial", {}, Placed::Top, "", "Keystone Law Office", true},
    {"PhoneNumberJump", "", "tap \"White Pages\"\ntap \"Phone\"\ntype \"303\"\nscreen\nback\n", "", "White Pages",
     {"Phone", "/303"}, Placed::Top, "", "Blue Sky Insurance"},
    {"SortTabScrollsToTheTop", kViewRow40,
     "tap \"White Pages\"\ntap \"Street\"\nscreen\ntap \"Name\"\nrow 40\nback\nback\n", "", "White Pages", {"Street"},
     Placed::Top, "", "Summit Auto Repair"},
};

enum class Way { Fresh, AfterShrink, GoneBack };

struct ScrollCase {
  const ScreenScroll* scroll;
  TerminalSize::Size window;
  Way way;
};

std::string wayName(Way way) {
  return way == Way::Fresh ? "Fresh" : way == Way::AfterShrink ? "AfterShrink" : "GoneBack";
}

void PrintTo(const ScrollCase& c, std::ostream* out) {
  *out << c.scroll->name << " " << wayName(c.way) << " at " << sizeName(c.window);
}

std::vector<ScrollCase> scrollCases() {
  // A sanitizer's build runs a key some fifteen times slower: there one
  // window, for the memory faults.
  const std::vector<TerminalSize::Size> windows =
      test::kSanitized ? std::vector<TerminalSize::Size>{{37, 9}}
                       : std::vector<TerminalSize::Size>{{80, 24}, {80, 14}, {37, 9}, {20, 6}};
  std::vector<ScrollCase> cases;
  for (const auto& scroll : kScrolls) {
    for (const auto& window : windows) {
      for (const Way way : {Way::Fresh, Way::AfterShrink, Way::GoneBack}) cases.push_back({&scroll, window, way});
    }
  }
  return cases;
}

// Whether `label` starts with `text`'s words.
bool startsWith(const std::string& label, const std::string& text) {
  const auto words = test::wordsOf(text);
  const auto all = test::wordsOf(label);
  return all.size() >= words.size() && std::equal(words.begin(), words.end(), all.begin());
}

class ScreenScrollsTest : public test::DemoHomeFixture, public ::testing::WithParamInterface<ScrollCase> {
 protected:
  void SetUp() override {
    DemoHomeFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(launchDemoHome());
  }

  // The reference's scroll in script mode: the first row of the last list
  // that the drawing at its `screen` step shows.
  std::string referenceRow(const std::string& steps) {
    std::string first;
    std::string shown;
    std::istringstream lines(steps);
    for (std::string line; std::getline(lines, line);) {
      if (line == "screen") {
        ScreenDriver drawer(window());
        shown = drawer.draw();
        const auto starts = test::listStarts(drawer.targets());
        if (!starts.empty()) first = starts.back();
      }
      runScript(line + "\n");
    }
    EXPECT_FALSE(first.empty()) << "the reference shows no list:\n" << shown;
    return first;
  }

  std::string frame() {
    std::string drawn = settledFrame();
    walked += framed(drawn);
    return drawn;
  }
  void press(Key key, const std::string& text = "") {
    driver->handle({key, text});
    frame();
  }
  // End, then Up (a bar under a long list), or Home, then Down, until Enter
  // would press a control whose label (or one of a row's parts) starts with `label`.
  bool cursorTo(const std::string& label) {
    const auto on = [&] {
      const auto target = pressed();
      return target && (startsWith(target->label, label) || target->label.find("| " + label) != std::string::npos);
    };
    for (const Key way : {Key::Up, Key::Down}) {
      press(way == Key::Down ? Key::Home : Key::End);
      for (int step = 0; step < (way == Key::Down ? 600 : 40) && !on(); ++step) press(way);
      if (on()) return true;
    }
    return false;
  }
  void typeKeys(const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
      if (key.rfind("/", 0) == 0) {
        press(Key::Character, "/");
        press(Key::Character, key.substr(1));
      } else {
        ASSERT_TRUE(cursorTo(key)) << "Down never comes to " << key << "\n" << walked;
        press(Key::Enter);
      }
    }
  }

  // The screen opened the case's way, its scroll made.
  void reach(const ScreenScroll& scroll, TerminalSize::Size size, Way way) {
    runScript(scroll.before);
    driver = std::make_unique<TerminalDriver>(window(), out);
    driver->setWindowSize(way == Way::AfterShrink ? TerminalSize::Size{100, 50} : size);
    frame();
    ASSERT_TRUE(cursorTo(scroll.opener)) << "Down never comes to " << scroll.opener << "\n" << walked;
    if (way == Way::AfterShrink) driver->setWindowSize(size);
    press(Key::Enter);
    if (way == Way::GoneBack) {
      ASSERT_TRUE(cursorTo(scroll.above)) << "Down never comes to " << scroll.above << "\n" << walked;
      press(Key::Enter);
      press(Key::Escape);
    }
    ASSERT_NO_FATAL_FAILURE(typeKeys(scroll.keys));
  }

  // The list holding a row that starts with `anchor`, and where in it.
  struct Found {
    std::vector<std::string> rows;
    size_t at = 0;
  };
  std::optional<Found> listWith(const std::string& anchor) {
    for (const auto& rows : test::listRows(driver->targets())) {
      for (size_t i = 0; i < rows.size(); ++i) {
        if (startsWith(rows[i], anchor)) return Found{rows, i};
      }
    }
    return std::nullopt;
  }

  // Top: the anchor is the first row the list shows, and the window shows
  // it where a scroll put it there.
  void expectAtTop(const std::string& anchor, const std::string& shown, bool scrolled) {
    const auto found = listWith(anchor);
    ASSERT_TRUE(found) << "no list shows \"" << anchor << "\"; frames:\n" << walked;
    EXPECT_EQ(found->at, 0u) << "the list starts at \"" << found->rows.front() << "\", not at \"" << anchor
                             << "\"; frames:\n" << walked;
    if (scrolled) {
      EXPECT_TRUE(test::showsRowStart(shown, anchor, kShownWords))
          << "the window does not show \"" << anchor << "\"\n" << walked;
    }
  }

  // The rows drawn with the mark of a row that opens a screen (" >"): in
  // the Yellow Pages tree, listings, not categories.
  std::set<std::string> rowsThatGoOn() {
    ScreenDriver drawer(window());
    const auto lines = test::frameLines(drawer.draw());
    std::set<std::string> rows;
    for (const auto& target : drawer.targets()) {
      const auto line = static_cast<size_t>(target.line);
      if (target.kind == TextScreen::TargetKind::Row && line < lines.size() && lines[line].size() > 2 &&
          lines[line].compare(lines[line].size() - 2, 2, " >") == 0) {
        rows.insert(target.label);
      }
    }
    return rows;
  }

  // Branch: the category's row is shown, at the top of the list, or with
  // every row of its branch under it (listings: rows that go on, marked
  // " >", till the next category).
  void expectBranchShown(const std::string& anchor, const std::string& shown) {
    const auto found = listWith(anchor);
    ASSERT_TRUE(found) << "no list shows \"" << anchor << "\"; frames:\n" << walked;
    EXPECT_TRUE(test::showsRowStart(shown, anchor, kShownWords))
        << "the window does not show \"" << anchor << "\"\n" << walked;
    const auto listings = rowsThatGoOn();
    size_t branch = found->at + 1;
    while (branch < found->rows.size() && listings.count(found->rows[branch]) > 0) ++branch;
    const bool wholeBranch = branch < found->rows.size();
    EXPECT_TRUE(found->at == 0 || wholeBranch)
        << "the category \"" << anchor << "\" is neither at the list's top nor shown with its whole branch; "
        << "the list shows from \"" << found->rows.front() << "\"; frames:\n" << walked;
    EXPECT_TRUE(found->rows.size() == found->at + 1 || branch > found->at + 1)
        << "the row under the category is no listing of its branch; frames:\n" << walked;
  }

  // A row in the window shows at least its first words, a narrow window's
  // row its first line.
  static constexpr size_t kShownWords = 2;
  std::string walked;
};

TEST_P(ScreenScrollsTest, TheFirstWindowShowsTheListWhereTheScreenScrolledIt) {
  const ScreenScroll& scroll = *GetParam().scroll;
  const Way way = GetParam().way;
  runScript(scroll.setUp);
  std::string anchor = scroll.anchor;
  if (anchor.empty()) anchor = referenceRow(scroll.reference);
  ASSERT_FALSE(anchor.empty());
  ASSERT_NO_FATAL_FAILURE(reach(scroll, GetParam().window, way));
  // Gone back to a list of listings, the screen scrolls to the one opened.
  if (way == Way::GoneBack && scroll.placed == Placed::Top && scroll.keys.empty()) anchor = scroll.above;
  const std::string shown = frame();
  if (scroll.placed == Placed::Top) {
    // On the search bar typed into or the tab chosen, the window shows that
    // bar, whose lines may take the rows that a small window has: there the
    // list's first row drawn is what the scroll decides.
    const auto on = pressed();
    using Kind = TextScreen::TargetKind;
    const bool inBar = on && (on->kind == Kind::SearchBar || on->kind == Kind::Tab || on->kind == Kind::Segment);
    expectAtTop(anchor, shown, !inBar && (way == Way::GoneBack || !scroll.scrollsOnlyBack));
  } else if (way != Way::GoneBack || listWith(anchor)) {
    expectBranchShown(anchor, shown);
  }
  // Back on a listing of a branch in a window whose list has no rows for
  // both it and its category, the cursor's row is what shows (below).
  // Back on it, the cursor is on the row it opened, in the window.
  if (way == Way::GoneBack && scroll.keys.empty()) {
    const auto target = pressed();
    EXPECT_TRUE(target && startsWith(target->label, scroll.above))
        << "the cursor is on \"" << (target ? target->label : "(none)") << "\", not on \"" << scroll.above
        << "\"; frames:\n" << walked;
    EXPECT_TRUE(target && test::showsRowStart(shown, target->label, kShownWords)) << "its row is not in the window\n" << walked;
  }
}

INSTANTIATE_TEST_SUITE_P(Scrolls, ScreenScrollsTest, ::testing::ValuesIn(scrollCases()),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) {
                           return info.param.scroll->name + "_" + wayName(info.param.way) + "_" +
                                  sizeName(info.param.window);
                         });

}  // namespace
}  // namespace kestrova
