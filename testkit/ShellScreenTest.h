#pragma once

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegateState.h"
#include "testkit/PlatformTest.h"

#include <memory>

namespace kestrova::test {

class RecordingShellServices;

// Fixture for the screens of the shell and the subsystems above it:
// PlatformTest plus a fresh toolkit (phone screen, no records, no keyboard),
// an application delegate that keeps the shell's state, recording services
// behind the four seams, and a servers.json that keeps the requests the
// screens make by themselves (the feed header, the ad server) on this
// machine (UnreachableServers; a test serving a role writes its own).
// show() builds the application's root: a slide-out container with a menu
// screen behind a front navigation stack.
class ShellScreenTest : public PlatformTest {
 protected:
  // The delegate the tests run under; the real one derives from the ad
  // library's base as well.
  class Delegate : public ApplicationDelegate, public AppDelegateState {};

  void SetUp() override;
  void TearDown() override;

  // A key window whose root container fronts a navigation stack rooted at
  // `root` (with `menu`, or a plain screen, behind it); the delegate's state
  // holds the window and container and settles its safe-area flag from the
  // application's insets before the first layout. Returns the front stack.
  std::shared_ptr<NavigationController> show(std::shared_ptr<ViewController> root,
                                             std::shared_ptr<ViewController> menu = nullptr);

  Delegate& delegate() { return *delegate_; }
  RecordingShellServices& services() { return *services_; }
  const std::shared_ptr<Window>& window() const { return window_; }
  std::shared_ptr<NavigationController> frontStack() const { return delegate_->navigationController(); }

 private:
  static void resetToolkit();

  std::shared_ptr<Delegate> delegate_;
  std::shared_ptr<RecordingShellServices> services_;
  std::shared_ptr<Window> window_;
};

}  // namespace kestrova::test
