#pragma once

#include "platform/ui/Button.h"

#include <memory>

namespace kestrova {

// The sign-in client's own button: a tap starts the interactive sign-in of
// the shared client. Screens place it where their layout puts it.
class GoogleSignInButton : public Button {
 public:
  static constexpr const char* kTitle = "Sign in with Google";

  explicit GoogleSignInButton(Rect frame = {});
  static std::shared_ptr<GoogleSignInButton> make(Rect frame = {}) {
    return std::make_shared<GoogleSignInButton>(frame);
  }
};

}  // namespace kestrova
