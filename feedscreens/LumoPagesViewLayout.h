#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

#include <memory>

namespace kestrova {

// The layout "LumoPagesViewController" shared by the feed's list screens:
// the section segments (hidden until a screen fills them) and the search bar
// at the top, the content view with the item table and, over it, the three
// option panels (the filter panel with its buttons and table, the sort table
// and the viewed table, each hidden), the options toolbar along the bottom
// with the menu button at its left, and the coming-soon view. Frames are for
// a phone-sized view; the screen places them again at every layout.
struct LumoPagesViewLayout {
  static constexpr float kSegmentHeight = 36;
  static constexpr float kSearchBarHeight = 44;
  static constexpr float kToolbarHeight = 44;
  // The menu button, square, in the toolbar's band at its left. A pad
  // doubles it, moves it 10 points left and raises it by its height less 12
  // points, which puts its bottom edge 12 points lower: these margins keep
  // the doubled button on the screen.
  static constexpr float kMenuButtonSize = 24;
  static constexpr float kMenuButtonLeft = 12;
  static constexpr float kMenuButtonBottom = 14;
  static constexpr float kMenuButtonGap = 8;  // between the button and the toolbar

  std::shared_ptr<View> view;
  std::shared_ptr<SegmentedControl> sectionSegmentedControl;
  std::shared_ptr<SearchBar> lumoPagesSearchBar;
  std::shared_ptr<View> lumoPagesSubView;
  std::shared_ptr<TableView> lumoPagesTableView;
  std::shared_ptr<View> filterSubView;
  std::shared_ptr<Label> filterSelectAllLabel;
  std::shared_ptr<Button> filterSelectAllButton;
  std::shared_ptr<Button> filterUnselectAllButton;
  std::shared_ptr<Label> filterApplyLabel;
  std::shared_ptr<Button> filterApplyButton;
  std::shared_ptr<TableView> filterTableView;
  std::shared_ptr<TableView> sortTableView;
  std::shared_ptr<TableView> unreadFilterTableView;
  std::shared_ptr<Toolbar> optionsToolbar;
  std::shared_ptr<BarButtonItem> filterOptionButton;
  std::shared_ptr<BarButtonItem> sortOptionButton;
  std::shared_ptr<BarButtonItem> unreadFilterOptionButton;
  std::shared_ptr<BarButtonItem> searchOptionButton;
  std::shared_ptr<BarButtonItem> optionsButton;
  std::shared_ptr<Button> menuButton;
  std::shared_ptr<View> comingSoonSubView;
  std::shared_ptr<ImageView> comingSoonImageView;
  std::shared_ptr<Label> comingSoonLabel;

  static LumoPagesViewLayout build(Size size);
};

}  // namespace kestrova
