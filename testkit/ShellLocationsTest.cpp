/*
 * Adds the recording ad client and installed locations to the screen fixture: SetUp installs them
 * after the base, and TearDown removes them before the base's teardown.
 */
#include "testkit/ShellLocationsTest.h"

#include "testkit/RecordingAdClient.h"

namespace kestrova::test {

void ShellLocationsTest::SetUp() {
  ShellScreenTest::SetUp();
  RecordingAdClient::install();
}

void ShellLocationsTest::TearDown() {
  ContactsDBController::install(nullptr);
  AdClient::installFactory(nullptr);
  ShellScreenTest::TearDown();
}

void ShellLocationsTest::installLocation(const std::string& name, LocationBuilder builder) {
  // The file goes where the registry looks up `name`, so a registry made afterwards finds it.
  builder.name(name).build(ContactsDBController::getFilePath(name));
}

std::shared_ptr<ContactsDBController> ShellLocationsTest::freshRegistry() {
  auto registry = std::make_shared<ContactsDBController>();
  ContactsDBController::install(registry);
  return registry;
}

}  // namespace kestrova::test
