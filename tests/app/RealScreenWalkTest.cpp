#include "engine/ContactsDBController.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileLocations.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextScreen.h"
#include "platform/ui/Window.h"
#include "tests/app/DemoHomeFixture.h"
#include "tests/app/FrameReading.h"
#include "tests/app/ScreenColumn.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationDownloadServer.h"
#include "testkit/LumoPagesFeedFolder.h"
#include "testkit/Sanitized.h"
#include "testkit/WalkFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Random walks of the terminal's keys over the application's own screens,
// built by the composition root over a generated Demo Town, the demo feed
// (its first notice made long) and a download service that offers two more
// locations. A walk opens its screen as a person does: on the screen before
// it a few random keys and resizes, then the cursor is put on the control
// that opens it, the window is resized once more and Enter opens it, so
// that the screen opens in a window of another size than the one the screen
// before was laid out at. Then random keys and resizes, a page walk to the
// end and, in a screen's first walk, the arrows' walks. Each frame is read
// back to places in the screen's column of lines (ScreenColumn.h), read
// once the walk is over:
//   1. a page walk to the end shows every line past the window it starts
//      from (and any it passes over);
//   2. no page key moves the window back (Page Down: its first place never
//      goes up; Page Up: its last never goes down);
//   3. no arrow or page key moves neither the window nor the cursor while
//      lines (or, for the arrows, controls) remain that way;
//   4. no blank rows stand under "v more below" or "... more below", nor at
//      the window's foot while lines above it are not shown;
//   5. Down from Home (Up from End) goes to every control in turn, shows
//      every line and never moves the window past lines unseen;
//   6. in a page walk the cursor goes only forward, or to no control (and
//      from none, never back to the control it left); a Page Down that
//      moves the window takes it off the title bar;
//   8. a window shows some line of a screen that has lines;
//   9. a screen just opened shows its title bar, and its lists and pages
//      where its own code scrolled them (from their start where it scrolled
//      nothing): each list from the row it starts at when a script opens
//      the screen (the `screen` command's drawing), and a screen that
//      scrolled none of them its first line, with no "more above" (a
//      screen whose cursor starts on its list's current item may show that
//      item instead);
//  10. after every key (on the screen before too) the control the cursor's
//      mark is drawn on is the one Enter acts on, the window shows its mark,
//      and there is at most one mark, none with the cursor on no control; a
//      resize keeps the cursor on its control; and the screen drawn again
//      with nothing changed shows the same frame;
//  11. back from the screen (Escape), after random keys, resizes and
//      Next/Previous (Right/Left) on it, the cursor is on the control it
//      was on before Enter opened it, or, where the screen before scrolls
//      its list to the listing last viewed, on that listing's row; and the
//      window shows its mark.
// (The generated screens' walks number their checks alike: ColumnWalkTest.)
// A failure names the screen, the walk's seed, the windows and the keys,
// with the frames before and after the key; a screen's walks run alone, in
// the same order, with --gtest_filter='Screens/RealScreenWalkTest.*/About'.

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;
using test::framed;
using test::sizeName;
using test::ColumnReading;
using test::ScreenColumn;
using test::Side;

// A sanitizer's build runs a key some fifteen times slower: there each
// screen is walked once (with its arrows' walks), for the memory faults.
using test::kSanitized;
constexpr int kWalksPerScreen = kSanitized ? 1 : 12;

// Windows where people saw lines skipped, drawn more often than others.
const TerminalSize::Size kKnownWindows[] = {{20, 6}, {24, 7}, {30, 8}, {37, 9}, {23, 11}, {80, 24}, {100, 50}};
const Key kWalkKeys[] = {Key::Up, Key::Down, Key::Home, Key::End, Key::PageUp, Key::PageDown};
// On the screen left by going back: Next and Previous too.
const Key kPagingKeys[] = {Key::Up, Key::Down, Key::PageUp, Key::PageDown, Key::Right, Key::Left, Key::Right};

int below(std::mt19937& random, int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }
bool chance(std::mt19937& random, int percent) { return below(random, 100) < percent; }

// One of kKnownWindows `percent` times in a hundred, else any from 20 x 6 to 100 x 50.
TerminalSize::Size windowSize(std::mt19937& random, int percent = 40) {
  if (chance(random, percent)) return kKnownWindows[below(random, static_cast<int>(std::size(kKnownWindows)))];
  return {20 + below(random, 81), 6 + below(random, 45)};
}

std::string keyName(Key key) {
  switch (key) {
    case Key::Up: return "Up";
    case Key::Down: return "Down";
    case Key::Home: return "Home";
    case Key::End: return "End";
    case Key::PageUp: return "PgUp";
    case Key::PageDown: return "PgDn";
    case Key::Enter: return "Enter";
    case Key::Left: return "Left";
    case Key::Right: return "Right";
    case Key::Escape: return "Esc";
    default: return "?";
  }
}

