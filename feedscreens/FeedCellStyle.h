#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace kestrova {

// The small steps the feed's cells repeat when they are loaded.
class FeedCellStyle {
 public:
  // Font, colour and line settings of a label (0 lines: any number).
  static void label(Label& label, const Font& font, const Color& color, int lines,
                    Label::LineBreak lineBreak = Label::LineBreak::WordWrap) {
    label.setFont(font);
    label.setTextColor(color);
    label.setNumberOfLines(lines);
    label.setLineBreak(lineBreak);
  }

  // A view made at `frame` and added to `parent`.
  template <typename V, typename... Args>
  static std::shared_ptr<V> add(View& parent, Rect frame, Args&&... args) {
    auto view = std::make_shared<V>(frame, std::forward<Args>(args)...);
    parent.addSubview(view);
    return view;
  }

  // Keeps the view's x, y and height and makes it end `rightInset` before `width`.
  static void stretch(View& view, float width, float rightInset) {
    const Rect f = view.frame();
    view.setFrame(Rect(f.minX(), f.minY(), std::max(0.0f, width - rightInset - f.minX()), f.height()));
  }
  // Keeps the view's y and size and puts its right edge `rightInset` before `width`.
  static void pinRight(View& view, float width, float rightInset) {
    const Rect f = view.frame();
    view.setFrame(Rect(width - rightInset - f.width(), f.minY(), f.width(), f.height()));
  }
  // Keeps the view's x and width and makes it as high as `height` less the insets.
  static void fillHeight(View& view, float height, float topInset, float bottomInset) {
    const Rect f = view.frame();
    view.setFrame(Rect(f.minX(), topInset, f.width(), std::max(0.0f, height - topInset - bottomInset)));
  }
};

}  // namespace kestrova
