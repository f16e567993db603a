#pragma once

#include "ads/AdClientAppDelegate.h"
#include "shell/AppDelegateState.h"

namespace kestrova {

// The application delegate of this build until the shell's own one (with its
// launch sequence, home screen and menu) exists. Over the ad library's base
// (which runs first), at launch it builds the root as the application has it
// (a slide-out container, a menu stack behind a front stack) with placeholder
// home and menu screens, keeps the shell's state and settles the safe-area
// flag. The home placeholder opens the shell screens that exist.
class StandInAppDelegate : public AdClientAppDelegate, public AppDelegateState {
 public:
  bool didFinishLaunching(Application& app, const nlohmann::json& options) override;
};

}  // namespace kestrova
