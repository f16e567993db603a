#include "platform/ui/FrameWindow.h"
#include "platform/ui/TextWrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kestrova {
namespace {

TEST(TextWrapTest, CountsTerminalColumns) {
  struct Case {
    std::string text;
    int columns;
  };
  const Case cases[] = {
      {"", 0},
      {"Smith", 5},
      {"Café", 4},             // é is one column
      {"Cafe\xCC\x81", 4},     // e and a combining acute: one column
      {"東京", 4},              // wide characters take two
      {"\xFF""a", 2},          // a byte that is not UTF-8 takes one
  };
  for (const auto& c : cases) EXPECT_EQ(TextWrap::columns(c.text), c.columns) << c.text;
}

TEST(TextWrapTest, CutsAfterSpacesElseWithinAWordAndIndentsWhatFollows) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"  #0 Adams", 20, {"  #0 Adams"}},
      {"", 10, {""}},
      {"  one two three four", 12, {"  one two", "    three", "    four"}},
      {"  Supercalifragilistic", 10, {"  Supercal", "    ifragi", "    listic"}},
      {"東京都 港区 渋谷区", 12, {"東京都 港区", "    渋谷区"}},
      // Too narrow for the indent: the rows go without it.
      {"abcdef", 4, {"abcd", "ef"}},
  };
  for (const auto& c : cases) {
    const auto rows = TextWrap::wrap(c.text, c.width);
    EXPECT_EQ(rows, c.rows) << c.text;
    for (const auto& row : rows) EXPECT_LE(TextWrap::columns(row), c.width) << row;
  }
}

// With a row limit, a text that goes on past it ends in "..." on its last
// row, within the width; what fits is wrapped as without one.
TEST(TextWrapTest, ARowLimitCutsTheTextWithAMark) {
  struct Case {
    std::string text;
    int width;
    size_t maxRows;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"  one two three four", 12, 2, {"  one two", "    three..."}},
      {"  one two three four", 12, 3, {"  one two", "    three", "    four"}},
      {"  one two three four", 12, 1, {"  one two..."}},
      {"abcdefghij", 4, 2, {"abcd", "e..."}},
      {"abcdefghij", 2, 1, {".."}},
      {"東京都港区渋谷区", 8, 1, {"東京..."}},
  };
  for (const auto& c : cases) {
    const auto rows = TextWrap::wrap(c.text, c.width, "    ", c.maxRows);
    EXPECT_EQ(rows, c.rows) << c.text << " in " << c.maxRows;
    for (const auto& row : rows) EXPECT_LE(TextWrap::columns(row), c.width) << row;
  }
  const std::string megabyte(1 << 20, 'x');
  EXPECT_EQ(TextWrap::wrap(megabyte, 80, "    ", 24).size(), 24u);
}

// The row that holds a byte is the one wrap() puts it in: a space dropped
// at a cut belongs to the row it ends; past the text, its last row.
TEST(TextWrapTest, TellsTheRowThatHoldsAByte) {
  struct Case {
    std::string text;
    int width;
    size_t at;
    size_t row;
  };
  // "  one two", "    three", "    four"
  const std::string words = "  one two three four";
  const Case cases[] = {
      {words, 12, 0, 0},  {words, 12, 6, 0},   {words, 12, 9, 0},   {words, 12, 10, 1},
      {words, 12, 15, 1}, {words, 12, 16, 2},  {words, 12, 19, 2},  {words, 12, 500, 2},
      {"abcdefghij", 4, 3, 0}, {"abcdefghij", 4, 4, 1}, {"abcdefghij", 4, 9, 2},  // too narrow for the indent
      {"", 10, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextWrap::rowOf(c.text, c.at, c.width), c.row) << c.text << " at " << c.at;
  }
}

std::vector<std::string> numbered(int count) {
  std::vector<std::string> lines{"  == Title =="};
  for (int i = 1; i < count; ++i) lines.push_back("  line " + std::to_string(i));
  return lines;
}

// A frame taller than the window: the title stays on top, the cursor's line
// is in sight, marks stand where lines are left out, and the window moves
// only as far as the cursor needs.
TEST(FrameWindowTest, KeepsTheTitleAndTheCursorInSight) {
  FrameWindow window;
  FrameWindow::Frame frame{numbered(30), 1, -1};
  auto rows = window.fit(frame, 80, 10);
  EXPECT_EQ(rows, (std::vector<std::string>{"  == Title ==", "  line 1", "  line 2", "  line 3", "  line 4", "  line 5",
                                            "  line 6", "  line 7", "  line 8", FrameWindow::kMoreBelow}));
  frame.cursorLine = 12;
  rows = window.fit(frame, 80, 10);
  EXPECT_EQ(rows, (std::vector<std::string>{"  == Title ==", FrameWindow::kMoreAbove, "  line 6", "  line 7", "  line 8",
                                            "  line 9", "  line 10", "  line 11", "  line 12", FrameWindow::kMoreBelow}));
  // Up within the window: it stays.
  frame.cursorLine = 7;
  EXPECT_EQ(window.fit(frame, 80, 10), rows);
  frame.cursorLine = 29;
  rows = window.fit(frame, 80, 10);
  EXPECT_EQ(rows.front(), "  == Title ==");
  EXPECT_EQ(rows[1], FrameWindow::kMoreAbove);
  EXPECT_EQ(rows.back(), "  line 29");
  EXPECT_EQ(rows.size(), 10u);
  window.reset();
  frame.cursorLine = -1;
  EXPECT_EQ(window.fit(frame, 80, 10)[1], "  line 1");
}

