/*
 * Drives the magazine list screen. It builds its views from a layout and creates the section's
 * controller with itself as delegate. It then starts either a read of the stored feed file (when
 * opened for one item id) or a download. The controller's reports decide when the spinner stops
 * and when reloadLumoPagesData rebuilds filters, toolbar and table. Viewed items collect in
 * viewedLumoPagesInfoList_ and are written through the controller only when the screen leaves the
 * navigation stack. Titles, analytics names and the tracker's open events all come from the
 * current section info.
 */
#include "feedscreens/LumoPagesViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "ads/TrackerDatabase.h"
#include "engine/ListingDB.h"
#include "feedscreens/LumoPagesFilterRangeTableViewCell.h"
#include "feedscreens/LumoPagesIPadTableViewCell.h"
#include "feedscreens/LumoPagesPremiumIPadTableViewCell.h"
#include "feedscreens/LumoPagesPremiumTableViewCell.h"
#include "feedscreens/LumoPagesTableViewCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "shell/LinkClickController.h"
#include "shell/MenuButton.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

constexpr const char* kClassName = "LumoPagesViewController";

// Removes only plain spaces, so "Open House" becomes "OpenHouse"; tabs and other whitespace stay.
std::string withoutBlanks(std::string text) {
  std::erase_if(text, [](char c) { return c == ' '; });
  return text;
}

}  // namespace

// The tracker is taken once, here; addQuillaryTracking does nothing if it is null.
LumoPagesViewController::LumoPagesViewController(std::string sectionName, std::shared_ptr<ListingDB> db)
    : ViewController(kNibName),
      LinkForwardingScreen(kDefaultTitle),
      currDb_(std::move(db)),
      specifiedSectionName_(std::move(sectionName)),
      sharedTracker_(TrackerDatabase::sharedTracker()) {}

LumoPagesViewController::LumoPagesViewController(std::string sectionName, std::shared_ptr<ListingDB> db,
                                                 int32_t lumoPagesId, bool inAppNotification)
    : LumoPagesViewController(std::move(sectionName), std::move(db)) {
  lumoPagesIdToView_ = lumoPagesId;
  inAppNotification_ = inAppNotification;
  // A non-negative id marks a screen opened for one item: viewDidLoad reads the stored file
  // instead of downloading. For example, id 42 skips the download, while -1 downloads.
  skipFileDownload_ = lumoPagesId >= 0;
}

LumoPagesViewController::~LumoPagesViewController() = default;

LumoPagesSectionInfoPtr LumoPagesViewController::getCurrentSectionInfo() const {
  // Null until viewDidLoad creates the controller, so any caller before that sees no section.
  return lumoPagesController_ ? lumoPagesController_->getCurrentLumoPagesSectionInfo() : nullptr;
}

// ---- Loading ----

void LumoPagesViewController::loadView() {
  // The layout is built for the screen size at load time; later size changes go through
  // viewWillLayoutSubviews.
  layout_ = LumoPagesViewLayout::build(Application::shared().screenSize());
  setView(layout_.view);
}

