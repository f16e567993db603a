#pragma once

#include "app/CompositionRoot.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/WebView.h"
#include "testkit/PlatformTest.h"

#include <filesystem>
#include <memory>

namespace kestrova::test {

// A fresh toolkit and a home folder under the test's temporary root for a
// composition root the test builds; the root goes before the toolkit resets.
class CompositionRootFixture : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Application::shared().reset();
    NotificationCenter::defaultCenter().reset();
    Keyboard::reset();
    WebView::resetForTests();
    home = root() / "home";
  }
  void TearDown() override {
    built.reset();
    Application::shared().reset();
    PlatformTest::TearDown();
  }

  std::filesystem::path home;
  std::unique_ptr<CompositionRoot> built;
};

}  // namespace kestrova::test