// A screen of the application and how a person opens it: the script steps
// from Home to the screen before it (`before`), and there the control that
// opens it (`opener`: its label's start, or a part's of a row's; "m": the
// side menu's key). Its drawing then shows `opens` (its title bar); once its
// pictures (or the service's reply) have come, its column shows `whole`.
// `steps` open it from Home for a first visit, which brings its pictures.
// `backOnLastViewed`: the screen before scrolls its list to the listing last
// viewed when it shows again (a list of listings the opened one pages through).
struct Opening {
  std::string name;
  std::string before;
  std::string opener;
  std::string opens;
  std::string steps;
  std::vector<std::string> whole;
  bool backOnLastViewed = false;
};

void PrintTo(const Opening& opening, std::ostream* out) { *out << opening.name; }

// The screens before some: the locations screen once the service's offers
// have come, the notifications, the classifieds with their pictures.
const std::string kLocations = "tap \"Location\"\ntap \"More Locations....\"\nwait \"Hillcrest\"\n";
const std::string kNotifications = "tap \"Notifications\"\nwait \"Road works\"\n";
const std::string kClassifieds = "tap \"Classifieds\"\nwait \"(picture bike.jpg)\"\n";
// The magazine list from the side menu, by title: its café item within the first rows.
const std::string kSortedMagazine =
    "menu\ntap \"Lumo Pages\"\nwait \"(picture lanterns.jpg)\"\ntap \"Sort\"\ntap \"Sort by Ascending Title\"\n"
    "wait \"(picture cafe.jpg)\"\n";

const Opening kOpenings[] = {
    {"Home", "tap \"White Pages\"\nmenu\n", "Home", "== Home - Demo Town ==", "", {}},
    {"WhitePages", "", "White Pages", "== White Pages - Demo Town ==", "", {}},
    {"YellowPages", "", "Yellow Pages", "== Yellow Pages - Demo Town ==", "", {}},
    {"Listing", "tap \"White Pages\"\n", "Blue Sky Insurance", "== Detail ==", "", {}, true},
    {"Correction", "tap \"White Pages\"\nrow 0\n", "Correction", "== Correct Listing - Demo Town ==", "", {}},
    {"AddListing", "menu\n", "Add Listing", "== Add Listing ==", "", {}},
    {"SideMenu", "tap \"White Pages\"\n", "m", "-------- (White Pages - Demo Town)", "", {}},
    {"About", "menu\n", "About", "== About ==", "", {}},
    {"Settings", "menu\n", "Settings", "== Settings ==", "", {}},
    {"Info", kLocations + "tap \"Options\"\n", "Info", "== Info - Hillcrest ==",
     kLocations + "tap \"Download\"\nwait \"Switch Locations?\"\npress 2\n", {}},
    {"Locations", "tap \"Location\"\n", "More Locations....", "== Databases ==", "", {"Lakeside", "Hillcrest"}},
    {"Favourites", "", "Favorites", "== Favorites ==", "", {"Harbor Pizza"}},
    {"Recents", "", "Recents", "== Recents ==", "", {"Harbor Pizza"}},
    {"VoruDodev", "", "Voru Dodev", "== Voru Dodev - Demo Town ==", "", {}},
    {"Notifications", "", "Notifications", "== Demo Town Notifications ==", "tap \"Notifications\"\n",
     {"Road works", "(picture hours.jpg)"}},
    {"Notice", kNotifications, "Summer sale", "== Notices Detail ==", kNotifications + "tap \"Summer sale\"\n",
     {"word300", "late200", "[Write to us]"}},
    {"Classifieds", "", "Classifieds", "== Demo Town Classifieds ==", "tap \"Classifieds\"\n",
     {"(picture piano-icon.png)", "(picture bike-icon.png)", "(picture bike.jpg)", "(picture table-icon.png)",
      "(picture table.jpg)", "(picture chairs.jpg)", "(picture mower.jpg)"}},
    {"Classified", kClassifieds, "Mountain bike, 21 gears", "== For Sale Detail ==",
     kClassifieds + "tap \"Mountain bike, 21 gears\"\n", {"(picture bike-icon.png)", "(picture bike.jpg)"}},
    {"FeedItem", kSortedMagazine, "Café opens on Main Street", "== Café opens on Main Street ==",
     kSortedMagazine + "tap \"Café opens on Main Street\"\n", {"(picture cafe.jpg 750x984)", "Topic: Food"}},
};

// What the person sees after a key, and what Enter would press then.
struct Shot {
  std::string frame;
  std::string marked;  // the key (controlKey) of the control the cursor's mark is drawn on; "" none
  std::string markedLabel;
  size_t keys = 0;  // how much of the walk's keys had been given
  std::optional<ColumnReading> reading;
  bool sameAs(const Shot& other) const { return frame == other.frame && marked == other.marked; }
};

