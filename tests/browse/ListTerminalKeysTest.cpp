// Alt and any key (a letter or a control key) on the White Pages in an
// 80 x 24 terminal is one key that does nothing, in the search field and on
// the list; an arrow or page key with modifiers does nothing in the field.
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalKeyReader.h"
#include "testkit/ListScreenTest.h"
#include "testkit/TerminalCursor.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;

// Alt and a control key, as terminals send them: Escape and the key's byte.
const struct {
  const char* name;
  const char* bytes;
} kAltControlKeys[] = {{"Alt-Backspace", "\x1b\x7f"}, {"Alt-Ctrl-H", "\x1b\b"}, {"Alt-Tab", "\x1b\t"},
                       {"Alt-Enter", "\x1b\r"},       {"Alt-Ctrl-J", "\x1b\n"}};

class ListTerminalKeysTest : public test::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    open();
    driver = std::make_unique<TerminalDriver>(window(), out);
    driver->setWindowSize({80, 24});
  }

  // Acts on the bytes as read together from such a terminal; false when they quit.
  bool keys(const std::string& bytes, TerminalKeyReader::Terminal terminal = TerminalKeyReader::Terminal::Other) {
    return driver->handleAll(TerminalDriver::parseKeys(bytes, terminal));
  }
  std::string underCursor() const { return test::TerminalCursor::label(*driver); }

  std::ostringstream out;
  std::unique_ptr<TerminalDriver> driver;
};

// A shell user's Alt-Backspace (delete a word) and the other Alt and
// control keys, between "pizza" and "quick" typed into the search field:
// they neither delete, nor stop typing (so the "q" of "quick" does not
// quit), nor search.
TEST_F(ListTerminalKeysTest, AltAndAControlKeyInTheSearchFieldLeaveItTyping) {
  ASSERT_TRUE(keys("/"));
  ASSERT_TRUE(screen->listSearchBar()->isFirstResponder());
  for (const auto& alt : kAltControlKeys) {
    SCOPED_TRACE(alt.name);
    ASSERT_TRUE(keys(std::string("\x15pizza") + alt.bytes + "quick")) << "it quit\n" << driver->frame();
    EXPECT_EQ(screen->listSearchBar()->text(), "pizzaquick") << driver->frame();
    EXPECT_TRUE(screen->listSearchBar()->isFirstResponder()) << driver->frame();
  }
}

// On the list, the same keys neither go back nor press nor move the cursor.
TEST_F(ListTerminalKeysTest, AltAndAControlKeyOnTheListDoNothing) {
  for (int i = 0; i < 20 && test::TerminalCursor::line(driver->frame()).find("Pizza Palace") == std::string::npos;
       ++i) {
    driver->handle({Key::Down, ""});
  }
  const std::string onRow = test::TerminalCursor::line(driver->frame());
  ASSERT_NE(onRow.find("Pizza Palace"), std::string::npos) << driver->frame();
  const int cursor = driver->cursor();
  for (const auto& alt : kAltControlKeys) {
    SCOPED_TRACE(alt.name);
    ASSERT_TRUE(keys(alt.bytes));
    EXPECT_EQ(stack->topViewController(), screen) << driver->frame();
    EXPECT_EQ(driver->cursor(), cursor) << driver->frame();
    EXPECT_EQ(test::TerminalCursor::line(driver->frame()), onRow) << driver->frame();
  }
}

// Arrows and page keys with Alt, Ctrl or Shift, as tmux, xterm and rxvt
// send them, between "pizza" and "quick": they neither leave the field (as
// the plain arrows do) nor stop typing, so the "q" of "quick" types.
TEST_F(ListTerminalKeysTest, AKeyWithModifiersInTheSearchFieldLeavesItTyping) {
  using Terminal = TerminalKeyReader::Terminal;
  const struct {
    const char* name;
    const char* bytes;
    Terminal terminal = Terminal::Other;  // the one that sends it
  } modified[] = {{"Alt-Up", "\x1b[1;3A"},
                  {"Alt-Down", "\x1b[1;3B"},
                  {"Ctrl-Up", "\x1b[1;5A"},
                  {"Shift-Down", "\x1b[1;2B"},
                  {"Alt-Page Down", "\x1b[6;3~"},
                  {"Ctrl-Home", "\x1b[1;5H"},
                  {"rxvt's Alt-Up", "\x1b\x1b[A", Terminal::Rxvt},
                  {"rxvt's Alt-Down", "\x1b\x1b[B", Terminal::Rxvt},
                  {"rxvt's Alt-Delete", "\x1b\x1b[3~", Terminal::Rxvt},
                  {"rxvt's Shift-Up", "\x1b[a"},
                  {"rxvt's Ctrl-Down", "\x1bOb"}};
  ASSERT_TRUE(keys("/"));
  ASSERT_TRUE(screen->listSearchBar()->isFirstResponder());
  for (const auto& key : modified) {
    SCOPED_TRACE(key.name);
    ASSERT_TRUE(keys(std::string("\x15pizza") + key.bytes + "quick", key.terminal)) << "it quit\n" << driver->frame();
    EXPECT_EQ(screen->listSearchBar()->text(), "pizzaquick") << driver->frame();
    EXPECT_TRUE(screen->listSearchBar()->isFirstResponder()) << driver->frame();
  }
}

}  // namespace
}  // namespace kestrova
