#pragma once

#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace kestrova {

// A search field with an optional cancel button. Setting the text in code
// fires no callback; a person's typing reports every change to the delegate.
class SearchBar : public View {
 public:
  enum class Capitalization { None, Words, Sentences, AllCharacters };

  using View::View;

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool shows, bool animated = false) { showsCancel_ = shows; }
  void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
  // The keyboard the field asks for while focused.
  TextField::KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(TextField::KeyboardType type) { keyboardType_ = type; }
  bool autocorrects() const { return autocorrects_; }
  void setAutocorrects(bool on) { autocorrects_ = on; }
  Capitalization capitalization() const { return capitalization_; }
  void setCapitalization(Capitalization capitalization) { capitalization_ = capitalization; }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

  bool canBecomeFirstResponder() const override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  // The keyboard's search key.
  void returnKeyPressed() override;
  void deleteAll() override { clearText(); }
  // The field's clear button: empties the text and reports the change.
  void clearText();
  // The cancel button, when shown.
  bool tapCancel();

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  void changeText(std::string text);

  std::string text_;
  std::string placeholder_;
  bool showsCancel_ = false;
  std::weak_ptr<SearchBarDelegate> delegate_;
  TextField::KeyboardType keyboardType_ = TextField::KeyboardType::Default;
  bool autocorrects_ = true;
  Capitalization capitalization_ = Capitalization::Sentences;
};

}  // namespace kestrova
