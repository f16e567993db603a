/*
 * Builds every view of the search screen with frames from the screen size. The banner's height
 * follows the suggested ad size's aspect ratio at full width, and the search area takes the rest
 * above it, holding the search bar, the strip with the location and menu buttons, the two lists
 * and the close button; the spinner and banner sit beside it in the root view.
 */
#include "browse/SearchViewLayout.h"

#include "engine/AdClient.h"
#include "shell/MenuButton.h"

namespace kestrova {

SearchViewLayout SearchViewLayout::build(Size size, bool pad) {
  SearchViewLayout l;
  const float width = size.width;
  const auto suggested = AdClient::getSuggestedBannerAdSize(width);
  // With width 320 and a suggested 320 x 50, the banner is 50 high; on a 568-high screen the area
  // is 518, the lists start at 80 (116 on a pad) and are 438 high.
  const float bannerHeight = width * static_cast<float>(suggested.height / suggested.width);
  const float areaHeight = size.height - bannerHeight;
  const float stripHeight = pad ? kStripHeight * 2 : kStripHeight;
  const float listTop = kSearchBarHeight + stripHeight;

  l.view = std::make_shared<View>(Rect(0, 0, width, size.height));
  l.view->setBackgroundColor(Color::white());
  l.searchSubview = std::make_shared<View>(Rect(0, 0, width, areaHeight));
  l.globalSearchBar = std::make_shared<SearchBar>(Rect(0, 0, width, kSearchBarHeight));
  l.globalSearchBar->setPlaceholder("Search");
  l.selectDatabaseSubview = std::make_shared<View>(Rect(0, kSearchBarHeight, width, stripHeight));
  // The location button fills the strip but for a square of strip height at the right, where the
  // 30 x 30 menu button sits 3 points in.
  l.selectDatabaseButton = Button::make(Button::Type::Custom, Rect(0, 0, width - stripHeight, stripHeight));
  l.menuButton = MenuButton::make(Rect(width - stripHeight + 3, 3, 30, 30));
  l.selectDatabaseSubview->addSubview(l.selectDatabaseButton);
  l.selectDatabaseSubview->addSubview(l.menuButton);
  l.resultsTableView = std::make_shared<TableView>(Rect(0, listTop, width, areaHeight - listTop));
  l.resultsTableView->setTag(kResultsTableTag);
  // The picker has the results' frame exactly; it is added after them, so it lies above them.
  l.databaseTableView = std::make_shared<TableView>(Rect(0, listTop, width, areaHeight - listTop));
  l.databaseTableView->setTag(kLocationTableTag);
  // The close button covers the lists' bottom 44 points.
  l.dismissButton = Button::make(Button::Type::Custom, Rect(0, areaHeight - kSearchBarHeight, width, kSearchBarHeight));
  l.dismissButton->setTitle("Close");
  const float spinner = ActivityIndicator::kSide;
  l.activityIndicator = std::make_shared<ActivityIndicator>(
      Rect((width - spinner) / 2, (areaHeight - spinner) / 2, spinner, spinner));

  for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
           l.globalSearchBar, l.selectDatabaseSubview, l.resultsTableView, l.databaseTableView, l.dismissButton}) {
    l.searchSubview->addSubview(v);
  }
  // The banner starts where the search area ends.
  l.bottomBannerAd = AdClientBannerView::make(Rect(0, areaHeight, width, bannerHeight));
  l.view->addSubview(l.searchSubview);
  l.view->addSubview(l.activityIndicator);
  l.view->addSubview(l.bottomBannerAd);
  return l;
}

}  // namespace kestrova
