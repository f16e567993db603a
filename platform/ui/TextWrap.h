#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Lines of text cut to a terminal's width. Widths are counted in terminal
// columns: a wide (East Asian wide or full-width) character takes two, a
// combining mark none, any other character one; bytes that are not UTF-8
// take one each. The text holds no control characters (they are escaped
// before drawing).
class TextWrap {
 public:
  // The columns the text takes.
  static int columns(std::string_view text);
  // The text cut into rows of at most `width` columns, after a space where
  // the row has one, else within the word; the rows after the first start
  // with `indent` (dropped when the width leaves too little room for it).
  // Spaces at a cut are dropped. An empty text is one empty row.
  static std::vector<std::string> wrap(std::string_view text, int width, std::string_view indent = "    ");
};

}  // namespace kestrova
