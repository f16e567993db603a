#pragma once

#include "platform/ui/ViewController.h"

#include <string>

namespace kestrova {

// Stands in for a browse screen that is not built yet (Voru Dodev,
// favourites, recents, global search): titled with the screen's name, it
// says so and carries the real screen's nib name, so the shell's checks of
// the screen on top hold.
class PlaceholderBrowseScreen : public ViewController {
 public:
  PlaceholderBrowseScreen(const std::string& nibName, const std::string& title);

  void loadView() override;
};

}  // namespace kestrova