void LumoPagesViewController::viewDidLoad() {
  // shared_from_this requires that a shared_ptr already owns the screen, as the factory's
  // make_shared does.
  auto self = std::static_pointer_cast<LumoPagesViewController>(shared_from_this());
  lumoPagesController_ = LumoPagesController::createWithSection(specifiedSectionName_);
  lumoPagesController_->setDelegate(self);

  const auto section = getCurrentSectionInfo();
  // Without a section the title stays the default and no open event is logged; a section with no
  // type description gives an empty type text.
  std::string typeText = kDefaultTitle;
  if (section) {
    typeText = section->getSectionTypeDesc().value_or("");
    addQuillaryTracking();
  }
  // With a database the title is its display name, a space, then the type text.
  setTitle(currDb_ ? fmt::format("{} {}", currDb_->getDatabaseDisplayName(), typeText) : typeText);
  navigationItem().setRightBarButtonItem(layout_.optionsButton);
  if (Application::shared().isPad()) styleForPad();

  auto& itemTable = *layout_.lumoPagesTableView;
  // Each of the four tables gets its own tag, and all four then share this screen as data source
  // and delegate below.
  itemTable.setTag(kItemTable);
  // A feed of any length lays out as fast as a short one: rows are measured as they show.
  itemTable.setEstimatedRowHeight(150 * (Application::shared().isPad() ? 2.0f : 1.0f));
  itemTable.setSeparatorStyle(TableView::SeparatorStyle::None);
  itemTable.setBackgroundColor(FontsAndColors::systemGray());
  itemTable.registerCell(LumoPagesTableViewCell::kReuseIdentifier, [] { return LumoPagesTableViewCell::make(); });
  itemTable.registerCell(LumoPagesIPadTableViewCell::kReuseIdentifier, [] { return LumoPagesIPadTableViewCell::make(); });
  itemTable.registerCell(LumoPagesPremiumTableViewCell::kReuseIdentifier,
                         [] { return LumoPagesPremiumTableViewCell::make(); });
  itemTable.registerCell(LumoPagesPremiumIPadTableViewCell::kReuseIdentifier,
                         [] { return LumoPagesPremiumIPadTableViewCell::make(); });
  layout_.filterTableView->setTag(kFilterTable);
  const bool pad = Application::shared().isPad();
  // pad is captured by value, so every filter cell made later uses the device kind seen at load.
  layout_.filterTableView->registerCell(LumoPagesFilterRangeTableViewCell::kReuseIdentifier,
                                        [pad] { return LumoPagesFilterRangeTableViewCell::make(pad); });
  layout_.sortTableView->setTag(kSortTable);
  layout_.unreadFilterTableView->setTag(kViewedTable);
  for (const auto& table : {layout_.lumoPagesTableView, layout_.filterTableView, layout_.sortTableView,
                            layout_.unreadFilterTableView}) {
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->setDataSource(sharedAs<TableViewDataSource>());
    table->setDelegate(sharedAs<TableViewDelegate>());
  }
  // setBackgroundColorForOptions paints the four option panels from this field, so a change to the
  // field needs that call again.
  optionsBackgroundColor_ = Color::white();
  setBackgroundColorForOptions();
  styleViews();
  wireControls();

  // A copy of the toolbar's full item list as loaded. rebuildToolbar always starts from it, so
  // dropping the filter button for one section does not lose it for the next.
  optionsToolbarItems_ = layout_.optionsToolbar->items();
  viewedLumoPagesInfoList_.clear();
  activityIndicator_ = std::make_shared<ActivityIndicator>(ActivityIndicator::Style::WhiteLarge);
  activityIndicator_->setScale(2, 2);
  activityIndicator_->centerIn(view()->bounds());
  view()->addSubview(activityIndicator_);
  // Over the item table and under the panels: a tap on the list closes what is open.
  dismissButton_ = Button::make(Button::Type::Custom, itemTable.frame());
  dismissButton_->setAccessibilityLabel("Close");
  // Hidden until the slide-out menu starts to open; slideOutWillMoveToPosition shows it.
  dismissButton_->setHidden(true);
  // Captured weakly: a strong capture would form a cycle through dismissButton_, and a press after
  // the screen is gone does nothing.
  std::weak_ptr<LumoPagesViewController> weak = self;
  dismissButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto screen = weak.lock()) screen->dismissButtonPressed();
  });
  layout_.lumoPagesSubView->insertSubview(dismissButton_, 1);

  slideOutMenuOpen_ = false;
  if (auto* container = slideOutContainer()) container->setDelegate(sharedAs<SlideOutContainerDelegate>());

  // Either way the spinner runs until a report stops it. The download is named by the section, or
  // unnamed while there is no section info yet.
  if (skipFileDownload_) {
    activityIndicator_->startAnimating();
    lumoPagesController_->readLumoPagesJSONFile();  // its report rebuilds the screen
  } else {
    activityIndicator_->startAnimating();
    lumoPagesController_->downloadLumoPagesJSONFile(section ? section->sectionName : std::nullopt);
  }
}

