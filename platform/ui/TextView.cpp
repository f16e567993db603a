/*
 * Implements a text view's editing. Focus checks and focus notices go through the weakly held
 * delegate. Every keyboard edit goes through replace(), which asks the delegate first and reports
 * afterwards. Typing always appends at the end of the text.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/TextEditing.h"
#include "platform/ui/TextMeasurer.h"

namespace kestrova {

bool TextView::canBecomeFirstResponder() const {
  if (!editable_) return false;
  auto d = delegate_.lock();
  // With no live delegate the view may take focus; the const_cast is there because the delegate
  // takes a non-const view.
  return !d || d->textViewShouldBeginEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder() {
  if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
}

void TextView::didResignFirstResponder() {
  if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
}

void TextView::replace(TextRange range, const std::string& replacement) {
  auto d = delegate_.lock();
  // A refusal leaves the text as it was and sends no change report.
  if (d && !d->textViewShouldChangeText(*this, range, replacement)) return;
  text_.replace(range.location, range.length, replacement);
  if (d) d->textViewDidChange(*this);
}

void TextView::insertText(const std::string& text) {
  if (!editable_) return;
  // Each piece TextEditing::characters yields is its own replace at the current end, so the
  // delegate judges them one by one. For "ab" with 'a' refused, only "b" is appended.
  for (const auto& character : TextEditing::characters(text)) replace({text_.size(), 0}, character);
}

void TextView::deleteBackward() {
  const size_t last = TextEditing::lastCharacterStart(text_);
  // The range runs from the last character's start to the end, so a multi-byte character goes
  // whole.
  if (editable_ && last < text_.size()) replace({last, text_.size() - last}, {});
}

void TextView::deleteAll() {
  if (editable_ && !text_.empty()) replace({0, text_.size()}, {});
}

Size TextView::sizeThatFits(Size available) const {
  // A width of 0 or less falls back to the current frame width; only the height comes from
  // measuring.
  const float width = available.width > 0 ? available.width : frame().width();
  const Size text = TextMeasurer::size(text_, font_, width);
  return Size{width, text.height};
}

}  // namespace kestrova
