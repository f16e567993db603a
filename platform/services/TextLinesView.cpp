/*
 * Rebuilds the view as a column of labels, one per line of each text, each kLineHeight tall at the
 * view's width, then sets the height to fit them.
 */
#include "platform/services/TextLinesView.h"

#include "platform/ui/Label.h"

namespace kestrova {

void TextLinesView::setLines(const std::vector<std::string>& lines) {
  // Iterates over a copy, because removing a subview changes the list it came from.
  const auto old = subviews();
  for (const auto& subview : old) subview->removeFromSuperview();
  const float width = frame().width();
  float y = 0;
  for (const auto& text : lines) {
    size_t start = 0;
    // Using <= keeps an empty text or a trailing break as an empty label: "a\n" gives "a" and "".
    while (start <= text.size()) {
      const size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      addSubview(std::make_shared<Label>(Rect(0, y, width, kLineHeight), line));
      y += kLineHeight;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  setFrame(Rect(frame().minX(), frame().minY(), width, y));
}

}  // namespace kestrova
