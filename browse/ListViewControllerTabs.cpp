/*
 * Builds and drives the list screen's bottom tab bar, its search bar and the filter and location
 * action sheets. Each tab's tag is either a white-pages sort type (0–4), kYellowPagesTab or
 * kPopupAdTab. Selecting a tab routes through tabBarDidSelectItem into setYellowPages and
 * applySortChange, which re-sort db_ and reset the search bar and list. Picking a filter goes the
 * other way: filterButtonPressed shows a sheet, and alertClickedButtonAtIndex passes the answer to
 * filterChosen. The search string is set aside before the search bar is cleared and can be typed
 * back in afterwards.
 */
#include "browse/ListViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "browse/LocationSwitchSheet.h"
#include "engine/ContactsDBController.h"

namespace kestrova {

void ListViewController::setUpTabBar() {
  const bool pad = isPad();
  const Font titleFont = FontsAndColors::font(fontsAndColors_.fontName(), pad ? 24 : 12);
  const Color titleColor = fontsAndColors_.grayTextColor(false);
  // Every tab shares one font and gray title color, and the font size depends on whether this is a
  // tablet.
  const auto item = [&](std::string title, int tag, Image normal, Image selected) {
    TabBarItem tab;
    tab.title = std::move(title);
    tab.tag = tag;
    tab.image = std::move(normal);
    tab.selectedImage = std::move(selected);
    tab.titleFont = titleFont;
    tab.titleColor = titleColor;
    return tab;
  };
  // Icons are 58x58 on a tablet and 24x24 on a phone.
  const auto icon = [&](const char* name) { return Image::named(name, pad ? Size{58, 58} : Size{24, 24}); };
  // Returns the normal and selected images for a sort's image id. An id outside 0–4 gives a pair
  // of empty images.
  const auto sortImages = [&](int32_t imageId) -> std::pair<Image, Image> {
    static const char* const phone[][2] = {{"first-24.png", "first_active-24.png"},
                                           {"spouse-24.png", "spouse_active-24.png"},
                                           {"call-24.png", "call_active-24.png"},
                                           {"residential-24.png", "residential_active-24.png"},
                                           {"company-24.png", "company_active-24.png"}};
    static const char* const tablet[][2] = {{"58-first.png", "man_58_gray.png"},
                                            {"58-spouse.png", "man_58_gray.png"},
                                            {"58-call.png", "phone_58_gray.png"},
                                            {"58-residential.png", "house_58_gray.png"},
                                            {"58-business.png", "business_58_gray.png"}};
    if (imageId < 0 || imageId > 4) return {};
    const auto& names = pad ? tablet[imageId] : phone[imageId];
    return {icon(names[0]), icon(names[1])};
  };
  // Name ids 0 and 128 both show as "Name". Any id not listed here falls back to the database's
  // own label text.
  const auto sortTitle = [](const SortInfo& info) -> std::string {
    switch (info.nameId()) {
      case 0:
      case 128: return "Name";
      case 1: return "Spouse";
      case 2: return "Phone";
      case 3: return "Street";
      case 4: return "Company";
      default: return info.defaultNameText();
    }
  };

  std::vector<TabBarItem> items;
  if (db_) {
    // Sorts with a type above 4 get no tab. Each tab's tag is the sort type, which updateTabBar
    // later matches against sortOrder().
    for (const SortInfo& info : db_->getSortReader().sorts()) {
      if (info.sortType() > 4) continue;
      auto [normal, selected] = sortImages(info.imageId());
      items.push_back(item(sortTitle(info), info.sortType(), normal, selected));
    }
  }
  // With no database, or no usable sorts, a single white-pages tab tagged 0 is used so the bar is
  // never empty.
  if (items.empty()) {
    auto [normal, selected] = sortImages(0);
    items.push_back(item(kWhitePages, 0, normal, selected));
  }
  if (dbYellowPagesSupported_) {
    items.push_back(pad ? item(kYellowPages, kYellowPagesTab, icon("58-yellowbutton.png"), icon("yellowpages_58_gray.png"))
                        : item(kYellowPages, kYellowPagesTab, icon("yellowbutton-24.png"),
                               icon("pagebutton_active-24.png")));
  }
  // The popup-ad tab exists only on phones. On a tablet the layout's popupAdButton serves that
  // role.
  if (!pad) items.push_back(item("Popup Ad", kPopupAdTab, icon("popup-24.png"), icon("popup-24.png")));
  auto& tabBar = *layout_.sortTabBar;
  tabBar.setItems(std::move(items));
  int selected = 0;
  // In yellow-pages mode the yellow-pages tab is preselected; otherwise the first tab is.
  if (showingYellowPages_) {
    for (size_t i = 0; i < tabBar.items().size(); ++i) {
      if (tabBar.items()[i].tag == kYellowPagesTab) selected = static_cast<int>(i);
    }
  }
  tabBar.setSelectedIndex(selected);
  tabBar.setTintColor(Color::gray());
}

void ListViewController::setFilterOptions() {
  filterInfoList_.clear();
  if (!db_) return;
  for (const FilterInfo& filter : db_->getFilterReader().filters()) {
    if (filter.showInWhitePages() != 0) filterInfoList_.push_back(filter);
  }
}

// Selects the tab whose tag matches the current mode or sort order. If no tab matches, the
// selection is left as it was. This is how a tap on the popup-ad tab is undone.
void ListViewController::updateTabBar() {
  if (!isViewLoaded()) return;
  const int wanted = showingYellowPages_ ? kYellowPagesTab : sortOrder();
  auto& tabBar = *layout_.sortTabBar;
  for (size_t i = 0; i < tabBar.items().size(); ++i) {
    if (tabBar.items()[i].tag == wanted) {
      tabBar.setSelectedIndex(static_cast<int>(i));
      return;
    }
  }
}

void ListViewController::updateFilterImage() {
  if (!isViewLoaded()) return;
  const bool filtered = db_ && db_->getCurrentFilter() != kNoFilter;
  layout_.filterButton->setImage(filtered ? filterSelectedImage_ : filterImage_);
}

void ListViewController::updateSearchBar(bool clearText) {
  if (!isViewLoaded()) return;
  auto& bar = *layout_.listSearchBar;
  if (clearText) {
    treoStyleLookupString_.clear();
    bar.setText("");
  }
  const int32_t order = sortOrder();
  bar.setAutocorrects(false);
  bar.setCapitalization(SearchBar::Capitalization::AllCharacters);
  // Sort order 2 is the phone tab, so it gets a numeric keyboard.
  bar.setKeyboardType(order == 2 ? TextField::KeyboardType::Numbers : TextField::KeyboardType::Default);
  bar.setShowsCancelButton(true);
  const std::string anyPart = "Any Part of Name/Address";
  std::string placeholder = "Search";
  // The placeholder follows the sort and the search options. For example, order 3 with both
  // allAddressSearchOption and smartSearchOption set shows "Any Part of Name/Address". Orders
  // outside 0–4 keep "Search".
  switch (order) {
    case 0:
    case 1:
      if (!options_.allNameSearchOption) {
        placeholder = order == 0 ? "Type \"{F}LastName\"" : "Type \"{S}LastName\"";
      } else {
        placeholder = options_.smartSearchOption ? anyPart : "First and/or Spouse and/or Last";
      }
      break;
    case 2: placeholder = "Type \"Phone Number\""; break;
    case 3:
      if (!options_.allAddressSearchOption) {
        placeholder = "Type \"Street Name\"";
      } else {
        placeholder = options_.smartSearchOption ? anyPart : "Type Any Part of Address";
      }
      break;
    case 4:
      placeholder = options_.allNameSearchOption && options_.smartSearchOption ? anyPart : "Type \"Company Name\"";
      break;
    default: break;
  }
  bar.setPlaceholder(placeholder);
}

void ListViewController::tabBarDidSelectItem(TabBar&, const TabBarItem& item, size_t) {
  const int32_t oldSort = sortOrder();
  const bool wasYellowPages = showingYellowPages_;
  const std::string dbName = db_ ? db_->getDatabaseName() : std::string();
  // Re-tapping yellow pages does nothing. setYellowPages may refuse the switch when the database
  // lacks yellow pages, so modeChanged is computed afterwards rather than assumed true.
  if (item.tag == kYellowPagesTab) {
    if (wasYellowPages) return;
    clearMatchingYellowPageVariables();
    setYellowPages(true);
    sharedTracker_->insertQuillaryDataIntoDatabase("open_yellow", dbName);
    FirebaseAnalyticsTracker::logSelectContentEvent(kYellowPages, kWhitePages, "", "");
    applySortChange(0, showingYellowPages_ != wasYellowPages);
    return;
  }
  // The popup-ad tab only opens the ads. The tab selection then goes back to the current mode's
  // tab.
  if (item.tag == kPopupAdTab) {
    displayPopupAds();
    updateTabBar();
    return;
  }
  // Any white-pages tab leaves yellow-pages mode. The sort is reapplied when the tab differs from
  // the current sort, and also when leaving yellow pages: setYellowPages(true) forced sort 0, so
  // tapping tab 0 there still rebuilds the list.
  if (item.tag != oldSort) clearMatchingYellowPageVariables();
  if (wasYellowPages) sharedTracker_->insertQuillaryDataIntoDatabase("open_white", dbName);
  setYellowPages(false);
  FirebaseAnalyticsTracker::logSortEvent(item.title);
  if (item.tag != oldSort || wasYellowPages) applySortChange(item.tag, wasYellowPages);
}

void ListViewController::applySortChange(int32_t newSort, bool modeChanged) {
  if (db_) {
    // Within white pages the current filter is kept and the lookup string is saved. Switching
    // modes drops the filter instead. The save has to happen before updateSearchBar(true) clears
    // treoStyleLookupString_.
    if (!modeChanged) {
      db_->setSortFilterOrder(newSort, db_->getCurrentFilter(), 0);
      searchStringPreSortChange_ = treoStyleLookupString_;
    } else {
      db_->setSortFilterOrder(newSort, kNoFilter, 0);
    }
  }
  updateSearchBar(true);
  updateFilterImage();
  treoStyleLookupString_.clear();
  treoShowingCount_ = db_ ? db_->getNumRecords() : 0;
  layout_.listTableView->setContentOffset(Point{0, 0});
  reloadTables();
  layout_.topBannerAd->showNext(-1);
  // The saved search is typed back in only when it is non-empty, clearSearchOnSortChange is off
  // and allNameSearchOption is on. It is then discarded.
  if (searchStringPreSortChange_ && !searchStringPreSortChange_->empty() && !options_.clearSearchOnSortChange &&
      options_.allNameSearchOption) {
    const std::string text = *searchStringPreSortChange_;
    layout_.listSearchBar->setText(text);
    searchTextDidChange(text);
    searchStringPreSortChange_.reset();
  }
}

void ListViewController::filterButtonPressed() {
  if (showingYellowPages_) {
    showAlert("Filter Unavailable", "Filter not available for yellow pages");
    return;
  }
  const int32_t current = db_ ? db_->getCurrentFilter() : kNoFilter;
  // "All" is always the first button. A filter's title gets "(Current)" when its first category
  // code equals the active filter.
  std::vector<std::string> titles{current == kNoFilter ? "All (Current)" : "All"};
  for (const FilterInfo& filter : filterInfoList_) {
    if (filter.showInWhitePages() == 0) continue;
    std::string title;
    switch (filter.nameId()) {
      case 1: title = "Commercial"; break;
      case 2: title = "Mosdos"; break;
      case 3: title = "Residential"; break;
      case 4: title = "Shuls"; break;
      default: title = filter.defaultNameText(); break;
    }
    if (current == filter.getCategoryCode(0)) title += " (Current)";
    titles.push_back(std::move(title));
  }
  auto sheet = AlertController::actionSheet("Filter", sharedAs<AlertControllerDelegate>(), "Cancel", "", titles);
  sheet->setTag(kFilterSheet);
  if (isPad()) {
    // The filter button's frame within the list area, in the screen's view.
    const Rect button = layout_.filterButton->frame();
    // On a tablet the sheet is a popover anchored at the filter button. listSubView starts at x =
    // 0, so only its y offset is added.
    sheet->setPopoverAnchor(nullptr, view(),
                            Rect(button.minX(), layout_.listSubView->frame().minY() + button.minY(), button.width(),
                                 button.height()));
  }
  sheet->show();
}

void ListViewController::locationButtonAction() {
  LocationSwitchSheet::show(sharedAs<AlertControllerDelegate>(), kLocationSheet, layout_.locationButton);
}

void ListViewController::showAlert(const std::string& title, const std::string& message) {
  AlertController::alertView(title, message, sharedAs<AlertControllerDelegate>(), "OK", {})->show();
}

// Only action-sheet taps are handled. The tab selection is resynced after every tap, including
// Cancel.
void ListViewController::alertClickedButtonAtIndex(AlertController& alert, int index) {
  if (alert.style() != AlertController::Style::ActionSheet) return;
  if (index != alert.cancelButtonIndex()) {
    if (alert.tag() == kFilterSheet) filterChosen(index, alert.buttons()[static_cast<size_t>(index)].title);
    if (alert.tag() == kLocationSheet) locationChosen(index);
  }
  updateTabBar();
}

void ListViewController::filterChosen(int index, const std::string& title) {
  // Button 0 means "All", that is no filter. Button n > 0 maps to filterInfoList_[n - 1], which
  // holds in the same order the filters shown by filterButtonPressed. Choosing the filter already
  // in effect changes nothing.
  if (!db_ || index < 0 || index > static_cast<int>(filterInfoList_.size())) return;
  const int32_t filter = index == 0 ? kNoFilter : filterInfoList_[static_cast<size_t>(index - 1)].getCategoryCode(0);
  if (filter == db_->getCurrentFilter()) return;
  FirebaseAnalyticsTracker::logFilterEvent(title);
  db_->setFilter(filter);
  // updateSearchBar(true) below clears the search text, so the current lookup string is kept here.
  // Unless clearSearchOnFilter is set, it is re-entered and searched again under the new filter.
  const std::string aside = treoStyleLookupString_;
  treoStyleLookupString_.clear();
  treoShowingCount_ = db_->getNumRecords();
  layout_.listTableView->reloadData();
  layout_.listTableView->setContentOffset(Point{0, 0});
  clearMatchingYellowPageVariables();
  layout_.yellowPageCatMatchTable->reloadData();
  updateSearchBar(true);
  updateFilterImage();
  layout_.topBannerAd->showNext(-1);
  db_->setCurrentRecordNumber(0);
  adjustTableSizes();
  if (!options_.clearSearchOnFilter) {
    layout_.listSearchBar->setText(aside);
    searchTextDidChange(aside);
  }
}

void ListViewController::locationChosen(int index) {
  // Nothing happens unless the sheet reports an actual switch. The open event is recorded under
  // the newly opened database, not db_. The section headers are cleared so that setYellowPages
  // rebuilds them, and the appearance hooks are rerun to reload the screen.
  if (LocationSwitchSheet::choose(index, db_ != nullptr, *this) != LocationSwitchSheet::Outcome::kSwitched) return;
  const auto opened = ContactsDBController::getController()->getDB();
  sharedTracker_->insertQuillaryDataIntoDatabase(showingYellowPages_ ? "open_yellow" : "open_white",
                                                 opened ? opened->getDatabaseName() : std::string());
  ypSectionHeaderArray_.clear();
  viewWillAppear(false);
  viewDidAppear(false);
}

}  // namespace kestrova
