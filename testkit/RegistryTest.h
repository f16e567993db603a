#pragma once

#include "engine/ContactsDBController.h"
#include "testkit/RecordingAdClientTest.h"

#include <memory>

namespace kestrova::test {

// Base fixture for tests of the registry of installed locations: the
// recording ad client, and whatever registry a test installs removed after it.
class RegistryTest : public RecordingAdClientTest {
 protected:
  void TearDown() override;

  // Installs and returns a new registry over the test's root.
  static std::shared_ptr<ContactsDBController> fresh();
};

}  // namespace kestrova::test
