#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/ScreenDriver.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace kestrova {

class Window;

// Runs a script of screen actions, one per line, and prints each step and the
// screen after it:
//   tap "Title"    row 3    type "smi"    press 2    return    delete
//   back           menu     wait 2        screen    scroll down    scroll up
//   swipe left     swipe right     swipe up     swipe down
//   swipe 3        (swipes row 3 to delete it; `row 3` deletes it too while
//                   the list is edited, as Enter on it does in the terminal)
//   clear          (empties the field being edited)
//   wait "TEXT"    (lets time pass until the screen shows TEXT, at most a
//                   minute of the program's clock; then the step fails)
//   wait gone "TEXT"  (until the screen no longer shows TEXT, likewise)
//   slide "Name" 35            (a slider to a value)
//   slide "Price" 5 20         (the handles of the range slider named "Price")
//   link "https://host/path"   (the address opened as a link that belongs to
//                               the application, as the system hands it over;
//                               an address of another scheme, such as
//                               "quillary://...", is opened in the application)
// Rows and buttons are whole numbers.
// Blank lines and lines starting with '#' are skipped. The run stops at the
// first step that cannot run, printing why, and when the main loop is asked
// to end (RunLoop::requestEnd(), a signal): a wait then ends at once and no
// step after it runs. What a step says though it worked (a pressed row that
// opens nothing) follows its screen on a "! " line.
class ScriptRunner {
 public:
  // How `wait N` lets time pass; by default the main loop runs for N real
  // seconds, or until it is asked to end.
  using Waiter = std::function<void(double seconds)>;

  ScriptRunner(std::shared_ptr<Window> window, std::ostream& out, Waiter waiter = {});

  bool run(std::istream& script, Error* error);
  bool runFile(const std::string& path, Error* error);
  bool runLine(const std::string& line, Error* error);

 private:
  bool perform(const std::string& command, const std::string& argument, Error* error);
  // Lets time pass until the screen shows `text` (or, not `shown`, no longer shows it).
  bool waitFor(const std::string& text, bool shown, Error* error);
  bool slide(const std::string& argument, Error* error);

  ScreenDriver driver_;
  std::ostream& out_;
  Waiter waiter_;
};

}  // namespace kestrova
