#pragma once

// The application at home over the demo data, for the tests that walk its
// screens in a terminal: a generated Demo Town, the demo feed whose first
// notice has paragraphs of 300 and 200 words, and a download service that
// offers what a test built under root() / "offered".

#include "engine/ContactsDBController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TextScreen.h"
#include "platform/ui/Window.h"
#include "tests/app/CompositionRootFixture.h"
#include "tests/app/FrameReading.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationDownloadServer.h"
#include "testkit/LumoPagesFeedFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova::test {

class DemoHomeFixture : public CompositionRootFixture {
 protected:
  // Home over Demo Town, its feed shown; the feed has sections for it and
  // for `alsoInFeed`. Call it under ASSERT_NO_FATAL_FAILURE.
  void launchDemoHome(const std::vector<std::string>& alsoInFeed = {}) {
    FileLocations::setRoot(home);
    LocationBuilder::generated(300, 1).name("demo").displayName("Demo Town").build(ContactsDBController::getFilePath("demo"));
    std::vector<std::string> inFeed{"demo"};
    inFeed.insert(inFeed.end(), alsoInFeed.begin(), alsoInFeed.end());
    LumoPagesFeedFolder::write(root() / "feed", inFeed, static_cast<int64_t>(clock().now()));
    ASSERT_TRUE(lengthenFirstNotice(root() / "feed" / "sections" /
                                    (std::string(LumoPagesFeedFolder::kNoticesSection) + ".json")));
    service = std::make_unique<LocationDownloadServer>(root() / "offered");
    ASSERT_TRUE(LumoPagesFeedFolder::attach(service->server(), root() / "feed"));
    writeServersFor(service->server());
    launchToHome();
    ASSERT_TRUE(waitFor([this] { return drawing().find("#6 8 Classifieds") != std::string::npos; })) << drawing();
  }
  void TearDown() override {
    driver.reset();
    CompositionRootFixture::TearDown();
    service.reset();
  }

  std::shared_ptr<Window> window() const { return Application::shared().keyWindow(); }
  // What the key window shows, drawn without a cursor.
  std::string drawing() { return ScreenDriver(window()).draw(); }
  // The terminal's frame once the work the last key posted has run, as the
  // terminal's loop draws it.
  std::string settledFrame() {
    std::string drawn = driver->frame();
    for (int turn = 0; turn < 20 && drain() > 0; ++turn) drawn = driver->frame();
    return drawn;
  }
  // The control Enter presses now; nothing when it presses none.
  std::optional<TextScreen::Target> pressed() {
    const int at = driver->pressedTarget();
    const auto& targets = driver->targets();
    if (at < 0 || static_cast<size_t>(at) >= targets.size()) return std::nullopt;
    return targets[static_cast<size_t>(at)];
  }

  std::unique_ptr<LocationDownloadServer> service;
  std::ostringstream out;  // what the terminal writes
  std::unique_ptr<TerminalDriver> driver;
};

}  // namespace kestrova::test