// The pad's sizes: the filter panel's controls and the toolbar doubled, the
// menu button larger, and the large pictures.
void LumoPagesViewController::styleForPad() {
  // Keeps the view's top-left corner and doubles its width and height.
  const auto doubled = [](View& v) {
    const Rect f = v.frame();
    v.setFrame(Rect(f.minX(), f.minY(), f.width() * 2, f.height() * 2));
  };
  auto& l = layout_;
  doubled(*l.filterSelectAllLabel);
  for (const auto& button : {l.filterSelectAllButton, l.filterUnselectAllButton, l.filterApplyButton}) doubled(*button);
  const Rect selectLabel = l.filterSelectAllLabel->frame();
  const Rect all = l.filterSelectAllButton->frame();
  // The select-all button moves under its label's new bottom edge, and unselect-all sits 8 points
  // to its right, both at the doubled size.
  l.filterSelectAllButton->setFrame(Rect(selectLabel.minX(), selectLabel.maxY(), all.width(), all.height()));
  l.filterUnselectAllButton->setFrame(Rect(l.filterSelectAllButton->frame().maxX() + 8, selectLabel.maxY(),
                                           all.width(), all.height()));
  const Rect applyLabel = l.filterApplyLabel->frame();
  // The apply label grows leftwards and keeps its right edge: x 200 and width 50 become x 150 and
  // width 100, still ending at 250.
  l.filterApplyLabel->setFrame(Rect(applyLabel.minX() - applyLabel.width(), applyLabel.minY(), applyLabel.width() * 2,
                                    applyLabel.height() * 2));
  const Rect apply = l.filterApplyButton->frame();
  // The doubled apply button moves left by half its new width, so its centre lands on its original
  // left edge, and drops below the apply label.
  l.filterApplyButton->setFrame(Rect(apply.minX() - apply.width() / 2, l.filterApplyLabel->frame().maxY(),
                                     apply.width(), apply.height()));
  // Twice as high, its bottom edge where it was.
  const Rect toolbar = l.optionsToolbar->frame();
  l.optionsToolbar->setFrame(
      Rect(toolbar.minX(), toolbar.minY() - toolbar.height(), toolbar.width(), toolbar.height() * 2));
  // Twice the size, 10 points to the left, raised by its old height less 12.
  MenuButton::enlargeForPad(*l.menuButton, 10, 12);
  l.filterSelectAllButton->setImage(Image::named("icons8-check-all-filled-48.png"));
  l.filterUnselectAllButton->setImage(Image::named("icons8-uncheck-all-filled-48.png"));
  l.filterApplyButton->setImage(Image::named("icons8-filter-48.png"));
  l.filterOptionButton->setImage(Image::named("icons8-filter-48.png"));
  l.sortOptionButton->setImage(Image::named("icons8-descending-sorting-48.png"));
  l.unreadFilterOptionButton->setImage(Image::named("new_filled-48.png"));
  l.searchOptionButton->setImage(Image::named("icons8-search-48.png"));
}

// Hides every optional panel so the list starts plain. It sets the segmented control's height to
// 36 (72 on a pad) before viewWillLayoutSubviews reads that height, and leaves the control with no
// segments.
void LumoPagesViewController::styleViews() {
  const bool pad = Application::shared().isPad();
  auto& l = layout_;
  l.comingSoonSubView->setBackgroundColor(FontsAndColors::systemGray());
  l.comingSoonLabel->setTextColor(fontsAndColors_.grayTextColor(false));
  l.comingSoonLabel->setFont(FontsAndColors::font(fontsAndColors_.fontName(), pad ? 120 : 60));
  l.comingSoonLabel->setNumberOfLines(0);
  l.comingSoonLabel->setLineBreak(Label::LineBreak::WordWrap);
  l.optionsToolbar->setHidden(false);
  for (const std::shared_ptr<View>& panel : std::initializer_list<std::shared_ptr<View>>{
           l.sectionSegmentedControl, l.lumoPagesSearchBar, l.unreadFilterTableView, l.filterSubView, l.sortTableView}) {
    panel->setHidden(true);
  }
  for (const auto& label : {l.filterSelectAllLabel, l.filterApplyLabel}) {
    label->setTextColor(fontsAndColors_.darkBlueColor());
    label->setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), pad ? 22 : 11));
  }
  const Rect segments = l.sectionSegmentedControl->frame();
  l.sectionSegmentedControl->setFrame(Rect(segments.minX(), segments.minY(), segments.width(), pad ? 72 : 36));
  l.sectionSegmentedControl->setTitleTextAttributes(
      {FontsAndColors::font(fontsAndColors_.semiBoldFontName(), pad ? 32 : 16), fontsAndColors_.darkBlueColor()});
  l.sectionSegmentedControl->setTintColor(fontsAndColors_.mediumBlueColor());
  l.sectionSegmentedControl->removeAllSegments();
}

