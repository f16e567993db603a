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

// Breaks a paragraph at word boundaries into lines of at most perLine
// characters (0: no limit), a word longer than a line between characters.
// Lines go to `sink`: sink.word(word, spaced) grows the open line,
// sink.piece(part) is a whole line cut from a long word, sink.close(count)
// ends the open line of `count` characters, sink.open(word) starts a new one.
template <typename Sink>
void wrapParagraph(std::string_view paragraph, size_t perLine, Sink& sink) {
  size_t lineCount = 0;
  bool lineEmpty = true;
  size_t pos = 0;
  while (pos <= paragraph.size()) {
    size_t end = paragraph.find(' ', pos);
    if (end == std::string_view::npos) end = paragraph.size();
    std::string_view word = paragraph.substr(pos, end - pos);
    size_t wordCount = TextMeasurer::characterCount(word);
    const size_t needed = lineCount == 0 ? wordCount : lineCount + 1 + wordCount;
    if (perLine == 0 || needed <= perLine) {
      const bool spaced = lineCount > 0 || !lineEmpty;
      sink.word(word, spaced);
      lineEmpty = lineEmpty && !spaced && word.empty();
      lineCount = needed;
    } else {
      if (!lineEmpty || lineCount > 0) sink.close(lineCount);
      while (wordCount > perLine) {
        const size_t cut = prefixBytes(word, perLine);
        sink.piece(word.substr(0, cut), perLine);
        word = word.substr(cut);
        wordCount -= perLine;
      }
      sink.open(word);
      lineEmpty = word.empty();
      lineCount = wordCount;
    }
    pos = end + 1;
  }
  sink.close(lineCount);
}

// Every line's text.
class LineTexts {
 public:
  explicit LineTexts(std::vector<std::string>& out) : out_(out) {}
  void word(std::string_view word, bool spaced) {
    if (spaced) line_ += ' ';
    line_ += word;
  }
  void piece(std::string_view part, size_t) { out_.emplace_back(part); }
  void close(size_t) {
    out_.push_back(std::move(line_));
    line_.clear();
  }
  void open(std::string_view word) { line_.assign(word); }

 private:
  std::vector<std::string>& out_;
  std::string line_;
};

// Only how many lines there are and how wide the widest of the first
// `maxLines` is: measuring a long list's rows builds no strings.
class LineCounts {
 public:
  explicit LineCounts(size_t maxLines) : maxLines_(maxLines) {}
  void word(std::string_view, bool) {}
  void piece(std::string_view, size_t count) { add(count); }
  void close(size_t count) { add(count); }
  void open(std::string_view) {}
  size_t lines() const { return maxLines_ > 0 ? std::min(lines_, maxLines_) : lines_; }
  size_t widest() const { return widest_; }

 private:
  void add(size_t count) {
    if (maxLines_ == 0 || lines_ < maxLines_) widest_ = std::max(widest_, count);
    ++lines_;
  }
  size_t maxLines_;
  size_t lines_ = 0;
  size_t widest_ = 0;
};

size_t charactersPerLine(const Font& font, float maxWidth) {
  const float charWidth = TextMeasurer::characterWidth(font);
  if (maxWidth > 0 && charWidth > 0) return std::max<size_t>(1, static_cast<size_t>(maxWidth / charWidth));
  return 0;
}

// How much of the text its first `lines` lines of `perLine` characters can
// reach. Each holds at most perLine characters besides the spaces a line
// starts with, which take no room; a line more of characters other than
// spaces lets every word those lines start be read long enough to tell
// whether it fits. The rest of a long text cannot change their size.
size_t enoughForLines(std::string_view text, size_t lines, size_t perLine) {
  const size_t most = (lines + 1) * (perLine + 1);
  size_t counted = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ' && !isUtf8Continuation(text[i]) && ++counted > most) return i;
  }
  return text.size();
}

template <typename Sink>
void wrapText(std::string_view text, size_t perLine, Sink& sink) {
  if (text.empty()) return;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    wrapParagraph(text.substr(start, end - start), perLine, sink);
    start = end + 1;
  }
}

}  // namespace

size_t TextMeasurer::characterCount(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isUtf8Continuation(c); }));
}

std::vector<std::string> TextMeasurer::lines(std::string_view text, const Font& font, float maxWidth) {
  std::vector<std::string> out;
  LineTexts sink(out);
  wrapText(text, charactersPerLine(font, maxWidth), sink);
  return out;
}

Size TextMeasurer::size(std::string_view text, const Font& font, float maxWidth, int maxLines) {
  const size_t perLine = charactersPerLine(font, maxWidth);
  if (maxLines > 0 && perLine > 0) text = text.substr(0, enoughForLines(text, static_cast<size_t>(maxLines), perLine));
  LineCounts sink(maxLines > 0 ? static_cast<size_t>(maxLines) : 0);
  wrapText(text, perLine, sink);
  return Size{static_cast<float>(sink.widest()) * characterWidth(font),
              static_cast<float>(sink.lines()) * lineHeight(font)};
}

}  // namespace kestrova
