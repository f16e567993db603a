#pragma once

#include "ads/AdClientBannerView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>

namespace kestrova {

// The layout "ListViewController": the list screen's views with their
// starting frames for a screen of a given size. From top to bottom: the
// banner strip, the list area (search bar with the filter and pop-up buttons
// at its right, the category-match table, tag 1, and the listing table) and
// the sort tab bar; the menu button sits over the banner's left corner.
struct ListViewLayout {
  static constexpr int kCategoryMatchTableTag = 1;
  static constexpr float kSearchBarHeight = 44;

  std::shared_ptr<View> view;
  std::shared_ptr<AdClientBannerView> topBannerAd;
  std::shared_ptr<View> listSubView;
  std::shared_ptr<SearchBar> listSearchBar;
  std::shared_ptr<Button> filterButton;
  std::shared_ptr<Button> popupAdButton;
  std::shared_ptr<TableView> yellowPageCatMatchTable;
  std::shared_ptr<TableView> listTableView;
  std::shared_ptr<TabBar> sortTabBar;
  std::shared_ptr<Button> menuButton;
  std::shared_ptr<BarButtonItem> locationButton;

  // The views for a screen view of `size` (a pad when `pad`).
  static ListViewLayout build(Size size, bool pad);
};

}  // namespace kestrova