void LumoPagesViewController::wireControls() {
  std::weak_ptr<LumoPagesViewController> weak = std::static_pointer_cast<LumoPagesViewController>(shared_from_this());
  // Both helpers bind a member-function pointer to a weakly held screen, so no item or control
  // keeps the screen alive and a tap after it is gone is ignored. item wraps bar button actions;
  // control wraps Control targets.
  const auto item = [weak](void (LumoPagesViewController::*action)()) {
    return [weak, action](BarButtonItem&) {
      if (auto screen = weak.lock()) ((*screen).*action)();
    };
  };
  const auto control = [weak](void (LumoPagesViewController::*action)()) {
    return [weak, action](Control&) {
      if (auto screen = weak.lock()) ((*screen).*action)();
    };
  };
  auto& l = layout_;
  l.optionsButton->setAction(item(&LumoPagesViewController::optionsButtonPressed));
  l.filterOptionButton->setAction(item(&LumoPagesViewController::filterOptionButtonPressed));
  l.sortOptionButton->setAction(item(&LumoPagesViewController::sortOptionButtonPressed));
  l.unreadFilterOptionButton->setAction(item(&LumoPagesViewController::unreadFilterOptionButtonPressed));
  l.searchOptionButton->setAction(item(&LumoPagesViewController::searchOptionButtonPressed));
  l.filterSelectAllButton->addTarget(Control::Event::TouchUpInside,
                                     control(&LumoPagesViewController::selectAllFiltersButtonPressed));
  l.filterUnselectAllButton->addTarget(Control::Event::TouchUpInside,
                                       control(&LumoPagesViewController::unselectAllFiltersButtonPressed));
  l.filterApplyButton->addTarget(Control::Event::TouchUpInside, control(&LumoPagesViewController::applyFilterButtonPressed));
  l.menuButton->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto screen = weak.lock()) screen->revealSideMenu();
  });
  l.sectionSegmentedControl->addTarget(Control::Event::ValueChanged, [weak](Control& sender) {
    auto screen = weak.lock();
    const auto& segments = static_cast<SegmentedControl&>(sender);
    // A negative selected index is skipped, so the cast to size_t never sees one.
    if (screen && segments.selectedSegmentIndex() >= 0) {
      screen->sectionSelected(segments.titleForSegment(static_cast<size_t>(segments.selectedSegmentIndex())));
    }
  });
  l.lumoPagesSearchBar->setDelegate(sharedAs<SearchBarDelegate>());
}

void LumoPagesViewController::setBackgroundColorForOptions() {
  for (const std::shared_ptr<View>& panel : std::initializer_list<std::shared_ptr<View>>{
           layout_.unreadFilterTableView, layout_.filterSubView, layout_.filterTableView, layout_.sortTableView}) {
    panel->setBackgroundColor(optionsBackgroundColor_);
  }
}

// ---- Appearing, leaving and layout ----

void LumoPagesViewController::viewWillAppear(bool) {
  // On every appearance, not only the first, the interactive pop is turned off, the pan gesture is
  // attached again and the table reloads.
  if (auto* stack = navigationController()) stack->setInteractivePopEnabled(false);
  attachPanGesture();
  reloadLumoPagesTableAndUpdateViewedCells();
}

