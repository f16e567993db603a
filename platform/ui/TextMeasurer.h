#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Deterministic text sizes, so every height and layout is testable:
// a character (a UTF-8 code point) is 0.5 x the font size wide, a line is
// 1.2 x the font size high, and text wraps at word boundaries (a word longer
// than a line is broken between characters). Explicit line breaks are kept.
class TextMeasurer {
 public:
  static float characterWidth(const Font& font) { return 0.5f * font.size; }
  static float lineHeight(const Font& font) { return 1.2f * font.size; }
  static size_t characterCount(std::string_view text);

  // The text broken into lines no wider than maxWidth (0 or less: no limit).
  static std::vector<std::string> lines(std::string_view text, const Font& font, float maxWidth);
  // The size of the text in at most maxLines lines (0: any number). With a
  // line limit and a width, only as much of the text is read as those lines
  // can hold, however long it is.
  static Size size(std::string_view text, const Font& font, float maxWidth, int maxLines = 0);
};

}  // namespace kestrova
