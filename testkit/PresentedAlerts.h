#pragma once

#include "platform/ui/AlertController.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova::test {

// The alerts and action sheets the application has presented, read from its
// presentation log, oldest first.
class PresentedAlerts {
 public:
  static std::vector<std::shared_ptr<AlertController>> all();
  // "title|message" of each, for comparing a sequence at once.
  static std::vector<std::string> texts();
  // "title|message" of one, or "(none)" when there is none.
  static std::string textOf(const std::shared_ptr<AlertController>& alert);
  // The newest one; none when nothing was presented.
  static std::shared_ptr<AlertController> last();
  // The newest one still shown; none when none is.
  static std::shared_ptr<AlertController> shown();
  // Presses a button of the one shown(): false when none is shown or it has
  // no such button, so that a test fails on it rather than crashes.
  static bool press(int index);
  static bool press(const std::string& title);
};

}  // namespace kestrova::test
