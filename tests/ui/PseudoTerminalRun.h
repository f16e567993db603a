#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/Window.h"
#include "testkit/Patience.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace kestrova::test {

// What a terminal run over a pseudo-terminal ended with.
struct PseudoTerminalRun {
  int status = -1;
  std::string shown;   // all the driver wrote
  bool acted = false;  // what `person` returned
};

// Runs the terminal's loop, in real time, on a pseudo-terminal while
// `person`, on a thread of its own, acts on it: it is given the terminal's
// two sides (where a person types, where the program reads) and says whether
// it did what it meant to (waiting with a bound of its own). Then "q" ends
// the run; where it would not reach the loop, closing the terminal ends it
// all the same. Should the run go on after either, it is asked to end
// after the test kit's patience (kPatience), and the test fails.
inline PseudoTerminalRun runOnPseudoTerminal(const std::shared_ptr<Window>& window,
                                             const std::function<bool(int typed, int read)>& person) {
  PseudoTerminalRun run;
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  std::promise<void> ended;
  bool endAsked = false;
  std::thread typing([&, over = ended.get_future()] {
    run.acted = person(master, slave);
    if (!run.acted || ::write(master, "q", 1) != 1) {
      ::close(master);
      master = -1;
    }
    if (over.wait_for(kPatience) == std::future_status::timeout) {
      endAsked = true;
      RunLoop::main().requestEnd();
    }
  });
  std::ostringstream out;
  TerminalDriver driver(window, out);
  run.status = driver.run(slave);
  ended.set_value();
  typing.join();
  ::close(slave);
  if (master >= 0) ::close(master);
  run.shown = out.str();
  EXPECT_FALSE(endAsked) << "the run went on after \"q\"";
  return run;
}

}  // namespace kestrova::test