void LumoPagesViewController::viewDidAppear(bool) {
  const auto section = getCurrentSectionInfo();
  // A missing section, or one without a name, reports the default title as both the screen name
  // and the section property.
  const std::string name = section && section->sectionName ? *section->sectionName : kDefaultTitle;
  FirebaseAnalyticsTracker::updateScreenName(name, kClassName);
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, name);
}

void LumoPagesViewController::viewWillDisappear(bool) {
  // Only when the screen leaves the stack; covered by a page or the menu, it keeps its list.
  if (isMovingFromParent()) writeViewedItems();
}

void LumoPagesViewController::writeViewedItems() {
  // Each collected item is recorded with the source "display". The list is then emptied so that a
  // later leave cannot record it twice.
  for (const auto& info : viewedLumoPagesInfoList_) lumoPagesController_->recordViewOfLumoPagesInfo(*info, "display");
  viewedLumoPagesInfoList_.clear();
}

void LumoPagesViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  auto& l = layout_;
  const Rect bounds = view()->bounds();
  const float width = bounds.width();
  const bool segmentsShown = !l.sectionSegmentedControl->isHidden();
  const bool searchShown = !l.lumoPagesSearchBar->isHidden();
  const bool toolbarShown = !l.optionsToolbar->isHidden();
  // Heights are read before any frame is set, so the new frames keep the heights that the layout,
  // styleViews or styleForPad gave.
  const float segmentHeight = l.sectionSegmentedControl->frame().height();
  const float searchHeight = l.lumoPagesSearchBar->frame().height();
  const float toolbarHeight = l.optionsToolbar->frame().height();
  l.sectionSegmentedControl->setFrame(Rect(0, l.sectionSegmentedControl->frame().minY(), width, segmentHeight));
  l.lumoPagesSearchBar->setFrame(
      Rect(0, segmentsShown ? segmentHeight : l.sectionSegmentedControl->frame().minY(), width, searchHeight));
  // With segments 36 and search 44 both shown, a 44-point toolbar and a height of 600, the sub
  // view starts at 80 and is 600 − 80 − 44 = 476 high. With both hidden it starts at 0 and is 556
  // high.
  const float top = (segmentsShown ? segmentHeight : 0) + (searchShown ? searchHeight : 0);
  const float subHeight = std::max(0.0f, bounds.height() - top - (toolbarShown ? toolbarHeight : 0));
  l.lumoPagesSubView->setFrame(Rect(0, top, width, subHeight));
  // What the layout resource keeps to the bottom edge as the view changes
  // size: the toolbar, and the menu button at its left where the resource
  // (on a pad, its doubling) put it.
  const Rect menu = l.menuButton->frame();
  // menuOffset is the button's offset from the toolbar's previous top, so the button follows the
  // toolbar. A button 10 above a toolbar at 556 stays 10 above it when the toolbar moves to 700.
  const float menuOffset = menu.minY() - l.optionsToolbar->frame().minY();
  // The toolbar starts kMenuButtonGap to the right of the menu button and takes the remaining
  // width, clamped at zero.
  const float barX = menu.maxX() + LumoPagesViewLayout::kMenuButtonGap;
  const float barY = bounds.height() - toolbarHeight;
  l.optionsToolbar->setFrame(Rect(barX, barY, std::max(0.0f, width - barX), toolbarHeight));
  l.menuButton->setFrame(Rect(menu.minX(), barY + menuOffset, menu.width(), menu.height()));
  const Rect content(0, 0, width, subHeight);
  for (const std::shared_ptr<View>& filling : std::initializer_list<std::shared_ptr<View>>{
           l.lumoPagesTableView, l.filterSubView, dismissButton_}) {
    // The null check covers dismissButton_ before viewDidLoad has made it.
    if (filling) filling->setFrame(content);
  }
  // The filter table keeps its own top and grows down to the sub view's bottom.
  const float filterTop = l.filterTableView->frame().minY();
  l.filterTableView->setFrame(Rect(0, filterTop, width, std::max(0.0f, subHeight - filterTop)));
  for (const auto& panel : {l.sortTableView, l.unreadFilterTableView}) {
    const Rect f = panel->frame();
    // The sort and unread panels keep their size and sit at the sub view's bottom-right corner,
    // clamped to y 0 when taller than it.
    panel->setFrame(Rect(width - f.width(), std::max(0.0f, subHeight - f.height()), f.width(), f.height()));
  }
  const float comingTop = comingSoonTopInset_;
  // The coming-soon panel runs from comingSoonTopInset_ down to the toolbar's top, barY, rather
  // than to the sub view's bottom.
  l.comingSoonSubView->setFrame(Rect(0, comingTop, width, std::max(0.0f, barY - comingTop)));
  if (activityIndicator_) activityIndicator_->centerIn(bounds);
}

