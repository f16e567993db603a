/*
 * Builds the "Switch Location" action sheet from the registry's installed databases and acts on
 * the button pressed. buttonTitles reads each database's info for its English display name and
 * then appends the more-locations title. choose reads a button index in that order: an index below
 * the database count is that database, and the index equal to the count is the extra button. It
 * then opens the location, pushes the locations screen, or reports a failure in an alert whose
 * delegate is the screen.
 */
#include "browse/LocationSwitchSheet.h"

#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "shell/LocationInstallServices.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

// The alert has an empty title and only an OK button; it is shown at once and not kept.
void tell(const std::string& message, const std::weak_ptr<AlertControllerDelegate>& delegate) {
  AlertController::alertView("", message, delegate, "OK", {})->show();
}

}  // namespace

std::vector<std::string> LocationSwitchSheet::buttonTitles() {
  std::vector<std::string> titles;
  for (const std::string& name : ContactsDBController::getController()->dbList()) {
    const auto info = ListingDB::getDatabaseInfo(ContactsDBController::getFilePath(name));
    // A database whose info is not a JSON object, or has no English name, still gets a button with
    // an empty title, so button indices stay aligned with the registry's databases.
    titles.push_back(info.is_object() ? info.value("DisplayNameEnglish", std::string()) : std::string());
  }
  titles.push_back(kMoreLocations);
  return titles;
}

std::shared_ptr<AlertController> LocationSwitchSheet::show(std::weak_ptr<AlertControllerDelegate> delegate, int tag,
                                                           const std::shared_ptr<BarButtonItem>& sender) {
  auto sheet = AlertController::actionSheet(kTitle, std::move(delegate), "Cancel", "", buttonTitles());
  sheet->setTag(tag);
  if (Application::shared().isPad()) sheet->setPopoverAnchor(sender, nullptr);
  sheet->show();
  return sheet;
}

LocationSwitchSheet::Outcome LocationSwitchSheet::choose(int index, bool locationOpen, ViewController& screen) {
  const auto alertDelegate = screen.sharedAs<AlertControllerDelegate>();
  auto registry = ContactsDBController::getController();
  const int64_t count = registry->getNumberDatabases();
  if (index >= 0 && index < count) {
    // Only when a location is shown does picking the last opened one do nothing; with none shown
    // it is opened again.
    if (locationOpen && index == registry->getLastOpenedDatabaseIndex()) return Outcome::kNothing;
    // A true answer from openDatabase is treated as failure: the user is told and the outcome is
    // kNothing.
    if (registry->openDatabase(index)) {
      tell("Unable to open database, cannot switch locations.", alertDelegate);
      return Outcome::kNothing;
    }
    return Outcome::kSwitched;
  }
  // The index equal to the count is the button after the last location; without services or a
  // navigation controller nothing is pushed, yet kMoreLocations is still answered.
  if (index == count) {
    auto services = LocationInstallServices::shared();
    auto* stack = screen.navigationController();
    if (services && stack) stack->push(services->makeLocationsScreen(), true);
    return Outcome::kMoreLocations;
  }
  // Reached for a negative index or one past the extra button.
  tell("Invalid database selected!", alertDelegate);
  return Outcome::kNothing;
}

}  // namespace kestrova
