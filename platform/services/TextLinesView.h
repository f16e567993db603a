#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// A column of one-line labels, one per text line, for the system screens
// that only show what they were handed (composers, the new-contact screen).
class TextLinesView : public View {
 public:
  static constexpr float kLineHeight = 22;

  explicit TextLinesView(Rect frame) : View(frame) {}
  // Replaces the lines; a text with line breaks takes several. The view
  // grows or shrinks to fit them.
  void setLines(const std::vector<std::string>& lines);
};

}  // namespace kestrova
