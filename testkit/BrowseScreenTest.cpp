#include "testkit/BrowseScreenTest.h"

#include "ads/TrackerDatabase.h"

namespace kestrova::test {

void BrowseScreenTest::SetUp() {
  ShellScreenTest::SetUp();
  RecordingAdClient::install();
  TrackerDatabase::install(TrackerDatabase::create());
}

void BrowseScreenTest::TearDown() {
  ShellScreenTest::TearDown();
  registry_.reset();
  ContactsDBController::install(nullptr);
  TrackerDatabase::install(nullptr);
  AdClient::installFactory(nullptr);
}

void BrowseScreenTest::install(LocationBuilder builder, const std::string& name) {
  // A registry keeps what it opened: the next one reads the new folder.
  registry_.reset();
  ContactsDBController::install(nullptr);
  const auto folder = ContactsDBController::getFilePath(name);
  std::filesystem::remove_all(folder);
  builder.name(name).build(folder);
}

std::shared_ptr<ContactsDBController> BrowseScreenTest::registry() {
  if (!registry_) {
    registry_ = std::make_shared<ContactsDBController>();
    ContactsDBController::install(registry_);
  }
  return registry_;
}

std::shared_ptr<NavigationController> BrowseScreenTest::showPushed(std::shared_ptr<ViewController> screen) {
  registry();
  auto home = std::make_shared<ViewController>("HomeViewController");
  home->setTitle("Home");
  auto stack = show(home);
  stack->push(std::move(screen), false);
  drain();
  return stack;
}

}  // namespace kestrova::test