class RealScreenWalkTest : public test::DemoHomeFixture, public ::testing::WithParamInterface<Opening> {
 protected:
  void SetUp() override {
    DemoHomeFixture::SetUp();
    test::LocationBuilder::generated(120, 2)
        .name("lakeside")
        .displayName("Lakeside")
        .build(root() / "offered" / "lakeside");
    test::LocationBuilder::generated(80, 3)
        .name("hillcrest")
        .displayName("Hillcrest")
        .build(root() / "offered" / "hillcrest");
    ASSERT_NO_FATAL_FAILURE(launchDemoHome({"lakeside"}));
    // A person's listings: a few favourites, and so as many listings seen.
    runScript(
        "tap \"White Pages\"\nrow 0\ntap \"Favorite\"\nback\nrow 3\ntap \"Favorite\"\nback\nrow 5\n"
        "tap \"Favorite\"\nback\nrow 8\ntap \"Favorite\"\nback\nrow 9\nback\nback\n");
    ASSERT_TRUE(isHome()) << drawing();
    // A first visit, which brings the screen's pictures as a person's first look does.
    const Opening& opening = GetParam();
    if (!opening.steps.empty()) {
      runScript(opening.steps);
      ASSERT_TRUE(waitForWhole(opening)) << "the screen never came whole:\n" << ScreenColumn::read(window()).text();
      ASSERT_TRUE(goHome()) << drawing();
    }
    ASSERT_NO_FATAL_FAILURE(takeOwnScrolls(opening));
  }
  // Where the screen's own code scrolls its lists when a script opens it
  // from the screen before, as the `screen` command draws it (no terminal
  // has fitted it to a window yet).
  void takeOwnScrolls(const Opening& opening) {
    runScript(opening.before);
    ScreenDriver drawer(window());
    drawer.draw();
    Error error;
    const auto openIt = [&] {
      drawer.draw();
      return opening.opener == "m" ? drawer.toggleMenu(&error) : drawer.tap(opening.opener, &error);
    };
    // A list the screen before scrolled on shows its opener from its start.
    bool opened = openIt();
    if (!opened && drawer.scrollToEnd(-1)) opened = openIt();
    for (int page = 0; page < 40 && !opened && drawer.scroll(1); ++page) opened = openIt();
    ASSERT_TRUE(opened) << error.message << "\n" << drawing();
    drain();
    ASSERT_NE(drawing().find(opening.opens), std::string::npos) << drawing();
    ASSERT_TRUE(waitForWhole(opening)) << "the screen never came whole:\n" << ScreenColumn::read(window()).text();
    drawer.draw();
    ownScrolls = test::listStarts(drawer.targets());
    // And each list's first row, a person's drag taking it to its start.
    for (const auto& line : drawer.scrolledLines()) {
      if (const auto list = std::dynamic_pointer_cast<TableView>(line.scroller.lock())) drawer.scrollToEnd(*list, -1);
    }
    drawer.draw();
    listFirstRows = test::listStarts(drawer.targets());
    ASSERT_TRUE(goHome()) << drawing();
  }
  bool isHome() {
    const std::string drawn = drawing();
    return drawn.rfind("  == Home - Demo Town ==", 0) == 0 && drawn.find("\n  +==") == std::string::npos;
  }
  // Back to the home screen, whatever is on top.
  bool goHome() {
    driver.reset();
    ScreenDriver drawer(window());
    for (int step = 0; step < 12 && !isHome(); ++step) {
      Error error;
      if (!drawer.back(&error)) drawer.tap("Back", &error);
      drain();
    }
    return isHome();
  }
  bool waitForWhole(const Opening& opening) {
    return waitFor([&] {
      const std::string text = ScreenColumn::read(window()).text();
      return std::all_of(opening.whole.begin(), opening.whole.end(),
                         [&text](const std::string& part) { return text.find(part) != std::string::npos; });
    });
  }

  // A terminal on the screen shown now; the keys given to it, and what each showed.
  void start(TerminalSize::Size size) {
    driver = std::make_unique<TerminalDriver>(window(), out);
    driver->setWindowSize(size);
    keys = sizeName(size) + ":";
    shots.clear();
    take();
  }
  const Shot& press(Key key, const std::string& text = "") {
    driver->handle({key, text});
    keys += " " + (key == Key::Character ? text : keyName(key));
    return take();
  }
  // A resize keeps the cursor on its control.
  const Shot& resize(TerminalSize::Size size) {
    const std::string marked = shots.back().marked;
    driver->setWindowSize(size);
    keys += " (window " + sizeName(size) + ")";
    const Shot& after = take();
    if (!marked.empty() && after.marked != marked) {
      faults.add("10. a resize moves the cursor off its control",
                 "from \"" + shots[shots.size() - 2].markedLabel + "\" to \"" + after.markedLabel + "\"\n" + lastKey());
    }
    return after;
  }
  // The frame once the work the key posted has run, as the terminal's loop
  // draws it; then what Enter would press.
  const Shot& take() {
    Shot shot;
    shot.frame = settledFrame();
    shot.keys = keys.size();
    const auto& targets = driver->targets();
    const int cursor = driver->cursor();
    std::optional<TextScreen::Target> marked;
    if (cursor >= 0 && static_cast<size_t>(cursor) < targets.size()) marked = targets[static_cast<size_t>(cursor)];
    if (marked) {
      shot.marked = test::controlKey(*marked);
      shot.markedLabel = marked->label;
    }
    shots.push_back(shot);
    expectMarkIsWhatEnterPresses(marked, test::DemoHomeFixture::pressed());
    // Nothing changed: drawn again, the window and the mark stay where they are.
    const std::string again = driver->frame();
    if (again != shot.frame) {
      faults.add("10. the screen drawn again shows another window or mark",
                 where(shots.back()) + "drawn:\n" + framed(shot.frame) + "drawn again:\n" + framed(again));
    }
    return shots.back();
  }
  std::string where(const Shot& shot) const {
    return "seed " + std::to_string(seed) + ", keys: " + keys.substr(0, shot.keys) + "\n";
  }
  std::string pressed(const Shot& before, const Shot& after) const {
    return where(after) + "before the last key:\n" + framed(before.frame) + "after it:\n" + framed(after.frame);
  }
  std::string lastKey() const {
    const Shot& after = shots.back();
    const Shot& before = shots.size() > 1 ? shots[shots.size() - 2] : after;
    return pressed(before, after);
  }

