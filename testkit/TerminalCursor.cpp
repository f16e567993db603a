/*
 * Reports what the cursor is on, either from the driver's list of targets or by scanning the lines
 * of a drawn frame.
 */
#include "testkit/TerminalCursor.h"

#include "platform/ui/TerminalDriver.h"

#include <cstddef>
#include <sstream>

namespace kestrova::test {

std::string TerminalCursor::label(const TerminalDriver& driver) {
  const auto& targets = driver.targets();
  // A negative cursor, or one past the end of the targets, gives "".
  const auto at = static_cast<size_t>(driver.cursor());
  return driver.cursor() >= 0 && at < targets.size() ? targets[at].label : "";
}

std::string TerminalCursor::line(const std::string& frame) {
  std::istringstream lines(frame);
  for (std::string line; std::getline(lines, line);) {
    // The first matching line wins, so a frame with two marked lines yields the upper one.
    if (line.rfind("> ", 0) == 0 || line.find(">[") != std::string::npos) return line;
  }
  return {};
}

}  // namespace kestrova::test
