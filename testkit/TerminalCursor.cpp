#include "testkit/TerminalCursor.h"

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TerminalDriver.h"

#include <cstddef>

namespace kestrova::test {

std::string TerminalCursor::label(const std::shared_ptr<Window>& window, const TerminalDriver& driver) {
  ScreenDriver screen(window);
  screen.draw();
  const auto& targets = screen.targets();
  const auto at = static_cast<size_t>(driver.cursor());
  return driver.cursor() >= 0 && at < targets.size() ? targets[at].label : "";
}

}  // namespace kestrova::test
