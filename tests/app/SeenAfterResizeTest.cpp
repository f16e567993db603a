#include "engine/ContactsDBController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenDriver.h"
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

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// What a person sees of the application's own screens in a terminal whose
// window changed size just before: a screen opened right after the window
// shrank opens at its start and Page Down then shows every line of it; and
// after a resize to a large window and back, the one cursor mark drawn is on
// the control Enter presses. Over the real composition root with a generated
// Demo Town and the demo feed, its first notice made long.

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;
using test::framed;
using test::sizeName;
using test::ColumnReading;
using test::ScreenColumn;

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Home with the demo data: a generated Demo Town, the demo feed whose first
// notice has paragraphs of 300 and 200 words, and a terminal on the key
// window.
class SeenAfterResizeFixture : public test::DemoHomeFixture {
 protected:
  void SetUp() override {
    DemoHomeFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(launchDemoHome());
  }

  // Script steps from home, then a terminal on the screen they lead to, at
  // 80 x 24 as a terminal starts.
  void reach(const std::string& steps, const std::string& shows, const std::vector<std::string>& whole) {
    runScript(steps);
    ASSERT_TRUE(waitFor([&] { return drawing().find(shows) != std::string::npos; })) << drawing();
    ASSERT_TRUE(waitFor([&] { return hasAll(whole); })) << "the screen never came whole:\n"
                                                        << ScreenColumn::read(window()).text();
    driver = std::make_unique<TerminalDriver>(window(), out);
    driver->setWindowSize({80, 24});
  }
  bool hasAll(const std::vector<std::string>& texts) {
    const std::string text = ScreenColumn::read(window()).text();
    return std::all_of(texts.begin(), texts.end(),
                       [&text](const std::string& part) { return text.find(part) != std::string::npos; });
  }


  // Home, then Down until Enter would press a control whose label holds
  // `opener`; false when Down never comes to it.
  bool cursorTo(const std::string& opener) {
    const auto on = [&] {
      const auto target = pressed();
      return target && target->label.find(opener) != std::string::npos;
    };
    driver->handle({Key::Home, ""});
    settledFrame();
    for (int step = 0; step < 100 && !on(); ++step) {
      driver->handle({Key::Down, ""});
      settledFrame();
    }
    return on();
  }

};

// ---------------------------------------------------------------------------
// A screen opened by Enter right after the window shrank from 80 x 24.

// How a person opens a screen: script steps from home to the screen before
// it (which then shows `before` and, once its pictures came, `beforeWhole`),
// there the cursor on the control whose label holds `opener`, the window
// shrunk, Enter. The screen shows `opens` and, once whole, has `whole`; a
// walk over it must show each of `named`.
struct ShrunkOpening {
  std::string name;
  std::string steps;
  std::string before;
  std::vector<std::string> beforeWhole;
  std::string opener;
  std::string opens;
  std::vector<std::string> whole;
  std::vector<std::string> named;
  std::vector<TerminalSize::Size> windows;
};

const ShrunkOpening kShrunkOpenings[] = {
    {"About",
     "menu\n",
     "-- Locations --",
     {},
     "About",
     "== About ==",
     {},
     {"Application", "Version", "Developed by Tarnwick Software LLC", "All rights reserved", "https://127.0.0.1/",
      "Some icons courtesy of icons.tarnwick.invalid"},
     {{20, 6}, {24, 7}, {30, 8}}},
    {"Listing",
     "tap \"White Pages\"\n",
     "== White Pages - Demo Town ==",
     {},
     "Blue Sky Insurance",
     "== Detail ==",
     {},
     {"BLUE SKY INSURANCE", "Fax", "[Call]", "[Message]", "[Map]", "[Email]", "[Website]", "Company",
      "Categories", "[Export]", "[Favorite]"},
     {{37, 9}, {36, 9}, {23, 11}, {20, 6}}},
    {"Classified",
     "tap \"Classifieds\"\n",
     "== Demo Town Classifieds ==",
     {"(picture bike.jpg)"},
     "Mountain bike, 21 gears",
     "== For Sale Detail ==",
     {"(picture bike-icon.png)", "(picture bike.jpg)"},
     {"Mountain bike, 21 gears", "Condition: | Used", "Price: | 150", "Serviced last month, new tyres.",
      "(picture bike.jpg)", "[Call]", "[Share]"},
     {{20, 6}, {23, 11}, {24, 7}, {30, 8}, {37, 9}}},
};

struct ShrunkOpeningCase {
  const ShrunkOpening* opening;
  TerminalSize::Size window;
};

void PrintTo(const ShrunkOpeningCase& c, std::ostream* out) { *out << c.opening->name << " at " << sizeName(c.window); }