// ---- Rebuilding ----

void LumoPagesViewController::reloadLumoPagesData() {
  // Narrows the controller's items to the open database's name, or passes no location when there
  // is no database.
  lumoPagesController_->filterLumoPagesForLocation(currDb_ ? std::optional(currDb_->getDatabaseName()) : std::nullopt);
  const auto [parents, children] = lumoPagesController_->getLumoPagesFilters();
  // The filter rows are rebuilt before the toolbar because rebuildToolbar tests their count; every
  // row then starts unselected.
  filterRows_.rebuild(parents, children);
  rebuildToolbar();
  filterRows_.unselectAll();
  reloadLumoPagesTableAndUpdateViewedCells();
  auto& comingSoon = layout_.comingSoonSubView;
  // With no items the coming-soon panel shows in front of everything; otherwise it is hidden and
  // sent to the back.
  if (lumoPagesController_->getLumoPagesCount() < 1) {
    comingSoon->setHidden(false);
    view()->bringSubviewToFront(comingSoon);
  } else {
    comingSoon->setHidden(true);
    view()->sendSubviewToBack(comingSoon);
  }
  // Runs last, after the table and panels reflect the new data.
  pushDetailViewForSpecifiedLumoPagesId();
}

// Without filter rows the filter button goes, with the item after it.
void LumoPagesViewController::rebuildToolbar() {
  std::vector<std::shared_ptr<BarButtonItem>> items = optionsToolbarItems_;
  if (filterRows_.size() == 0) {
    const auto filter = std::find(items.begin(), items.end(), layout_.filterOptionButton);
    // std::min keeps the erase inside the vector when the filter button is last: [filter, space,
    // sort] becomes [sort], and [sort, filter] also becomes [sort].
    if (filter != items.end()) items.erase(filter, std::min(filter + 2, items.end()));
  }
  layout_.optionsToolbar->setItems(std::move(items));
}

void LumoPagesViewController::sectionSelected(const std::string& sectionName) {
  if (!lumoPagesController_->setSection(sectionName)) return;  // its read has rebuilt the screen
  addQuillaryTracking();
  FirebaseAnalyticsTracker::updateScreenName(sectionName, kClassName);
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, sectionName);
  // Every option panel and the search bar close, the keyboard goes, and the three option tables
  // reload, so the new section starts with none of the old section's panels or search text.
  for (const std::shared_ptr<View>& panel : std::initializer_list<std::shared_ptr<View>>{
           layout_.lumoPagesSearchBar, layout_.unreadFilterTableView, layout_.filterSubView, layout_.sortTableView}) {
    panel->setHidden(true);
  }
  view()->endEditing();
  // Re-attaches the pan gesture in case the filter panel had detached it.
  attachPanGesture();
  view()->setNeedsLayout();
  for (const auto& table : {layout_.filterTableView, layout_.sortTableView, layout_.unreadFilterTableView}) {
    table->reloadData();
  }
  layout_.lumoPagesSearchBar->setText("");
}

