#pragma once

#include "shell/ListingBrowseServices.h"

namespace kestrova {

// The browse subsystem behind the shell's seam: makes the list, global
// search, favourites and recents screens, stands in for the browse screens
// that are not built yet, and trims the recents store. The composition root installs one with
// ListingBrowseServices::install(std::make_shared<BrowseScreenFactory>()).
class BrowseScreenFactory : public ListingBrowseServices {
 public:
  std::shared_ptr<ViewController> makeListScreen(bool displaySplashScreen, bool searchBarInEditMode,
                                                 const std::optional<std::string>& searchText,
                                                 bool yellowPages) override;
  std::shared_ptr<ViewController> makeBluePagesScreen() override;
  std::shared_ptr<ViewController> makeFavoritesScreen() override;
  std::shared_ptr<ViewController> makeRecentScreen() override;
  std::shared_ptr<ViewController> makeSearchScreen(int32_t searchType, const std::string& callingView) override;
  void deleteOldestListingsIfMaxReachedForAction(const std::string& action) override;
};

}  // namespace kestrova
