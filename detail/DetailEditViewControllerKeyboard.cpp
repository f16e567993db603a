#include "detail/DetailEditViewController.h"

#include "platform/ui/KeyboardFormScroll.h"

namespace kestrova {

// The field being edited stays in sight above the keyboard: a text field
// scrolls to the top of the form, the comment view with its caption 3 points
// below the top.
void DetailEditViewController::keyboardWasShown(const Notification& notification) {
  const float keyboardHeight = KeyboardFormScroll::keyboardHeight(notification);
  KeyboardFormScroll::setBottomInset(*listingScrollView_, keyboardHeight);
  View* active = activeTextField_ ? activeTextField_ : activeTextView_;
  if (!active) return;
  const float offset = active == comment_.get() ? commentLabel_->frame().minY() - 3 : active->frame().minY();
  KeyboardFormScroll::reveal(*view(), *listingScrollView_, keyboardHeight, *active, offset);
}

void DetailEditViewController::keyboardWillHide() { KeyboardFormScroll::setBottomInset(*listingScrollView_, 0); }

void DetailEditViewController::textFieldDidBeginEditing(TextField& field) { activeTextField_ = &field; }

void DetailEditViewController::textFieldDidEndEditing(TextField& field) {
  activeTextField_ = nullptr;
  field.resignFirstResponder();
}

bool DetailEditViewController::textFieldShouldReturn(TextField& field) {
  field.resignFirstResponder();
  return true;
}

void DetailEditViewController::textViewDidBeginEditing(TextView& textView) { activeTextView_ = &textView; }

void DetailEditViewController::textViewDidEndEditing(TextView& textView) {
  activeTextView_ = nullptr;
  textView.resignFirstResponder();
}

void DetailEditViewController::hideKeyboard() {
  for (const auto& input : inputs()) input->endEditing();
}

}  // namespace kestrova