void LumoPagesViewController::addQuillaryTracking() {
  const auto section = getCurrentSectionInfo();
  const auto type = section ? section->getSectionTypeDesc() : std::nullopt;
  // Logs nothing without a section type description or without a tracker.
  if (!type || !sharedTracker_) return;
  // Type "Real Estate" and section "Open House" give "open_RealEstate_OpenHouse"; an unnamed
  // section gives "open_RealEstate_".
  const std::string event =
      fmt::format("open_{}_{}", withoutBlanks(*type), withoutBlanks(section->sectionName.value_or("")));
  // The event is stored under the open database's name, or with no location when there is no
  // database.
  sharedTracker_->insertQuillaryDataIntoDatabase(event, currDb_ ? std::optional(currDb_->getDatabaseName())
                                                                : std::nullopt);
}

// ---- Reports ----

// A report of the section's own download ends the spinner. Without section
// information (no header yet, or one that does not list the section) the
// download reports with no name, and that report is the screen's too.
void LumoPagesViewController::lumoPagesDownloadComplete(const std::optional<std::string>& sectionName) {
  const auto section = getCurrentSectionInfo();
  const std::optional<std::string> own = section ? section->sectionName : std::nullopt;
  // With a section named "Homes", only a report for "Homes" goes on. A section without a name
  // ignores every report, and without section info only an unnamed report goes on.
  if (section ? sectionName != own || !own : sectionName.has_value()) return;
  stopSpinnerUnlessReading();
  reloadLumoPagesData();
}

// Made before the feed's header was stored, the controller fetched it: a
// section unknown until now is read from what is stored (a download the
// header started reads it again when it ends).
void LumoPagesViewController::lumoPagesHeaderDownloadComplete() {
  // Without section info even after the header, the report is ignored and no read starts.
  if (!getCurrentSectionInfo()) return;
  activityIndicator_->startAnimating();
  lumoPagesController_->readLumoPagesJSONFile();
}

void LumoPagesViewController::lumoPagesFileRead(const std::optional<std::string>& sectionName) {
  // The spinner stops only when neither a download nor a read remains.
  if (lumoPagesController_->getDownloadsInProgress() == 0) stopSpinnerUnlessReading();
  const auto section = getCurrentSectionInfo();
  // Only a read of the current section's own named file rebuilds the screen; reads for other
  // sections, or unnamed ones, affect only the spinner.
  if (section && section->sectionName && sectionName == section->sectionName) reloadLumoPagesData();
}

// The section's file is read off the main thread: the spinner turns until it is in.
void LumoPagesViewController::stopSpinnerUnlessReading() {
  // Called from both report paths, so the spinner cannot stop while any read is still running.
  if (lumoPagesController_->getReadsInProgress() == 0) activityIndicator_->stopAnimating();
}

void LumoPagesViewController::slideOutWillMoveToPosition(SlideOutContainer&, Position position) {
  // Closing only clears the flag and leaves dismissButton_ as it is; any other position counts as
  // open and shows the button over the list.
  if (position == Position::Closed) {
    slideOutMenuOpen_ = false;
  } else {
    slideOutMenuOpen_ = true;
    dismissButton_->setHidden(false);
  }
}

// ---- Links and the menu ----

void LumoPagesViewController::revealSideMenu() { LinkClickController::revealSideMenu(*this); }

bool LumoPagesViewController::viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section,
                                                   int32_t lumoPagesId, const std::optional<std::string>& linkMedium,
                                                   bool inAppNotif) {
  const auto current = getCurrentSectionInfo();
  // A LinkClickController is built on this screen for each call, with the current section's name,
  // or the default title, as the link source.
  const std::string source = current && current->sectionName ? *current->sectionName : kDefaultTitle;
  return LinkClickController(sharedAs<ViewController>())
      .viewLumoPagesListing(section, lumoPagesId, linkMedium, false, inAppNotif, source);
}

// Attached except while the filter panel is open, where a drag moves a slider.
void LumoPagesViewController::attachPanGesture() {
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
}

void LumoPagesViewController::detachPanGesture() {
  if (auto* container = slideOutContainer()) view()->removeGestureRecognizer(container->panGestureRecognizer().get());
}

}  // namespace kestrova
