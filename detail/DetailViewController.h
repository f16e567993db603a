#pragma once

#include "ads/AdClientBannerViewDelegate.h"
#include "browse/FavoritesDatabase.h"
#include "browse/RecentDatabase.h"
#include "detail/DetailDisplayTexts.h"
#include "detail/DetailRowList.h"
#include "detail/DetailViewData.h"
#include "detail/GeocodeAddressDelegate.h"
#include "feed/LumoPagesControllerDelegate.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class AdClientBannerView;
class LumoPagesController;
class LumoPagesInfo;
class LumoPagesSectionInfo;
class RecordClass;
class TrackerDatabase;

// The screen that shows one listing at a time as a table of typed rows
// (phones, address, web site, feed items, categories, links, the map), with
// paging through the listings of its adapter. The record comes from the
// adapter, or from a server fetch when no installed location holds it.
// Each record shown is stored as "Viewed" in recents, and each newly shown
// position as a "view" in the tracker store (not for residential listings).
//
// The adapter, the banners and the feed controller report back to the
// screen; they hold it weakly (the screen holds them). Main thread only.
//
// The member definitions are spread by concern: DetailViewController.cpp
// (life cycle, the record, the map, banners), ...Rows.cpp (rows and cells),
// ...ContactActions.cpp (calls, messages, mail, web, tracking),
// ...Links.cpp (linked listings and feed items) and ...Footer.cpp (the
// footer's buttons and paging).
class DetailViewController : public ViewController,
                             public TableViewDataSource,
                             public TableViewDelegate,
                             public DetailViewDataDelegate,
                             public GeocodeAddressDelegate,
                             public LumoPagesControllerDelegate,
                             public AdClientBannerViewDelegate,
                             public LinkForwardingScreen {
 public:
  static constexpr const char* kScreenName = "Detail";
  static constexpr double kMapSnapshotMeters = 500;
  static constexpr int32_t kSimilarBusinessClass = 1;
  static constexpr int32_t kLinkClass = 0;

  // The rows of linked listings of one class (similar businesses or links):
  // type text on a group's first row, empty on its others.
  struct LinkRows {
    std::vector<std::string> typeDescs;
    std::vector<std::string> names;
    std::vector<int32_t> listingDbIds;
    size_t size() const { return names.size(); }
  };

  explicit DetailViewController(std::shared_ptr<DetailViewData> adapter);
  ~DetailViewController() override;

  // Brings the texts up to the adapter's position (a new position is tracked;
  // `force` rebuilds the same one without tracking) and redraws the rows.
  void drawRecord(bool force);
  // Reads the record at the position (or starts its fetch) and rebuilds the texts.
  void refreshRecordValues(int64_t position, bool track);
  void addTracking(const std::string& action);
  // Pages: segment 1 the next listing, segment 0 the previous one.
  void recordNavigateAction(int segment);

  // State a person sees or a test checks.
  const std::shared_ptr<DetailViewData>& detailViewData() const { return detailViewData_; }
  const std::shared_ptr<RecordClass>& currentRecord() const { return currentRecord_; }
  int64_t currentRecordIndex() const { return currentRecordIndex_; }
  const std::optional<DetailDbInfo>& dbInfo() const { return dbInfo_; }
  const DetailDisplayTexts& texts() const { return texts_; }
  const DetailRowList& rows() const { return rows_; }
  const std::vector<int32_t>& tableDataCodes() const { return rows_.codes; }
  double latitude() const { return latitude_; }
  double longitude() const { return longitude_; }
  const std::optional<Image>& mapImage() const { return mapImage_; }
  float mapImageWidth() const { return mapImageWidth_; }
  float mapImageHeight() const { return mapImageHeight_; }
  bool isLoggedIn() const { return isLoggedIn_; }
  bool registeredListing() const { return registeredListing_; }
  bool listingIsInFavorites() const { return listingIsInFavorites_; }
  const LinkRows& similarBusinesses() const { return similarBusinesses_; }
  const LinkRows& links() const { return links_; }
  const std::vector<std::shared_ptr<LumoPagesInfo>>& lumoPagesLinksInfo() const { return lumoPagesLinksInfo_; }
  // The address of a feed item's picture for a row of `rowHeight` points; none without a picture.
  std::optional<std::string> feedItemImageURL(const LumoPagesInfo& info, float rowHeight) const;
  // The category text of a category row.
  std::string categoryName(size_t indexInGroup) const;
  float heightForRowCode(size_t row, float contentWidth, float frameWidth) const;

  const std::shared_ptr<TableView>& detailsTableView() const { return detailsTableView_; }
  const std::shared_ptr<Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<SegmentedControl>& segmentedControls() const { return segmentedControls_; }
  const std::shared_ptr<ActivityIndicator>& activityIndicator() const { return activityIndicator_; }
  const std::shared_ptr<AdClientBannerView>& topBannerAd() const { return topBannerAd_; }
  const std::shared_ptr<AdClientBannerView>& bottomBannerAd() const { return bottomBannerAd_; }
  const std::shared_ptr<Button>& favoritesButton() const { return favoritesButton_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void viewWillDisappear(bool animated) override;

  // Table.
  int numberOfRows(TableView& table, int section) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;

  // Reports.
  void listingDownloadDone(const ListingDownloadResult& result) override;
  void geocodeRequestDone(const Done& answer) override;
  void geocodeRequestFailed(const Failed& answer) override {}
  void lumoPagesFileRead(const std::optional<std::string>& sectionName) override;
  void bannerClicked(const std::string& advertId) override;

  // Links and the menu button.
  bool viewListingForBanner(int32_t listingId) override;
  void revealSideMenu() override;

 private:
  void buildLayout();
  void styleViews();
  void layoutBanners();
  void bindBanners(const std::shared_ptr<AdClient>& adClient);
  void showNextBanners();
  const DetailDbInfo* dbInfoPointer() const { return dbInfo_ ? &*dbInfo_ : nullptr; }
  void clearDisplay();
  bool takeRecord();
  bool takeDownloadedRecord();
  bool downloadedRecordFits() const;
  void startFetch();
  void fillTexts();
  void recordVisit();
  // The star of the favourites button for listingIsInFavorites.
  void setFavoritesImage();
  void refreshLinkValues();
  void addLinkRow(int32_t linkTypeId, const std::string& name, int32_t listingDbId,
                  std::vector<std::pair<int32_t, LinkRows>>& groups) const;
  void setLumoPagesLinks();
  void getCoordinatesAndSetMapImage(const RecordClass& record);
  void setMapImage(int32_t listingId);
  void mapSnapshotArrived(int32_t listingId, const struct MapSnapshot& snapshot);
  void configureCell(TableViewCell& cell, int32_t code, size_t row);
  void configurePhoneButtons(TableViewCell& cell, int32_t code);
  void addAccessoryButton(TableViewCell& cell, const char* image, void (DetailViewController::*action)());
  // The left inset of the header's name and of the map image.
  static constexpr float kDefaultInset = 15;
  float iconSize() const { return static_cast<float>(rowHeight_ + rowHeight_ / 3 - 2); }
  // Contact actions come with the contact-actions work; the row buttons call these.
  void dialPhone(int32_t kind) {}
  void sendText(int32_t kind) {}
  void sendWhatsApp(int32_t kind) {}
  void mapAddress() {}
  void sendEmail() {}
  void visitWebsite() {}

  std::shared_ptr<DetailViewData> detailViewData_;
  std::shared_ptr<RecordClass> currentRecord_;
  int64_t currentRecordIndex_ = -1;
  std::optional<DetailDbInfo> dbInfo_;
  std::shared_ptr<RecordClass> downloadedRecord_;
  std::optional<DetailDbInfo> downloadedDbInfo_;
  bool registeredListing_ = true;
  bool listingIsInFavorites_ = false;
  bool isLoggedIn_ = false;
  bool unregisteredPhoneNumbersDisplayedOnlyIfLoggedIn_ = false;
  bool unregisteredDialingEnabledOnlyIfLoggedIn_ = false;
  bool viewJustLoaded_ = false;

  DetailDisplayTexts texts_;
  DetailRowList rows_;
  double latitude_ = 0;
  double longitude_ = 0;
  std::optional<Image> mapImage_;
  LinkRows similarBusinesses_;
  LinkRows links_;
  std::vector<std::shared_ptr<LumoPagesInfo>> lumoPagesLinksInfo_;
  std::vector<std::shared_ptr<LumoPagesSectionInfo>> lumoPagesLinksSectionInfo_;
  std::shared_ptr<LumoPagesController> lumoPagesController_;
  int64_t currentLumoPagesSectionNum_ = -1;

  FontsAndColors fontsAndColors_{true};
  Font rowInfoFont_;
  Font rowSubtitleFont_;
  Font memoFont_;
  double rowHeight_ = 23;
  float mapImageWidth_ = 290;
  float mapImageHeight_ = 180;
  float mapImageTopPadding_ = 5;
  SafeAreaLayout safeArea_;
  std::shared_ptr<TrackerDatabase> sharedTracker_;
  FavoritesDatabase favoritesDatabase_;
  RecentDatabase recentDatabase_;

  std::shared_ptr<View> detailSubView_;
  std::shared_ptr<TableView> detailsTableView_;
  std::shared_ptr<View> myHeaderView_;
  std::shared_ptr<View> footerView_;
  std::shared_ptr<Button> exportContactButton_;
  std::shared_ptr<Button> shareContactButton_;
  std::shared_ptr<Button> correctionButton_;
  std::shared_ptr<Button> favoritesButton_;
  std::shared_ptr<Button> menuButton_;
  std::shared_ptr<SegmentedControl> segmentedControls_;
  std::shared_ptr<Label> nameLabel_;
  std::shared_ptr<AdClientBannerView> topBannerAd_;
  std::shared_ptr<AdClientBannerView> bottomBannerAd_;
  std::shared_ptr<ActivityIndicator> activityIndicator_;
};

}  // namespace kestrova
