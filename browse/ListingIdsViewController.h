#pragma once

#include "ads/AdClientBannerView.h"
#include "ads/AdClientBannerViewDelegate.h"
#include "browse/ListingNameResolver.h"
#include "browse/LocationViewCapture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class ContactsDBController;
class ListingDB;

// The frame of the screens that list listings the user kept by id (the
// favourites and the recents): a top banner, a list of listing names with
// the location of each, an Edit button and swipe-to-delete, and a tap that
// opens the detail screen over the listed ids, paging in the order shown.
// Names come from a ListingNameResolver that lives as long as the screen.
//
// The detail screen makes the listing's location current and changes its
// view; the screen captures the current location's view when it loads and
// gives it back at every disappearance. Main thread only.
class ListingIdsViewController : public ViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public AdClientBannerViewDelegate,
                                 public LinkForwardingScreen {
 public:
  static constexpr const char* kSectionName = "Quillary";
  static constexpr int32_t kBannerRotationSeconds = 10;

  // Outlets.
  const std::shared_ptr<AdClientBannerView>& topBannerAd() const { return topBannerAd_; }
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const std::shared_ptr<TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }

  // The listing ids of the rows, in row order.
  const std::vector<int32_t>& listingIds() const { return listingIds_; }
  const std::shared_ptr<ListingDB>& currentDb() const { return currentDb_; }
  const LocationViewCapture& capturedView() const { return capturedView_; }
  ListingNameResolver& resolver() { return resolver_; }

  // The listing's name (resolved once for the screen's life) and the name
  // of the location that holds it.
  std::string getListingDisplayName(int32_t listingId) { return resolver_.displayName(listingId); }
  std::string getlistingDatabaseDisplayName(int32_t listingId) const;

  // Rebuilds the rows from the store and reloads the list.
  virtual void refresh() = 0;

  // Life cycle.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void setEditing(bool editing, bool animated) override;

  // List.
  int numberOfRows(TableView& table, int section) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  std::optional<float> heightForFooter(TableView& table, int section) override { return 0.0f; }
  void didSelectRow(TableView& table, IndexPath indexPath) override;
  // A row's listing, by its id and location: two listings of one name are
  // two items.
  std::string itemOfRow(TableView& table, IndexPath indexPath) override;
  bool canEditRow(TableView& table, IndexPath indexPath) override { return true; }
  void commitEditing(TableView& table, EditingStyle style, IndexPath indexPath) override;

  void bannerClicked(const std::string& advertId) override;

 protected:
  // What differs between the screens.
  struct Values {
    const char* nibName;       // also the class name reported with the screen name
    const char* title;         // the navigation title and the screen name
    float rowHeight;           // on a phone; twice that on a pad
    float menuButtonLeft;      // how far the pad's menu button moves left
  };

  explicit ListingIdsViewController(Values values);

  // Removes a row's listing from the store.
  virtual void deleteListing(int32_t listingId) = 0;
  // Adds the screen's own views to the content area at loading, and places
  // them (with the list) in the content area's bounds at every layout pass.
  virtual void buildContent(View& content) {}
  virtual void layoutContent(const Rect& bounds);

  bool isPad() const;
  std::shared_ptr<ContactsDBController> registry() const;
  // The label at a row's right (70 points wide, 140 on a pad, as high as the
  // row) that names the listing's location and more, in small gray text.
  std::shared_ptr<Label> accessoryLabel(TableView& table, std::string text);
  // One background for the cell, its content and its text.
  static void paint(TableViewCell& cell, const Color& color);
  void setListingIds(std::vector<int32_t> ids) { listingIds_ = std::move(ids); }

  const Values values_;
  FontsAndColors fontsAndColors_;

 private:
  void layoutBanner();

  ListingNameResolver resolver_;
  LocationViewCapture capturedView_;
  std::shared_ptr<ListingDB> currentDb_;
  std::vector<int32_t> listingIds_;
  bool viewJustLoaded_ = false;

  std::shared_ptr<AdClientBannerView> topBannerAd_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<TableView> tableView_;
  std::shared_ptr<Button> menuButton_;
};

}  // namespace kestrova
