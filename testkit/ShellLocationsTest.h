#pragma once

#include "engine/ContactsDBController.h"
#include "testkit/LocationBuilder.h"
#include "testkit/ShellScreenTest.h"

#include <memory>
#include <string>

namespace kestrova::test {

// ShellScreenTest with installed locations: the recording ad client that
// opening a location asks, locations written into the registry's folders,
// and a registry installed over them (removed after the test).
class ShellLocationsTest : public ShellScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the builder's location as the installed location `name`.
  static void installLocation(const std::string& name, LocationBuilder builder = {});
  // Installs and returns a new registry over what is installed now.
  static std::shared_ptr<ContactsDBController> freshRegistry();
};

}  // namespace kestrova::test
