#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "testkit/PlatformTest.h"

#include <memory>

namespace kestrova::test {

// Fixture for screens on the headless toolkit: PlatformTest plus a fresh
// application (phone screen, no delegate, no records), no observers, no
// keyboard, no web page source or script answers.
class UiTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    resetToolkit();
  }

  void TearDown() override {
    window_.reset();
    resetToolkit();
    PlatformTest::TearDown();
  }

  // A key window of the screen's size showing `root`, appeared.
  std::shared_ptr<Window> show(std::shared_ptr<ViewController> root) {
    const Size screen = Application::shared().screenSize();
    window_ = Window::make(Rect(0, 0, screen.width, screen.height));
    window_->setRootViewController(std::move(root));
    window_->makeKeyAndVisible();
    drain();
    return window_;
  }
  const std::shared_ptr<Window>& window() const { return window_; }

 private:
  static void resetToolkit() {
    Application::shared().reset();
    NotificationCenter::defaultCenter().reset();
    Keyboard::reset();
    WebView::resetForTests();
  }

  std::shared_ptr<Window> window_;
};

}  // namespace kestrova::test
