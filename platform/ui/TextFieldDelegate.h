#pragma once

#include <cstddef>
#include <string>

namespace kestrova {

class TextField;

// A span of text in bytes.
struct TextRange {
  size_t location = 0;
  size_t length = 0;
};

// Editing calls of a text field. Every method is optional.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
  virtual void textFieldDidBeginEditing(TextField& field) {}
  virtual bool textFieldShouldChangeCharacters(TextField& field, TextRange range, const std::string& replacement) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField& field) { return true; }
  virtual bool textFieldShouldReturn(TextField& field) { return true; }
  virtual void textFieldDidEndEditing(TextField& field) {}
};

}  // namespace kestrova
