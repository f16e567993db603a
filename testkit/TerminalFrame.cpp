/*
 * Splits a frame into rows once, at construction, and each query then scans those rows; bodyEnd
 * and plainRow work on any row list or any single row.
 */
#include "testkit/TerminalFrame.h"

#include "platform/ui/FrameWindow.h"

#include <algorithm>
#include <regex>
#include <sstream>

namespace kestrova::test {

TerminalFrame::TerminalFrame(const std::string& frame) {
  std::istringstream in(frame);
  for (std::string row; std::getline(in, row);) rows_.push_back(row);
}

std::vector<int> TerminalFrame::numberedRows() const {
  // A row counts when it starts with the cursor mark or two blanks, followed by '#', digits and
  // then a '*' or a blank; the digits in group 2 are the row's number.
  static const std::regex numbered("^(> |  )#([0-9]+)[* ]");
  std::vector<int> numbers;
  for (const auto& row : rows_) {
    std::smatch found;
    if (std::regex_search(row, found, numbered)) numbers.push_back(std::stoi(found[2]));
  }
  return numbers;
}

int TerminalFrame::tallestNumberedRow() const {
  static const std::regex numbered("^(> |  )#[0-9]+");
  int tallest = 0;
  int current = 0;
  for (const auto& row : rows_) {
    // A row continues the numbered row above it when it starts with four blanks and holds no "...
    // more " marker; the rows "  #1 a", "    b", "    c", "  #2" give 3.
    const bool goesOn = current > 0 && row.rfind("    ", 0) == 0 && row.find("... more ") == std::string::npos;
    if (std::regex_search(row, numbered)) {
      current = 1;
    } else if (goesOn) {
      ++current;
    } else {
      current = 0;
    }
    tallest = std::max(tallest, current);
  }
  return tallest;
}

int TerminalFrame::emptyRows() const {
  int empty = 0;
  for (const auto& row : rows_) empty += row.empty() ? 1 : 0;
  return empty;
}

bool TerminalFrame::isCut() const {
  for (const auto& row : rows_) {
    if (row == FrameWindow::kMoreAbove || row == FrameWindow::kMoreBelow) return true;
  }
  return false;
}

int TerminalFrame::rowStarting(const std::string& start) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    // The first two columns are skipped as the cursor's, so "> Name" and "  Name" both match
    // "Name".
    if (rows_[i].size() >= 2 && rows_[i].compare(2, start.size(), start) == 0) return static_cast<int>(i);
  }
  return -1;
}

size_t bodyEnd(const std::vector<std::string>& rows) {
  // The search starts at row 1, so the title bar row never ends the body.
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::string& row = rows[i];
    if (row.rfind("Up/Down move", 0) == 0 || row.rfind("Typing:", 0) == 0 || row.rfind("! ", 0) == 0) return i;
  }
  return rows.size();
}

std::string plainRow(std::string row) {
  // Every '>' in the row becomes a blank, not only the leading mark, before the blanks at both
  // ends are cut off.
  std::replace(row.begin(), row.end(), '>', ' ');
  const size_t first = row.find_first_not_of(' ');
  return first == std::string::npos ? "" : row.substr(first, row.find_last_not_of(' ') + 1 - first);
}

}  // namespace kestrova::test