  // 10: the mark is on what Enter presses, the window shows it, and it is the only one.
  void expectMarkIsWhatEnterPresses(const std::optional<TextScreen::Target>& marked,
                                    const std::optional<TextScreen::Target>& enter) {
    int marks = 0;
    const auto rows = test::frameLines(shots.back().frame);
    const size_t end = test::bodyEnd(rows);
    for (size_t i = 0; i < end; ++i) marks += test::marksIn(rows[i]);
    if (marks > 1) faults.add("10. more than one cursor mark", lastKey());
    if (!marked && marks > 0) faults.add("10. a cursor mark with the cursor on no control", lastKey());
    if (marked && marks == 0) {
      faults.add("10. the window shows no mark of the cursor's control",
                 "the cursor is on \"" + marked->label + "\"\n" + lastKey());
    }
    const bool same = marked && enter &&
                      (marked->identity == enter->identity ||
                       (!marked->row.empty() && test::controlKey(*marked) == test::controlKey(*enter)));
    if (enter && marks == 1 && !test::markStandsOn(shots.back().frame, *enter)) {
      faults.add("10. the mark is drawn elsewhere than on the control Enter presses",
                 "Enter presses: \"" + enter->label + "\"\n" + lastKey());
    }
    if (static_cast<bool>(marked) != static_cast<bool>(enter) || (marked && !same)) {
      faults.add("10. Enter presses another control than the one marked",
                 "marked: \"" + (marked ? marked->label : std::string("(none)")) + "\", Enter presses: \"" +
                     (enter ? enter->label : std::string("(none)")) + "\"\n" + lastKey());
    }
  }

  // A few random keys and resizes.
  void randomKeys(std::mt19937& random, int most) {
    for (int count = below(random, most + 1); count > 0; --count) {
      if (chance(random, 15)) {
        current = windowSize(random);
        resize(current);
      } else {
        press(kWalkKeys[below(random, static_cast<int>(std::size(kWalkKeys)))]);
      }
    }
  }

  // Home, then Down until the cursor is on the control that opens the
  // screen (its label, or a part of a row's, starts with `opener`); false
  // when Down never comes to it.
  bool cursorToOpener(const std::string& opener) {
    const auto on = [&] {
      const std::string& label = shots.back().markedLabel;
      return label.rfind(opener, 0) == 0 || label.find("| " + opener) != std::string::npos;
    };
    press(Key::Home);
    for (int step = 0; step < 400 && !on(); ++step) press(Key::Down);
    return on();
  }

  // Presses the key until neither the window nor the cursor moves; the
  // shots of the walk, from the one before its first press.
  std::vector<size_t> pressUntilStill(Key key, const char* endless) {
    constexpr int most = 5000;
    std::vector<size_t> walk{shots.size() - 1};
    for (int presses = 0; presses < most; ++presses) {
      press(key);
      if (shots.back().sameAs(shots[walk.back()])) return walk;
      walk.push_back(shots.size() - 1);
    }
    faults.add(endless, lastKey());
    return walk;
  }

