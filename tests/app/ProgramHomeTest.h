#pragma once

#include "engine/ContactsDBController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UserDefaults.h"
#include "testkit/LocationBuilder.h"
#include "testkit/PlatformTest.h"
#include "testkit/UnreachableServers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>

namespace kestrova::test {

// A home folder for the real program, started as a child process: its
// preferences are past the disclosure, the tips and a due update check, so
// the program opens on the home screen, and its servers.json keeps the
// program on this machine.
class ProgramHomeTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    home = root() / "home";
    FileLocations::setRoot(home);
    ASSERT_TRUE(UnreachableServers::write(home));
  }

  // The preferences the program reads at launch, settled as above; a test
  // adds its own and calls synchronize().
  std::shared_ptr<UserDefaults> launchPreferences() {
    auto defaults = UserDefaults::persistent(UserDefaults::defaultFile());
    defaults->setInteger("DisclosureAgreed", 1);
    defaults->setBool("DisplayTips", false);
    defaults->setDate("DateUpdatesLastChecked", clock().now());
    return defaults;
  }

  // "Demo Town", a generated location of that many listings.
  static LocationBuilder demoLocation(size_t listings = 120) {
    auto builder = LocationBuilder::generated(listings, 7);
    builder.name("demo").displayName("Demo Town");
    return builder;
  }
  static std::filesystem::path demoFolder() { return ContactsDBController::getFilePath("demo"); }

  std::filesystem::path home;
};

}  // namespace kestrova::test
