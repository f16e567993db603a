/*
 * Adds location, registry and alert helpers on top of ShellScreenTest. install() writes a location
 * folder and drops the cached registry, and registry() lazily builds and installs a new one.
 * showPushed() makes sure a registry exists before it pushes the screen.
 */
#include "testkit/BrowseScreenTest.h"

#include "ads/TrackerDatabase.h"
#include "platform/ui/Application.h"

namespace kestrova::test {

void BrowseScreenTest::SetUp() {
  ShellScreenTest::SetUp();
  RecordingAdClient::install();
  TrackerDatabase::install(TrackerDatabase::create());
}

void BrowseScreenTest::TearDown() {
  // The base teardown runs first. Then the registry, tracker store and ad client factory are
  // cleared, so none of these globals carries into the next test.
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
  // Any older folder of that name is deleted, so the builder writes into an empty one.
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
  // Called for its side effect, so the pushed screen finds an installed registry.
  registry();
  auto home = std::make_shared<ViewController>("HomeViewController");
  home->setTitle("Home");
  auto stack = show(home);
  stack->push(std::move(screen), false);
  // Runs pending work so the pushed screen has appeared before the stack is returned.
  drain();
  return stack;
}

std::shared_ptr<AlertController> BrowseScreenTest::shownAlert() const {
  const auto& log = Application::shared().presentedLog();
  // Walks the log newest first: the latest presentation that is an alert and still shown wins, so
  // dismissed alerts are skipped.
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    auto alert = std::dynamic_pointer_cast<AlertController>(*it);
    if (alert && alert->isShown()) return alert;
  }
  return nullptr;
}

std::vector<std::string> BrowseScreenTest::buttonTitles(const AlertController& alert) const {
  std::vector<std::string> titles;
  for (const auto& button : alert.buttons()) titles.push_back(button.title);
  return titles;
}

}  // namespace kestrova::test
