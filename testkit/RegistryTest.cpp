/*
 * Installs a new registry for a test and removes it after the test, before the recording ad
 * client's own teardown runs.
 */
#include "testkit/RegistryTest.h"

namespace kestrova::test {

void RegistryTest::TearDown() {
  ContactsDBController::install(nullptr);
  RecordingAdClientTest::TearDown();
}

std::shared_ptr<ContactsDBController> RegistryTest::fresh() {
  auto registry = std::make_shared<ContactsDBController>();
  ContactsDBController::install(registry);
  return registry;
}

}  // namespace kestrova::test
