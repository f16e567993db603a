#pragma once

#include "ads/AdClientBannerViewDelegate.h"
#include "browse/FavoritesDatabase.h"
#include "browse/RecentDatabase.h"
#include "detail/DetailDisplayTexts.h"
#include "detail/DetailRowList.h"
#include "detail/DetailViewData.h"
#include "detail/GeocodeAddressDelegate.h"
#include "detail/UnregisteredActionGate.h"
#include "feed/LumoPagesControllerDelegate.h"
#include "platform/services/NewContactViewController.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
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
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

class AdClientBannerView;
class LumoPagesController;
class LumoPagesInfo;
class LumoPagesSectionInfo;
class RecordClass;
class ShareListing;
class SwipeGestureRecognizer;
class TrackerDatabase;

// The screen that shows one listing at a time as a table of typed rows
// (phones, address, web site, feed items, categories, links, the map), with
// paging through the listings of its adapter. The record comes from the
// adapter, or from a server fetch when no installed location holds it.
// Each record shown is stored as "Viewed" in recents, and each newly shown
// position as a "view" in the tracker store (not for residential listings).
// Its rows and footer act on the listing: calls, messages, mail, the web
// site and the map; favourites, sharing, export to the contacts store and
// corrections; linked listings, categories and feed items. Actions on an
// unregistered listing pass a gate: refused, allowed, or allowed after a
// three-second log-in overlay. The overlay's action is the listing's shown
// when it was asked for; it runs when the overlay ends, also after the
// person has paged or left (its timer keeps the screen until then), and
// nothing more is accepted while the overlay shows.
//
// A listing without its record is fetched on each appearance; that it could
// not be fetched is told once for its position, and the alert's OK takes an
// empty screen with no other listing off its stack.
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
                             public AlertControllerDelegate,
                             public NewContactViewControllerDelegate,
                             public LinkForwardingScreen {
 public:
  static constexpr const char* kScreenName = "Detail";
  static constexpr double kMapSnapshotMeters = 500;
  static constexpr int32_t kSimilarBusinessClass = 1;
  static constexpr int32_t kLinkClass = 0;
  // The tag of the "Database Update Required" alert.
  static constexpr int kDatabaseUpdateAlertTag = 1;
  // The tag of the alert that a listing could not be fetched.
  static constexpr int kCouldNotLoadAlertTag = 2;
  static constexpr double kOverlaySeconds = 3.0;
  // The star's name out of and in the favourites.
  static constexpr const char* kFavoriteLabel = "Favorite";
  static constexpr const char* kFavoritedLabel = "Favorited";
  static constexpr const char* kCouldNotLoadTitle = "Listing Not Available";
  static constexpr const char* kCouldNotLoadMessage = "The listing could not be loaded. Please try again later.";

  // What runs when the log-in overlay ends.
  enum class PendingAction { None = -1, OpenURL = 0, ShowMap = 1, Share = 2, Export = 3 };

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
  // Walks the feed's sections for the items that name the shown listing.
  void setLumoPagesLinks();
  void addTracking(const std::string& action);
  // Pages: segment 1 the next listing, segment 0 the previous one. A swipe
  // pages as the segments do: left to the next listing, right to the previous.
  void recordNavigateAction(int segment);

  // Contact actions, each on the shown listing: the phone of kind 2 (main)
  // or 3 (alternate); other kinds do nothing after tracking.
  void dialPhoneOfType(int64_t kind);
  void sendTextOfType(int64_t kind);
  void sendWhatsAppOfType(int64_t kind);
  void mapAddress();
  void sendEmail();
  void visitWebsite();
  // The gate of the URL actions; `liveTrackingAction` is posted at once when
  // the action is allowed.
  void launchURL(const std::string& url, const std::string& actionType,
                 const std::optional<std::string>& liveTrackingAction);
  // Shows the overlay and starts its timer, which holds the screen until it
  // fires: the pending action then runs whether or not the screen is still shown.
  void displayUnregisteredSplashScreen(const std::string& message);
  void timerFired();
  void sendLiveTrackingToServer(const std::optional<std::string>& action);

  // Rows that lead elsewhere.
  void displaySimilarBusinessListing(size_t indexInGroup);
  void displayLinkListing(int32_t listingDbId);
  void categoryRowTapped(size_t indexInGroup);
  void launchYellowPagesWithCategory(size_t categoryIndex);
  void feedItemRowTapped(size_t indexInGroup);

  // The footer's buttons.
  void setFavorites();
  void buttonShareContact();
  void buttonExportAction();
  void callExportContactWithPrompt();
  void exportContactWithPrompt();
  bool createPersonRecord();
  // The same for a contact made earlier, from the listing shown then.
  void callExportContactWithPrompt(const ContactPerson& person);
  void exportContactWithPrompt(const ContactPerson& person);
  bool createPersonRecord(const ContactPerson& person);
  void contactPermissionAlert();
  void buttonCorrectionAction();
  // The contact the export makes of the shown listing.
  ContactPerson personForExport() const;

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
  const std::shared_ptr<Button>& exportContactButton() const { return exportContactButton_; }
  const std::shared_ptr<Button>& shareContactButton() const { return shareContactButton_; }
  const std::shared_ptr<Button>& correctionButton() const { return correctionButton_; }
  const std::shared_ptr<View>& footerView() const { return footerView_; }
  // The log-in overlay while it shows, and what runs when it ends.
  const std::shared_ptr<View>& overlay() const { return overlay_; }
  PendingAction splashScreenTag() const { return splashScreenTag_; }
  const std::string& launchURLStringAfterSplashScreen() const { return launchURLStringAfterSplashScreen_; }
  const std::shared_ptr<ShareListing>& shareListing() const { return shareListing_; }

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
  bool rowResponds(TableView& table, IndexPath indexPath) override;
  bool rowOpensSomething(TableView& table, IndexPath indexPath) override;

  // Reports.
  void listingDownloadDone(const ListingDownloadResult& result) override;
  void geocodeRequestDone(const Done& answer) override;
  void geocodeRequestFailed(const Failed& answer) override {}
  void lumoPagesFileRead(const std::optional<std::string>& sectionName) override;
  void bannerClicked(const std::string& advertId) override;

  // Links and the menu button.
  bool viewListingForBanner(int32_t listingId) override;
  void revealSideMenu() override;

  // Alerts and the new-contact screen.
  void alertDidDismissWithButtonIndex(AlertController& alert, int index) override;
  void newContactDidComplete(NewContactViewController& screen, const std::optional<ContactPerson>& person) override;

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
  void walkFeedSections();
  // Looks up the shown listing's items in the section; false while its read
  // is awaited.
  bool lookUpFeedSection(const std::string& sectionName);
  // The items looked up so far, section by section in the header's order.
  void collectFeedLinks();
  void addLinkRow(int32_t linkTypeId, const std::string& name, int32_t listingDbId,
                  std::vector<std::pair<int32_t, LinkRows>>& groups) const;
  void getCoordinatesAndSetMapImage(const RecordClass& record);
  void setMapImage(int32_t listingId);
  void mapSnapshotArrived(int32_t listingId, const struct MapSnapshot& snapshot);
  void configureCell(TableViewCell& cell, int32_t code, size_t row);
  void configurePhoneButtons(TableViewCell& cell, int32_t code);
  void addAccessoryButton(TableViewCell& cell, const char* image, const char* label,
                          void (DetailViewController::*action)());
  // The left inset of the header's name and of the map image.
  static constexpr float kDefaultInset = 15;
  float iconSize() const { return static_cast<float>(rowHeight_ + rowHeight_ / 3 - 2); }
  // The row buttons: the phone kind is the button's tag; a button with any
  // other tag names no phone and does nothing, not even record the action.
  void dialPhone(int32_t kind) {
    if (isPhoneKind(kind)) dialPhoneOfType(kind);
  }
  void sendText(int32_t kind) {
    if (isPhoneKind(kind)) sendTextOfType(kind);
  }
  void sendWhatsApp(int32_t kind) {
    if (isPhoneKind(kind)) sendWhatsAppOfType(kind);
  }
  static bool isPhoneKind(int64_t kind);
  using AnalyticsEvent = void (*)(const std::string& listingId, const std::string& listingName,
                                  const std::string& listingStatus);
  void callOrText(int64_t kind, const char* trackerAction, AnalyticsEvent event, const char* scheme,
                  const char* actionType, const char* liveTrackingAction);
  // The display text of the phone of a kind; none for another kind.
  const std::string* phoneOfKind(int64_t kind) const;
  // "Unregistered" for an unregistered listing, else empty: the analytics status.
  std::string listingStatus() const;
  std::string listingIdText() const;
  // An action on the listing shown when it was made, run on the screen.
  using ListingAction = std::function<void(DetailViewController&)>;
  // Runs the action now, holds it behind the overlay or refuses it, as the
  // gate says; the outcome tells which.
  UnregisteredActionGate::Outcome gateAction(const char* wording, PendingAction pending, const std::string& url,
                                             ListingAction action);
  ListingAction mapScreenAction() const;
  ListingAction shareAction() const;
  ListingAction exportAction() const;
  // The overlay goes and the pending action is cleared.
  void endOverlay();
  void presentAlert(const std::shared_ptr<AlertController>& alert);
  void pushScreen(const std::shared_ptr<ViewController>& screen);
  void listingCouldNotBeLoaded();
  // After that alert: a screen with no other listing to page to leaves its
  // stack, wherever it stands there.
  void leaveWithoutListing();
  // The footer shows only with a listing to act on.
  void showFooter();
  // The swipes that press the Previous and Next segments, taken by the
  // screen only while their segment can be pressed.
  void attachPagingSwipes();
  void enablePagingSwipes();

  std::shared_ptr<DetailViewData> detailViewData_;
  std::shared_ptr<RecordClass> currentRecord_;
  int64_t currentRecordIndex_ = -1;
  // The positions whose failed fetch has been told: a later failure is only logged.
  std::set<int64_t> toldPositions_;
  // The fetch failed while the screen was out of sight: told when it shows.
  bool couldNotLoadUntold_ = false;
  std::optional<DetailDbInfo> dbInfo_;
  std::shared_ptr<RecordClass> downloadedRecord_;
  std::optional<DetailDbInfo> downloadedDbInfo_;
  bool registeredListing_ = true;
  bool listingIsInFavorites_ = false;
  bool isLoggedIn_ = false;
  bool unregisteredPhoneNumbersDisplayedOnlyIfLoggedIn_ = false;
  bool unregisteredDialingEnabledOnlyIfLoggedIn_ = false;
  bool viewJustLoaded_ = false;
  PendingAction splashScreenTag_ = PendingAction::None;
  std::string launchURLStringAfterSplashScreen_;
  // What runs when the overlay ends; none while no overlay is pending.
  ListingAction actionAfterSplashScreen_;
  std::shared_ptr<View> overlay_;
  std::shared_ptr<ShareListing> shareListing_;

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
  // 0 while the walk waits for a section's file, -1 once every section is in.
  int64_t currentLumoPagesSectionNum_ = -1;
  // The shown listing's items of each section looked up so far, by section name.
  std::map<std::string, std::vector<std::shared_ptr<LumoPagesInfo>>> lumoPagesLinksBySection_;
  // The sections whose reads the walk waits for.
  std::set<std::string> lumoPagesLinksAwaited_;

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
  std::shared_ptr<SwipeGestureRecognizer> previousSwipe_;
  std::shared_ptr<SwipeGestureRecognizer> nextSwipe_;
  std::shared_ptr<Label> nameLabel_;
  std::shared_ptr<AdClientBannerView> topBannerAd_;
  std::shared_ptr<AdClientBannerView> bottomBannerAd_;
  std::shared_ptr<ActivityIndicator> activityIndicator_;
};

}  // namespace kestrova
