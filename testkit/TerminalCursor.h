#pragma once

#include <memory>
#include <string>

namespace kestrova {
class TerminalDriver;
class Window;
}  // namespace kestrova

namespace kestrova::test {

// What the terminal's cursor is on, for the tests that walk screens by key.
class TerminalCursor {
 public:
  // The label of the target under the driver's cursor, with the window's
  // screen drawn as it is now ("" when the cursor is past the targets).
  static std::string label(const std::shared_ptr<Window>& window, const TerminalDriver& driver);
  // The line of a frame the cursor is on: it starts with "> ", or a later
  // item on it is marked ">[" ("" when none is).
  static std::string line(const std::string& frame);
};

}  // namespace kestrova::test
