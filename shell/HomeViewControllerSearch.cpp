/*
 * Routes the home search bar into White Pages: starting to edit opens the list screen with no
 * query, and each text change opens it with the typed text.
 */
#include "shell/HomeViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "ads/TrackerDatabase.h"
#include "engine/ListingDB.h"
#include "platform/ui/NavigationController.h"
#include "shell/ListingBrowseServices.h"

namespace kestrova {

void HomeViewController::searchBarTextDidBeginEditing(SearchBar&) { openWhitePagesSearch(std::nullopt); }

void HomeViewController::searchBarTextDidChange(SearchBar&, const std::string& text) { openWhitePagesSearch(text); }

// With no open location, the download alert appears only when no location is installed; if
// locations are installed but none is open, the call does nothing. A location without White Pages
// support also does nothing, before any tracking.
void HomeViewController::openWhitePagesSearch(const std::optional<std::string>& text) {
  if (!openDb_) {
    if (!hasInstalledLocations()) {
      displayDownloadDatabasesAlert("White Pages Unavailable",
                                    "Please download locations in order to search White Pages");
    }
    return;
  }
  if (!openDb_->getWhitePageSupportFlag()) return;
  sharedTracker_->insertQuillaryDataIntoDatabase(std::string("open_white"), openDb_->getDatabaseName());
  FirebaseAnalyticsTracker::logSelectContentEvent("White Pages", "Home Search Bar", "", "");
  auto services = ListingBrowseServices::shared();
  auto* stack = navigationController();
  if (!services || !stack) return;
  // The list screen takes the focus; the home search bar gives it up first.
  homeSearchBar_->resignFirstResponder();
  if (auto screen = services->makeListScreen(true, true, text, false)) stack->push(screen, false);
}

}  // namespace kestrova
