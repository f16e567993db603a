#include "platform/foundation/ControlCharacters.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova {
namespace {

// The escapes reach the ends of both control ranges and stop there: C0 and
// DEL, and C1 from U+0080 to U+009F in its UTF-8 form; the characters just
// past them pass as they are.
TEST(ControlCharactersTest, BothControlRangesAreEscapedToTheirLastCharacter) {
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {std::string("\0", 1), "\\x00"},
      {"\x1F", "\\x1F"},
      {" ", " "},
      {"~", "~"},
      {"\x7F", "\\x7F"},
      {"\xC2\x80", "\\u0080"},
      {"\xC2\x9B", "\\u009B"},
      {"\xC2\x9F", "\\u009F"},
      {"\xC2\xA0", "\xC2\xA0"},                         // no-break space, the first character after C1
      {"\xC2\x9F" "1m", "\\u009F1m"},
      {"\xC2", "\xC2"},                                 // a lead byte cut short is no control
      {"\xE2\x80\x9F", "\xE2\x80\x9F"},                 // 0x9F inside another character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ControlCharacters::escaped(c.text), c.escaped) << c.escaped;
  }
}

// The bidirectional formatting characters, which turn the text after them
// around on the screen, are escaped by their code points; the characters just
// outside each range, and a character cut short, pass as they are.
TEST(ControlCharactersTest, BidirectionalFormattingCharactersAreEscapedToTheirCodePoints) {
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"\xE2\x80\x8E", "\\u200E"},                      // left-to-right mark
      {"\xE2\x80\x8F", "\\u200F"},                      // right-to-left mark
      {"\xE2\x80\xAA", "\\u202A"},                      // left-to-right embedding
      {"abc\xE2\x80\xAEgpj.exe", "abc\\u202Egpj.exe"},  // right-to-left override
      {"\xE2\x81\xA6", "\\u2066"},                      // left-to-right isolate
      {"\xE2\x81\xA9", "\\u2069"},                      // pop directional isolate
      {"\xE2\x80\x8D", "\xE2\x80\x8D"},                 // zero-width joiner
      {"\xE2\x80\x90", "\xE2\x80\x90"},                 // hyphen
      {"\xE2\x80\xA9", "\xE2\x80\xA9"},                 // paragraph separator, before the embeddings
      {"\xE2\x80\xAF", "\xE2\x80\xAF"},                 // narrow no-break space, after them
      {"\xE2\x81\xA5", "\xE2\x81\xA5"},                 // before the isolates
      {"\xE2\x81\xAA", "\xE2\x81\xAA"},                 // after them
      {"\xE2\x80", "\xE2\x80"},                         // a character cut short is none
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ControlCharacters::escaped(c.text), c.escaped) << c.escaped;
  }
}

}  // namespace
}  // namespace kestrova