  // One walk: from home to the screen before, keys and resizes there, the
  // screen opened, keys and resizes, a page walk and (first walk) the arrows'.
  void walkOnce(int index) {
    const Opening& opening = GetParam();
    const auto listed = std::find_if(std::begin(kOpenings), std::end(kOpenings),
                                     [&opening](const Opening& o) { return o.name == opening.name; });
    seed = static_cast<uint32_t>((listed - std::begin(kOpenings)) * 1000 + index);
    std::mt19937 random(seed);
    ASSERT_TRUE(goHome()) << drawing();
    runScript(opening.before);
    if (!open(opening, random)) return;
    const size_t openedAt = shots.size() - 1;
    randomKeys(random, 12);
    const int direction = chance(random, 50) ? 1 : -1;
    const auto pages = pressUntilStill(direction > 0 ? Key::PageDown : Key::PageUp, "a page walk does not end");
    std::vector<std::pair<int, std::vector<size_t>>> arrows;
    if (index == 0) {
      for (const int way : {1, -1}) {
        press(way > 0 ? Key::Home : Key::End);
        arrows.push_back({way, pressUntilStill(way > 0 ? Key::Down : Key::Up, "an arrow walk does not end")});
      }
    }
    // The screen's column, read once the walk is over.
    const ScreenColumn column = ScreenColumn::read(window());
    for (size_t i = openedAt; i < shots.size(); ++i)
      readShot(column, i, i > openedAt ? &*shots[i - 1].reading : nullptr);
    expectOpensWhereItScrolled(column, shots[openedAt]);
    for (size_t i = openedAt; i < shots.size(); ++i) {
      expectEveryFrameHolds(column, shots[i > openedAt ? i - 1 : i], shots[i]);
      if (i > openedAt) expectMovedWhileLinesRemain(column, shots[i - 1], shots[i], keyOf(i));
    }
    expectWalkShowsEveryLine(column, pages, direction,
                             direction > 0 ? "1. Page Down leaves lines unseen" : "1. Page Up leaves lines unseen");
    expectWindowsMoveOneWay(pages, direction);
    expectCursorForward(column, pages, direction);
    for (const auto& [way, walk] : arrows) expectArrowsReachEverything(column, walk, way);
    goBack(opening, random);
  }

