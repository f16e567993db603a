#pragma once

#include <string>

namespace kestrova {
class TerminalDriver;
}  // namespace kestrova

namespace kestrova::test {

// What the terminal's cursor is on, for the tests that walk screens by key.
class TerminalCursor {
 public:
  // The label of the target under the driver's cursor, as the terminal
  // drew the screen last ("" when the cursor is on no control).
  static std::string label(const TerminalDriver& driver);
  // The line of a frame the cursor is on: it starts with "> ", or a later
  // item on it is marked ">[" ("" when none is).
  static std::string line(const std::string& frame);
};

}  // namespace kestrova::test
