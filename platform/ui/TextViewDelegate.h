#pragma once

#include "platform/ui/TextFieldDelegate.h"

#include <string>

namespace kestrova {

class TextView;

// Editing calls of a text view. Every method is optional.
class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView& view) { return true; }
  virtual void textViewDidBeginEditing(TextView& view) {}
  virtual bool textViewShouldChangeText(TextView& view, TextRange range, const std::string& replacement) { return true; }
  virtual void textViewDidChange(TextView& view) {}
  virtual void textViewDidEndEditing(TextView& view) {}
};

}  // namespace kestrova
