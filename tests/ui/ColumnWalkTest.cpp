#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextScreen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/ui/GeneratedScreens.h"
#include "tests/ui/ScreenReading.h"
#include "tests/ui/UiTest.h"
#include "testkit/Sanitized.h"
#include "testkit/WalkFaults.h"
#include "testkit/TerminalFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Random walks of the terminal's keys over generated screens
// (GeneratedScreens.h), each frame read back to places in the screen's
// reading order (ScreenReading.h). After random keys and resizes from a
// fresh screen, and on the walks that follow:
//   1. a page walk to the end shows every line past the window it starts
//      from (and any it passes over);
//   2. no page key moves the window back (Page Down: its first line never
//      goes up; Page Up: its last never goes down);
//   3. no arrow or page key moves neither the window nor the cursor while
//      lines (or, for the arrows, controls) remain that way;
//   4. no blank rows stand under "v more below" or "... more below";
//   5. Down from Home (Up from End) goes to every control in turn, shows
//      every line and never moves the window past lines unseen;
//   6. in a page walk the cursor goes only forward, or to no control (and
//      from none, never back to the control it left); a
//      Page Down that moves the window takes it off the title bar; and one
//      that brings a control into the window (no line unseen before it)
//      puts the cursor on a control;
//   7. a screen's own form keeps its frame;
//   8. a window shows some line of a screen that has lines;
//   9. a screen just opened shows its title bar, and its lists and pages
//      where its own code scrolled them (from their start where it scrolled
//      nothing: its first line, no "more above");
//  10. the control the cursor's mark is drawn on is the one Enter acts on,
//      and the window shows at most one mark (one where Enter acts on a
//      control, none where it acts on none); a resize keeps the cursor on
//      its control.
// Half the walks open the screen on a terminal that walked another screen
// first, with keys and resizes: the screen is pushed over it (a screen of
// the root, put in its place, as the side menu does) after the window
// changed size, and the terminal takes it at its next turn.
// A failure names the seed, the screen, the window and the keys, with the
// frames before and after the key; one seed runs alone with
// --gtest_filter='Seeds/ColumnWalkTest.*/Seed17'.

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;
using test::GeneratedPart;
using test::GeneratedRow;
using test::GeneratedScreenPlan;
using test::Reading;
using test::ScreenReader;
using test::Side;

// A sanitizer's build runs a key some fifteen times slower: there fewer
// screens are made, and each is walked once (the arrows' walks and a page
// walk), for the memory faults a walk runs into.
using test::kSanitized;
// Each seed makes a screen, which is walked afresh kWalksPerSeed times:
// seeds 1 to kFirstSeeds, then those beyond that once found a fault.
constexpr uint32_t kFirstSeeds = kSanitized ? 50 : 400;
constexpr int kWalksPerSeed = kSanitized ? 1 : 6;
const uint32_t kSeedsThatFoundFaults[] = {131, 152, 178, 210, 258, 262, 274, 316, 328, 388, 394,
                                          458, 577, 681, 689, 785, 1261, 1379, 1415, 1522, 1554};

std::vector<uint32_t> seeds() {
  std::vector<uint32_t> all;
  for (uint32_t seed = 1; seed <= kFirstSeeds; ++seed) all.push_back(seed);
  for (const uint32_t seed : kSeedsThatFoundFaults) {
    if (seed > kFirstSeeds) all.push_back(seed);
  }
  return all;
}

// Windows where people saw lines skipped, drawn more often than others.
const TerminalSize::Size kKnownWindows[] = {{20, 6}, {24, 7}, {30, 8}, {37, 9}, {80, 12}, {80, 24}, {100, 50}};
const Key kWalkKeys[] = {Key::Up, Key::Down, Key::Home, Key::End, Key::PageUp, Key::PageDown};

int below(std::mt19937& random, int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }
bool chance(std::mt19937& random, int percent) { return below(random, 100) < percent; }

TerminalSize::Size windowSize(std::mt19937& random) {
  if (chance(random, 40)) return kKnownWindows[below(random, static_cast<int>(std::size(kKnownWindows)))];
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
    default: return "?";
  }
}

// The cursor's control when the window shows no mark of it.
constexpr int kOutOfSight = -3;

// What the person sees after a key: the frame, and the control under the cursor.
struct Shot {
  std::string frame;
  int cursor = -1;   // the driver's target; -1 on none
  int control = -1;  // its place in the order Down takes (ScreenReader::controlOf)
  Reading reading;
  // The control the mark is drawn on and the one Enter presses ("": none), and whether they are one.
  std::string markedLabel;
  std::string pressedLabel;
  bool pressesMarked = true;
  bool sameAs(const Shot& other) const { return frame == other.frame && cursor == other.cursor; }
};