// Up past the window's top: the window scrolls up to the cursor's line, and
// the title stays above it.
TEST(FrameWindowTest, ScrollsUpWhenTheCursorGoesAboveIt) {
  FrameWindow window;
  FrameWindow::Frame frame{numbered(30), 29, -1};
  ASSERT_EQ(window.fit(frame, 80, 10).back(), "  line 29");
  frame.cursorLine = 5;
  auto rows = window.fit(frame, 80, 10);
  EXPECT_EQ(rows, (std::vector<std::string>{"  == Title ==", FrameWindow::kMoreAbove, "  line 5", "  line 6", "  line 7",
                                            "  line 8", "  line 9", "  line 10", "  line 11", FrameWindow::kMoreBelow}));
  for (int line = 4; line >= 1; --line) {
    frame.cursorLine = line;
    rows = window.fit(frame, 80, 10);
    ASSERT_EQ(rows.front(), "  == Title ==");
    EXPECT_EQ(rows[line == 1 ? 1 : 2], "  line " + std::to_string(line));  // one step up at a time
  }
}

// An alert's line wrapped to the width keeps the alert's border; a line
// longer than the window shows as much as the window holds and no more.
TEST(FrameWindowTest, WrappedAlertLinesKeepTheirBorderAndALongLineIsCut) {
  FrameWindow window;
  const FrameWindow::Frame alert{{"  == Title ==", "  +-- Notice --", "  | one two three four five six", "> | 1) OK", "  +--"},
                                 3, 1};
  EXPECT_EQ(window.fit(alert, 16, 12),
            (std::vector<std::string>{"  == Title ==", "  +-- Notice --", "  | one two", "  |     three", "  |     four",
                                      "  |     five six", "> | 1) OK", "  +--"}));

  const FrameWindow::Frame huge{{"  == Title ==", "  " + std::string(1 << 20, 'x'), "> [Next]"}, 2, -1};
  const auto rows = window.fit(huge, 80, 24);
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows.back(), "> [Next]");
  EXPECT_EQ(rows[rows.size() - 2].substr(77), "...");
}

// What is presented on top (an alert at the end of the frame) is shown
// whole when it fits; wrapped lines count as the rows they take.
TEST(FrameWindowTest, ShowsWhatIsPresentedOnTopAndWrapsToTheWidth) {
  FrameWindow window;
  auto lines = numbered(20);
  lines.push_back("  +-- Call? --");
  lines.push_back("  | 1) Cancel");
  lines.push_back("  | 2) Call");
  lines.push_back("  +--");
  const FrameWindow::Frame frame{lines, 21, 20};
  const auto rows = window.fit(frame, 80, 8);
  EXPECT_EQ(rows, (std::vector<std::string>{"  == Title ==", FrameWindow::kMoreAbove, "  line 18", "  line 19",
                                            "  +-- Call? --", "  | 1) Cancel", "  | 2) Call", "  +--"}));

  // The mark is cut to the width as well.
  const FrameWindow::Frame paragraph{{"  == Title ==", "  aaa bbb ccc ddd eee fff ggg hhh", "> [Next]"}, 2, -1};
  EXPECT_EQ(window.fit(paragraph, 12, 6),
            (std::vector<std::string>{"  == Title", "    ==", "  ^ more abo", "    eee fff", "    ggg hhh", "> [Next]"}));
}

// Of a cursor's line taller than the window, the part that holds the
// cursor's mark is in sight, however far along the line the mark stands and
// however few rows the window has.
TEST(FrameWindowTest, ShowsThePartOfATallLineThatHoldsTheCursorsMark) {
  const std::string line = "  aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm [Call]>[Map]";
  for (const int rows : {3, 4, 6, 8}) {
    FrameWindow window;
    FrameWindow::Frame frame{{"  == T ==", "  [First]", line, "  [Next]"}, 2, -1};
    frame.cursorColumn = static_cast<int>(line.find('>'));
    const auto fitted = window.fit(frame, 16, rows);
    EXPECT_LE(fitted.size(), static_cast<size_t>(rows));
    const bool marked = std::any_of(fitted.begin(), fitted.end(), [](const std::string& row) {
      return row.find(">[Map]") != std::string::npos;
    });
    EXPECT_TRUE(marked) << rows << " rows: " << testing::PrintToString(fitted);
  }
}

}  // namespace
}  // namespace kestrova
