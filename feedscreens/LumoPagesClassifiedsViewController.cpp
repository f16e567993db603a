/*
 * Runs the classifieds list screen on top of the shared list screen. viewDidLoad() sets up the
 * table, segments and toolbar, and registers the premium cells, reading fonts and picture size
 * from them into metrics_. Each reload rebuilds rows_ from the controller before the table
 * reloads. After that, the item table's row count, heights, highlighting and selection are all
 * answered through rows_. Calls from any other table go to the base class.
 */
#include "feedscreens/LumoPagesClassifiedsViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "feedscreens/LumoPagesClassifiedsDetailViewController.h"
#include "feedscreens/LumoPagesClassifiedsInfoPremiumIPadTableViewCell.h"
#include "feedscreens/LumoPagesClassifiedsPremiumIPadTableViewCell.h"
#include "feedscreens/LumoPagesClassifiedsTitlePremiumIPadTableViewCell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "shell/QuillaryWebViewController.h"
#include "shell/UserDefaultsKeys.h"
#include "shell/WebSites.h"

namespace kestrova {

void LumoPagesClassifiedsViewController::viewDidLoad() {
  // rows_ is reset before the base runs, so anything the base triggers starts from an empty row
  // list.
  rows_ = LumoPagesClassifiedsRows();  // the base may build the rows already
  LumoPagesViewController::viewDidLoad();
  auto& table = *lumoPagesTableView();
  table.setBackgroundColor(Color::white());
  table.setSeparatorStyle(TableView::SeparatorStyle::None);
  // On a pad the estimate doubles to 88 points.
  table.setEstimatedRowHeight(kEstimatedRowHeight * (Application::shared().isPad() ? 2.0f : 1.0f));
  // Registration comes before anything below can make the table ask for heights, because heights
  // need metrics_.
  registerNibsAndSetFonts();
  setOptionsBackgroundColor(fontsAndColors().lightGrayBackgroundColor());
  setBackgroundColorForOptions();
  activityIndicator()->setStyle(ActivityIndicator::Style::Gray);
  fillSegments();
  setComingSoonTopInset(sectionSegmentedControl()->frame().height());

  std::weak_ptr<LumoPagesClassifiedsViewController> weak =
      std::static_pointer_cast<LumoPagesClassifiedsViewController>(shared_from_this());
  // The closure holds the screen weakly, so the button does not keep it alive. A tap after the
  // screen is gone does nothing.
  auto submit = BarButtonItem::titled("Submit", [weak](BarButtonItem&) {
    if (auto screen = weak.lock()) screen->addClassifieds();
  });
  submit->setImage(Image::named(Application::shared().isPad() ? "news_filled_add_blue-48.png"
                                                               : "news_filled_add_blue-24.png"));
  optionsToolbarItems().push_back(submit);
  optionsToolbarItems().push_back(BarButtonItem::flexibleSpace());
  rebuildToolbar();
  optionsToolbar()->setHidden(false);
}

// One segment per classifieds section, the current one selected.
void LumoPagesClassifiedsViewController::fillSegments() {
  auto& segments = *sectionSegmentedControl();
  segments.setHidden(false);
  // Clearing first lets fillSegments run again without duplicating segments.
  segments.removeAllSegments();
  const auto current = getCurrentSectionInfo();
  for (const auto& section : lumoPagesController()->getLumoPagesSections()) {
    // Segments are added only for classifieds sections that have a name.
    if (!section || section->sectionType != LumoPagesSectionInfo::kClassifieds || !section->sectionName) continue;
    segments.insertSegment(*section->sectionName, segments.numberOfSegments());
    // Sections are matched by name. The match selects the segment just inserted, which is the last
    // one; with no current section, nothing is selected here.
    if (current && current->sectionName == section->sectionName) {
      segments.setSelectedSegmentIndex(static_cast<int>(segments.numberOfSegments()) - 1);
    }
  }
}

void LumoPagesClassifiedsViewController::registerNibsAndSetFonts() {
  auto& table = *lumoPagesTableView();
  table.registerCell(LumoPagesClassifiedsTitlePremiumTableViewCell::kReuseIdentifier,
                     [] { return LumoPagesClassifiedsTitlePremiumTableViewCell::make(); });
  table.registerCell(LumoPagesClassifiedsTitlePremiumIPadTableViewCell::kReuseIdentifier,
                     [] { return LumoPagesClassifiedsTitlePremiumIPadTableViewCell::make(); });
  table.registerCell(LumoPagesClassifiedsPremiumTableViewCell::kReuseIdentifier,
                     [] { return LumoPagesClassifiedsPremiumTableViewCell::make(); });
  table.registerCell(LumoPagesClassifiedsPremiumIPadTableViewCell::kReuseIdentifier,
                     [] { return LumoPagesClassifiedsPremiumIPadTableViewCell::make(); });
  table.registerCell(LumoPagesClassifiedsInfoPremiumTableViewCell::kReuseIdentifier,
                     [] { return LumoPagesClassifiedsInfoPremiumTableViewCell::make(); });
  table.registerCell(LumoPagesClassifiedsInfoPremiumIPadTableViewCell::kReuseIdentifier,
                     [] { return LumoPagesClassifiedsInfoPremiumIPadTableViewCell::make(); });
  // Throwaway cells of the device's kind are made only to read the fonts and picture size their
  // styling produced, so measured heights use the same fonts the shown cells draw with.
  const bool pad = Application::shared().isPad();
  const std::shared_ptr<LumoPagesClassifiedsTitlePremiumTableViewCell> title =
      pad ? LumoPagesClassifiedsTitlePremiumIPadTableViewCell::make() : LumoPagesClassifiedsTitlePremiumTableViewCell::make();
  const std::shared_ptr<LumoPagesClassifiedsPremiumTableViewCell> filter =
      pad ? LumoPagesClassifiedsPremiumIPadTableViewCell::make() : LumoPagesClassifiedsPremiumTableViewCell::make();
  const std::shared_ptr<LumoPagesClassifiedsInfoPremiumTableViewCell> info =
      pad ? LumoPagesClassifiedsInfoPremiumIPadTableViewCell::make() : LumoPagesClassifiedsInfoPremiumTableViewCell::make();
  metrics_.titleFont = title->titleLabel()->font();
  metrics_.tagFont = filter->leftTextLabel()->font();
  metrics_.infoFont = info->infoLabel()->font();
  imageWidth_ = static_cast<int32_t>(info->classifiedImageView()->frame().width());
  imageHeight_ = static_cast<int32_t>(info->classifiedImageView()->frame().height());
  metrics_.imageHeight = imageHeight_;
  metrics_.pad = pad;
  // heightForRow checks this flag, so it can register the cells itself if heights are asked for
  // before viewDidLoad has done so.
  nibsRegistered_ = true;
}

// ---- Rows ----

void LumoPagesClassifiedsViewController::reloadLumoPagesTableAndUpdateViewedCells() {
  // Rows are rebuilt before reloadData, so the table's new count and heights come from the current
  // items.
  rows_.build(*lumoPagesController());
  pictures_.reloading();  // the rows in sight keep their pictures for the new pass
  lumoPagesTableView()->reloadData();
  // This runs after the reload, so it marks rows under the new row list.
  addVisibleLumoPagesCellsToViewedList();
  // Remembered for the home screen; written (and the defaults saved) only
  // when it changes, not at every keystroke.
  const auto section = getCurrentSectionInfo();
  auto& defaults = UserDefaults::standard();
  if (section && section->sectionName &&
      defaults.stringForKey(UserDefaultsKeys::kLastViewedClassifiedsSection) != section->sectionName) {
    defaults.setString(UserDefaultsKeys::kLastViewedClassifiedsSection, *section->sectionName);
    defaults.synchronize();
  }
}

void LumoPagesClassifiedsViewController::addVisibleLumoPagesCellsToViewedList() {
  auto& table = *lumoPagesTableView();
  const Rect bounds = table.bounds();
  for (const IndexPath& indexPath : table.indexPathsForVisibleRows()) {
    const auto row = static_cast<size_t>(indexPath.row);
    const auto rect = table.rectForRow(indexPath);
    // Only title, filter and info rows lying wholly inside the table's bounds count. A partly
    // visible row is skipped, and an item with several visible rows is passed once per row.
    if (!rect || rect->minY() < bounds.minY() || rect->maxY() > bounds.maxY() || !rows_.isItemRow(row)) continue;
    noteViewed(rows_.item(row));
  }
}

int LumoPagesClassifiedsViewController::numberOfRows(TableView& table, int section) {
  if (table.tag() != kItemTable) return LumoPagesViewController::numberOfRows(table, section);
  return static_cast<int>(rows_.size());
}

std::optional<float> LumoPagesClassifiedsViewController::heightForRow(TableView& table, IndexPath indexPath) {
  if (table.tag() != kItemTable) return LumoPagesViewController::heightForRow(table, indexPath);
  if (!nibsRegistered_) registerNibsAndSetFonts();
  // The table's frame width is the width heights are cached at, so a width change remeasures every
  // row.
  return rows_.height(static_cast<size_t>(indexPath.row), table.frame().width(), metrics_);
}

void LumoPagesClassifiedsViewController::didEndDisplayingCell(TableView& table, TableViewCell& cell, IndexPath) {
  // Lets go of the picture held for a cell once it leaves the screen.
  if (table.tag() == kItemTable) pictures_.release(cell);
}

// Touching a row of an item highlights the item's other rows with it.
void LumoPagesClassifiedsViewController::didHighlightRow(TableView& table, IndexPath indexPath) {
  if (table.tag() != kItemTable) return;
  for (const size_t row : rows_.sameItemRows(static_cast<size_t>(indexPath.row))) {
    // cellForRow gives only cells on screen, so the item's off-screen rows are skipped.
    if (auto cell = table.cellForRow({indexPath.section, static_cast<int>(row)})) cell->setHighlighted(true);
  }
}

void LumoPagesClassifiedsViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  if (table.tag() != kItemTable) {
    LumoPagesViewController::didSelectRow(table, indexPath);
    return;
  }
  table.deselectRow(indexPath, true);
  const auto row = static_cast<size_t>(indexPath.row);
  // Separator and border rows select nothing. Item rows always have an item, because build() skips
  // missing infos.
  if (!rows_.isItemRow(row)) return;
  const auto info = rows_.item(row);
  FirebaseAnalyticsTracker::logSelectItemEvent(std::to_string(info->lumoPagesId), info->title, "");
  const int64_t index = lumoPagesController()->getIndexForLumoPagesInfo(info);
  // A negative index means the item was not found among the controller's items, and nothing opens.
  if (index >= 0) displayDetailForLumoPagesInfoAtIndex(index, false);
}

// ---- Item pages and the submission page ----

// The detail pages borrow the list's controller and page through its current
// items from `index`.
void LumoPagesClassifiedsViewController::displayDetailForLumoPagesInfoAtIndex(int64_t index, bool) {
  auto* stack = navigationController();
  if (!stack) return;
  // Without a navigation controller nothing opens. The detail screen gets the list's controller,
  // the index and currDb(), and the second parameter is not used.
  stack->push(std::make_shared<LumoPagesClassifiedsDetailViewController>(lumoPagesController(), index, currDb()), true);
}

void LumoPagesClassifiedsViewController::addClassifieds() {
  // The event is logged even when no navigation controller is there to show the page.
  FirebaseAnalyticsTracker::logCommunicationEvent("Classified", "Initiate", "", "");
  const std::string address = WebSites::shared()->productPage(kSubmitPath);
  if (auto* stack = navigationController()) {
    stack->push(std::make_shared<QuillaryWebViewController>(kScreenNameSubmit, address), true);
  }
}

}  // namespace kestrova
