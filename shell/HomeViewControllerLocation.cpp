/*
 * Manages which location database the home screen has open: it finds installed locations through
 * the shared registry, opens the last-opened one at start, and switches between them through an
 * action sheet. openDb_ holds the open database handle and is replaced only after the registry
 * reports a successful open. Switching resets the badge counts, rebinds the banners and retitles
 * the screen before recounting. When no location can be opened, or the user asks for more, control
 * goes to the locations download screen pushed on the navigation stack. Display names come from
 * each database file's info JSON and are recased word by word for titles.
 */
#include "shell/HomeViewController.h"

#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "shell/LocationInstallServices.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cctype>

namespace kestrova {
namespace {

// Reads the English display name from the database file's info. It yields an empty string when the
// key is missing or holds a non-string, and callers treat that as having no name.
std::string displayNameOf(const std::string& databaseName) {
  const auto info = ListingDB::getDatabaseInfo(ContactsDBController::getFilePath(databaseName));
  if (info.contains("DisplayNameEnglish") && info["DisplayNameEnglish"].is_string()) {
    return info["DisplayNameEnglish"].get<std::string>();
  }
  return {};
}

}  // namespace

// ---- The location ----

std::shared_ptr<ContactsDBController> HomeViewController::registry() { return ContactsDBController::getController(); }

bool HomeViewController::hasInstalledLocations() const {
  auto locations = registry();
  return locations && locations->getNumberDatabases() > 0;
}

std::string HomeViewController::openDbName() const { return openDb_ ? openDb_->getDatabaseName() : std::string(); }

// Asks the registry to install pending databases. Banners on the already open database are
// refreshed only when at least one database was installed.
void HomeViewController::installDatabases() {
  auto locations = registry();
  if (!locations) return;
  if (locations->installDatabases(true) > 0 && openDb_) openDb_->refreshBanners();
}

// Returns 0 once openDb_ holds the last-opened database and -1 otherwise. Installing runs first,
// so databases delivered since the last launch count toward the check below.
int32_t HomeViewController::openDatabase() {
  installDatabases();
  auto locations = registry();
  if (!locations || locations->getNumberDatabases() < 1) return -1;
  const int64_t index = locations->getLastOpenedDatabaseIndex();
  // A true result from the registry's openDatabase is handled as a failed open. The alert names
  // the location when the index falls within dbList and that entry has a display name; otherwise
  // it uses the generic no-location title.
  if (locations->openDatabase(index)) {
    const auto names = locations->dbList();
    std::string displayName;
    if (index >= 0 && static_cast<size_t>(index) < names.size())
      displayName = displayNameOf(names[static_cast<size_t>(index)]);
    displayDownloadDatabasesAlert(
        displayName.empty() ? kNoLocationTitle : fmt::format("Error Opening {} Database", displayName),
        kUpdateLocationsMessage);
    return -1;
  }
  openDb_ = locations->getDB();
  return 0;
}

void HomeViewController::displayDownloadDatabasesAlert(const std::string& title, const std::string& message) {
  auto alert = AlertController::make(title, message);
  // The button holds only a weak reference, so the alert does not keep this controller alive, and
  // a press after the controller is gone does nothing.
  std::weak_ptr<ViewController> weak = weak_from_this();
  alert->addButton("Download Locations", AlertController::ButtonStyle::Default, [weak](AlertController&, int) {
    if (auto s = std::static_pointer_cast<HomeViewController>(weak.lock())) s->pushLocationsScreen();
  });
  alert->addButton("OK");
  alert->show();
}

void HomeViewController::pushLocationsScreen() {
  auto services = LocationInstallServices::shared();
  auto* stack = navigationController();
  // Does nothing, without any alert, when there are no install services, no navigation stack or no
  // screen to push.
  if (!services || !stack) return;
  if (auto screen = services->makeLocationsScreen()) stack->push(screen, true);
}

void HomeViewController::downloadButtonPressed() { pushLocationsScreen(); }

void HomeViewController::showAlert(const std::string& title, const std::string& message) {
  auto alert = AlertController::make(title, message);
  alert->addButton("OK");
  alert->show();
}

void HomeViewController::showLocationTitle() {
  if (openDb_) setTitle(fmt::format("Home - {}", capitalizedDisplayName(openDb_->getDatabaseDisplayName())));
}

// ---- The location sheet ----

void HomeViewController::locationButtonAction() {
  // Button order is what locationSheetChoice relies on. There is one button per dbList entry at
  // indices 0..n-1, then "More Locations...." at n; with no locations there is a single "Download
  // Locations" at 0. Cancel comes last. The tag lets alertClickedButtonAtIndex ignore other alerts
  // that share this delegate.
  auto sheet = AlertController::make("Switch Location", "", AlertController::Style::ActionSheet);
  sheet->setTag(kLocationSheetTag);
  sheet->setDelegate(sharedAs<AlertControllerDelegate>());
  auto locations = registry();
  const auto names = locations ? locations->dbList() : std::vector<std::string>{};
  if (names.empty()) {
    sheet->addButton("Download Locations");
  } else {
    for (const auto& name : names) sheet->addButton(displayNameOf(name));
    sheet->addButton("More Locations....");
  }
  sheet->addButton("Cancel", AlertController::ButtonStyle::Cancel);
  // On a pad the sheet is shown as a popover anchored at the location button.
  if (Application::shared().isPad()) sheet->setPopoverAnchor(locationButton_, view());
  sheet->show();
}

void HomeViewController::alertClickedButtonAtIndex(AlertController& alert, int index) {
  // Presses on other alerts and presses on the Cancel button are ignored.
  if (alert.tag() != kLocationSheetTag || index == alert.cancelButtonIndex()) return;
  locationSheetChoice(index);
}

// Indices below the database count open that database, and the index equal to the count is the
// button after the names. Example: with 3 locations, index 3 is "More Locations...."; with none,
// the count is 0, so index 0 ("Download Locations") also reaches pushLocationsScreen. Any other
// index gets the invalid-selection alert.
void HomeViewController::locationSheetChoice(int index) {
  auto locations = registry();
  const int64_t count = locations ? locations->getNumberDatabases() : 0;
  if (index >= 0 && index < count) {
    // Choosing the location that is already open does nothing.
    if (openDb_ && index == locations->getLastOpenedDatabaseIndex()) return;
    // The old handle is dropped before opening, so if the open fails no location stays open.
    openDb_.reset();
    if (locations->openDatabase(index)) {
      showAlert("", "Unable to open database, cannot switch locations.");
      return;
    }
    openDb_ = locations->getDB();
    // Both counts sit at -1 until the recount below fills them for the new location.
    newClassifiedsCount_ = -1;
    newNotificationsCount_ = -1;
    if (openDb_) {
      bindBanners(openDb_->getAdClient());
      topBannerAd_->showNext();
      bottomBannerAd_->showNext();
      showLocationTitle();
    }
    getNewClassifiedsCount();
    getNewNotificationsCount();
    return;
  }
  if (index == count) {
    pushLocationsScreen();
    return;
  }
  showAlert("", "Invalid database selected!");
}

// Uppercases the first character of each whitespace-separated word and lowercases the rest, so
// "NEW york" becomes "New York". Bytes at or above 0x80 are left as they are but still end the
// word start, so ASCII letters after a leading multibyte character are lowercased.
std::string HomeViewController::capitalizedDisplayName(const std::string& displayName) {
  std::string out = displayName;
  bool wordStart = true;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      wordStart = true;
      continue;
    }
    if (u < 0x80) c = static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
    wordStart = false;
  }
  return out;
}

}  // namespace kestrova
