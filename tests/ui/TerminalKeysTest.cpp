// The terminal's bytes read as keys: escape sequences are read whole, the
// arrows, Page Up and Down, Home and End in every form terminals send them,
// Alt and a key (a character or a control key) is one key that gives
// nothing, keys cut by the end of a read are completed by the next, and keys
// without a use add nothing to a field.
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalKeyReader.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;
using Keys = std::vector<TerminalDriver::KeyPress>;

TEST(TerminalKeysTest, EscapeSequencesAreReadWhole) {
  const struct {
    const char* name;
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {{Key::Up, ""}, {Key::Down, ""}, {Key::Right, ""}, {Key::Left, ""}}},
      {"application-mode arrows", "\x1bOA\x1bOB\x1bOC\x1bOD",
       {{Key::Up, ""}, {Key::Down, ""}, {Key::Right, ""}, {Key::Left, ""}}},
      {"an arrow with a modifier", "\x1b[1;5A", {{Key::Up, ""}}},
      {"Delete", "a\x1b[3~b", {{Key::Character, "a"}, {Key::Character, "b"}}},
      {"Page Up and Page Down", "\x1b[5~\x1b[6~", {{Key::PageUp, ""}, {Key::PageDown, ""}}},
      {"Page Up and Down with Ctrl", "\x1b[5;5~\x1b[6;5~", {{Key::PageUp, ""}, {Key::PageDown, ""}}},
      {"F5 and F12", "\x1b[15~\x1b[24~", {}},
      {"F1 in its application form", "\x1bOP", {}},
      {"Home and End of xterm", "\x1b[H\x1b[F", {{Key::Home, ""}, {Key::End, ""}}},
      {"Home and End of the VT220 and the Linux console", "\x1b[1~\x1b[4~", {{Key::Home, ""}, {Key::End, ""}}},
      {"Home and End of rxvt", "\x1b[7~\x1b[8~", {{Key::Home, ""}, {Key::End, ""}}},
      {"Home and End in application mode", "\x1bOH\x1bOF", {{Key::Home, ""}, {Key::End, ""}}},
      {"Home and End with Ctrl", "\x1b[1;5H\x1b[1;5F", {{Key::Home, ""}, {Key::End, ""}}},
      {"the Linux console's F1 to F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {}},
      {"Escape alone", "\x1b", {{Key::Escape, ""}}},
      {"Alt and letters", "a\x1bq\x1bm\x1b" "A\x1b/b", {{Key::Character, "a"}, {Key::Character, "b"}}},
      {"Alt and a digit, a space, an accented letter", "\x1b" "1\x1b \x1b\xC3\xA9", {}},
      {"Alt and '[' at the end", "\x1b[", {}},
      {"Alt-Backspace, as Delete and as Ctrl-H", "a\x1b\x7f\x1b\bb", {{Key::Character, "a"}, {Key::Character, "b"}}},
      {"Alt-Enter, as a return and as a line feed", "\x1b\r\x1b\n", {}},
      {"Alt-Tab and Alt-Ctrl-U", "\x1b\t\x1b\x15", {}},
      {"Alt and a control key, then an arrow", "\x1b\x7f\x1b[A", {{Key::Up, ""}}},
      {"two Escapes", "\x1b\x1b", {{Key::Escape, ""}, {Key::Escape, ""}}},
      {"Escape, then Alt-Backspace", "\x1b\x1b\x7f", {{Key::Escape, ""}}},
      {"Escape, then an arrow", "\x1b\x1b[B", {{Key::Escape, ""}, {Key::Down, ""}}},
      {"Backspace, Enter, Escape", "\x7f\r\x1b", {{Key::Backspace, ""}, {Key::Enter, ""}, {Key::Escape, ""}}},
      {"a sequence cut short", "x\x1b[12", {{Key::Character, "x"}}},
      {"a sequence broken by a line end", "\x1b[1\r", {{Key::Enter, ""}}},
      {"Enter, Backspace, Ctrl-U", "\r\x7f\x15", {{Key::Enter, ""}, {Key::Backspace, ""}, {Key::ClearField, ""}}},
      {"UTF-8", "caf\xC3\xA9", {{Key::Character, "c"}, {Key::Character, "a"}, {Key::Character, "f"},
                                {Key::Character, "\xC3\xA9"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalDriver::parseKeys(c.bytes), c.keys) << c.name;
  }
}

// A key whose bytes come in two reads is read whole once the second comes:
// a sequence or character cut at the end of a read is held for the next.
TEST(TerminalKeysTest, AKeyCutAtTheEndOfAReadIsCompletedByTheNext) {
  const std::string kilobytes(4093, 'x');
  const struct {
    const char* name;
    std::vector<std::string> reads;
    Keys keys;
  } cases[] = {
      {"an arrow after its introducer", {"\x1b[", "B"}, {{Key::Down, ""}}},
      {"an arrow after its Escape", {"\x1b", "[B"}, {{Key::Down, ""}}},
      {"an application-mode arrow", {"\x1bO", "A"}, {{Key::Up, ""}}},
      {"an arrow with a modifier", {"\x1b[1;", "5A"}, {{Key::Up, ""}}},
      {"a Linux console function key", {"\x1b[[", "A"}, {}},
      {"Delete in three pieces", {"a\x1b", "[3", "~b"}, {{Key::Character, "a"}, {Key::Character, "b"}}},
      {"a character", {"caf\xC3", "\xA9"},
       {{Key::Character, "c"}, {Key::Character, "a"}, {Key::Character, "f"}, {Key::Character, "\xC3\xA9"}}},
      {"Page Down after its introducer", {"\x1b[6", "~"}, {{Key::PageDown, ""}}},
      {"Home in application mode", {"\x1bO", "H"}, {{Key::Home, ""}}},
      {"Alt and a letter", {"\x1b", "q"}, {}},
      {"Alt-Backspace", {"\x1b", "\x7f"}, {}},
      {"Alt-Enter, then Enter", {"\x1b", "\r\r"}, {{Key::Enter, ""}}},
      {"Alt and an accented letter", {"\x1b\xC3", "\xA9x"}, {{Key::Character, "x"}}},
  };
  for (const auto& c : cases) {
    TerminalKeyReader reader;
    Keys keys;
    for (const auto& bytes : c.reads) {
      for (auto& key : reader.read(bytes)) keys.push_back(key);
    }
    EXPECT_FALSE(reader.holds()) << c.name;
    EXPECT_EQ(keys, c.keys) << c.name;
  }

  // Up after a burst that fills a read buffer of 4,096 bytes but its last two.
  TerminalKeyReader reader;
  const Keys first = reader.read(kilobytes + "\x1b[");
  ASSERT_EQ(first.size(), kilobytes.size());
  EXPECT_EQ(first.back(), (TerminalDriver::KeyPress{Key::Character, "x"}));
  EXPECT_EQ(reader.read("A"), (Keys{{Key::Up, ""}}));
}

// An Escape with nothing after it waits for the next read; once the caller
// has waited long enough for more, it is the key.
TEST(TerminalKeysTest, AnEscapeAloneIsTheKeyOnceNothingFollows) {
  TerminalKeyReader reader;
  EXPECT_EQ(reader.read("a\x1b"), (Keys{{Key::Character, "a"}}));
  EXPECT_TRUE(reader.holdsLoneEscape());
  EXPECT_EQ(reader.flush(), (Keys{{Key::Escape, ""}}));
  EXPECT_FALSE(reader.holds());
  // Nor may Escape and '[' or 'O' (Alt and that character) wait for more
  // without end: they give nothing, and what comes next is read afresh.
  for (const std::string alt : {"\x1b[", "\x1bO"}) {
    EXPECT_EQ(reader.read(alt), Keys{});
    EXPECT_TRUE(reader.holdsLoneEscape()) << alt.substr(1);
    EXPECT_EQ(reader.flush(), Keys{});
    EXPECT_EQ(reader.read("A"), (Keys{{Key::Character, "A"}}));
  }
  // A sequence cut short and never finished gives nothing.
  EXPECT_EQ(reader.read("\x1b[12"), Keys{});
  EXPECT_FALSE(reader.holdsLoneEscape());
  EXPECT_EQ(reader.flush(), Keys{});
  // Nor is a run of parameters longer than any key's held without end.
  EXPECT_EQ(reader.read("\x1b[" + std::string(100, '1')), Keys{});
  EXPECT_FALSE(reader.holds());
}

class TerminalKeysInAFieldTest : public test::UiTest {};

// Typed into the search bar, keys that have no use there leave its text as it
// was, and the application-mode arrows leave the field as the others do.
TEST_F(TerminalKeysInAFieldTest, KeysWithoutAUseAddNothingToAField) {
  auto contacts = std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Adams", "Smith"});
  show(NavigationController::make(contacts));
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("/ab")));
  ASSERT_TRUE(contacts->searchBar->isFirstResponder());
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1b[3~\x1b[5~\x1b[6~\x1b[15~\x1bOP")));
  EXPECT_EQ(contacts->searchBar->text(), "ab");
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1bOB")));
  EXPECT_EQ(contacts->searchBar->text(), "ab");
  EXPECT_FALSE(contacts->searchBar->isFirstResponder());
}

// Alt and a key is one key that does nothing: typed into a field it
// neither types, nor stops typing (Alt-a), nor opens the side menu (Alt-m),
// nor quits (Alt-q), nor deletes or returns (Alt-Backspace, Alt-Enter); out
// of a field neither. Nor do the page keys leave a field, so what is typed
// after them still types.
TEST_F(TerminalKeysInAFieldTest, AltAndALetterAndThePageKeysLeaveAFieldAsItWas) {
  auto contacts = std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Adams", "Smith"});
  auto menu = std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Home"});
  show(SlideOutContainer::make(NavigationController::make(menu), NavigationController::make(contacts)));
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("/ab")));
  ASSERT_TRUE(contacts->searchBar->isFirstResponder());
  const struct {
    const char* name;
    std::string bytes;
  } keys[] = {{"Alt-q", "\x1bq"},     {"Alt-a", "\x1b" "a"},      {"Alt-m", "\x1bm"},
              {"Alt-Backspace", "\x1b\x7f"}, {"Alt-Ctrl-H", "\x1b\b"}, {"Alt-Tab", "\x1b\t"},
              {"Alt-Enter", "\x1b\r"},
              {"Page Up and Down", "\x1b[5~\x1b[6~"}, {"Home and End", "\x1b[H\x1b[F"}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.name);
    ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys(key.bytes + "c")));
    EXPECT_TRUE(contacts->searchBar->isFirstResponder());
    EXPECT_FALSE(contacts->slideOutContainer()->isRevealed());
    EXPECT_EQ(contacts->searchBar->text(), "abc");
    contacts->searchBar->deleteBackward();
  }
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1b")));
  ASSERT_FALSE(contacts->searchBar->isFirstResponder());
  EXPECT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1bq\x1bm\x1b\x7f\x1b\r")));
  EXPECT_FALSE(contacts->slideOutContainer()->isRevealed());
  // Nor did an Escape go back (there is no back button: it would say so).
  const std::string frame = driver.frame();
  EXPECT_EQ(frame.substr(frame.rfind('\n') + 1).rfind("Up/Down move", 0), 0u) << frame;
}

}  // namespace
}  // namespace kestrova