  // 11: random keys, resizes and Next/Previous on the screen, a resize,
  // then back: on the screen before, the cursor is on the control Enter
  // opened it from, or on the listing last viewed where that screen scrolls
  // its list to it; the window shows the mark (10). Openings that replace
  // the screen before (Home from the side menu) have no way back to it.
  void goBack(const Opening& opening, std::mt19937& random) {
    keys += " |";
    for (int count = below(random, 9); count > 0; --count) {
      if (chance(random, 15)) {
        current = windowSize(random);
        resize(current);
      } else {
        press(kPagingKeys[below(random, static_cast<int>(std::size(kPagingKeys)))]);
      }
    }
    current = windowSize(random);
    resize(current);
    const std::string lastViewed = opening.backOnLastViewed ? listingShown() : "";
    keys += " |";
    const Shot& back = press(Key::Escape);
    // Back on another screen, or on it without that control (the side menu
    // closed as the screen opened): nothing to land on.
    if (titleOf(back.frame) != titleOf(beforeEnter.frame)) return;
    const auto& now = driver->targets();
    const bool there = std::any_of(now.begin(), now.end(),
                                   [this](const auto& target) { return test::controlKey(target) == beforeEnter.marked; });
    if (lastViewed.empty() && !there) return;
    const std::string was = "it was on \"" + beforeEnter.markedLabel + "\", now on \"" + back.markedLabel + "\"\n";
    if (!lastViewed.empty()) {
      if (back.marked.rfind("#", 0) != 0 || !test::showsRowStart(lowered(back.markedLabel), lastViewed, 8)) {
        faults.add("11. back on the list, the cursor is not on the listing last viewed",
                   "the listing last viewed: \"" + lastViewed + "\"; " + was + lastKey());
      }
    } else if (back.marked != beforeEnter.marked || back.markedLabel != beforeEnter.markedLabel) {
      faults.add("11. going back puts the cursor on another control than the one it was on", was + lastKey());
    }
  }
  // The listing the detail on top shows: its name, lowered, the first line
  // under its title bar that is neither a control's nor a row's.
  std::string listingShown() {
    const ScreenColumn column = ScreenColumn::read(window());
    for (size_t line = 1; line < column.lines().size(); ++line) {
      const std::string& text = column.lines()[line];
      if (text.find_first_of("[|#") == std::string::npos && !test::wordsOf(text).empty()) return lowered(text);
    }
    return "";
  }
  static std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  }
  static std::string titleOf(const std::string& frame) {
    const auto rows = test::frameLines(frame);
    return rows.empty() ? "" : test::inkOf(rows[0]);
  }

  // On the screen before: a terminal, a few keys and resizes, the cursor put
  // on the control that opens the screen, the window resized again, and Enter
  // (or the side menu's key). False when the screen did not open.
  bool open(const Opening& opening, std::mt19937& random) {
    current = windowSize(random);
    start(current);
    randomKeys(random, 5);
    if (opening.opener != "m" && !cursorToOpener(opening.opener)) {
      faults.add("the control that opens the screen is never reached",
                 where(shots.back()) + framed(shots.back().frame));
      return false;
    }
    // Where people saw screens open wrong: the known windows, after the
    // screen before was walked in a window of another size.
    TerminalSize::Size opened = windowSize(random, 70);
    while (opened == current) opened = windowSize(random, 70);
    current = opened;
    resize(current);
    keys += " |";
    beforeEnter = shots.back();
    press(opening.opener == "m" ? Key::Character : Key::Enter, opening.opener == "m" ? "m" : "");
    openedStarts = test::listStarts(driver->targets());
    keys += " |";
    if (drawing().find(opening.opens) == std::string::npos) {
      faults.add("Enter does not open the screen whose control is marked", lastKey());
      return false;
    }
    if (opening.whole.empty()) return true;
    if (!waitForWhole(opening)) {
      ADD_FAILURE() << "the screen never came whole:\n" << ScreenColumn::read(window()).text();
      return false;
    }
    take();
    return true;
  }

  // Reads shot `i` back to places in the column; a row the column has more
  // than once is taken where the key likely brought the window after
  // `last` (a page or arrow down on from its end, up back from its start,
  // Home to the start, End to the end).
  void readShot(const ScreenColumn& column, size_t i, const ColumnReading* last) {
    if (!last || last->empty()) {
      shots[i].reading = column.read(shots[i].frame);
      return;
    }
    const std::string key = keyOf(i);
    if (key == "PgDn" || key == "Down") {
      shots[i].reading = column.read(shots[i].frame, last->places.back() + 1);
    } else if (key == "PgUp" || key == "Up") {
      shots[i].reading = column.read(shots[i].frame, last->places.front(), true);
    } else if (key == "Home") {
      shots[i].reading = column.read(shots[i].frame, 0);
    } else if (key == "End") {
      shots[i].reading = column.read(shots[i].frame, column.placeCount(), true);
    } else {
      shots[i].reading = column.read(shots[i].frame, last->places.front());
    }
  }

  // The key given before shot `i`, read back from the keys' text.
  std::string keyOf(size_t i) const {
    const std::string given = keys.substr(0, shots[i].keys);
    const size_t space = given.rfind(' ');
    return space == std::string::npos ? "" : given.substr(space + 1);
  }

  // 9: the title bar; each list from the row the screen's own code put at
  // its top; where it scrolled none, the first line under the title bar and
  // no "more above" (or the cursor on its list's current item).
  void expectOpensWhereItScrolled(const ScreenColumn& column, const Shot& shot) {
    bool scrolled = false;
    for (size_t list = 0; list < ownScrolls.size(); ++list) {
      const std::string own = ownScrolls[list];
      const bool fromItsStart = own == ownStart(list);
      scrolled = scrolled || !fromItsStart;
      // A window with no rows left for a list draws none of it.
      if (list >= openedStarts.size()) continue;
      const std::string shown = openedStarts[list];
      if (shown != own || (!fromItsStart && !test::showsRowStart(shot.frame, own, 2))) {
        faults.add("9. a screen opens its list elsewhere than where its code scrolled it",
                   "its code scrolled list " + std::to_string(list) + " to \"" + own + "\", the window shows it from \"" +
                       shown + "\"\n" + where(shot) + "opened:\n" + framed(shot.frame));
      }
    }
    if (!scrolled) expectOpensAtItsStart(column, shot);
  }
  // The first row list `list` of the screen has, as the column reads it.
  std::string ownStart(size_t list) const { return list < listFirstRows.size() ? listFirstRows[list] : ""; }

  void expectOpensAtItsStart(const ScreenColumn& column, const Shot& shot) {
    const auto rows = test::frameLines(shot.frame);
    const std::string title = rows.empty() ? "" : test::inkOf(rows[0]);
    const std::string bar = test::inkOf(column.lineText(0));
    const size_t same = std::min<size_t>({title.size(), bar.size(), 6});
    // A screen without a title bar (the side menu) starts with its first line.
    const bool titled = bar.empty() || (same > 0 && title.compare(0, same, bar, 0, same) == 0);
    const ColumnReading& reading = *shot.reading;
    const bool atStart = reading.firstRowPlace == 0 && !reading.moreAbove;
    bool onCurrent = false;
    for (const auto& target : driver->targets()) {
      if (target.current && test::controlKey(target) == shot.marked) onCurrent = true;
    }
    if (!titled || (!atStart && !onCurrent)) {
      faults.add("9. a screen opens elsewhere than at its start",
                 std::string(titled ? "" : "no title bar; ") + "its first line:\n  " +
                     (column.lines().size() > 1 ? column.lineText(1) : "") + "\n" + where(shot) + "opened:\n" +
                     framed(shot.frame));
    }
  }

  void expectEveryFrameHolds(const ScreenColumn& column, const Shot& before, const Shot& after) {
    const ColumnReading& reading = *after.reading;
    if (reading.blankFoot && reading.moreBelow)
      faults.add("4. blank rows under \"more below\"", pressed(before, after));
    if (reading.blankFoot && reading.moreAbove && !reading.moreBelow) {
      faults.add("4. blank rows at the foot while lines above are not shown", pressed(before, after));
    }
    if (reading.empty() && column.placeCount() > 0)
      faults.add("8. a window shows no line of the screen", pressed(before, after));
    if (!reading.unplaced.empty()) {
      faults.add("a window shows a row the screen's column does not have",
                 "the row: " + reading.unplaced.front() + "\n" + pressed(before, after));
    }
    if (!after.marked.empty() && column.controlOf(after.marked) < 0) {
      faults.add("the cursor is on a control the screen's column does not have",
                 "the control: " + after.markedLabel + "\n" + pressed(before, after));
    }
  }

  // 3: a key that moves neither the window nor the cursor leaves nothing
  // unseen that way: no line past the window, and for the arrows no
  // control past the cursor's.
  void expectMovedWhileLinesRemain(const ScreenColumn& column, const Shot& before, const Shot& after,
                                   const std::string& key) {
    const bool arrow = key == "Up" || key == "Down";
    if (!(arrow || key == "PgUp" || key == "PgDn") || !after.sameAs(before)) return;
    const int direction = key == "Down" || key == "PgDn" ? 1 : -1;
    std::vector<int> unseen;
    if (!after.reading->empty()) unseen = column.owedFrom(*after.reading, direction);
    std::string control;
    if (arrow) {
      const int next = nextControl(column, after, direction);
      if (next >= 0)
        control = " and control \"" + column.controls()[static_cast<size_t>(next)].label + "\" lies that way";
    }
    if (!unseen.empty() || !control.empty()) {
      faults.add("3. a key moves nothing while lines remain that way",
                 key + " changed nothing, " + std::to_string(unseen.size()) + " places unseen that way" + control +
                     ", in:\n" + column.linesHolding(unseen) + pressed(before, after));
    }
  }

  // The next control Down (Up) takes from where the cursor stands: from no
  // control, the first the window shows or that lies past it.
  static int nextControl(const ScreenColumn& column, const Shot& shot, int direction) {
    const int at = shot.marked.empty() ? -1 : column.controlOf(shot.marked);
    // The title bar stands over every window: Down from it goes on from
    // the rows the window shows, as from no control.
    const bool fromTitleBar = column.inTitleBar(at) && direction > 0 && !column.inTitleBar(at + 1);
    if (at >= 0 && !fromTitleBar) {
      const int next = at + direction;
      return next >= 0 && next < column.controlCount() ? next : -1;
    }
    for (int k = 0; k < column.controlCount(); ++k) {
      const int control = direction > 0 ? k : column.controlCount() - 1 - k;
      if (column.inTitleBar(control) || column.placeCount() == 0) continue;
      const Side side =
          shot.reading->empty() ? Side::Between : column.sideOf(column.placeOfControl(control), *shot.reading);
      if (side != (direction > 0 ? Side::Above : Side::Below)) return control;
    }
    return -1;
  }

  // 1 (and 5): a walk shows every line past the window it starts from, and
  // every line that window passes over.
  void expectWalkShowsEveryLine(const ScreenColumn& column, const std::vector<size_t>& walk, int direction,
                                const char* invariant) {
    const Shot& first = shots[walk.front()];
    if (first.reading->empty()) return;
    std::vector<bool> seen(static_cast<size_t>(column.placeCount()));
    for (const size_t i : walk) {
      for (const int place : shots[i].reading->places) seen[static_cast<size_t>(place)] = true;
    }
    std::vector<int> unseen;
    for (const int place : column.owedFrom(*first.reading, direction)) {
      if (!seen[static_cast<size_t>(place)]) unseen.push_back(place);
    }
    if (unseen.empty()) return;
    // The key that passed the first of them, or the end of the walk.
    const int missed = unseen.front();
    const auto ahead = [&](const ColumnReading& window) {
      if (window.empty()) return true;
      const Side side = column.sideOf(missed, window);
      return side == Side::Between || side == (direction > 0 ? Side::Below : Side::Above);
    };
    size_t passed = 0;
    for (size_t k = 1; k < walk.size() && passed == 0; ++k) {
      if (ahead(*shots[walk[k - 1]].reading) && !ahead(*shots[walk[k]].reading)) passed = k;
    }
    const std::string never =
        std::to_string(unseen.size()) + " places never shown, in:\n" + column.linesHolding(unseen);
    const std::string from = "starting from\n" + framed(first.frame);
    if (passed > 0) {
      faults.add(invariant, never + from + "press " + std::to_string(passed) + " of the walk passed them\n" +
                                pressed(shots[walk[passed - 1]], shots[walk[passed]]));
    } else {
      faults.add(invariant, never + from + "the walk ended after " + std::to_string(walk.size() - 1) +
                                " presses, the last key changed nothing\n" + where(shots[walk.back()]) +
                                "the last window:\n" + framed(shots[walk.back()].frame));
    }
  }

  // 2: on Page Down no window starts before the one before it; on Page Up
  // none ends after it.
  void expectWindowsMoveOneWay(const std::vector<size_t>& walk, int direction) {
    const Shot* last = nullptr;
    for (const size_t i : walk) {
      const Shot& shot = shots[i];
      if (shot.reading->empty()) continue;
      if (last) {
        const auto& now = shot.reading->places;
        const auto& was = last->reading->places;
        if (direction > 0 ? now.front() < was.front() : now.back() > was.back()) {
          faults.add("2. a page key moves the window back", pressed(*last, shot));
          return;
        }
      }
      last = &shot;
    }
  }

  // 6: in a page walk the cursor goes only forward in the order Down takes,
  // or to no control, and once it let go of a control it never lands on it
  // again; a Page Down that moves the window takes it off the title bar.
  void expectCursorForward(const ScreenColumn& column, const std::vector<size_t>& walk, int direction) {
    int order = -1;
    bool letGo = false;
    for (size_t k = 0; k < walk.size(); ++k) {
      const Shot& shot = shots[walk[k]];
      const int control = shot.marked.empty() ? -1 : column.controlOf(shot.marked);
      const bool moved = k > 0 && shot.frame != shots[walk[k - 1]].frame;
      if (moved && direction > 0 && column.inTitleBar(control)) {
        faults.add("6. Page Down leaves the cursor in the title bar", pressed(shots[walk[k - 1]], shot));
        return;
      }
      if (control < 0) {
        letGo = letGo || order >= 0;
        continue;
      }
      if (order >= 0 && (direction > 0 ? control < order : control > order)) {
        faults.add("6. a page key moves the cursor back", pressed(shots[walk[k - 1]], shot));
        return;
      }
      if (letGo && control == order) {
        faults.add("6. a page walk lands again on the control it left", pressed(shots[walk[k - 1]], shot));
        return;
      }
      letGo = false;
      order = control;
    }
  }

  // 5: Down from Home (Up from End) goes to every control in turn, shows
  // every line on the way, and moves the window by at most a window: what
  // it shows of each view follows on from what it showed of it before.
  void expectArrowsReachEverything(const ScreenColumn& column, const std::vector<size_t>& walk, int direction) {
    expectEveryControlInTurn(column, walk, direction);
    expectWalkShowsEveryLine(column, walk, direction, "5. an arrow walk leaves lines unseen");
    const Shot* last = nullptr;
    for (const size_t i : walk) {
      const Shot& shot = shots[i];
      if (shot.reading->empty()) continue;
      if (last && !followsOn(column, *last->reading, *shot.reading, direction)) {
        faults.add("5. an arrow key moves the window more than a window", pressed(*last, shot));
        return;
      }
      last = &shot;
    }
  }

  void expectEveryControlInTurn(const ScreenColumn& column, const std::vector<size_t>& walk, int direction) {
    const int count = column.controlCount();
    const std::string way = direction > 0 ? "Down" : "Up";
    int expected = direction > 0 ? 0 : count - 1;
    int last = -1;
    for (size_t k = 0; k < walk.size(); ++k) {
      const Shot& shot = shots[walk[k]];
      const int control = shot.marked.empty() ? -1 : column.controlOf(shot.marked);
      if (control < 0 || control == last) continue;
      if (control != expected) {
        const std::string instead = expected >= 0 && expected < count
                                        ? "not to \"" + column.controls()[static_cast<size_t>(expected)].label + "\""
                                        : "past the last control";
        const std::string went = "\"" + shot.markedLabel + "\", " + instead + "\n";
        faults.add("5. an arrow key passes over a control",
                   k > 0 ? way + " went to " + went + pressed(shots[walk[k - 1]], shot)
                         : (direction > 0 ? "Home" : "End") + std::string(" went to ") + went + where(shot) +
                               "after it:\n" + framed(shot.frame));
        return;
      }
      last = control;
      expected += direction;
    }
    if (expected >= 0 && expected < count) {
      faults.add("5. an arrow walk never reaches a control",
                 way + " never reaches \"" + column.controls()[static_cast<size_t>(expected)].label + "\"\n" +
                     where(shots[walk.back()]) + "at last:\n" + framed(shots[walk.back()].frame));
    }
  }

  // Whether what `now` shows of each view it shared with `before` follows
  // on from it that way (overlaps or abuts it).
  static bool followsOn(const ScreenColumn& column, const ColumnReading& before, const ColumnReading& now,
                        int direction) {
    for (int view = 0; view < column.viewCount(); ++view) {
      const auto& was = before.spans[static_cast<size_t>(view)];
      const auto& is = now.spans[static_cast<size_t>(view)];
      if (was.first < 0 || is.first < 0) continue;
      if (direction > 0 ? is.first > was.second + 1 : is.second < was.first - 1) return false;
    }
    return true;
  }

  // Of each list of the screen, in drawing order: the row a script's opening
  // shows first, the row the terminal's opening shows first, its first row.
  std::vector<std::string> ownScrolls;
  std::vector<std::string> openedStarts;
  std::vector<std::string> listFirstRows;
  Shot beforeEnter;  // on the screen before, as Enter opened the screen
  TerminalSize::Size current;
  uint32_t seed = 0;
  std::string keys;
  std::vector<Shot> shots;
  test::WalkFaults faults;
};

TEST_P(RealScreenWalkTest, KeysShowEveryLineAndEnterPressesTheMarkedControl) {
  for (int index = 0; index < kWalksPerScreen; ++index) ASSERT_NO_FATAL_FAILURE(walkOnce(index));
  faults.report(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Screens, RealScreenWalkTest, ::testing::ValuesIn(kOpenings),
                         [](const ::testing::TestParamInfo<Opening>& info) { return info.param.name; });

}  // namespace
}  // namespace kestrova
