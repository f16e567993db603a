/*
 * Declares a scrolling multi-line text input. Its setters change state directly without involving
 * the delegate. The keyboard overrides inherited from View reach the private replace(), where the
 * delegate can refuse an edit and is told of each one made. The delegate is held weakly, so once
 * it is freed it is simply no longer asked.
 */
#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextViewDelegate.h"

#include <memory>
#include <string>

namespace kestrova {

// Multi-line text, editable or not. Text set in code tells nobody; typing asks
// the delegate and reports the change. Return inserts a line break.
class TextView : public ScrollView {
 public:
  using ScrollView::ScrollView;

  const std::string& text() const { return text_; }
  // Assigning text neither asks nor notifies the delegate, and works even when the view is not
  // editable.
  void setText(std::string text) { text_ = std::move(text); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  bool isEditable() const { return editable_; }
  // When off, canBecomeFirstResponder answers false and the typing calls do nothing; a view that
  // already has focus is not made to resign.
  void setEditable(bool editable) { editable_ = editable; }
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

  bool canBecomeFirstResponder() const override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  // Return goes through insertText, so it is ignored when not editable and the delegate may refuse
  // the "\n".
  void returnKeyPressed() override { insertText("\n"); }
  void deleteAll() override;
  Size sizeThatFits(Size available) const override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  // Replaces range.length bytes starting at range.location; every caller in TextView.cpp builds
  // the range inside text_.
  void replace(TextRange range, const std::string& replacement);

  std::string text_;
  std::string placeholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  bool editable_ = true;
  // Weak: the view does not keep its delegate alive.
  std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace kestrova
