#pragma once

#include "feed/LumoPagesController.h"
#include "feed/LumoPagesDatabase.h"
#include "feedscreens/ItemActionToolbar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class ListingDB;

// One classified at a time, as a table of typed rows: its title with its
// icon ('t'), one row per tagged parent filter with the names of its tagged
// children ('f'), its text ('d') and its picture with buttons to the
// previous and next picture and pinch zoom ('i'). Swipes page through the
// opening list's current items in the list's order; the page only reads
// them. Each showing records a view. The picture number carries over from
// page to page and falls back to the first picture where the item has fewer.
//
// Main thread only.
class LumoPagesClassifiedsDetailViewController : public ViewController,
                                                 public TableViewDataSource,
                                                 public TableViewDelegate,
                                                 public LinkForwardingScreen,
                                                 public ItemActionToolbarScreen {
 public:
  static constexpr const char* kNibName = "LumoPagesClassifiedsDetailViewController";
  static constexpr const char* kDefaultSectionName = "Classifieds";
  static constexpr char kTitleRow = 't';
  static constexpr char kFilterRow = 'f';
  static constexpr char kInfoRow = 'd';
  static constexpr char kImageRow = 'i';
  static constexpr const char* kNextImageLabel = "Next picture";
  static constexpr const char* kPreviousImageLabel = "Previous picture";

  // Phone values; a pad doubles all but imageScale.
  struct Metrics {
    float iconImageWidth = 44;
    float iconImageHeight = 44;
    float imageScale = 1.33f;
    float imageMargin = 25;
    float prevNextArrowSize = 44;
    float prevNextArrowMargin = 2;
    Font titleFont;
    Font tagFont;
    Font infoFont;

    static Metrics forDevice(const FontsAndColors& fonts, bool pad);
  };

  LumoPagesClassifiedsDetailViewController(std::shared_ptr<LumoPagesController> controller, int64_t pageIndex,
                                           std::shared_ptr<ListingDB> db);

  int64_t currentPageIndex() const { return currentPageIndex_; }
  int32_t currentImageNum() const { return currentImageNum_; }
  int32_t imageWidth() const { return imageWidth_; }
  const std::string& rowTypes() const { return rowTypes_; }
  const std::vector<int32_t>& rowFilterNums() const { return rowFilterNums_; }
  const Metrics& metrics() const { return metrics_; }
  const std::shared_ptr<TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<Toolbar>& actionToolbar() const { return actionToolbar_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  const std::shared_ptr<ItemActionToolbar>& itemActionToolbar() const { return itemActionToolbar_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  LumoPagesInfoPtr currentItem() const;

  // Rebuilds the rows for the page index and records the view.
  void updatePage();
  void swipedLeft();
  void swipedRight();
  void nextImageButtonPressed();
  void prevImageButtonPressed();

  // A link to the item already shown (in the very section shown) is answered
  // here; any other goes to the router.
  bool viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section, int32_t lumoPagesId,
                            const std::optional<std::string>& linkMedium, bool inAppNotif) override;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  int numberOfRows(TableView& table, int section) override { return static_cast<int>(rowTypes_.size()); }
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override { table.deselectRow(indexPath, true); }
  // The rows only show the item: pressing one does nothing (the picture's
  // step buttons are pressed themselves).
  bool rowResponds(TableView&, IndexPath) override { return false; }
  std::shared_ptr<View> viewForZooming(ScrollView& scrollView) override;
  void scrollViewDidZoom(ScrollView& scrollView) override;

  // The item action toolbar's view of the page.
  LumoPagesInfoPtr toolbarItem() const override { return currentItem(); }
  LumoPagesSectionInfoPtr toolbarSection() const override;
  ViewController& toolbarHostScreen() override { return *this; }
  LumoPagesDatabase* toolbarViewedItems() override { return &lumoPagesDatabase_; }
  std::string listingLinkSource() const override { return sectionName(); }
  std::vector<ActivityViewController::Item> shareItems(const LumoPagesInfo* item) override;

 private:
  std::string sectionName() const;
  void addRow(char type, int32_t filterNum);
  std::shared_ptr<TableViewCell> textCell(TableView& table, const char* identifier, TableViewCell::Style style);
  void fillTitleCell(TableViewCell& cell, const LumoPagesInfo& info);
  void fillImageCell(TableView& table, TableViewCell& cell, IndexPath indexPath, const LumoPagesInfo& info);
  void addStepButton(View& content, float x, float y, bool next);
  void styleForPad();
  void placeMenuButtonAboveToolbar();

  FontsAndColors fontsAndColors_{true};
  std::shared_ptr<LumoPagesController> lumoPagesController_;
  std::shared_ptr<ListingDB> currentDb_;
  int64_t currentPageIndex_;
  Metrics metrics_;
  SafeAreaLayout safeArea_;
  std::shared_ptr<TableView> tableView_;
  std::shared_ptr<Toolbar> actionToolbar_;
  std::shared_ptr<ItemActionToolbar> itemActionToolbar_;
  LumoPagesDatabase lumoPagesDatabase_;
  std::shared_ptr<Button> menuButton_;
  std::shared_ptr<ImageView> imageView_;
  int32_t imageWidth_ = 0;
  int32_t currentImageNum_ = -1;
  std::string rowTypes_;
  std::vector<int32_t> rowFilterNums_;
};

}  // namespace kestrova
