#pragma once

#include <cstddef>
#include <limits>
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
  // Ends the last row of a text cut short by wrap()'s row limit.
  static constexpr std::string_view kCutMark = "...";

  // The columns the text takes.
  static int columns(std::string_view text);
  // The text cut into rows of at most `width` columns, after a space where
  // the row has one, else within the word; the rows after the first start
  // with `indent` (dropped when the width leaves too little room for it).
  // Spaces at a cut are dropped. An empty text is one empty row. At most
  // `maxRows` rows: when the text goes on past them, the last one ends in
  // kCutMark and the rest of the text is not read, so a row limit makes a
  // text of any length cost about what those rows hold.
  static std::vector<std::string> wrap(std::string_view text, int width, std::string_view indent = "    ",
                                       size_t maxRows = std::numeric_limits<size_t>::max());
  // Which of the rows wrap() cuts the text into (without a row limit) holds
  // byte `at`; the text is read only as far as that row.
  static size_t rowOf(std::string_view text, size_t at, int width, std::string_view indent = "    ");

 private:
  // One row from byte `from` in `room` columns: where the row's text ends and
  // where the next row starts.
  struct Row {
    size_t end;
    size_t next;
  };
  static Row nextRow(std::string_view text, size_t from, int room);
};

}  // namespace kestrova