std::string sizeName(TerminalSize::Size size) { return std::to_string(size.columns) + "x" + std::to_string(size.rows); }

// A terminal on a generated screen, and the keys it was given.
class Walk {
 public:
  Walk(const ScreenReader& reader, std::shared_ptr<Window> window, TerminalSize::Size size)
      : reader_(&reader), driver_(std::move(window), out_), size_(size) {
    driver_.setWindowSize(size);
    keys_ = sizeName(size) + ":";
    shot_ = take();
  }

  const Shot& now() const { return shot_; }
  const Shot& press(Key key) {
    driver_.handle({key, ""});
    keys_ += " " + keyName(key);
    shot_ = take();
    return shot_;
  }
  const Shot& resize(TerminalSize::Size size) {
    driver_.setWindowSize(size);
    size_ = size;
    keys_ += " (window " + sizeName(size) + ")";
    shot_ = take();
    return shot_;
  }
  // A turn of the terminal's loop: it takes a screen opened since the last
  // (`what`), whose frames `reader` reads from now on.
  const Shot& turn(const std::string& what, const ScreenReader& reader) {
    reader_ = &reader;
    driver_.turn();
    keys_ += " (" + what + ")";
    shot_ = take();
    return shot_;
  }
  const std::string& keys() const { return keys_; }
  TerminalSize::Size size() const { return size_; }

 private:
  Shot take() {
    Shot shot;
    shot.frame = driver_.frame();
    shot.cursor = driver_.cursor();
    shot.reading = reader_->read(shot.frame);
    // Read from the cursor's mark, not from another drawing of the screen:
    // the drawing that finds what Enter presses comes after the frame, as
    // the run's own drawings come between keys.
    // (With no control drawn, the driver's cursor is 0 all the same.)
    takeWhatEnterPresses(shot);
    const bool none = shot.cursor < 0 || reader_->controlCount() == 0;
    shot.control = none                         ? ScreenReader::kNoControl
                   : shot.reading.marked.empty() ? kOutOfSight
                                                 : reader_->controlOf(shot.reading.marked);
    return shot;
  }

  // The target the frame's mark is drawn on (its drawing's cursor), and the
  // one Enter presses, drawn afresh as Enter draws it.
  void takeWhatEnterPresses(Shot& shot) {
    const auto targetAt = [this](int index) -> std::optional<TextScreen::Target> {
      const auto& targets = driver_.targets();
      if (index < 0 || static_cast<size_t>(index) >= targets.size()) return std::nullopt;
      return targets[static_cast<size_t>(index)];
    };
    const auto marked = targetAt(shot.cursor);
    const auto pressed = targetAt(driver_.pressedTarget());
    shot.markedLabel = marked ? marked->label : "";
    shot.pressedLabel = pressed ? pressed->label : "";
    shot.pressesMarked = marked.has_value() == pressed.has_value() && (!marked || marked->identity == pressed->identity);
  }

  const ScreenReader* reader_;
  std::ostringstream out_;
  TerminalDriver driver_;
  TerminalSize::Size size_;
  std::string keys_;
  Shot shot_;
};

std::string placeName(int place) {
  std::string number = std::to_string(place);
  return "t" + std::string(number.size() < 4 ? 4 - number.size() : 0, '0') + number;
}

std::string placeList(const std::vector<int>& places) {
  std::string out;
  for (size_t i = 0; i < places.size() && i < 12; ++i) out += (i ? " " : "") + placeName(places[i]);
  if (places.size() > 12) out += " ... (" + std::to_string(places.size()) + " in all)";
  return out;
}

std::string framed(const std::string& frame) { return "+----\n" + frame + "\n+----\n"; }

