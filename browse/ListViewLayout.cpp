/*
 * Builds the list screen's views for a given size and tablet flag. The banner ad sits at the top,
 * the tab bar at the bottom and the list area between them. The list area holds the search bar,
 * filter and popup-ad buttons, the hidden category-match table and the listing table. Banner
 * height keeps the suggested ad size's aspect ratio at full width.
 */
#include "browse/ListViewLayout.h"

#include "engine/AdClient.h"
#include "shell/MenuButton.h"

namespace kestrova {

ListViewLayout ListViewLayout::build(Size size, bool pad) {
  ListViewLayout l;
  const float width = size.width;
  const auto suggested = AdClient::getSuggestedBannerAdSize(width);
  // Scales the suggested banner's aspect ratio to the full width. For example, a suggested 320x50
  // at width 320 gives a height of 50.
  const float bannerHeight = width * static_cast<float>(suggested.height / suggested.width);
  const float tabHeight = pad ? 98 : 49;
  const float listHeight = size.height - bannerHeight - tabHeight;
  const float buttonWidth = pad ? 52 : 42;

  l.view = std::make_shared<View>(Rect(0, 0, width, size.height));
  l.view->setBackgroundColor(Color::white());
  l.topBannerAd = AdClientBannerView::make(Rect(0, 0, width, bannerHeight));
  l.listSubView = std::make_shared<View>(Rect(0, bannerHeight, width, listHeight));
  l.sortTabBar = std::make_shared<TabBar>(Rect(0, size.height - tabHeight, width, tabHeight));
  l.menuButton = MenuButton::make(Rect(0, 0, 30, 30));

  // The search bar gives up one button width on a phone and two on a tablet. The filter button
  // sits just to its right and the popup-ad button at the right edge.
  l.listSearchBar = std::make_shared<SearchBar>(Rect(0, 0, width - buttonWidth * (pad ? 2 : 1), kSearchBarHeight));
  l.filterButton = Button::make(Button::Type::Custom, Rect(width - buttonWidth * (pad ? 2 : 1), 0, buttonWidth,
                                                           kSearchBarHeight));
  l.filterButton->setAccessibilityLabel("Filter");
  l.popupAdButton = Button::make(Button::Type::Custom, Rect(width - buttonWidth, 0, buttonWidth, kSearchBarHeight));
  l.popupAdButton->setAccessibilityLabel("Popup Ads");
  // The match table starts hidden with zero height.
  l.yellowPageCatMatchTable = std::make_shared<TableView>(Rect(0, kSearchBarHeight, width, 0));
  l.yellowPageCatMatchTable->setTag(kCategoryMatchTableTag);
  l.yellowPageCatMatchTable->setHidden(true);
  l.listTableView = std::make_shared<TableView>(Rect(0, kSearchBarHeight, width, listHeight - kSearchBarHeight));

  for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
           l.listSearchBar, l.filterButton, l.popupAdButton, l.yellowPageCatMatchTable, l.listTableView}) {
    l.listSubView->addSubview(v);
  }
  l.view->addSubview(l.topBannerAd);
  l.view->addSubview(l.listSubView);
  l.view->addSubview(l.sortTabBar);
  l.view->addSubview(l.menuButton);
  l.locationButton = BarButtonItem::titled("Location");
  return l;
}

}  // namespace kestrova
