#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrova {

// A link inside a label's attributed text: the text span and its address.
struct LabelLink {
  std::string text;
  std::string url;
};

// Read-only text, optionally with links that a person can tap.
class Label : public View {
 public:
  enum class Alignment { Left, Center, Right, Justified };
  // How text beyond the lines shown ends: cut at a word, or an ellipsis at the end or in the middle.
  enum class LineBreak { WordWrap, TruncateTail, TruncateMiddle };

  explicit Label(Rect frame = {}, std::string text = {}) : View(frame), text_(std::move(text)) {}

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); links_.clear(); }
  // Attributed text: the text and the links within it.
  void setAttributedText(std::string text, std::vector<LabelLink> links) {
    text_ = std::move(text);
    links_ = std::move(links);
  }
  const std::vector<LabelLink>& links() const { return links_; }
  void setLinkHandler(std::function<void(const std::string& url)> handler) { linkHandler_ = std::move(handler); }
  // A person's tap on the link with that address; false when the label has no such link.
  bool tapLink(const std::string& url);

  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment alignment) { alignment_ = alignment; }
  // 0: as many lines as needed.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines) { numberOfLines_ = lines; }
  LineBreak lineBreak() const { return lineBreak_; }
  void setLineBreak(LineBreak lineBreak) { lineBreak_ = lineBreak; }

  Size sizeThatFits(Size available) const override;

 private:
  std::string text_;
  std::vector<LabelLink> links_;
  std::function<void(const std::string&)> linkHandler_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  Alignment alignment_ = Alignment::Left;
  int numberOfLines_ = 1;
  LineBreak lineBreak_ = LineBreak::TruncateTail;
};

}  // namespace kestrova
