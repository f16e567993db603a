/*
 * Sets up and tears down the toolkit, the recording services and the delegate around each test,
 * and builds a window with the shell's root container for a screen under test.
 */
#include "testkit/ShellScreenTest.h"

#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/WebView.h"
#include "testkit/RecordingShellServices.h"
#include "testkit/UnreachableServers.h"

namespace kestrova::test {

void ShellScreenTest::SetUp() {
  PlatformTest::SetUp();
  // Written after the base SetUp, which provides root(); a failed write stops the test here.
  ASSERT_TRUE(UnreachableServers::write(root()));
  resetToolkit();
  services_ = RecordingShellServices::install();
  delegate_ = std::make_shared<Delegate>();
  Application::shared().setDelegate(delegate_);
}

void ShellScreenTest::TearDown() {
  // Undoes SetUp in reverse: the window goes first and the base's teardown runs last.
  window_.reset();
  RecordingShellServices::uninstall();
  services_.reset();
  resetToolkit();
  delegate_.reset();
  PlatformTest::TearDown();
}

void ShellScreenTest::resetToolkit() {
  Application::shared().reset();
  NotificationCenter::defaultCenter().reset();
  Keyboard::reset();
  WebView::resetForTests();
}

std::shared_ptr<NavigationController> ShellScreenTest::show(std::shared_ptr<ViewController> root,
                                                            std::shared_ptr<ViewController> menu) {
  auto front = NavigationController::make(std::move(root));
  auto rear = NavigationController::make(menu ? std::move(menu) : std::make_shared<ViewController>());
  auto container = SlideOutContainer::make(rear, front);
  const Size screen = Application::shared().screenSize();
  window_ = Window::make(Rect(0, 0, screen.width, screen.height));
  delegate_->setWindow(window_);
  delegate_->setViewController(container);
  // Settled before the window shows, so the first layout sees the flag.
  delegate_->settleSafeAreaFlag(Application::shared());
  // Key before the root loads, as at launch, so an alert a screen shows while
  // loading has a window to appear in.
  Application::shared().setKeyWindow(window_);
  window_->setRootViewController(container);
  window_->makeKeyAndVisible();
  // Drains before returning, so what the root's loading queued has happened when the test looks.
  drain();
  return front;
}

}  // namespace kestrova::test
