/*
 * Routes editing through the delegate: each typed character, backspace or wipe becomes one
 * replace() the delegate may refuse, and each accepted change sends EditingChanged.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/TextEditing.h"

namespace kestrova {

bool TextField::canBecomeFirstResponder() const {
  if (!isEnabled()) return false;
  auto d = delegate();
  // With no delegate, an enabled field may always take focus.
  return !d || d->textFieldShouldBeginEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder() {
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActions(Event::EditingDidBegin);
}

void TextField::didResignFirstResponder() {
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActions(Event::EditingDidEnd);
}

bool TextField::replace(TextRange range, const std::string& replacement) {
  // A refused change leaves the text as it was and sends no event.
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) return false;
  text_.replace(range.location, range.length, replacement);
  sendActions(Event::EditingChanged);
  return true;
}

void TextField::insertText(const std::string& text) {
  // Each piece becomes its own replace at the end, so a delegate may refuse some and accept
  // others.
  for (const auto& character : TextEditing::characters(text)) replace({text_.size(), 0}, character);
}

void TextField::deleteBackward() {
  const size_t last = TextEditing::lastCharacterStart(text_);
  // Empty text gives 0, which is not below size, so nothing is deleted.
  if (last < text_.size()) replace({last, text_.size() - last}, {});
}

void TextField::deleteAll() {
  if (!text_.empty()) replace({0, text_.size()}, {});
}

void TextField::returnKeyPressed() {
  auto d = delegate();
  if (!d || d->textFieldShouldReturn(*this)) sendActions(Event::EditingDidEndOnExit);
}

void TextField::clear() {
  auto d = delegate();
  if (d && !d->textFieldShouldClear(*this)) return;
  text_.clear();
  sendActions(Event::EditingChanged);
}

}  // namespace kestrova