std::vector<ShrunkOpeningCase> shrunkOpeningCases() {
  std::vector<ShrunkOpeningCase> cases;
  for (const auto& opening : kShrunkOpenings) {
    for (const auto& window : opening.windows) cases.push_back({&opening, window});
  }
  return cases;
}

class OpenedAfterShrinkTest : public SeenAfterResizeFixture, public ::testing::WithParamInterface<ShrunkOpeningCase> {
 protected:
  // What the screen shows once opened: its title bar, then its first line,
  // with no "more above" of the window or of a list.
  void expectAtStart(const ScreenColumn& column, const std::string& shown, const char* when) {
    const auto rows = test::frameLines(shown);
    const std::string title = rows.empty() ? "" : test::inkOf(rows[0]);
    const std::string bar = test::inkOf(column.lineText(0));
    const size_t same = std::min<size_t>({title.size(), bar.size(), 6});
    EXPECT_TRUE(same > 0 && title.compare(0, same, bar, 0, same) == 0)
        << when << ": the title bar is not on top\n" << framed(shown);
    const ColumnReading reading = column.read(shown);
    EXPECT_TRUE(reading.firstRowPlace == 0 && !reading.moreAbove)
        << when << ": the screen is not at its start, whose first line is\n  "
        << (column.lines().size() > 1 ? column.lineText(1) : "") << "\n" << framed(shown);
  }
};

// The screen opens at its start, stays there while its pictures come, and
// Page Down from there shows every line of it, the named ones among them.
TEST_P(OpenedAfterShrinkTest, OpensAtItsStartAndPageDownShowsEveryLine) {
  const ShrunkOpening& opening = *GetParam().opening;
  const TerminalSize::Size size = GetParam().window;
  ASSERT_NO_FATAL_FAILURE(reach(opening.steps, opening.before, opening.beforeWhole));
  ASSERT_TRUE(cursorTo(opening.opener)) << "Down never comes to " << opening.opener << "\n" << settledFrame();
  driver->setWindowSize(size);
  ASSERT_TRUE(pressed() && pressed()->label.find(opening.opener) != std::string::npos)
      << "the shrink moved the cursor off " << opening.opener << "\n" << settledFrame();
  driver->handle({Key::Enter, ""});
  const std::string opened = settledFrame();
  ASSERT_NE(drawing().find(opening.opens), std::string::npos) << "Enter did not open it\n" << framed(opened);
  expectAtStart(ScreenColumn::read(window()), opened, "opened");

  if (!opening.whole.empty()) {
    ASSERT_TRUE(waitFor([&] { return hasAll(opening.whole); })) << "the screen never came whole:\n"
                                                                << ScreenColumn::read(window()).text();
  }
  const ScreenColumn column = ScreenColumn::read(window());
  std::vector<std::string> frames{settledFrame()};
  if (!opening.whole.empty()) expectAtStart(column, frames.front(), "once its pictures came");

  // Page Down until nothing moves.
  constexpr int kMostPresses = 400;
  for (int press = 0; press < kMostPresses; ++press) {
    driver->handle({Key::PageDown, ""});
    const std::string now = settledFrame();
    if (now == frames.back()) break;
    frames.push_back(now);
  }
  std::string walked;
  for (const auto& shown : frames) walked += framed(shown);
  ASSERT_LT(frames.size(), static_cast<size_t>(kMostPresses)) << "Page Down never ends\n" << framed(frames.back());

  // Each frame read back to places of the column, each after the one before.
  std::vector<bool> seen(static_cast<size_t>(column.placeCount()));
  ColumnReading last = column.read(frames.front());
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) last = last.empty() ? column.read(frames[i]) : column.read(frames[i], last.places.back() + 1);
    for (const int place : last.places) seen[static_cast<size_t>(place)] = true;
  }
  std::vector<int> unseen;
  for (int place = 0; place < column.placeCount(); ++place) {
    if (!seen[static_cast<size_t>(place)]) unseen.push_back(place);
  }
  EXPECT_TRUE(unseen.empty()) << unseen.size() << " places never shown, in:\n"
                              << column.linesHolding(unseen) << "frames:\n" << walked;

  // The lines the person looks for, each of them shown whole on the way.
  std::string ink;
  for (int line = 1; line < static_cast<int>(column.lines().size()); ++line) {
    ink += lowered(test::inkOf(column.lineText(line)));
  }
  for (const auto& text : opening.named) {
    const std::string wanted = lowered(test::inkOf(text));
    const size_t at = ink.find(wanted);
    if (at == std::string::npos) {
      ADD_FAILURE() << "the screen has no \"" << text << "\":\n" << column.text();
      continue;
    }
    const auto from = seen.begin() + static_cast<std::ptrdiff_t>(at);
    EXPECT_TRUE(std::all_of(from, from + static_cast<std::ptrdiff_t>(wanted.size()), [](bool shown) { return shown; }))
        << "\"" << text << "\" never shown whole; frames:\n" << walked;
  }
}

