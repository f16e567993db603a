#include "platform/ui/TextMeasurer.h"

#include "platform/foundation/AsciiText.h"

#include <algorithm>

namespace kestrova {
namespace {

// Splits off the longest prefix of `word` that fits in `limit` characters.
size_t prefixBytes(std::string_view word, size_t limit) {
  size_t count = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    if (isUtf8Continuation(word[i])) continue;
    if (count == limit) return i;
    ++count;
  }
  return word.size();
}

void wrapParagraph(std::string_view paragraph, size_t perLine, std::vector<std::string>& out) {
  std::string line;
  size_t lineCount = 0;
  size_t pos = 0;
  while (pos <= paragraph.size()) {
    size_t end = paragraph.find(' ', pos);
    if (end == std::string_view::npos) end = paragraph.size();
    std::string_view word = paragraph.substr(pos, end - pos);
    size_t wordCount = TextMeasurer::characterCount(word);
    const size_t needed = lineCount == 0 ? wordCount : lineCount + 1 + wordCount;
    if (perLine == 0 || needed <= perLine) {
      if (lineCount > 0 || !line.empty()) line += ' ';
      line += word;
      lineCount = needed;
    } else {
      if (!line.empty() || lineCount > 0) out.push_back(line);
      line.clear();
      lineCount = 0;
      while (wordCount > perLine) {
        const size_t cut = prefixBytes(word, perLine);
        out.emplace_back(word.substr(0, cut));
        word = word.substr(cut);
        wordCount -= perLine;
      }
      line = std::string(word);
      lineCount = wordCount;
    }
    pos = end + 1;
  }
  out.push_back(line);
}

}  // namespace

size_t TextMeasurer::characterCount(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isUtf8Continuation(c); }));
}

std::vector<std::string> TextMeasurer::lines(std::string_view text, const Font& font, float maxWidth) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  const float charWidth = characterWidth(font);
  size_t perLine = 0;
  if (maxWidth > 0 && charWidth > 0) perLine = std::max<size_t>(1, static_cast<size_t>(maxWidth / charWidth));
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    wrapParagraph(text.substr(start, end - start), perLine, out);
    start = end + 1;
  }
  return out;
}

Size TextMeasurer::size(std::string_view text, const Font& font, float maxWidth, int maxLines) {
  std::vector<std::string> all = lines(text, font, maxWidth);
  if (maxLines > 0 && all.size() > static_cast<size_t>(maxLines)) all.resize(static_cast<size_t>(maxLines));
  size_t widest = 0;
  for (const auto& line : all) widest = std::max(widest, characterCount(line));
  return Size{static_cast<float>(widest) * characterWidth(font), static_cast<float>(all.size()) * lineHeight(font)};
}

}  // namespace kestrova
