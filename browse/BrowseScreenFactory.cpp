/*
 * Builds the browse screens the shell asks for through its ListingBrowseServices seam, a new
 * instance on each call, and trims the recents store on the shell's behalf.
 */
#include "browse/BrowseScreenFactory.h"

#include "browse/BluePagesViewController.h"
#include "browse/FavoritesViewController.h"
#include "browse/ListViewController.h"
#include "browse/RecentDatabase.h"
#include "browse/RecentViewController.h"
#include "browse/SearchViewController.h"

namespace kestrova {

std::shared_ptr<ViewController> BrowseScreenFactory::makeListScreen(bool displaySplashScreen,
                                                                    bool searchBarInEditMode,
                                                                    const std::optional<std::string>& searchText,
                                                                    bool yellowPages) {
  // The search-bar variant is chosen when the bar starts in edit mode or any search text is given,
  // even an empty one, because only an absent optional counts as none. Both variants then get the
  // yellow pages flag.
  auto screen = searchBarInEditMode || searchText
                    ? ListViewController::makeWithSearchBar(displaySplashScreen, searchBarInEditMode, searchText)
                    : ListViewController::make(displaySplashScreen);
  screen->setYellowPages(yellowPages);
  return screen;
}

std::shared_ptr<ViewController> BrowseScreenFactory::makeBluePagesScreen() {
  return BluePagesViewController::make();
}

std::shared_ptr<ViewController> BrowseScreenFactory::makeFavoritesScreen() {
  return std::make_shared<FavoritesViewController>();
}

std::shared_ptr<ViewController> BrowseScreenFactory::makeRecentScreen() {
  return std::make_shared<RecentViewController>();
}

std::shared_ptr<ViewController> BrowseScreenFactory::makeSearchScreen(int32_t searchType,
                                                                      const std::string& callingView) {
  return std::make_shared<SearchViewController>(searchType, callingView);
}

void BrowseScreenFactory::deleteOldestListingsIfMaxReachedForAction(const std::string& action) {
  // A new RecentDatabase is built for this one trim and then dropped.
  RecentDatabase().deleteOldestListingsIfMaxReachedForAction(action);
}

}  // namespace kestrova
