#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kestrova::test {

// A frame of the terminal driver read by its rows, for the tests of what
// the window shows.
class TerminalFrame {
 public:
  explicit TerminalFrame(const std::string& frame);

  const std::vector<std::string>& rows() const { return rows_; }
  // The numbers of the list rows drawn ("#12 ..."), top to bottom.
  std::vector<int> numberedRows() const;
  // The most rows of the window a numbered row takes: its first and those
  // that go on with it (indented by four columns).
  int tallestNumberedRow() const;
  // The rows that show nothing.
  int emptyRows() const;
  // Whether the window leaves lines of the screen out ("^ more above", "v more below").
  bool isCut() const;
  // The index of the first row that starts with `start` after the cursor's columns; -1 when none does.
  int rowStarting(const std::string& start) const;

 private:
  std::vector<std::string> rows_;
};

// The rows above the key hints (or a message) at the window's foot: the
// title bar's and the screen's.
size_t bodyEnd(const std::vector<std::string>& rows);

// A row without the cursor's marks and the blanks about it.
std::string plainRow(std::string row);

}  // namespace kestrova::test
