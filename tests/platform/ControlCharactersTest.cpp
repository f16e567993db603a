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
      {"\xC2\xA0", "\xC2\xA0"},             // no-break space, the first character after C1
      {"\xC2\x9F" "1m", "\\u009F1m"},
      {"\xC2", "\xC2"},                     // a lead byte cut short is no control
      {"\xE2\x80\x9F", "\xE2\x80\x9F"},     // 0x9F inside another character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ControlCharacters::escaped(c.text), c.escaped) << c.escaped;
  }
}

}  // namespace
}  // namespace kestrova
