#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class ViewController;

// What the shell needs of the listing browse subsystem, which sits above
// it: the list, Voru Dodev, favourites, recents and global search screens,
// and the trim of the recents store. The browse subsystem implements it; the
// composition root installs it and tests install a recording one. Screens
// made here carry their class name as their nib name ("ListViewController",
// "BluePagesViewController", "FavoritesViewController",
// "RecentViewController", "SearchViewController"). Main thread only.
class ListingBrowseServices {
 public:
  // Search types of the global search screen.
  static constexpr int32_t kSearchAllLocations = 1;
  static constexpr int32_t kSearchOpenLocation = 2;

  virtual ~ListingBrowseServices() = default;

  static std::shared_ptr<ListingBrowseServices> shared();
  static void install(std::shared_ptr<ListingBrowseServices> services);

  // The White Pages (yellowPages false) or Yellow Pages list of the current
  // location. `displaySplashScreen` shows the location's splash page when it
  // has one; `searchBarInEditMode` starts with the search bar focused;
  // `searchText`, when given, is searched at once.
  virtual std::shared_ptr<ViewController> makeListScreen(bool displaySplashScreen, bool searchBarInEditMode,
                                                         const std::optional<std::string>& searchText,
                                                         bool yellowPages) = 0;
  virtual std::shared_ptr<ViewController> makeBluePagesScreen() = 0;
  virtual std::shared_ptr<ViewController> makeFavoritesScreen() = 0;
  virtual std::shared_ptr<ViewController> makeRecentScreen() = 0;
  // `searchType` kSearchAllLocations or kSearchOpenLocation; `callingView`
  // "Menu" or "List".
  virtual std::shared_ptr<ViewController> makeSearchScreen(int32_t searchType, const std::string& callingView) = 0;

  // Keeps only the newest "RecentMax" rows of an action ("Viewed" or
  // "Clicked") in the recents store. Failures are logged by the store.
  virtual void deleteOldestListingsIfMaxReachedForAction(const std::string& action) = 0;
};

}  // namespace kestrova