INSTANTIATE_TEST_SUITE_P(SeenAfterResize, OpenedAfterShrinkTest, ::testing::ValuesIn(shrunkOpeningCases()),
                         [](const ::testing::TestParamInfo<ShrunkOpeningCase>& info) {
                           return info.param.opening->name + "_" + sizeName(info.param.window);
                         });

// ---------------------------------------------------------------------------
// The cursor's mark after keys and a resize to a large window and back.

// A screen reached by script steps from home (showing `shows`, and `whole`
// once its page came), walked at 20 x 6 by `keys`.
struct MarkWalk {
  std::string name;
  std::string steps;
  std::string shows;
  std::vector<std::string> whole;
  std::vector<Key> keys;
};

void PrintTo(const MarkWalk& walk, std::ostream* out) { *out << walk.name; }

const MarkWalk kMarkWalks[] = {
    {"Notice",
     "tap \"Notifications\"\nwait \"Road works\"\ntap \"Summer sale\"\n",
     "== Notices Detail ==",
     {"word300", "late200"},
     std::vector<Key>(6, Key::PageDown)},
    {"Listing",
     "tap \"White Pages\"\nrow 0\n",
     "== Detail ==",
     {},
     {Key::Up, Key::End, Key::Down, Key::Down, Key::Up, Key::PageUp, Key::Down, Key::Up, Key::PageDown}},
};

class CursorMarkAfterResizeTest : public SeenAfterResizeFixture, public ::testing::WithParamInterface<MarkWalk> {
 protected:
  // The frame shows one mark when Enter presses a control, none else, and
  // the mark stands just before what that control draws.
  void expectMarkIsWhatEnterPresses(const std::string& step) {
    const std::string shown = settledFrame();
    const auto enter = pressed();
    const auto rows = test::frameLines(shown);
    const size_t end = test::bodyEnd(rows);
    int marks = 0;
    for (size_t i = 0; i < end; ++i) marks += test::marksIn(rows[i]);
    walked += step + ":\n" + framed(shown);
    const std::string context =
        "after " + step + ", Enter presses \"" + (enter ? enter->label : "(none)") + "\"; frames:\n" + walked;
    ASSERT_EQ(marks, enter ? 1 : 0) << "cursor marks drawn; " << context;
    if (enter) {
      EXPECT_TRUE(test::markStandsOn(shown, *enter)) << "the mark is not on the control Enter presses; " << context;
    }
  }

  std::string walked;  // each step's frame, for the failures
};

// After every key and resize: one mark, on what Enter presses, or none
// while Enter presses nothing.
TEST_P(CursorMarkAfterResizeTest, TheOneMarkIsWhatEnterPresses) {
  const MarkWalk& walk = GetParam();
  ASSERT_NO_FATAL_FAILURE(reach(walk.steps, walk.shows, walk.whole));
  driver->setWindowSize({20, 6});
  std::string steps = "20x6";
  ASSERT_NO_FATAL_FAILURE(expectMarkIsWhatEnterPresses(steps));
  for (const Key key : walk.keys) {
    driver->handle({key, ""});
    steps += " " + std::string(key == Key::Up         ? "Up"
                               : key == Key::Down     ? "Down"
                               : key == Key::End      ? "End"
                               : key == Key::PageUp   ? "PgUp"
                               : key == Key::PageDown ? "PgDn"
                                                      : "?");
    ASSERT_NO_FATAL_FAILURE(expectMarkIsWhatEnterPresses(steps));
  }
  // A resize keeps the cursor on its control (or on none).
  const auto enter = pressed();
  const std::string control = enter ? test::controlKey(*enter) : "";
  for (const TerminalSize::Size size : {TerminalSize::Size{100, 50}, TerminalSize::Size{20, 6}}) {
    driver->setWindowSize(size);
    steps += " (window " + sizeName(size) + ")";
    ASSERT_NO_FATAL_FAILURE(expectMarkIsWhatEnterPresses(steps));
    const auto now = pressed();
    EXPECT_EQ(now ? test::controlKey(*now) : "", control)
        << "the resize moved the cursor off \"" << (enter ? enter->label : "(none)") << "\"; frames:\n" << walked;
  }
}

INSTANTIATE_TEST_SUITE_P(SeenAfterResize, CursorMarkAfterResizeTest, ::testing::ValuesIn(kMarkWalks),
                         [](const ::testing::TestParamInfo<MarkWalk>& info) { return info.param.name; });

}  // namespace
}  // namespace kestrova
