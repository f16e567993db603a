// The terminal's bytes read as keys: escape sequences are read whole, the
// arrows, Page Up and Down, Home and End in every form terminals send them,
// with modifiers too (one key that says so; rxvt's Alt only from rxvt), Alt
// and a key (a character or a control key) is one key that gives nothing,
// keys cut by the end of a read are completed by the next, a paste is text,
// and keys without a use add nothing to a field.
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalKeyReader.h"
#include "platform/ui/TerminalPaste.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;
using Keys = std::vector<TerminalDriver::KeyPress>;
using TerminalKind = TerminalKeyReader::Terminal;

TEST(TerminalKeysTest, EscapeSequencesAreReadWhole) {
  const struct {
    const char* name;
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {{Key::Up, ""}, {Key::Down, ""}, {Key::Right, ""}, {Key::Left, ""}}},
      {"application-mode arrows", "\x1bOA\x1bOB\x1bOC\x1bOD",
       {{Key::Up, ""}, {Key::Down, ""}, {Key::Right, ""}, {Key::Left, ""}}},
      {"an arrow with a modifier", "\x1b[1;5A", {{Key::Up, "", true}}},
      {"Delete", "a\x1b[3~b", {{Key::Character, "a"}, {Key::Character, "b"}}},
      {"Page Up and Page Down", "\x1b[5~\x1b[6~", {{Key::PageUp, ""}, {Key::PageDown, ""}}},
      {"Page Up and Down with Ctrl", "\x1b[5;5~\x1b[6;5~", {{Key::PageUp, "", true}, {Key::PageDown, "", true}}},
      {"F5 and F12", "\x1b[15~\x1b[24~", {}},
      {"F1 in its application form", "\x1bOP", {}},
      {"Home and End of xterm", "\x1b[H\x1b[F", {{Key::Home, ""}, {Key::End, ""}}},
      {"Home and End of the VT220 and the Linux console", "\x1b[1~\x1b[4~", {{Key::Home, ""}, {Key::End, ""}}},
      {"Home and End of rxvt", "\x1b[7~\x1b[8~", {{Key::Home, ""}, {Key::End, ""}}},
      {"Home and End in application mode", "\x1bOH\x1bOF", {{Key::Home, ""}, {Key::End, ""}}},
      {"Home and End with Ctrl", "\x1b[1;5H\x1b[1;5F", {{Key::Home, "", true}, {Key::End, "", true}}},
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
      {"Backspace, Enter, Escape", "\x7f\r\x1b", {{Key::Backspace, ""}, {Key::Enter, ""}, {Key::Escape, ""}}},
      {"a sequence cut short", "x\x1b[12", {{Key::Character, "x"}}},
      {"a sequence broken by a line end", "\x1b[1\r", {{Key::Enter, ""}}},
      {"Enter, Backspace, Ctrl-U", "\r\x7f\x15", {{Key::Enter, ""}, {Key::Backspace, ""}, {Key::ClearField, ""}}},
      {"Ctrl-L", "a\x0c", {{Key::Character, "a"}, {Key::Redraw, ""}}},
      {"UTF-8", "caf\xC3\xA9", {{Key::Character, "c"}, {Key::Character, "a"}, {Key::Character, "f"},
                                {Key::Character, "\xC3\xA9"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalDriver::parseKeys(c.bytes), c.keys) << c.name;
  }
}

// A key with Shift, Alt or Ctrl, in each form xterm, tmux and rxvt send it,
// is one key that says so (or none, where the plain key gives none); no
// byte of it is read as Escape or as a character, nor is the key after it
// taken in ("x" follows each).
TEST(TerminalKeysTest, AKeyWithModifiersIsOneKeyThatSaysSo) {
  const struct {
    const char* name;
    std::string bytes;
    Keys keys;  // before the "x"
    TerminalKind terminal = TerminalKind::Other;  // the one that sends it
  } cases[] = {
      {"xterm's Alt-Up and Alt-Down", "\x1b[1;3A\x1b[1;3B", {{Key::Up, "", true}, {Key::Down, "", true}}},
      {"xterm's Shift-Right, Ctrl-Shift-Left", "\x1b[1;2C\x1b[1;6D", {{Key::Right, "", true}, {Key::Left, "", true}}},
      {"xterm's Ctrl-Alt-Up, Meta-Down", "\x1b[1;7A\x1b[1;9B", {{Key::Up, "", true}, {Key::Down, "", true}}},
      {"xterm's Alt-Home and Shift-End", "\x1b[1;3H\x1b[1;2F", {{Key::Home, "", true}, {Key::End, "", true}}},
      {"xterm's Alt-Page Up, Shift-Page Down", "\x1b[5;3~\x1b[6;2~",
       {{Key::PageUp, "", true}, {Key::PageDown, "", true}}},
      {"the VT220 Home and End with Alt", "\x1b[1;3~\x1b[4;3~", {{Key::Home, "", true}, {Key::End, "", true}}},
      {"an older terminal's Ctrl-Up", "\x1b[5A", {{Key::Up, "", true}}},
      {"Alt-Delete, Ctrl-F5, Shift-F1", "\x1b[3;3~\x1b[15;5~\x1b[1;2P", {}},
      {"rxvt's Alt-Up, Alt-Down", "\x1b\x1b[A\x1b\x1b[B", {{Key::Up, "", true}, {Key::Down, "", true}},
       TerminalKind::Rxvt},
      {"rxvt's Alt-Delete", "\x1b\x1b[3~", {}, TerminalKind::Rxvt},
      {"rxvt's Alt-Page Up, Alt-Home", "\x1b\x1b[5~\x1b\x1b[7~", {{Key::PageUp, "", true}, {Key::Home, "", true}},
       TerminalKind::Rxvt},
      {"rxvt's Alt-Up in application mode", "\x1b\x1bOA", {{Key::Up, "", true}}, TerminalKind::Rxvt},
      {"rxvt's Alt with xterm's Ctrl-Up", "\x1b\x1b[1;5A", {{Key::Up, "", true}}, TerminalKind::Rxvt},
      {"rxvt's Shift-Up, Shift-Right", "\x1b[a\x1b[c", {{Key::Up, "", true}, {Key::Right, "", true}}},
      {"rxvt's Ctrl-Down, Ctrl-Left", "\x1bOb\x1bOd", {{Key::Down, "", true}, {Key::Left, "", true}}},
      {"rxvt's Alt-Shift-Up", "\x1b\x1b[a", {{Key::Up, "", true}}, TerminalKind::Rxvt},
      {"rxvt's Shift-Page Up, Ctrl-Page Down", "\x1b[5$\x1b[6^", {{Key::PageUp, "", true}, {Key::PageDown, "", true}}},
      {"rxvt's Ctrl-Shift-Home, Shift-End", "\x1b[7@\x1b[8$", {{Key::Home, "", true}, {Key::End, "", true}}},
      {"rxvt's Shift-Delete", "\x1b[3$", {}},
      {"the plain keys, with a modifier of none", "\x1b[A\x1b[1;1B\x1b[5;1~\x1bOH",
       {{Key::Up, ""}, {Key::Down, ""}, {Key::PageUp, ""}, {Key::Home, ""}}},
  };
  for (const auto& c : cases) {
    Keys keys = c.keys;
    keys.push_back({Key::Character, "x"});
    EXPECT_EQ(TerminalDriver::parseKeys(c.bytes + "x", c.terminal), keys) << c.name;
  }
}

// rxvt sends Alt and a key as an Escape before the key's sequence; from any
// other terminal those bytes in one read are keys pressed one after the
// other (a slow link, a macro): Escape, then the key. An Escape before what
// is no key's sequence is Escape from either. ("x" follows each.)
TEST(TerminalKeysTest, AnEscapeBeforeAKeysSequenceIsAltFromRxvtOnly) {
  const struct {
    const char* name;
    std::string bytes;
    Keys fromRxvt;
    Keys fromOthers;
  } cases[] = {
      {"Escape, Down", "\x1b\x1b[B", {{Key::Down, "", true}}, {{Key::Escape, ""}, {Key::Down, ""}}},
      {"Escape, Up in application mode", "\x1b\x1bOA", {{Key::Up, "", true}}, {{Key::Escape, ""}, {Key::Up, ""}}},
      {"Escape, Page Up", "\x1b\x1b[5~", {{Key::PageUp, "", true}}, {{Key::Escape, ""}, {Key::PageUp, ""}}},
      {"Escape, Delete", "\x1b\x1b[3~", {}, {{Key::Escape, ""}}},
      {"Escape, Ctrl-Up", "\x1b\x1b[1;5A", {{Key::Up, "", true}}, {{Key::Escape, ""}, {Key::Up, "", true}}},
      {"Escape, rxvt's Shift-Up", "\x1b\x1b[a", {{Key::Up, "", true}}, {{Key::Escape, ""}, {Key::Up, "", true}}},
      {"Escape, Escape, Down", "\x1b\x1b\x1b[B", {{Key::Escape, ""}, {Key::Down, "", true}},
       {{Key::Escape, ""}, {Key::Escape, ""}, {Key::Down, ""}}},
      {"Escape, Down three times, Enter", "\x1b\x1b[B\x1b[B\x1b[B\r",
       {{Key::Down, "", true}, {Key::Down, ""}, {Key::Down, ""}, {Key::Enter, ""}},
       {{Key::Escape, ""}, {Key::Down, ""}, {Key::Down, ""}, {Key::Down, ""}, {Key::Enter, ""}}},
      {"Escape, Alt-Backspace", "\x1b\x1b\x7f", {{Key::Escape, ""}}, {{Key::Escape, ""}}},
      {"Escape, a paste", "\x1b\x1b[200~q\x1b[201~", {{Key::Escape, ""}, {Key::Paste, "q"}},
       {{Key::Escape, ""}, {Key::Paste, "q"}}},
  };
  for (const auto& c : cases) {
    for (const auto terminal : {TerminalKind::Rxvt, TerminalKind::Other}) {
      SCOPED_TRACE(testing::Message() << c.name << (terminal == TerminalKind::Rxvt ? ", from rxvt" : ", from another"));
      Keys keys = terminal == TerminalKind::Rxvt ? c.fromRxvt : c.fromOthers;
      keys.push_back({Key::Character, "x"});
      EXPECT_EQ(TerminalDriver::parseKeys(c.bytes + "x", terminal), keys);
    }
  }
}

// The terminal's kind is rxvt's where its type names rxvt or a variant of it.
TEST(TerminalKeysTest, RxvtIsTheTerminalWhoseTypeBeginsWithRxvt) {
  for (const char* type : {"rxvt", "rxvt-unicode", "rxvt-unicode-256color", "rxvt-256color"}) {
    EXPECT_EQ(TerminalKeyReader::terminalNamed(type), TerminalKind::Rxvt) << type;
  }
  for (const char* type : {"", "xterm", "xterm-256color", "screen-256color", "tmux-256color", "linux"}) {
    EXPECT_EQ(TerminalKeyReader::terminalNamed(type), TerminalKind::Other) << type;
  }
}

// What comes between a paste's marks is text, one Paste key for what a read
// brings of it: its line breaks and tabs are spaces, its other control
// bytes (an Escape of a sequence in it too) are dropped; keys before and
// after it are keys. Marks, line breaks and characters cut by the end of a
// read are read whole with the next.
TEST(TerminalKeysTest, APasteIsText) {
  const struct {
    const char* name;
    std::vector<std::string> reads;
    Keys keys;
    TerminalKind terminal = TerminalKind::Other;
  } cases[] = {
      {"a line break", {"\x1b[200~harbor\nquick\x1b[201~"}, {{Key::Paste, "harbor quick"}}},
      {"returns, both line ends, tabs", {"\x1b[200~a\rb\r\nc\td\r\n\r\ne\x1b[201~"}, {{Key::Paste, "a b c d  e"}}},
      {"control bytes and a sequence",
       {"\x1b[200~a\x01\x03\x15\x7f\x0c" "b\x1b[Ac\xC2\x9B" "d\xC3\xA9\x1b[201~"}, {{Key::Paste, "ab[Acd\xC3\xA9"}}},
      {"keys around it", {"q\x1b[200~x\x1b[201~\r\x1b[A"},
       {{Key::Character, "q"}, {Key::Paste, "x"}, {Key::Enter, ""}, {Key::Up, ""}}},
      {"nothing but control bytes", {"\x1b[200~\x1b\x07\x1b[201~m"}, {{Key::Character, "m"}}},
      {"the start mark cut", {"\x1b[20", "0~abc\x1b[201~"}, {{Key::Paste, "abc"}}},
      {"the end mark cut", {"\x1b[200~ab", "c\x1b[2", "01~d"},
       {{Key::Paste, "ab"}, {Key::Paste, "c"}, {Key::Character, "d"}}},
      {"the end mark cut after its Escape", {"\x1b[200~a\x1b", "[201~"}, {{Key::Paste, "a"}}},
      {"an Escape that is no end mark", {"\x1b[200~a\x1b", "x\x1b[201~"}, {{Key::Paste, "a"}, {Key::Paste, "x"}}},
      {"a character cut", {"\x1b[200~caf\xC3", "\xA9\x1b[201~"}, {{Key::Paste, "caf"}, {Key::Paste, "\xC3\xA9"}}},
      {"a line break cut between its bytes", {"\x1b[200~a\r", "\nb\x1b[201~"}, {{Key::Paste, "a "}, {Key::Paste, "b"}}},
      {"two pastes in a read", {"\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~"}, {{Key::Paste, "ab"}}},
      {"Escape, then a paste", {"\x1b\x1b[20", "0~q\x1b[201~"}, {{Key::Escape, ""}, {Key::Paste, "q"}}},
      {"Escape, then a paste, from rxvt", {"\x1b\x1b[20", "0~q\x1b[201~"}, {{Key::Escape, ""}, {Key::Paste, "q"}},
       TerminalKind::Rxvt},
  };
  for (const auto& c : cases) {
    TerminalKeyReader reader(c.terminal);
    Keys keys;
    for (const auto& bytes : c.reads) {
      for (auto& key : reader.read(bytes)) keys.push_back(key);
      // Held in a paste, an Escape is not a key the caller waits to take.
      EXPECT_FALSE(reader.holdsLoneEscape()) << c.name;
    }
    for (auto& key : reader.flush()) keys.push_back(key);  // the last read's lone Escape, if any
    EXPECT_EQ(keys, c.keys) << c.name;
  }
  // A paste whose end never comes ends with the input.
  EXPECT_EQ(TerminalDriver::parseKeys("\x1b[200~ab\nc"), (Keys{{Key::Paste, "ab c"}}));
}

// A paste of megabytes keeps its first TerminalPaste::kLongest bytes at
// most, cut at a character's end; what follows its end mark is read as keys
// again.
TEST(TerminalKeysTest, APasteOfMegabytesKeepsItsFirstPart) {
  TerminalKeyReader reader;
  std::string kept;
  const auto keep = [&kept](const Keys& keys) {
    for (const auto& key : keys) {
      EXPECT_EQ(key.key, Key::Paste);
      kept += key.text;
    }
  };
  // "x", then "é" after "é", each read of 4,096 bytes ending inside one.
  keep(reader.read(std::string(TerminalPaste::kStart) + "x\xC3"));
  std::string read = "\xA9";
  while (read.size() + 2 < 4096) read += "\xC3\xA9";
  read += "\xC3";
  ASSERT_EQ(read.size(), 4096u);
  for (int i = 0; i < 1024; ++i) {  // 4 MB
    keep(reader.read(read));
    ASSERT_LE(kept.size(), TerminalPaste::kLongest);
  }
  EXPECT_EQ(reader.read("\xA9" + std::string(TerminalPaste::kEnd) + "q"), (Keys{{Key::Character, "q"}}));
  EXPECT_FALSE(reader.holds());
  // The "é" that would pass the bound is left out whole.
  EXPECT_EQ(kept.size(), TerminalPaste::kLongest - 1);
  EXPECT_EQ(kept.substr(kept.size() - 2), "\xC3\xA9");
}

// Of a paste, the characters that fit its bound are kept, in order, up to
// the first that does not fit; C1 control characters (U+0080 to U+009F) are
// dropped as C0 ones are, the characters after them kept. Each paste has a
// bound of its own.
TEST(TerminalKeysTest, APasteKeepsWhatFitsItsBound) {
  const auto pasted = [](const std::string& text) {
    return std::string(TerminalPaste::kStart) + text + std::string(TerminalPaste::kEnd);
  };
  const size_t bound = TerminalPaste::kLongest;
  const struct {
    const char* name;
    std::vector<std::string> reads;
    std::string kept;
  } cases[] = {
      {"C1 controls", {pasted("a\xC2\x80" "b\xC2\x85" "c\xC2\x9F" "d\xC2\xA0" "e")}, "abcd\xC2\xA0" "e"},
      {"exactly the bound", {pasted(std::string(bound, 'a'))}, std::string(bound, 'a')},
      {"a character past the bound, then one that would fit", {pasted(std::string(bound - 1, 'a') + "\xC3\xA9" "b")},
       std::string(bound - 1, 'a')},
      {"a second paste after a long one", {pasted(std::string(bound + 100, 'a')), pasted(std::string(bound, 'b'))},
       std::string(bound, 'a') + std::string(bound, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalKeyReader reader;
    std::string kept;
    for (const auto& bytes : c.reads) {
      for (const auto& key : reader.read(bytes)) {
        EXPECT_EQ(key.key, Key::Paste);
        kept += key.text;
      }
    }
    EXPECT_FALSE(reader.holds());
    EXPECT_EQ(kept.size(), c.kept.size());
    EXPECT_TRUE(kept == c.kept);  // not printed: 32 KiB of it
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
    TerminalKind terminal = TerminalKind::Other;
  } cases[] = {
      {"an arrow after its introducer", {"\x1b[", "B"}, {{Key::Down, ""}}},
      {"an arrow after its Escape", {"\x1b", "[B"}, {{Key::Down, ""}}},
      {"an application-mode arrow", {"\x1bO", "A"}, {{Key::Up, ""}}},
      {"an arrow with a modifier", {"\x1b[1;", "5A"}, {{Key::Up, "", true}}},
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
      {"xterm's Alt-Up after its parameters", {"\x1b[1;3", "A"}, {{Key::Up, "", true}}},
      {"rxvt's Alt-Up after its Escapes", {"\x1b\x1b", "[A"}, {{Key::Up, "", true}}, TerminalKind::Rxvt},
      {"rxvt's Alt-Down after its introducer", {"\x1b\x1b[", "B"}, {{Key::Down, "", true}}, TerminalKind::Rxvt},
      {"Escape, then Up after its Escape", {"\x1b\x1b", "[A"}, {{Key::Escape, ""}, {Key::Up, ""}}},
      {"Escape, then Down after its introducer", {"\x1b\x1b[", "B"}, {{Key::Escape, ""}, {Key::Down, ""}}},
      {"rxvt's Shift-Page Up", {"\x1b[5", "$"}, {{Key::PageUp, "", true}}},
  };
  for (const auto& c : cases) {
    TerminalKeyReader reader(c.terminal);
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

// Two Escapes with nothing after them wait as one alone does, then are two
// Escapes: from rxvt, whose Alt and a key they may start, as from others.
TEST(TerminalKeysTest, TwoEscapesAloneAreTwoEscapesOnceNothingFollows) {
  for (const auto terminal : {TerminalKind::Rxvt, TerminalKind::Other}) {
    SCOPED_TRACE(terminal == TerminalKind::Rxvt ? "from rxvt" : "from another");
    TerminalKeyReader reader(terminal);
    Keys keys = reader.read("\x1b\x1b");
    EXPECT_TRUE(reader.holdsLoneEscape());
    for (auto& key : reader.flush()) keys.push_back(key);
    EXPECT_EQ(keys, (Keys{{Key::Escape, ""}, {Key::Escape, ""}}));
    EXPECT_FALSE(reader.holds());
  }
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

// Keys with modifiers as terminals send them, each with its plain key, and
// the terminal that sends it.
const struct {
  const char* name;
  std::string bytes;
  std::string plain;
  TerminalKind terminal = TerminalKind::Other;
} kModifiedKeys[] = {
    {"xterm's Alt-Up", "\x1b[1;3A", "\x1b[A"},          {"xterm's Alt-Down", "\x1b[1;3B", "\x1b[B"},
    {"xterm's Ctrl-Up", "\x1b[1;5A", "\x1b[A"},         {"xterm's Shift-Down", "\x1b[1;2B", "\x1b[B"},
    {"xterm's Alt-Right", "\x1b[1;3C", "\x1b[C"},       {"xterm's Alt-Page Down", "\x1b[6;3~", "\x1b[6~"},
    {"xterm's Ctrl-End", "\x1b[1;5F", "\x1b[F"},        {"rxvt's Alt-Up", "\x1b\x1b[A", "\x1b[A", TerminalKind::Rxvt},
    {"rxvt's Alt-Down", "\x1b\x1b[B", "\x1b[B", TerminalKind::Rxvt},
    {"rxvt's Alt-Delete", "\x1b\x1b[3~", "\x1b[3~", TerminalKind::Rxvt},
    {"rxvt's Alt-Down, application mode", "\x1b\x1bOB", "\x1bOB", TerminalKind::Rxvt},
    {"rxvt's Shift-Up", "\x1b[a", "\x1b[A"},            {"rxvt's Ctrl-Down", "\x1bOb", "\x1b[B"},
    {"rxvt's Shift-Page Up", "\x1b[5$", "\x1b[5~"},     {"rxvt's Ctrl-Home", "\x1b[7^", "\x1b[7~"},
};

// In a field, a key with modifiers does nothing: it neither leaves the field
// (as its plain arrow would) nor ends typing, so the "q" typed after it
// types rather than quits. Out of a field it does what its plain key does.
TEST_F(TerminalKeysInAFieldTest, AKeyWithModifiersDoesNothingInAFieldAndElseActsAsThePlainKey) {
  auto contacts = std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Adams", "Baker", "Smith"});
  show(NavigationController::make(contacts));
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("/ab")));
  for (const auto& key : kModifiedKeys) {
    SCOPED_TRACE(key.name);
    ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys(key.bytes + "q", key.terminal))) << "it quit";
    EXPECT_TRUE(contacts->searchBar->isFirstResponder());
    EXPECT_EQ(contacts->searchBar->text(), "abq");
    contacts->searchBar->deleteBackward();
  }
  contacts->searchBar->setText("");
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1b")));
  ASSERT_FALSE(contacts->searchBar->isFirstResponder());
  // From the same place (Home, then Down to the first row), the frame the
  // key leaves is the one its plain key leaves.
  const auto after = [&driver](const std::string& bytes, TerminalKind terminal) {
    EXPECT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1b[H\x1b[B\x1b[B")));
    EXPECT_TRUE(driver.handleAll(TerminalDriver::parseKeys(bytes, terminal)));
    return driver.frame();
  };
  for (const auto& key : kModifiedKeys) {
    SCOPED_TRACE(key.name);
    EXPECT_EQ(after(key.bytes, key.terminal), after(key.plain, key.terminal));
  }
}

// Pasted while a field is typed into, the text goes into it (line breaks as
// spaces), with what was typed in the same read as one change; none of it is
// a key, so the line break does not search nor the "q" quit. Pasted with no
// field typed into, it does nothing at all.
TEST_F(TerminalKeysInAFieldTest, APasteIsTextForTheFieldAndElseDoesNothing) {
  auto contacts = std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Adams", "Smith"});
  auto menu = std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Home"});
  show(SlideOutContainer::make(NavigationController::make(menu), NavigationController::make(contacts)));
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("/")));
  const size_t changes = contacts->searchEvents.size();
  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("a\x1b[200~harbor\r\nquick\x1b[201~")));
  EXPECT_EQ(contacts->searchBar->text(), "aharbor quick");
  EXPECT_TRUE(contacts->searchBar->isFirstResponder());
  EXPECT_EQ(contacts->searchEvents.size(), changes + 1);

  ASSERT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1b")));
  ASSERT_FALSE(contacts->searchBar->isFirstResponder());
  const std::string before = driver.frame();
  EXPECT_TRUE(driver.handleAll(TerminalDriver::parseKeys("\x1b[200~m/\r\x1b\x1b[Bq\x1b[201~"))) << "it quit";
  EXPECT_FALSE(contacts->searchBar->isFirstResponder());
  EXPECT_FALSE(contacts->slideOutContainer()->isRevealed());
  EXPECT_EQ(contacts->searchBar->text(), "aharbor quick");
  EXPECT_EQ(driver.frame(), before);
}

class TerminalRedrawTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    contacts = std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Adams", "Smith"});
    show(NavigationController::make(contacts));
    driver = std::make_unique<TerminalDriver>(window(), out);
  }
  // The frames written, each from the window's top after clearing it.
  std::vector<std::string> frames() const {
    constexpr std::string_view kClear = "\x1b[H\x1b[2J";
    std::vector<std::string> written;
    const std::string all = out.str();
    for (size_t at = all.find(kClear); at != std::string::npos;) {
      const size_t next = all.find(kClear, at + 1);
      written.push_back(all.substr(at + kClear.size(), next == std::string::npos ? next : next - at - kClear.size()));
      at = next;
    }
    return written;
  }
  // What the terminal sent, then the run loop's turn.
  void input(std::string_view bytes) {
    driver->takeInput(bytes);
    driver->turn();
  }

  std::shared_ptr<test::ContactsScreen> contacts;
  std::ostringstream out;
  std::unique_ptr<TerminalDriver> driver;
};

// Ctrl-L writes the frame again though it did not change (and would not be
// written otherwise): the same frame, the message of the keys before it
// still on its last row. In a field it neither types nor ends typing.
TEST_F(TerminalRedrawTest, CtrlLWritesTheSameFrameAgain) {
  input("\x1b[D");  // no paging here: a message on the last row
  ASSERT_EQ(frames().size(), 1u);
  const std::string first = frames().back();
  ASSERT_NE(first.find("\n! "), std::string::npos) << first;
  driver->turn();
  ASSERT_EQ(frames().size(), 1u);
  input("\x0c");
  ASSERT_EQ(frames().size(), 2u);
  EXPECT_EQ(frames().back(), first);

  input("/ab");
  const size_t written = frames().size();
  input("\x0c");
  ASSERT_EQ(frames().size(), written + 1);
  EXPECT_EQ(frames().back(), frames()[written - 1]);
  EXPECT_TRUE(contacts->searchBar->isFirstResponder());
  input("c");
  EXPECT_EQ(contacts->searchBar->text(), "abc");
}

}  // namespace
}  // namespace kestrova
