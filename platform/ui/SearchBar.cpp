/*
 * Turns a person's edits of the search bar into text changes and reports them to the weakly held
 * delegate, along with focus, the search key and cancel.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/TextEditing.h"

namespace kestrova {

bool SearchBar::canBecomeFirstResponder() const {
  auto d = delegate();
  // Without a delegate the bar may always take focus.
  return !d || d->searchBarShouldBeginEditing(const_cast<SearchBar&>(*this));
}

void SearchBar::didBecomeFirstResponder() {
  if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
}

void SearchBar::didResignFirstResponder() {
  if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
}

void SearchBar::changeText(std::string text) {
  text_ = std::move(text);
  // Keeps the bar alive while the delegate runs.
  auto keep = weak_from_this().lock();
  if (auto d = delegate()) d->searchBarTextDidChange(*this, text_);
}

void SearchBar::insertText(const std::string& text) {
  // A paste is one change, as on the phone: the delegate sees the whole text once.
  if (!text.empty()) changeText(text_ + text);
}

void SearchBar::deleteBackward() {
  const size_t last = TextEditing::lastCharacterStart(text_);
  // A change is reported only when the cut shortens the text; clearText likewise reports only for
  // a non-empty text.
  if (last < text_.size()) changeText(text_.substr(0, last));
}

void SearchBar::returnKeyPressed() {
  if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
}

void SearchBar::clearText() {
  if (!text_.empty()) changeText({});
}

bool SearchBar::tapCancel() {
  if (!showsCancel_) return false;
  // Returns true whenever the button shows, with or without a delegate.
  if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
  return true;
}

}  // namespace kestrova
