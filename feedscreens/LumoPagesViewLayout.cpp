/*
 * Builds the list screen's whole view tree for one size and returns it as a struct of shared
 * pointers. Filter controls nest in filterSubView; the item table and the three option panels nest
 * in lumoPagesSubView; those views, the segments, the search bar, the toolbar, the menu button and
 * the coming-soon view go under the root. Order of addition sets stacking, later views drawn above
 * earlier ones.
 */
#include "feedscreens/LumoPagesViewLayout.h"

#include "shell/MenuButton.h"

namespace kestrova {
namespace {

// A custom button whose image is sized to its frame and whose accessibility label is the given
// name.
std::shared_ptr<Button> imageButton(Rect frame, const char* image, const char* name) {
  auto button = Button::make(Button::Type::Custom, frame);
  button->setImage(Image::named(image, frame.size));
  button->setAccessibilityLabel(name);
  return button;
}

std::shared_ptr<BarButtonItem> optionItem(const char* title, const char* image) {
  auto item = BarButtonItem::titled(title);
  // Toolbar images are always 24×24 points.
  item->setImage(Image::named(image, Size{24, 24}));
  return item;
}

}  // namespace

LumoPagesViewLayout LumoPagesViewLayout::build(Size size) {
  LumoPagesViewLayout l;
  const float width = size.width;
  // The content area ends where the toolbar starts; a 375×667 view gives 623.
  const float subHeight = size.height - kToolbarHeight;
  l.view = std::make_shared<View>(Rect(0, 0, width, size.height));
  l.view->setBackgroundColor(Color::white());
  // The segments start empty.
  l.sectionSegmentedControl = std::make_shared<SegmentedControl>(std::vector<std::string>{}, Rect(0, 0, width, kSegmentHeight));
  l.lumoPagesSearchBar = std::make_shared<SearchBar>(Rect(0, kSegmentHeight, width, kSearchBarHeight));
  l.lumoPagesSearchBar->setPlaceholder("Search");
  l.lumoPagesSubView = std::make_shared<View>(Rect(0, 0, width, subHeight));
  l.lumoPagesTableView = std::make_shared<TableView>(Rect(0, 0, width, subHeight));

  l.filterSubView = std::make_shared<View>(Rect(0, 0, width, subHeight));
  l.filterSelectAllLabel = std::make_shared<Label>(Rect(8, 4, 40, 30), "Tick:");
  l.filterSelectAllButton = imageButton(Rect(52, 4, 30, 30), "check-all-30.png", "All");
  l.filterUnselectAllButton = imageButton(Rect(90, 4, 30, 30), "uncheck-all-30.png", "None");
  // The label spans width−150 to width−50, ending 8 points before the button, whose right edge is
  // 12 from the view's edge.
  l.filterApplyLabel = std::make_shared<Label>(Rect(width - 150, 4, 100, 30), "Show matches:");
  l.filterApplyButton = imageButton(Rect(width - 42, 4, 30, 30), "filter-30.png", "Apply");
  // The filter table starts below the 38-point control row (4 + 30 + 4).
  l.filterTableView = std::make_shared<TableView>(Rect(0, 38, width, subHeight - 38));
  for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
           l.filterSelectAllLabel, l.filterSelectAllButton, l.filterUnselectAllButton, l.filterApplyLabel,
           l.filterApplyButton, l.filterTableView}) {
    l.filterSubView->addSubview(v);
  }
  // The sort and viewed tables sit in the content area's bottom right corner, just above the
  // toolbar.
  l.sortTableView = std::make_shared<TableView>(Rect(width - 220, subHeight - 150, 220, 150));
  l.unreadFilterTableView = std::make_shared<TableView>(Rect(width - 160, subHeight - 90, 160, 90));
  // The item table goes in first so every panel lies above it.
  for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
           l.lumoPagesTableView, l.filterSubView, l.sortTableView, l.unreadFilterTableView}) {
    l.lumoPagesSubView->addSubview(v);
  }

  // 12 + 24 + 8 = 44: the toolbar starts right of the menu button.
  const float toolbarX = kMenuButtonLeft + kMenuButtonSize + kMenuButtonGap;
  l.optionsToolbar = std::make_shared<Toolbar>(Rect(toolbarX, subHeight, width - toolbarX, kToolbarHeight));
  l.filterOptionButton = optionItem("Filter", "filter-24.png");
  l.sortOptionButton = optionItem("Sort", "sorting-24.png");
  l.unreadFilterOptionButton = optionItem("Show", "new-24.png");
  l.searchOptionButton = optionItem("Find", "search-24.png");
  l.optionsToolbar->setItems({l.filterOptionButton, BarButtonItem::flexibleSpace(), l.sortOptionButton,
                              BarButtonItem::flexibleSpace(), l.unreadFilterOptionButton,
                              BarButtonItem::flexibleSpace(), l.searchOptionButton});
  l.optionsButton = BarButtonItem::titled("Options");
  // On 667 points the button spans 629 to 653, inside the toolbar's band of 623 to 667.
  l.menuButton = MenuButton::make(Rect(kMenuButtonLeft, size.height - kMenuButtonBottom - kMenuButtonSize,
                                       kMenuButtonSize, kMenuButtonSize));

  l.comingSoonSubView = std::make_shared<View>(Rect(0, 0, width, subHeight));
  l.comingSoonImageView = std::make_shared<ImageView>(Rect(width / 2 - 50, 40, 100, 100),
                                                      Image::named("coming_soon.png", Size{100, 100}));
  l.comingSoonLabel = std::make_shared<Label>(Rect(20, 150, width - 40, 220), "Coming Soon!");
  l.comingSoonSubView->addSubview(l.comingSoonImageView);
  l.comingSoonSubView->addSubview(l.comingSoonLabel);

  // The coming-soon view goes in last, covering the rest when shown.
  for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
           l.sectionSegmentedControl, l.lumoPagesSearchBar, l.lumoPagesSubView, l.optionsToolbar, l.menuButton,
           l.comingSoonSubView}) {
    l.view->addSubview(v);
  }
  return l;
}

}  // namespace kestrova
