#pragma once

#include "ads/AdClientBannerView.h"
#include "ads/AdClientBannerViewDelegate.h"
#include "browse/BannerStripPair.h"
#include "engine/FilterInfo.h"
#include "engine/ListingDB.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"

#include <memory>
#include <optional>
#include <vector>

namespace kestrova {

// The Voru Dodev categories of the open location: the filters of its filter
// table marked for the Voru Dodev, in table order, as large centred titles
// with a thin band below each but the last (row 2k shows category k, row
// 2k + 1 the band under it). A tap on a category, or on the band under it,
// narrows the location's view to that category and opens its listings
// screen. Every appearance takes the registry's current location again and
// gives its view back unfiltered, so the screen always shows the current
// location's categories. The location button switches locations.
//
// Main thread only.
class BluePagesViewController : public ViewController,
                                public TableViewDataSource,
                                public TableViewDelegate,
                                public AlertControllerDelegate,
                                public AdClientBannerViewDelegate,
                                public LinkForwardingScreen {
 public:
  static constexpr const char* kNibName = "BluePagesViewController";
  static constexpr const char* kScreenName = "Voru Dodev";
  static constexpr int kLocationSheet = 1;
  static constexpr int32_t kNoFilter = 16;
  static constexpr const char* kCategoryCellIdentifier = "bluePagesCategoryCell";
  static constexpr const char* kSeparatorCellIdentifier = "separatorCell";
  // The band of a separator cell, in its content view.
  static constexpr int kBandTag = 1;

  BluePagesViewController();
  static std::shared_ptr<BluePagesViewController> make() { return std::make_shared<BluePagesViewController>(); }

  // Outlets.
  const std::shared_ptr<AdClientBannerView>& topBannerAd() const { return banners_.top(); }
  const std::shared_ptr<AdClientBannerView>& bottomBannerAd() const { return banners_.bottom(); }
  const std::shared_ptr<BarButtonItem>& locationButton() const { return locationButton_; }
  const std::shared_ptr<View>& bluePagesSubView() const { return bluePagesSubView_; }
  const std::shared_ptr<TableView>& bluePagesTableView() const { return bluePagesTableView_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }

  const std::shared_ptr<ListingDB>& currentDb() const { return currentDb_; }
  const std::vector<FilterInfo>& bluePagesCategories() const { return bluePagesCategories_; }
  // The category a row shows, or the one above a band; none past the list.
  std::optional<FilterInfo> categoryForRow(int row) const;

  // Life cycle.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Takes the registry's current location, unfiltered, with its banners and categories.
  void setDatabaseAndUpdateInfo();
  void setBluePagesCategories();
  void locationButtonAction();

  // Table.
  int numberOfRows(TableView& table, int section) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;

  void alertClickedButtonAtIndex(AlertController& alert, int index) override;
  void bannerClicked(const std::string& advertId) override;

 private:
  bool isPad() const;
  std::shared_ptr<TableViewCell> makeCell(TableView& table, bool separator);

  FontsAndColors fontsAndColors_;
  std::vector<FilterInfo> bluePagesCategories_;
  std::shared_ptr<ListingDB> currentDb_;

  BannerStripPair banners_;
  std::shared_ptr<BarButtonItem> locationButton_;
  std::shared_ptr<View> bluePagesSubView_;
  std::shared_ptr<TableView> bluePagesTableView_;
  std::shared_ptr<Button> menuButton_;
};

}  // namespace kestrova
