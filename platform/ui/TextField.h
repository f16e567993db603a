#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>
#include <string>

namespace kestrova {

// A one-line editable text. Text set in code sends no editing events; typing
// asks the delegate, changes the text and sends EditingChanged.
class TextField : public Control {
 public:
  enum class KeyboardType { Default, Numbers, Phone, Email, URL, Decimal };

  using Control::Control;

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) { secure_ = secure; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  bool canBecomeFirstResponder() const override;
  // Typing at the end of the text, one character at a time, as a person would.
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void returnKeyPressed() override;
  void deleteAll() override;
  // The clear button.
  void clear();

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  bool replace(TextRange range, const std::string& replacement);

  std::string text_;
  std::string placeholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  bool secure_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace kestrova
