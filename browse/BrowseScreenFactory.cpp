#include "browse/BrowseScreenFactory.h"

#include "browse/BluePagesViewController.h"
#include "browse/ListViewController.h"
#include "browse/PlaceholderBrowseScreen.h"
#include "browse/RecentDatabase.h"

namespace kestrova {

std::shared_ptr<ViewController> BrowseScreenFactory::makeListScreen(bool displaySplashScreen,
                                                                    bool searchBarInEditMode,
                                                                    const std::optional<std::string>& searchText,
                                                                    bool yellowPages) {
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
  return std::make_shared<PlaceholderBrowseScreen>("FavoritesViewController", "Favorites");
}

std::shared_ptr<ViewController> BrowseScreenFactory::makeRecentScreen() {
  return std::make_shared<PlaceholderBrowseScreen>("RecentViewController", "Recent");
}

std::shared_ptr<ViewController> BrowseScreenFactory::makeSearchScreen(int32_t, const std::string&) {
  return std::make_shared<PlaceholderBrowseScreen>("SearchViewController", "Search");
}

void BrowseScreenFactory::deleteOldestListingsIfMaxReachedForAction(const std::string& action) {
  RecentDatabase().deleteOldestListingsIfMaxReachedForAction(action);
}

}  // namespace kestrova