class ColumnWalkTest : public test::UiTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    plan = test::ScreenGenerator(GetParam()).make();
    reader.emplace(plan);
  }

  // The screen as it first appears, pushed over another one or the root.
  void showFresh() {
    screen = std::make_shared<test::GeneratedScreen>(plan);
    if (plan.pushed) {
      auto home = std::make_shared<ViewController>();
      home->setTitle("Home");
      auto stack = NavigationController::make(home);
      show(stack);
      stack->push(screen, false);
    } else {
      show(NavigationController::make(screen));
    }
    drain();
    ASSERT_TRUE(waitFor([this] { return loaded(*screen); }));
    if (screen->ownForm) ownFormFrame = screen->ownForm->frame();
  }

  std::string where(const Walk& walk) const { return "keys: " + walk.keys() + "\n"; }
  std::string pressed(const Walk& walk, const Shot& before, const Shot& after) const {
    return where(walk) + "before the last key:\n" + framed(before.frame) + "after it:\n" + framed(after.frame);
  }

  // A key, and what must hold after any key.
  const Shot& press(Walk& walk, Key key) {
    const Shot before = walk.now();
    const Shot& after = walk.press(key);
    expectMovedWhileLinesRemain(walk, key, before, after);
    expectEveryFrameHolds(walk, before, after);
    return after;
  }

  void expectEveryFrameHolds(const Walk& walk, const Shot& before, const Shot& after) {
    expectNoBlankRowsUnderMore(walk, before, after);
    expectAWindowShowsALine(walk, before, after);
    expectOwnFormKeepsItsFrame(walk, before, after);
    expectEnterPressesTheMarkedControl(walk, before, after);
    if (after.control == ScreenReader::kUnknownControl) {
      faults.add("the cursor is on a control the screen does not have", pressed(walk, before, after));
    }
  }

  // 4: no blank rows stand under a mark that says more comes below.
  void expectNoBlankRowsUnderMore(const Walk& walk, const Shot& before, const Shot& after) {
    if (after.reading.blankFoot && after.reading.moreBelow) {
      faults.add("4. blank rows under \"more below\"", pressed(walk, before, after));
    }
  }

  // 10: the mark is drawn on the control Enter acts on: one mark at most,
  // and one in the window where Enter acts on a control.
  void expectEnterPressesTheMarkedControl(const Walk& walk, const Shot& before, const Shot& after) {
    if (!after.pressesMarked) {
      faults.add("10. Enter acts on another control than the one marked",
                 "marked: \"" + after.markedLabel + "\", Enter presses: \"" + after.pressedLabel + "\"\n" +
                     pressed(walk, before, after));
    } else if (after.reading.marks > 1) {
      faults.add("10. the window shows more than one mark", pressed(walk, before, after));
    } else if (after.reading.marks == 0 && !after.pressedLabel.empty()) {
      faults.add("10. Enter acts on a control the window shows no mark of",
                 "Enter presses: \"" + after.pressedLabel + "\"\n" + pressed(walk, before, after));
    } else if (after.reading.marks > 0 && after.pressedLabel.empty()) {
      faults.add("10. the window shows a mark where Enter acts on no control", pressed(walk, before, after));
    }
  }

  // 10: a resize keeps the cursor on its control.
  void resize(Walk& walk, TerminalSize::Size size) {
    const Shot before = walk.now();
    const Shot& after = walk.resize(size);
    expectEveryFrameHolds(walk, before, after);
    if (after.pressedLabel != before.pressedLabel) {
      faults.add("10. a resize moves the cursor to another control",
                 "from \"" + before.pressedLabel + "\" to \"" + after.pressedLabel + "\"\n" + pressed(walk, before, after));
    }
  }

  // 9: a screen just opened shows its title bar on top, and its lists and
  // pages where its own code scrolled them: a list from the row its offset
  // put at its top (or the next one, where the offset cut that row), unless
  // the window, taller than the phone's list, shows the list's end; a page
  // past its start. Where it scrolled nothing, the screen's first line
  // shows and nothing says more comes above.
  void expectOpensWhereItsCodeScrolled(const Walk& walk, const Shot& opened) {
    const auto rows = test::TerminalFrame(opened.frame).rows();
    const std::string top = rows.empty() ? "" : rows.front();
    const bool titleBar = top.find("b0") != std::string::npos || top.find("< Back") != std::string::npos ||
                          top.find("b1") != std::string::npos;
    std::string wrong = titleBar ? "" : "no title bar on top; ";
    // The screen's first line, unless a list or page it scrolled holds it.
    bool firstScrolled = false;
    bool scrolledShownPastStart = false;
    for (const auto& own : screen->ownScrolls) {
      if (own.offset <= 0) continue;
      firstScrolled = firstScrolled || firstPlaceOf(own.part->view) == 0;
      const auto& span = opened.reading.spans[static_cast<size_t>(own.part->view)];
      // Its mark may say more comes above where the window shows none of it.
      if (span.first < 0 || span.first > firstPlaceOf(own.part->view)) scrolledShownPastStart = true;
      if (span.first < 0) continue;
      wrong += ownScrollNotShown(*own.part, own, opened.reading);
    }
    const bool firstLine = reader->tokenCount() == 0 || opened.reading.shows(0) || firstScrolled;
    if (!firstLine) wrong += "t0000 not shown; ";
    if (opened.reading.moreAbove && !scrolledShownPastStart) wrong += "\"more above\" shown; ";
    if (!wrong.empty()) {
      faults.add("9. a screen just opened does not show its start or where its code scrolled",
                 wrong + "\n" + where(walk) + "the first frame:\n" + framed(opened.frame));
    }
  }

  // What is wrong with what the window shows of a list or page its screen
  // scrolled ("" where nothing is). A page's offset is in the phone's
  // lines: it shows past its start, or its end, or the line (a paragraph,
  // drawn whole) that offset falls in, or it runs on past the window's
  // foot (the column holds it whole, the window shows its start).
  std::string ownScrollNotShown(const GeneratedPart& part, const test::GeneratedScreen::OwnScroll& own,
                                const Reading& reading) const {
    const auto& span = reading.spans[static_cast<size_t>(part.view)];
    const std::string name = part.kind == GeneratedPart::Kind::List ? "list" : "page";
    if (part.kind != GeneratedPart::Kind::List) {
      // Less than a line down, it shows from its start.
      constexpr float kLine = 21;
      const bool runsOn = span.second == reading.places.back() && reading.moreBelow;
      const int lineAtOffset = test::placeOf(own.pageLineWord);
      return own.offset < kLine || span.first > firstPlaceOf(part.view) || reading.shows(lastPlaceOf(part.view)) ||
                     (lineAtOffset >= 0 && reading.shows(lineAtOffset)) || runsOn
                 ? ""
                 : "the page its screen scrolled shows from its start; ";
    }
    // Rows measured as they come into view move the rows after them: the row at the offset is not known before.
    if (part.estimated || !own.row) return "";
    const auto [rowFirst, least] = rowPlaces(part, *own.row, 0);
    const int next = rowPlaces(part, *own.row, 1).first;
    const bool endShown = reading.shows(lastPlaceOf(part.view));
    // Scrolled to its end, a list in a window shorter than the phone's
    // shows its last rows: from later than the row at the phone's top, up
    // to its end or on past the window's foot.
    const bool runsOn = span.second == reading.places.back() && reading.moreBelow;
    const bool toItsEnd = part.restoredAt >= 1 && (endShown || runsOn);
    const bool tooLate = span.first > std::max(rowFirst, next) && !toItsEnd;
    const bool tooEarly = span.first < least && !endShown;
    if (!tooLate && !tooEarly) return "";
    return "the " + name + " shows from " + placeName(span.first) + ", its screen scrolled it to " +
           placeName(rowFirst) + "; ";
  }

  // The first place of the row `ahead` rows past `row` that shows something
  // (-1: none), and the least place that may stand first in its stead: its
  // section's title where it is its section's first row.
  static std::pair<int, int> rowPlaces(const GeneratedPart& list, IndexPath row, int ahead) {
    std::vector<const GeneratedRow*> ordered;
    std::vector<bool> firstOfSection;
    for (int section = 0; section <= (list.rows.empty() ? -1 : list.rows.back().section); ++section) {
      bool first = true;
      for (const auto& r : list.rows) {
        if (r.section != section) continue;
        ordered.push_back(&r);
        firstOfSection.push_back(first);
        first = false;
      }
    }
    size_t at = 0;
    for (int section = 0; section < row.section; ++section) {
      at += static_cast<size_t>(std::count_if(list.rows.begin(), list.rows.end(),
                                              [section](const GeneratedRow& r) { return r.section == section; }));
    }
    at += static_cast<size_t>(row.row + ahead);
    for (; at < ordered.size(); ++at) {
      if (ordered[at]->text.empty()) continue;
      const int place = test::placeOf(ordered[at]->text.substr(0, 5));
      const std::string& title = list.texts.size() > static_cast<size_t>(ordered[at]->section)
                                     ? list.texts[static_cast<size_t>(ordered[at]->section)]
                                     : std::string();
      const int titlePlace = firstOfSection[at] && !title.empty() ? test::placeOf(title) : -1;
      return {place, titlePlace >= 0 ? titlePlace : place};
    }
    return {-1, -1};
  }

  int firstPlaceOf(int view) const {
    for (int place = 0; place < reader->tokenCount(); ++place) {
      if (plan.containerOf[static_cast<size_t>(place)] == view) return place;
    }
    return -1;
  }
  int lastPlaceOf(int view) const {
    for (int place = reader->tokenCount() - 1; place >= 0; --place) {
      if (plan.containerOf[static_cast<size_t>(place)] == view) return place;
    }
    return -1;
  }

  // 8: a window shows some line of a screen that has lines.
  void expectAWindowShowsALine(const Walk& walk, const Shot& before, const Shot& after) {
    if (after.reading.empty() && reader->tokenCount() > 0) {
      faults.add("8. a window shows no line of the screen", pressed(walk, before, after));
    }
  }

  // 7: a screen's own form keeps the frame its screen gave it, as a screen's own list does.
  void expectOwnFormKeepsItsFrame(const Walk& walk, const Shot& before, const Shot& after) {
    if (screen->ownForm && screen->ownForm->frame() != ownFormFrame) {
      faults.add("7. a screen's own form is resized", pressed(walk, before, after));
    }
  }

  // 3: a key that moves neither the window nor the cursor leaves nothing
  // unseen that way: no line past the window, and for the arrows no
  // control past the cursor's.
  void expectMovedWhileLinesRemain(const Walk& walk, Key key, const Shot& before, const Shot& after) {
    if (key == Key::Home || key == Key::End || !after.sameAs(before)) return;
    const int direction = key == Key::Down || key == Key::PageDown ? 1 : -1;
    std::vector<int> unseen;
    if (!after.reading.empty()) unseen = reader->owedFrom(after.reading, direction);
    std::string control;
    if (key == Key::Up || key == Key::Down) {
      const int next = nextControl(after, direction);
      if (next >= 0) control = " and control " + reader->controlName(next) + " lies that way";
    }
    if (!unseen.empty() || !control.empty()) {
      faults.add("3. a key moves nothing while lines remain that way",
                 keyName(key) + " changed nothing, " + std::to_string(unseen.size()) + " places unseen that way (" +
                     placeList(unseen) + ")" + control + "\n" + pressed(walk, before, after));
    }
  }

  // The next control Down (Up) takes from where the cursor stands: from no
  // control, the first the window shows or that lies past it.
  int nextControl(const Shot& shot, int direction) const {
    // The title bar stands over every window: Down from it goes on from
    // the rows the window shows, as from no control.
    const bool fromTitleBar = reader->inTitleBar(shot.control) && direction > 0 &&
                              !reader->inTitleBar(shot.control + 1);
    if (shot.control >= 0 && !fromTitleBar) {
      const int next = shot.control + direction;
      return next >= 0 && next < reader->controlCount() ? next : -1;
    }
    for (int k = 0; k < reader->controlCount(); ++k) {
      const int control = direction > 0 ? k : reader->controlCount() - 1 - k;
      if (reader->inTitleBar(control)) continue;
      const std::string& name = reader->controlName(control);
      const int place = test::placeOf(name);
      const Side side = shot.reading.empty() ? Side::Between : reader->sideOf(place, shot.reading);
      if (side != (direction > 0 ? Side::Above : Side::Below)) return control;
    }
    return -1;
  }

  // Presses the page key until neither the window nor the cursor moves.
  std::vector<Shot> walkPages(Walk& walk, int direction) {
    return pressUntilStill(walk, direction > 0 ? Key::PageDown : Key::PageUp, "a page walk does not end");
  }

  // Down from Home (Up from End) until neither the window nor the cursor moves.
  std::vector<Shot> walkArrows(Walk& walk, int direction) {
    press(walk, direction > 0 ? Key::Home : Key::End);
    return pressUntilStill(walk, direction > 0 ? Key::Down : Key::Up, "an arrow walk does not end");
  }

  // What the window showed from where it stood, then after each press of
  // `key` until one moved neither the window nor the cursor (a walk of
  // more presses than the screen has lines and controls is a fault).
  std::vector<Shot> pressUntilStill(Walk& walk, Key key, const char* endless) {
    std::vector<Shot> shots{walk.now()};
    const int most = reader->tokenCount() + reader->controlCount() + 10;
    for (int presses = 0; presses < most; ++presses) {
      const Shot& after = press(walk, key);
      if (after.sameAs(shots.back())) return shots;
      shots.push_back(after);
    }
    faults.add(endless, pressed(walk, shots[shots.size() - 2], shots.back()));
    return shots;
  }

  // 1: a page walk shows every line past the window it starts from, and
  // every line that window passes over.
  void expectWalkShowsEveryLine(const Walk& walk, const std::vector<Shot>& shots, int direction,
                                const char* invariant) {
    if (shots.front().reading.empty()) return;
    std::vector<bool> seen(static_cast<size_t>(reader->tokenCount()));
    for (const auto& shot : shots) {
      for (const int place : shot.reading.places) seen[static_cast<size_t>(place)] = true;
    }
    std::vector<int> unseen;
    for (const int place : reader->owedFrom(shots.front().reading, direction)) {
      if (!seen[static_cast<size_t>(place)]) unseen.push_back(place);
    }
    if (unseen.empty()) return;
    // The key that passed the first of them, or the end of the walk.
    const int first = unseen.front();
    const auto ahead = [&](const Reading& window) {
      if (window.empty()) return true;
      const Side side = reader->sideOf(first, window);
      return side == Side::Between || side == (direction > 0 ? Side::Below : Side::Above);
    };
    size_t passed = 0;
    for (size_t i = 1; i < shots.size() && passed == 0; ++i) {
      if (ahead(shots[i - 1].reading) && !ahead(shots[i].reading)) passed = i;
    }
    const std::string unseenText = std::to_string(unseen.size()) + " places never shown: " + placeList(unseen) + "\n";
    const std::string start = "starting from\n" + framed(shots.front().frame);
    if (passed > 0) {
      faults.add(invariant, unseenText + start + "press " + std::to_string(passed) + " of the walk passed " +
                                placeName(first) + "\n" + pressed(walk, shots[passed - 1], shots[passed]));
    } else {
      const Shot& last = shots.back();
      faults.add(invariant, unseenText + start + "the walk ended after " + std::to_string(shots.size() - 1) +
                                " presses, " + placeName(first) + " still unseen; the last key changed nothing\n" +
                                where(walk) + "the last window:\n" + framed(last.frame));
    }
  }

  // Whether the window stayed where it was over the lines both windows show
  // (the first of them going down, the last going up, stands on the same row
  // or on one further on): a window that shows, in a mark's row, what the
  // mark stood for has not moved back.
  static bool staysPut(const Reading& before, const Reading& after, int direction) {
    std::vector<int> common;
    for (const int place : after.places) {
      if (before.shows(place)) common.push_back(place);
    }
    if (common.empty()) return false;
    const int place = direction > 0 ? common.front() : common.back();
    const int rowBefore = before.rowOf.at(place);
    const int rowAfter = after.rowOf.at(place);
    return direction > 0 ? rowAfter <= rowBefore : rowAfter >= rowBefore;
  }

  // 2: on Page Down no window starts before the one before it; on Page Up
  // none ends after it (unless it only shows, in the rows of marks, what they
  // stood for).
  void expectWindowsMoveOneWay(const Walk& walk, const std::vector<Shot>& shots, int direction) {
    const Shot* last = nullptr;
    for (const auto& shot : shots) {
      if (shot.reading.empty()) continue;
      if (last) {
        const bool back = direction > 0 ? shot.reading.places.front() < last->reading.places.front()
                                        : shot.reading.places.back() > last->reading.places.back();
        if (back && !staysPut(last->reading, shot.reading, direction)) {
          faults.add("2. a page key moves the window back", pressed(walk, *last, shot));
          return;
        }
      }
      last = &shot;
    }
  }

  // 6: during a page walk the cursor moves only forward in the order Down
  // takes, or to no control, after which it lands only past the control it
  // left; a Page Down that moves the window takes it off
  // the title bar; and a page key that moves the window to a control ahead
  // (one that starts its line) puts the cursor on a control.
  void expectCursorForward(const Walk& walk, const std::vector<Shot>& shots, int direction) {
    int order = -1;
    // Once the walk let go of control `order`, it lands only past it.
    bool letGo = false;
    for (size_t i = 0; i < shots.size(); ++i) {
      const Shot& shot = shots[i];
      const bool moved = i > 0 && showsMore(shots[i - 1], shot);
      if (moved && direction > 0 && reader->inTitleBar(shot.control)) {
        faults.add("6. Page Down leaves the cursor in the title bar", pressed(walk, shots[i - 1], shot));
        return;
      }
      if (moved && shot.control == ScreenReader::kNoControl && showsControlAhead(shot, order, direction)) {
        faults.add("6. a page key leaves the cursor off the controls the window shows",
                   pressed(walk, shots[i - 1], shot));
        return;
      }
      if (shot.control == ScreenReader::kNoControl && order >= 0) letGo = true;
      if (shot.control < 0) continue;
      if (order >= 0 && (direction > 0 ? shot.control < order : shot.control > order)) {
        faults.add("6. a page key moves the cursor back", pressed(walk, shots[i - 1], shot));
        return;
      }
      if (letGo && shot.control == order) {
        faults.add("6. a page walk lands again on the control it left", pressed(walk, shots[i - 1], shot));
        return;
      }
      letGo = false;
      order = shot.control;
    }
  }

  // Whether the window shows a control of the screen's that starts its line
  // and lies ahead of control `order` that way (anywhere when none), with
  // no place unseen between it and the window's edge it starts from.
  bool showsControlAhead(const Shot& shot, int order, int direction) const {
    const auto& places = shot.reading.places;
    if (places.empty()) return false;
    // The places the window shows one after the other from its first (last).
    int from = direction > 0 ? places.front() : places.back();
    int to = from;
    for (size_t k = 1; k < places.size(); ++k) {
      const int next = direction > 0 ? places[k] : places[places.size() - 1 - k];
      if (next != to + direction) break;
      to = next;
    }
    if (direction < 0) std::swap(from, to);
    for (int control = 0; control < reader->controlCount(); ++control) {
      if (reader->inTitleBar(control) || !reader->startsLine(control)) continue;
      if (order >= 0 && (direction > 0 ? control <= order : control >= order)) continue;
      const int place = test::placeOf(reader->controlName(control));
      if (place >= from && place <= to) return true;
    }
    return false;
  }

  // Whether the window `after` shows a line that `before` did not.
  static bool showsMore(const Shot& before, const Shot& after) {
    return std::any_of(after.reading.places.begin(), after.reading.places.end(),
                       [&before](int place) { return !before.reading.shows(place); });
  }

  // 5: Down from Home (Up from End) goes to every control in turn, shows
  // every line on the way, and moves the window by at most a window: what
  // it shows of each view follows on from what it showed of it before.
  void expectArrowsReachEverything(const Walk& walk, const std::vector<Shot>& shots, int direction) {
    expectEveryControlInTurn(walk, shots, direction);
    expectWalkShowsEveryLine(walk, shots, direction, "5. an arrow walk leaves lines unseen");
    const Shot* last = nullptr;
    for (const auto& shot : shots) {
      if (shot.reading.empty()) continue;
      if (last && !followsOn(last->reading, shot.reading, direction)) {
        faults.add("5. an arrow key moves the window more than a window", pressed(walk, *last, shot));
        return;
      }
      last = &shot;
    }
  }

  void expectEveryControlInTurn(const Walk& walk, const std::vector<Shot>& shots, int direction) {
    const int count = reader->controlCount();
    const std::string way = direction > 0 ? "Down" : "Up";
    int expected = direction > 0 ? 0 : count - 1;
    int last = -1;
    for (size_t i = 0; i < shots.size(); ++i) {
      const int control = shots[i].control;
      if (control < 0 || control == last) continue;
      if (control != expected) {
        const std::string instead = expected >= 0 && expected < count ? "not to " + reader->controlName(expected)
                                                                      : "past the last control";
        const std::string went = reader->controlName(control) + ", " + instead + "\n";
        faults.add("5. an arrow key passes over a control",
                   i > 0 ? way + " went to " + went + pressed(walk, shots[i - 1], shots[i])
                         : (direction > 0 ? "Home" : "End") + std::string(" went to ") + went + where(walk) +
                               "after it:\n" + framed(shots[i].frame));
        return;
      }
      last = control;
      expected += direction;
    }
    if (expected >= 0 && expected < count) {
      faults.add("5. an arrow walk never reaches a control",
                 way + " never reaches " + reader->controlName(expected) + "\n" + where(walk) + "at last:\n" +
                     framed(shots.back().frame));
    }
  }

  // Whether what `now` shows of each view it shared with `before` follows
  // on from it that way (overlaps or abuts it).
  bool followsOn(const Reading& before, const Reading& now, int direction) const {
    for (int view = 0; view < reader->viewCount(); ++view) {
      const auto& was = before.spans[static_cast<size_t>(view)];
      const auto& is = now.spans[static_cast<size_t>(view)];
      if (was.first < 0 || is.first < 0) continue;
      if (direction > 0 ? is.first > was.second + 1 : is.second < was.first - 1) return false;
    }
    return true;
  }

  // One walk: the screen opened on a fresh terminal, or on one that walked
  // another screen first (half of them); random keys and resizes, then a
  // page walk down or up and, in a screen's first walk, the arrows' walks.
  void walkOnce(int index) {
    std::mt19937 random(GetParam() * 7919u + static_cast<uint32_t>(index));
    // Under a sanitizer a screen is walked once: half the seeds open it after another screen.
    const bool afterAnother = kSanitized ? GetParam() % 2 == 0 : index % 2 == 1;
    std::optional<Walk> walk;
    if (afterAnother) {
      ASSERT_NO_FATAL_FAILURE(openAfterAnother(random, index, walk));
    } else {
      ASSERT_NO_FATAL_FAILURE(showFresh());
      walk.emplace(*reader, window(), windowSize(random));
    }
    const Shot first = walk->now();
    expectOpensWhereItsCodeScrolled(*walk, first);
    expectEveryFrameHolds(*walk, first, first);
    walkOn(*walk, random, index == 0);
  }

  // Random keys and resizes, then the page walk and, with `arrows`, the arrows' walks.
  void walkOn(Walk& walk, std::mt19937& random, bool arrows) {
    for (int keys = below(random, 12); keys > 0; --keys) {
      if (chance(random, 10)) {
        resize(walk, windowSize(random));
      } else {
        press(walk, kWalkKeys[below(random, static_cast<int>(std::size(kWalkKeys)))]);
      }
    }
    const int direction = chance(random, 50) ? 1 : -1;
    const auto shots = walkPages(walk, direction);
    expectWalkShowsEveryLine(walk, shots, direction,
                             direction > 0 ? "1. Page Down leaves lines unseen" : "1. Page Up leaves lines unseen");
    expectWindowsMoveOneWay(walk, shots, direction);
    expectCursorForward(walk, shots, direction);
    if (arrows) {
      for (const int direction : {1, -1}) expectArrowsReachEverything(walk, walkArrows(walk, direction), direction);
    }
  }

  // A terminal walks another generated screen with a few keys and resizes;
  // the window changes size; the screen is opened over it (pushed, or a
  // root screen put in its place) and the terminal's next turn takes it.
  void openAfterAnother(std::mt19937& random, int index, std::optional<Walk>& walk) {
    otherPlan = test::ScreenGenerator(GetParam() + kOtherScreens + static_cast<uint32_t>(index)).make();
    otherReader.emplace(otherPlan);
    auto other = std::make_shared<test::GeneratedScreen>(otherPlan);
    auto stack = NavigationController::make(other);
    show(stack);
    ASSERT_TRUE(waitFor([&other] { return loaded(*other); }));
    walk.emplace(*otherReader, window(), windowSize(random));
    for (int keys = below(random, 8); keys > 0; --keys) {
      if (chance(random, 20)) {
        walk->resize(windowSize(random));
      } else {
        walk->press(kWalkKeys[below(random, static_cast<int>(std::size(kWalkKeys)))]);
      }
    }
    TerminalSize::Size size = windowSize(random);
    while (size == walk->size()) size = windowSize(random);
    walk->resize(size);
    screen = std::make_shared<test::GeneratedScreen>(plan);
    if (plan.pushed) {
      stack->push(screen, false);
    } else {
      window()->setRootViewController(NavigationController::make(screen));
    }
    // The terminal takes the screen before its pages come, and again once they have.
    walk->turn(std::string(plan.pushed ? "pushed" : "put in its place") + " over seed " +
                   std::to_string(GetParam() + kOtherScreens + static_cast<uint32_t>(index)) + "'s screen",
               *reader);
    ASSERT_TRUE(waitFor([this] { return loaded(*screen); }));
    walk->turn("its pages loaded", *reader);
    if (screen->ownForm) ownFormFrame = screen->ownForm->frame();
  }

  static bool loaded(const test::GeneratedScreen& shown) {
    return std::none_of(shown.pages.begin(), shown.pages.end(), [](const auto& page) { return page->isLoading(); });
  }

  // The seeds of the screens walked before a screen is opened: past any walked on their own.
  static constexpr uint32_t kOtherScreens = 100000;

  GeneratedScreenPlan plan;
  std::optional<ScreenReader> reader;
  // The screen walked before it, when one is.
  GeneratedScreenPlan otherPlan;
  std::optional<ScreenReader> otherReader;
  std::shared_ptr<test::GeneratedScreen> screen;
  Rect ownFormFrame;
  test::WalkFaults faults;
};

TEST_P(ColumnWalkTest, KeysShowEveryLineAndReachEveryControl) {
  for (int index = 0; index < kWalksPerSeed; ++index) ASSERT_NO_FATAL_FAILURE(walkOnce(index));
  faults.report("seed " + std::to_string(GetParam()) + ": " + plan.description);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ColumnWalkTest, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "Seed" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace kestrova
