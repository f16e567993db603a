#pragma once

#include "platform/ui/AlertController.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class BarButtonItem;
class ViewController;

// The "Switch Location" sheet of the browse screens: one button per installed
// location in the registry's order (its English display name), then "More
// Locations....", then "Cancel". A pressed button opens that location as the
// application's current one, or pushes the locations screen on the screen's
// stack; failures are told in alerts whose delegate is the screen. Main
// thread only.
class LocationSwitchSheet {
 public:
  static constexpr const char* kTitle = "Switch Location";
  static constexpr const char* kMoreLocations = "More Locations....";

  // What a pressed button (other than Cancel) came to.
  enum class Outcome {
    kNothing,        // the open location again, a failed opening or an invalid button
    kSwitched,       // the chosen location is now the current one
    kMoreLocations,  // the locations screen is pushed
  };

  // The sheet with its buttons and tag, shown; on a pad as a popover at the
  // bar button that asked for it.
  static std::shared_ptr<AlertController> show(std::weak_ptr<AlertControllerDelegate> delegate, int tag,
                                               const std::shared_ptr<BarButtonItem>& sender);
  // The button titles before "Cancel".
  static std::vector<std::string> buttonTitles();
  // Acts on button `index` for `screen` (an AlertControllerDelegate).
  // `locationOpen`: whether the screen shows a location, without which
  // choosing the last opened one opens it again.
  static Outcome choose(int index, bool locationOpen, ViewController& screen);
};

}  // namespace kestrova
