#pragma once

#include "ads/AdClientBannerView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>

namespace kestrova {

// The layout "SearchViewController": the global search screen's views with
// their starting frames for a screen of a given size. The search area (the
// search bar; under it the strip with the location button and the menu
// button; under that the result list, tag 2, and over it, while open, the
// location picker, tag 1, with the button that closes it) above the bottom
// banner, and the spinner in the middle.
struct SearchViewLayout {
  static constexpr int kLocationTableTag = 1;
  static constexpr int kResultsTableTag = 2;
  static constexpr float kSearchBarHeight = 44;
  static constexpr float kStripHeight = 36;

  std::shared_ptr<View> view;
  std::shared_ptr<View> searchSubview;
  std::shared_ptr<SearchBar> globalSearchBar;
  std::shared_ptr<View> selectDatabaseSubview;
  std::shared_ptr<Button> selectDatabaseButton;
  std::shared_ptr<Button> menuButton;
  std::shared_ptr<TableView> databaseTableView;
  std::shared_ptr<TableView> resultsTableView;
  std::shared_ptr<Button> dismissButton;
  std::shared_ptr<ActivityIndicator> activityIndicator;
  std::shared_ptr<AdClientBannerView> bottomBannerAd;

  // The views for a screen view of `size` (a pad when `pad`).
  static SearchViewLayout build(Size size, bool pad);
};

}  // namespace kestrova
