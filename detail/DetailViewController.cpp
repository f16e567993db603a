#include "detail/DetailViewController.h"

#include "ads/AdClientBannerView.h"
#include "ads/FirebaseAnalyticsTracker.h"
#include "ads/TrackerDatabase.h"
#include "detail/DbDetailViewData.h"
#include "detail/GeocodeAddress.h"
#include "engine/AdClient.h"
#include "engine/ListingDB.h"
#include "engine/LocationView.h"
#include "engine/RecordClass.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesInfo.h"
#include "feed/LumoPagesSectionInfo.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/services/MapSnapshotter.h"
#include "platform/services/StoreReview.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TextMeasurer.h"
#include "shell/AppSettings.h"
#include "shell/MenuButton.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

constexpr int32_t kSectionNameProperty = 1;
constexpr int32_t kUnregisteredCategory = 14;
constexpr int32_t kResidentialCategory = 3;
constexpr int32_t kClassifiedsSection = 2;
constexpr int kMemoViewTag = 1;
constexpr int kMapImageTag = 1;
constexpr float kHeaderHeight = 36;
constexpr float kFooterHeight = 44;
constexpr float kFavoritesWidth = 44;
constexpr float kDefaultInset = 15;
constexpr float kBannerHeight = 50;
// The pin drawn over a map snapshot, and where its point sits.
constexpr Size kPinSize{32, 39};
constexpr Point kPinCentreOffset{8, -16};

const char* reuseIdentifier(int32_t code) {
  switch (code) {
    case DetailRowList::kSimilarBusiness: return "similarBusinesses";
    case DetailRowList::kMainPhone:
    case DetailRowList::kAlternatePhone: return "phone";
    case DetailRowList::kAddress: return "fullAddress";
    case DetailRowList::kNeighborhood: return "neighborhood";
    case DetailRowList::kEmail: return "email";
    case DetailRowList::kWebsite: return "web";
    case DetailRowList::kFeedItem: return "lumoPagesLink";
    case DetailRowList::kSpouse: return "spouse";
    case DetailRowList::kCompany: return "company";
    case DetailRowList::kMemo: return "memo";
    case DetailRowList::kCategory: return "categories";
    case DetailRowList::kLink: return "links";
    case DetailRowList::kMap: return "map";
    case DetailRowList::kSpacer: return "separator";
    default: return "std";
  }
}

TableViewCell::Style cellStyle(int32_t code) {
  switch (code) {
    case DetailRowList::kAddress:
    case DetailRowList::kEmail:
    case DetailRowList::kWebsite:
    case DetailRowList::kFeedItem:
    case DetailRowList::kMemo:
    case DetailRowList::kMap:
    case DetailRowList::kSpacer: return TableViewCell::Style::Default;
    default: return TableViewCell::Style::Subtitle;
  }
}

float measuredHeight(const std::string& text, const Font& font, float width) {
  return std::ceil(TextMeasurer::size(text, font, std::max(1.0f, width)).height);
}

// base x 1.75 as the screen computes it.
float sevenQuarters(float base) { return base + base * 0.25f * 3; }

std::string orNull(const std::optional<std::string>& text) { return text.value_or("(null)"); }

}  // namespace

DetailViewController::DetailViewController(std::shared_ptr<DetailViewData> adapter)
    : ViewController("DetailViewController"),
      LinkForwardingScreen(kScreenName),
      detailViewData_(std::move(adapter)),
      lumoPagesController_(LumoPagesController::create()),
      sharedTracker_(TrackerDatabase::sharedTracker()) {}

DetailViewController::~DetailViewController() = default;

// The layout resource: banners at the top and bottom, between them the
// coloured header with the name, the rows and the footer's buttons.
void DetailViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  topBannerAd_ = AdClientBannerView::make(Rect(0, 0, screen.width, kBannerHeight));
  bottomBannerAd_ = AdClientBannerView::make(Rect(0, screen.height - kBannerHeight, screen.width, kBannerHeight));
  const float subHeight = screen.height - 2 * kBannerHeight;
  detailSubView_ = std::make_shared<View>(Rect(0, kBannerHeight, screen.width, subHeight));
  myHeaderView_ = std::make_shared<View>(Rect(0, 0, screen.width, kHeaderHeight));
  nameLabel_ = std::make_shared<Label>(Rect(0, 0, screen.width, kHeaderHeight));
  myHeaderView_->addSubview(nameLabel_);
  detailsTableView_ = std::make_shared<TableView>(
      Rect(0, kHeaderHeight, screen.width, subHeight - kHeaderHeight - kFooterHeight));
  footerView_ = std::make_shared<View>(Rect(0, subHeight - kFooterHeight, screen.width, kFooterHeight));
  exportContactButton_ = Button::make(Button::Type::System, Rect(0, 0, 80, kFooterHeight));
  exportContactButton_->setTitle("Export");
  shareContactButton_ = Button::make(Button::Type::System, Rect(80, 0, 80, kFooterHeight));
  shareContactButton_->setTitle("Share");
  correctionButton_ = Button::make(Button::Type::System, Rect(160, 0, 80, kFooterHeight));
  correctionButton_->setTitle("Correction");
  favoritesButton_ = Button::make(Button::Type::Custom,
                                  Rect(screen.width - kFavoritesWidth, 0, kFavoritesWidth, kFooterHeight));
  favoritesButton_->setAccessibilityLabel("Favorite");
  menuButton_ = MenuButton::make(Rect(screen.width - 2 * kFavoritesWidth, 0, 32, 32));
  for (const auto& button : {exportContactButton_, shareContactButton_, correctionButton_, menuButton_,
                             favoritesButton_}) {
    footerView_->addSubview(button);
  }
  detailSubView_->addSubview(myHeaderView_);
  detailSubView_->addSubview(detailsTableView_);
  detailSubView_->addSubview(footerView_);
  view()->addSubview(topBannerAd_);
  view()->addSubview(detailSubView_);
  view()->addSubview(bottomBannerAd_);
  segmentedControls_ = std::make_shared<SegmentedControl>(std::vector<std::string>{"Previous", "Next"},
                                                          Rect(0, 0, 120, 30));
  segmentedControls_->setMomentary(true);
}

void DetailViewController::viewDidLoad() {
  setTitle("Detail");
  auto self = std::static_pointer_cast<DetailViewController>(shared_from_this());
  if (detailViewData_) detailViewData_->setDelegate(self);
  topBannerAd_->setDelegate(self);
  bottomBannerAd_->setDelegate(self);
  styleViews();
  navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(segmentedControls_));
  std::weak_ptr<DetailViewController> weak = self;
  segmentedControls_->addTarget(Control::Event::ValueChanged, [weak](Control& control) {
    if (auto screen = weak.lock()) {
      screen->recordNavigateAction(static_cast<SegmentedControl&>(control).selectedSegmentIndex());
    }
  });
  menuButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto screen = weak.lock()) screen->revealSideMenu();
  });
  detailsTableView_->setSeparatorStyle(TableView::SeparatorStyle::None);
  detailsTableView_->setDataSource(sharedAs<TableViewDataSource>());
  detailsTableView_->setDelegate(sharedAs<TableViewDelegate>());
  activityIndicator_ = std::make_shared<ActivityIndicator>(Rect(0, 0, 40, 40));
  const Point centre = view()->center();
  activityIndicator_->setFrame(Rect(centre.x - 20, centre.y - 20, 40, 40));
  view()->addSubview(activityIndicator_);
  lumoPagesController_->setDelegate(self);
}

void DetailViewController::styleViews() {
  const bool pad = Application::shared().isPad();
  rowInfoFont_ = FontsAndColors::font(fontsAndColors_.fontName(), pad ? 32 : 16);
  rowSubtitleFont_ = FontsAndColors::font(fontsAndColors_.fontName(), pad ? 28 : 14);
  memoFont_ = FontsAndColors::font(fontsAndColors_.fontName(), pad ? 30 : 15);
  rowHeight_ = pad ? 46 : 23;
  mapImageTopPadding_ = pad ? 10 : 5;
  myHeaderView_->setBackgroundColor(fontsAndColors_.mediumBlueColor());
  footerView_->setBackgroundColor(fontsAndColors_.mediumBlueColor());
  if (pad) {
    const Rect header = myHeaderView_->frame();
    myHeaderView_->setFrame(Rect(header.minX(), header.minY(), header.width(), header.height() * 2));
    MenuButton::enlargeForPad(*menuButton_, 0, 0);
  }
  nameLabel_->setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), pad ? 40 : 20));
  nameLabel_->setTextColor(Color::white());
  nameLabel_->setAlignment(Label::Alignment::Left);
  const Rect header = myHeaderView_->frame();
  nameLabel_->setFrame(Rect(kDefaultInset - 5, 0, header.width() - 2 * (kDefaultInset - 5), header.height()));
  for (const auto& button : {exportContactButton_, shareContactButton_, correctionButton_}) {
    button->setTitleFont(rowInfoFont_);
    button->setTitleColor(fontsAndColors_.mediumBlueColor());
  }
  setFavoritesImage();
}

void DetailViewController::viewWillAppear(bool) {
  FirebaseAnalyticsTracker::updateUserProperty(kSectionNameProperty, "Quillary");
  if (auto db = std::dynamic_pointer_cast<DbDetailViewData>(detailViewData_)) db->refreshDbAndFilters();
  bindBanners(detailViewData_ ? detailViewData_->getDbAdClient(dbInfoPointer()) : nullptr);
  isLoggedIn_ = AppSettings().isLoggedIn();
  if (detailViewData_) {
    const DetailDbInfo* info = dbInfoPointer();
    unregisteredPhoneNumbersDisplayedOnlyIfLoggedIn_ = !detailViewData_->getDbUnregisteredNumberVisible(false, info) &&
                                                       detailViewData_->getDbUnregisteredNumberVisible(true, info);
    unregisteredDialingEnabledOnlyIfLoggedIn_ = !detailViewData_->getDbUnregisteredNumberDialable(false, info) &&
                                                detailViewData_->getDbUnregisteredNumberDialable(true, info);
  }
  rows_ = DetailRowList();
  viewJustLoaded_ = true;
  drawRecord(false);
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
}

void DetailViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, "DetailViewController");
  if (viewJustLoaded_) {
    topBannerAd_->refreshCurrentBanner();
    bottomBannerAd_->refreshCurrentBanner();
    viewJustLoaded_ = false;
  }
  if (Device::current().model != "iPhone Simulator") StoreReview::requestReview();
}

void DetailViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  layoutBanners();
  const Rect sub = detailSubView_->frame();
  const float top = topBannerAd_->frame().maxY();
  const float bottom = bottomBannerAd_->frame().minY();
  detailSubView_->setFrame(Rect(sub.minX(), top, sub.width(), std::max(0.0f, bottom - top)));
  const Rect subFrame = detailSubView_->frame();
  const float header = myHeaderView_->frame().height();
  myHeaderView_->setFrame(Rect(0, 0, subFrame.width(), header));
  footerView_->setFrame(Rect(0, std::max(header, subFrame.height() - kFooterHeight), subFrame.width(), kFooterHeight));
  detailsTableView_->setFrame(
      Rect(0, header, subFrame.width(), std::max(0.0f, subFrame.height() - header - kFooterHeight)));
  const float unit = (footerView_->frame().width() - favoritesButton_->frame().width() - 5) / 3;
  const auto place = [](Button& button, float x, float width) {
    const Rect f = button.frame();
    button.setFrame(Rect(x, f.minY(), width, f.height()));
  };
  place(*exportContactButton_, 0, unit - 14);
  place(*shareContactButton_, exportContactButton_->frame().maxX(), unit + 12);
  place(*correctionButton_, shareContactButton_->frame().maxX(), unit + 2);
  if (Application::shared().isPad()) {
    mapImageWidth_ = view()->frame().width() - 16;
    mapImageHeight_ = mapImageWidth_ / 3 * 2;
  }
}

void DetailViewController::layoutBanners() {
  const float width = view()->frame().width();
  const auto suggested = AdClient::getSuggestedBannerAdSize(width);
  const float ratio = static_cast<float>(suggested.height) / static_cast<float>(suggested.width);
  const Rect top = topBannerAd_->frame();
  if (top.height() != top.width() * ratio) topBannerAd_->setFrame(Rect(top.minX(), top.minY(), top.width(), top.width() * ratio));
  const Rect bottom = bottomBannerAd_->frame();
  const float height = bottom.width() * ratio;
  float y = bottom.maxY() - height;
  if (SafeAreaLayout::bottomInsetToClear() > 0) y = view()->frame().height() - SafeAreaLayout::bottomInsetToClear() - height;
  bottomBannerAd_->setFrame(Rect(bottom.minX(), y, bottom.width(), height));
}

void DetailViewController::viewWillDisappear(bool) {
  if (dbInfo_ && detailViewData_ && detailViewData_->currentDb()) detailViewData_->currentDb()->refreshBanners();
}

void DetailViewController::bindBanners(const std::shared_ptr<AdClient>& adClient) {
  if (!topBannerAd_) return;
  topBannerAd_->initBannerValues(adClient, {bottomBannerAd_});
  bottomBannerAd_->initBannerValues(adClient, {topBannerAd_});
}

void DetailViewController::showNextBanners() {
  if (!topBannerAd_) return;
  const int64_t id = currentRecord_ ? currentRecord_->listingDbId() : -1;
  topBannerAd_->showNext(id);
  bottomBannerAd_->showNext(id);
}

// --- The record ---

void DetailViewController::drawRecord(bool force) {
  if (!detailViewData_) return;
  const int64_t position = detailViewData_->currentIndex();
  if (position != currentRecordIndex_ || force) refreshRecordValues(position, position != currentRecordIndex_);
  rows_ = DetailRowList::build(texts_, currentRecord_.get(), similarBusinesses_.size(), lumoPagesLinksInfo_.size(),
                               links_.size());
  if (!isViewLoaded()) return;
  nameLabel_->setText(DetailDisplayTexts::upperCased(texts_.fullName));
  segmentedControls_->setSegmentEnabled(position != 0, 0);
  segmentedControls_->setSegmentEnabled(position + 1 != detailViewData_->numListingIds(), 1);
  showNextBanners();
  detailsTableView_->reloadData();
}

void DetailViewController::clearDisplay() {
  texts_ = DetailDisplayTexts();
  latitude_ = 0;
  longitude_ = 0;
  mapImage_.reset();
  lumoPagesLinksInfo_.clear();
  lumoPagesLinksSectionInfo_.clear();
  similarBusinesses_ = LinkRows();
  links_ = LinkRows();
  currentRecordIndex_ = -1;
}

void DetailViewController::refreshRecordValues(int64_t position, bool track) {
  clearDisplay();
  currentRecord_ = detailViewData_->getCurrentRecord();
  if (currentRecord_) {
    takeRecord();
  } else if (!takeDownloadedRecord()) {
    startFetch();
    return;
  }
  if (activityIndicator_) activityIndicator_->stopAnimating();
  currentRecordIndex_ = position;
  registeredListing_ = currentRecord_->category() != kUnregisteredCategory;
  recordVisit();
  fillTexts();
  if (!texts_.fullAddress.empty()) getCoordinatesAndSetMapImage(*currentRecord_);
  setLumoPagesLinks();
  if (currentRecord_->links()[0] != 0) refreshLinkValues();
  if (track) {
    addTracking("view");
    FirebaseAnalyticsTracker::logViewItemEvent(std::to_string(currentRecord_->listingDbId()),
                                               texts_.firebaseTrackingListingName);
  }
}

// A record from an installed location: a fetched listing's facts no longer apply.
bool DetailViewController::takeRecord() {
  if (detailViewData_->dbChanged() || dbInfo_) {
    if (dbInfo_ && detailViewData_->currentDb()) detailViewData_->currentDb()->refreshBanners();
    dbInfo_.reset();
    bindBanners(detailViewData_->getDbAdClient(nullptr));
    showNextBanners();
  }
  dbInfo_.reset();
  return true;
}

bool DetailViewController::downloadedRecordFits() const {
  if (!downloadedRecord_) return false;
  const int32_t id = detailViewData_->getCurrentListingDbId();
  if (downloadedRecord_->listingDbId() == id && id >= 0) return true;
  const auto code = detailViewData_->getCurrentListingCode();
  return id < 0 && code && !code->empty();
}

bool DetailViewController::takeDownloadedRecord() {
  if (!downloadedRecordFits()) return false;
  currentRecord_ = downloadedRecord_;
  dbInfo_ = downloadedDbInfo_;
  if (auto adClient = AdClient::sharedAdClient()) adClient->filterBannersToCategory("All", false);
  bindBanners(detailViewData_->getDbAdClient(dbInfoPointer()));
  showNextBanners();
  return true;
}

void DetailViewController::startFetch() {
  const int32_t id = detailViewData_->getCurrentListingDbId();
  std::optional<std::string> code;
  if (id < 0) {
    code = detailViewData_->getCurrentListingCode();
    if (!code || code->empty()) return;
  }
  downloadedRecord_.reset();
  downloadedDbInfo_.reset();
  if (activityIndicator_) activityIndicator_->startAnimating();
  detailViewData_->downloadListingInfoFromServer(id < 0 ? -1 : id, code);
}

void DetailViewController::fillTexts() {
  const RecordClass& record = *currentRecord_;
  const DetailDbInfo* info = dbInfoPointer();
  DetailDisplayTexts::Inputs inputs;
  inputs.registeredListing = registeredListing_;
  inputs.phonesVisible = registeredListing_ || detailViewData_->getDbUnregisteredNumberVisible(isLoggedIn_, info);
  // A fetched listing's numbers are not in the WhatsApp list of whatever location the adapter holds.
  const auto& db = detailViewData_->currentDb();
  for (int phone = 0; phone < 2; ++phone) {
    inputs.phoneWhatsApp[phone] = !info && db && db->getPhoneWhatsAppIndicator(record, phone);
  }
  inputs.loggedIn = isLoggedIn_;
  inputs.numbersOnlyIfLoggedIn = unregisteredPhoneNumbersDisplayedOnlyIfLoggedIn_;
  inputs.diallingOnlyIfLoggedIn = unregisteredDialingEnabledOnlyIfLoggedIn_;
  inputs.registrationPageBase =
      ServerConfiguration::shared()->address(ServerRole::ProductWebHost, ServerPort::Site).url("/register/yp/advert?LID=");
  texts_ = DetailDisplayTexts::make(record, inputs);
}

// Every refresh with a record, tracked or not, re-dates the listing's
// "Viewed" row in recents and reads its favourites star.
void DetailViewController::recordVisit() {
  const int32_t id = currentRecord_->listingDbId();
  listingIsInFavorites_ = favoritesDatabase_.checkIfListingIsInFavorites(id, FavoritesDatabase::kFavoritesGroup);
  setFavoritesImage();
  recentDatabase_.insertListingIntoRecent(id, RecentDatabase::kViewed, Clock::current());
}

void DetailViewController::setFavoritesImage() {
  if (!favoritesButton_) return;
  favoritesButton_->setImage(Image::named(listingIsInFavorites_ ? "star.png" : "star_grayscale.png", Size{24, 24}));
}

void DetailViewController::addTracking(const std::string& action) {
  if (!currentRecord_ || currentRecord_->category() == kResidentialCategory || !sharedTracker_) return;
  const DetailDbInfo* info = dbInfoPointer();
  const std::string key = fmt::format("{}|{}|{}|{}", orNull(detailViewData_->getDbName(info)),
                                      orNull(detailViewData_->getDbVersionString(info)),
                                      detailViewData_->getShownActualRecordNum(*currentRecord_, info),
                                      currentRecord_->listingDbId());
  const std::string phone = std::to_string(static_cast<int64_t>(currentRecord_->phoneNumbers()[0]));
  sharedTracker_->insertListingDataIntoDatabase(key, phone, currentRecord_->category(), action);
}

void DetailViewController::recordNavigateAction(int segment) {
  if (!detailViewData_) return;
  if (segment == 1) {
    detailViewData_->getNextRecord();
  } else if (segment == 0) {
    detailViewData_->getPrevRecord();
  } else {
    return;
  }
  if (detailViewData_->dbChanged()) bindBanners(detailViewData_->getDbAdClient(dbInfoPointer()));
  drawRecord(false);
}

void DetailViewController::listingDownloadDone(const ListingDownloadResult& result) {
  if (result.success && result.downloadedRecord && !currentRecord_) {
    const int32_t id = detailViewData_->getCurrentListingDbId();
    const auto code = detailViewData_->getCurrentListingCode();
    if ((id >= 0 && result.downloadedRecord->listingDbId() == id) || (id < 0 && code && !code->empty())) {
      downloadedRecord_ = result.downloadedRecord;
      downloadedDbInfo_ = result.downloadedDbInfo.value_or(DetailDbInfo());
      downloadedDbInfo_->adClient = AdClient::sharedAdClient();
      drawRecord(false);
    }
  } else if (!result.success && result.errorMessage) {
    Log::error("{}", *result.errorMessage);
  }
  if (activityIndicator_) activityIndicator_->stopAnimating();
}

// --- Links and feed items ---

void DetailViewController::addLinkRow(int32_t linkTypeId, const std::string& name, int32_t listingDbId,
                                      std::vector<std::pair<int32_t, LinkRows>>& groups) const {
  const auto& db = detailViewData_->currentDb();
  for (auto& [key, rows] : groups) {
    if (key == linkTypeId) {
      rows.names.push_back(name);
      rows.listingDbIds.push_back(listingDbId);
      return;
    }
  }
  const int32_t order = db->getLinkOrder(linkTypeId);
  const std::string text = db->getLinkType(linkTypeId).value_or("");
  auto after = [&](const std::pair<int32_t, LinkRows>& group) {
    const int32_t groupOrder = db->getLinkOrder(group.first);
    const std::string groupText = db->getLinkType(group.first).value_or("");
    return groupOrder < order || (groupOrder == order && groupText <= text);
  };
  auto at = groups.begin();
  while (at != groups.end() && after(*at)) ++at;
  LinkRows rows;
  rows.names.push_back(name);
  rows.listingDbIds.push_back(listingDbId);
  groups.insert(at, {linkTypeId, std::move(rows)});
}

// The linked listings are read under the location's whole view (first sort
// order, no filter): the view is reset once for all slots and, for an
// adapter over the open location's view, restored once after them.
void DetailViewController::refreshLinkValues() {
  const auto& db = detailViewData_->currentDb();
  if (!db || !currentRecord_) return;
  std::vector<std::pair<int32_t, LinkRows>> groups[2];
  bool viewReset = false;
  RecordClass linked;
  for (int slot = 0; slot < RecordClass::kSlots; ++slot) {
    const int32_t record = currentRecord_->links()[static_cast<size_t>(slot)];
    if (record == 0) break;
    const int32_t type = currentRecord_->linkTypes()[static_cast<size_t>(slot)];
    const auto linkClass = static_cast<uint32_t>(db->getLinkClassCode(type));
    if (linkClass > 1 || record < 0) continue;
    const int32_t indicator = db->getLinkDisplayIndicator(type);
    if (!viewReset) {
      db->setSortFilterOrder(0, LocationView::kNoFilter, 0);
      viewReset = true;
    }
    const int64_t position = db->getVirtualIndex(record);
    if (position < 0 || !db->getRecord(position, linked)) continue;
    std::string name;
    switch (indicator) {
      case 1: name = linked.getListingDisplayName(RecordClass::kPerson, 1, false, false, 0); break;
      case 2: name = linked.getListingDisplayName(RecordClass::kSpouse, 1, true, false, 0); break;
      case 3: name = linked.getListingDisplayName(RecordClass::kPersonAndSpouse, 1, true, false, 0); break;
      case 4: name = linked.getListingDisplayName(RecordClass::kCompany, 0, false, false, 0); break;
      default: name = linked.getListingDisplayName(RecordClass::kFullName, 1, true, false, 0); break;
    }
    addLinkRow(type, name, linked.listingDbId(), groups[linkClass]);
  }
  if (viewReset) {
    if (auto adapter = std::dynamic_pointer_cast<DbDetailViewData>(detailViewData_)) adapter->refreshDbAndFilters();
  }
  const auto flatten = [&db](const std::vector<std::pair<int32_t, LinkRows>>& from, LinkRows& into) {
    for (const auto& [key, rows] : from) {
      for (size_t i = 0; i < rows.size(); ++i) {
        into.typeDescs.push_back(i == 0 ? db->getLinkType(key).value_or("") : std::string());
        into.names.push_back(rows.names[i]);
        into.listingDbIds.push_back(rows.listingDbIds[i]);
      }
    }
  };
  flatten(groups[kLinkClass], links_);
  flatten(groups[kSimilarBusinessClass], similarBusinesses_);
}

void DetailViewController::setLumoPagesLinks() {
  lumoPagesLinksInfo_.clear();
  lumoPagesLinksSectionInfo_.clear();
  currentLumoPagesSectionNum_ = 0;
  const auto& sections = lumoPagesController_->getLumoPagesSections();
  if (sections.empty() || !sections.front()->sectionName) return;
  lumoPagesController_->setSection(*sections.front()->sectionName);
  lumoPagesController_->readLumoPagesJSONFile();
}

void DetailViewController::lumoPagesFileRead(const std::optional<std::string>& sectionName) {
  const auto& sections = lumoPagesController_->getLumoPagesSections();
  if (currentLumoPagesSectionNum_ < 0 || currentLumoPagesSectionNum_ >= static_cast<int64_t>(sections.size())) return;
  const auto& section = sections[static_cast<size_t>(currentLumoPagesSectionNum_)];
  if (!sectionName || section->sectionName != sectionName) return;
  if (currentRecord_) {
    lumoPagesController_->filterLumoPagesForLocation(std::nullopt);
    const auto items = lumoPagesController_->getLumoPagesInfoListForQuillaryListingDbId(currentRecord_->listingDbId());
    for (const auto& item : items) {
      lumoPagesLinksInfo_.push_back(item);
      lumoPagesLinksSectionInfo_.push_back(section);
    }
    if (!items.empty()) drawRecord(false);
  }
  if (currentLumoPagesSectionNum_ + 1 < static_cast<int64_t>(sections.size())) {
    ++currentLumoPagesSectionNum_;
    const auto& next = sections[static_cast<size_t>(currentLumoPagesSectionNum_)];
    if (next->sectionName) {
      lumoPagesController_->setSection(*next->sectionName);
      lumoPagesController_->readLumoPagesJSONFile();
    } else {
      currentLumoPagesSectionNum_ = -1;
    }
  } else {
    currentLumoPagesSectionNum_ = -1;
  }
}

std::optional<std::string> DetailViewController::feedItemImageURL(const LumoPagesInfo& info, float rowHeight) const {
  std::string name = info.imageNames.empty() ? std::string() : info.imageNames.front();
  if (name.empty()) name = info.iconName;
  if (name.empty()) return std::nullopt;
  const auto h = static_cast<int32_t>(rowHeight - 4);
  const auto w = static_cast<int32_t>(static_cast<float>(h) / 1.33f);
  const float scale = Application::shared().screenScale();
  return info.getImageURLStringForImageNum(0, static_cast<int32_t>(scale * static_cast<float>(w)),
                                           static_cast<int32_t>(scale * static_cast<float>(h)));
}

// --- The map ---

void DetailViewController::getCoordinatesAndSetMapImage(const RecordClass& record) {
  if (!currentRecord_ || record.listingDbId() != currentRecord_->listingDbId()) return;
  auto request = GeocodeAddress::make();
  request->setDelegate(sharedAs<GeocodeAddressDelegate>());
  request->getCoordinates(texts_.fullAddress, record.listingDbId());
}

void DetailViewController::geocodeRequestDone(const Done& answer) {
  if (!currentRecord_ || answer.listingId != currentRecord_->listingDbId()) return;
  latitude_ = answer.latitude;
  longitude_ = answer.longitude;
  setMapImage(answer.listingId);
}

void DetailViewController::setMapImage(int32_t listingId) {
  if (!currentRecord_ || listingId != currentRecord_->listingDbId()) return;
  MapSnapshotter::Options options;
  options.region = MapRegion::around({latitude_, longitude_}, kMapSnapshotMeters, kMapSnapshotMeters);
  options.scale = Application::shared().screenScale();
  options.size = Size{std::round(mapImageWidth_), std::round(mapImageHeight_)};
  std::weak_ptr<DetailViewController> weak = std::static_pointer_cast<DetailViewController>(shared_from_this());
  RunLoop* loop = &RunLoop::main();
  MapSnapshotter(options).start([weak, listingId, loop](std::optional<MapSnapshot> snapshot, std::optional<Error> error) {
    loop->post([weak, listingId, snapshot = std::move(snapshot), error = std::move(error)] {
      auto screen = weak.lock();
      if (!screen || error || !snapshot) return;
      screen->mapSnapshotArrived(listingId, *snapshot);
    });
  });
}

void DetailViewController::mapSnapshotArrived(int32_t listingId, const MapSnapshot& snapshot) {
  if (!currentRecord_ || listingId != currentRecord_->listingDbId()) return;
  const Point point = snapshot.pointForCoordinate({latitude_, longitude_});
  const float x = point.x - kPinSize.width / 2 + kPinCentreOffset.x;
  const float y = point.y - kPinSize.height / 2 + kPinCentreOffset.y;
  Image composed = snapshot.image;
  composed.name = fmt::format("{} with a pin at {:.1f},{:.1f}", snapshot.image.name, x, y);
  mapImage_ = std::move(composed);
  if (!isViewLoaded()) return;
  const auto found = std::find(rows_.codes.begin(), rows_.codes.end(), DetailRowList::kMap);
  if (found != rows_.codes.end()) {
    detailsTableView_->reloadRows({IndexPath{0, static_cast<int>(found - rows_.codes.begin())}},
                                  TableView::RowAnimation::None);
  }
}

// --- Table ---

int DetailViewController::numberOfRows(TableView&, int) { return static_cast<int>(rows_.codes.size()); }

std::string DetailViewController::categoryName(size_t index) const {
  if (!currentRecord_) return {};
  if (DetailRowList::hasCategoryIndexes(*currentRecord_)) {
    const auto* reader = detailViewData_->getDbYellowPagesCategoryReader(dbInfoPointer());
    if (!reader || index >= currentRecord_->yellowPagesCategories().size()) return {};
    return reader->getCategoryNameFromIndex(currentRecord_->yellowPagesCategories()[index],
                                            YellowPagesCategoryReader::kBothNames);
  }
  const auto& descs = currentRecord_->yellowPageCategoryDescs();
  return index < descs.size() ? descs[index] : std::string();
}

float DetailViewController::heightForRowCode(size_t row, float contentWidth, float frameWidth) const {
  const auto H = static_cast<float>(rowHeight_);
  if (row >= rows_.codes.size()) return H;
  const bool pad = Application::shared().isPad();
  switch (rows_.codes[row]) {
    case DetailRowList::kSimilarBusiness: {
      const float base = pad ? 50 : 25;
      const int64_t k = DetailRowList::indexInGroup(row, rows_.similarBusinessesLinkRowStart, similarBusinesses_.size());
      return k >= 0 && !similarBusinesses_.typeDescs[static_cast<size_t>(k)].empty() ? sevenQuarters(base) : base;
    }
    case DetailRowList::kMainPhone:
    case DetailRowList::kAlternatePhone:
    case DetailRowList::kNeighborhood:
    case DetailRowList::kSpouse:
    case DetailRowList::kCompany: return sevenQuarters(H);
    case DetailRowList::kAddress: return measuredHeight(texts_.fullAddress, rowInfoFont_, contentWidth);
    case DetailRowList::kFeedItem: return pad ? 70 : 35;
    case DetailRowList::kMemo: return measuredHeight(texts_.memo, memoFont_, contentWidth - 30) + 16;
    case DetailRowList::kCategory: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.categoryRowStart,
                                                    currentRecord_ ? DetailRowList::categoryCount(*currentRecord_) : 0);
      const float text = k >= 0 ? measuredHeight(categoryName(static_cast<size_t>(k)), rowInfoFont_, frameWidth) : 0;
      return std::max(H, text) + (k == 0 ? H * 0.25f * 3 : 0);
    }
    case DetailRowList::kLink: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.linkRowStart, links_.size());
      return H + (k >= 0 && !links_.typeDescs[static_cast<size_t>(k)].empty() ? H * 0.25f * 3 : 0);
    }
    case DetailRowList::kMap: return mapImageHeight_ + mapImageTopPadding_;
    case DetailRowList::kSpacer: return H * 0.25f * 3;
    default: return H;
  }
}

std::optional<float> DetailViewController::heightForRow(TableView& table, IndexPath indexPath) {
  if (table.tag() == 1) return 35.0f;
  const float width = table.frame().width();
  return heightForRowCode(static_cast<size_t>(indexPath.row), width, width);
}

std::shared_ptr<TableViewCell> DetailViewController::cellForRow(TableView& table, IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  const int32_t code = row < rows_.codes.size() ? rows_.codes[row] : 0;
  const char* identifier = reuseIdentifier(code);
  auto cell = table.dequeueReusableCell(identifier);
  const bool made = !cell;
  if (made) {
    cell = TableViewCell::make(cellStyle(code), identifier);
    cell->setAccessoryType(TableViewCell::Accessory::None);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    cell->textLabel().setAlignment(Label::Alignment::Left);
  }
  const float rowWidth = table.frame().width();
  const float rowHeightNow = heightForRowCode(row, rowWidth, rowWidth);
  cell->setFrame(Rect(0, 0, rowWidth, rowHeightNow));
  if (made) {
    switch (code) {
      case DetailRowList::kAddress: addAccessoryButton(*cell, "58-map.png", &DetailViewController::mapAddress); break;
      case DetailRowList::kEmail: addAccessoryButton(*cell, "58-email.png", &DetailViewController::sendEmail); break;
      case DetailRowList::kWebsite: addAccessoryButton(*cell, "58-web.png", &DetailViewController::visitWebsite); break;
      case DetailRowList::kMemo: {
        auto memo = std::make_shared<Label>(Rect(8, 0, rowWidth - 16, rowHeightNow));
        memo->setTag(kMemoViewTag);
        memo->setNumberOfLines(0);
        cell->contentView()->addSubview(memo);
        break;
      }
      case DetailRowList::kMap: {
        mapImageWidth_ = rowWidth - 2 * kDefaultInset;
        mapImageHeight_ = rowHeightNow - mapImageTopPadding_;
        auto image = std::make_shared<ImageView>(Rect(kDefaultInset, mapImageTopPadding_, mapImageWidth_, mapImageHeight_));
        image->setTag(kMapImageTag);
        cell->contentView()->addSubview(image);
        break;
      }
      default: break;
    }
  }
  if (code == DetailRowList::kMainPhone || code == DetailRowList::kAlternatePhone) configurePhoneButtons(*cell, code);
  configureCell(*cell, code, row);
  return cell;
}

void DetailViewController::addAccessoryButton(TableViewCell& cell, const char* image,
                                              void (DetailViewController::*action)()) {
  const float size = iconSize();
  auto button = Button::make(Button::Type::Custom, Rect(0, 0, size, size));
  button->setImage(Image::named(image, Size{size, size}));
  std::weak_ptr<DetailViewController> weak = std::static_pointer_cast<DetailViewController>(shared_from_this());
  button->addTarget(Control::Event::TouchUpInside, [weak, action](Control&) {
    if (auto screen = weak.lock()) ((*screen).*action)();
  });
  cell.setAccessoryView(button);
}

// The call, message and WhatsApp buttons of a phone row act on the phone their
// tag names; a reused cell takes the new row's tag and WhatsApp button.
void DetailViewController::configurePhoneButtons(TableViewCell& cell, int32_t code) {
  const float size = iconSize();
  const float iconX = cell.frame().width() - size - 10;
  const float iconY = cell.frame().height() * 0.5f - size * 0.5f + 1;
  std::weak_ptr<DetailViewController> weak = std::static_pointer_cast<DetailViewController>(shared_from_this());
  auto makeButton = [&](const char* image, const char* label, void (DetailViewController::*action)(int32_t), Rect frame) {
    auto button = Button::make(Button::Type::Custom, frame);
    button->setImage(Image::named(image, Size{size, size}));
    button->setAccessibilityLabel(label);
    Button* raw = button.get();
    button->addTarget(Control::Event::TouchUpInside, [weak, action, raw](Control&) {
      if (auto screen = weak.lock()) ((*screen).*action)(raw->tag());
    });
    return button;
  };
  if (!cell.accessoryView()) {
    cell.setAccessoryView(makeButton("58-call.png", "Call", &DetailViewController::dialPhone, Rect(0, 0, size, size)));
    cell.contentView()->addSubview(makeButton("58-message.png", "Message", &DetailViewController::sendText,
                                              Rect(iconX - size - 10, iconY, size, size)));
  }
  cell.accessoryView()->setTag(code);
  std::shared_ptr<View> whatsApp;
  for (const auto& subview : cell.contentView()->subviews()) {
    if (subview->accessibilityLabel() == "Message") subview->setTag(code);
    if (subview->accessibilityLabel() == "WhatsApp") whatsApp = subview;
  }
  const bool wanted = code == DetailRowList::kMainPhone ? texts_.phoneWhatsAppIndicator
                                                        : texts_.phoneAlternateWhatsAppIndicator;
  if (wanted && !whatsApp) {
    whatsApp = makeButton("whatsapp-logo.png", "WhatsApp", &DetailViewController::sendWhatsApp,
                          Rect(iconX - 2 * size - 20, iconY, size, size));
    cell.contentView()->addSubview(whatsApp);
  } else if (!wanted && whatsApp) {
    whatsApp->removeFromSuperview();
    whatsApp.reset();
  }
  if (whatsApp) whatsApp->setTag(code);
}

void DetailViewController::configureCell(TableViewCell& cell, int32_t code, size_t row) {
  if (code == DetailRowList::kSpacer) {
    cell.textLabel().setText("");
    if (cell.contentView()->subviews().size() <= 1) {
      auto line = std::make_shared<View>(Rect(15, 7, cell.frame().width() * 2 / 3, 1));
      line->setBackgroundColor(fontsAndColors_.mediumBlueColor());
      cell.contentView()->addSubview(line);
    }
    return;
  }
  if (code == DetailRowList::kMemo) {
    if (auto memo = std::dynamic_pointer_cast<Label>(cell.contentView()->viewWithTag(kMemoViewTag))) {
      memo->setAttributedText(texts_.memoAttributedText, texts_.memoLinks);
      memo->setFont(memoFont_);
      memo->setTextColor(fontsAndColors_.grayTextColor(false));
      const Rect f = memo->frame();
      memo->setFrame(Rect(f.minX(), 0, f.width(), measuredHeight(texts_.memo, memoFont_, cell.frame().width() - 30) + 16));
    }
    return;
  }
  if (code == DetailRowList::kMap) {
    if (auto image = std::dynamic_pointer_cast<ImageView>(cell.contentView()->viewWithTag(kMapImageTag))) {
      image->setImage(mapImage_.value_or(Image()));
    }
    return;
  }
  Label& heading = cell.textLabel();
  heading.setNumberOfLines(1);
  heading.setFont(rowSubtitleFont_);
  heading.setTextColor(fontsAndColors_.mediumBlueColor());
  Label* detail = cell.style() == TableViewCell::Style::Subtitle ? &cell.detailTextLabel() : nullptr;
  if (detail) {
    detail->setNumberOfLines(1);
    detail->setFont(rowInfoFont_);
    detail->setTextColor(fontsAndColors_.grayTextColor(false));
  }
  std::string headingText, detailText;
  const RecordClass* record = currentRecord_.get();
  switch (code) {
    case DetailRowList::kSimilarBusiness: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.similarBusinessesLinkRowStart, similarBusinesses_.size());
      if (k >= 0) {
        headingText = DetailDisplayTexts::upperCased(similarBusinesses_.typeDescs[static_cast<size_t>(k)]);
        detailText = similarBusinesses_.names[static_cast<size_t>(k)];
      }
      heading.setTextColor(fontsAndColors_.mutedRedColor());
      break;
    }
    case DetailRowList::kMainPhone: headingText = texts_.phoneType; detailText = texts_.phoneNumber; break;
    case DetailRowList::kAlternatePhone:
      headingText = texts_.phoneAlternateType;
      detailText = texts_.phoneAlternateNumber;
      break;
    case DetailRowList::kAddress:
      headingText = texts_.fullAddress;
      heading.setNumberOfLines(0);
      heading.setFont(rowInfoFont_);
      heading.setTextColor(fontsAndColors_.grayTextColor(false));
      break;
    case DetailRowList::kNeighborhood: headingText = "Neighborhood"; detailText = texts_.neighborhood; break;
    case DetailRowList::kEmail:
      headingText = record ? record->email() : "";
      heading.setFont(rowInfoFont_);
      heading.setTextColor(fontsAndColors_.grayTextColor(false));
      break;
    case DetailRowList::kWebsite:
      headingText = texts_.websiteDisplayString;
      heading.setFont(rowInfoFont_);
      heading.setTextColor(fontsAndColors_.grayTextColor(false));
      break;
    case DetailRowList::kFeedItem: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.lumoPagesLinksRowStart, lumoPagesLinksInfo_.size());
      cell.imageView().setImage(Image());
      if (k >= 0) {
        const auto& item = lumoPagesLinksInfo_[static_cast<size_t>(k)];
        const auto& section = lumoPagesLinksSectionInfo_[static_cast<size_t>(k)];
        const std::string name = section && section->sectionName ? *section->sectionName : "";
        headingText = section && section->sectionType == kClassifiedsSection
                          ? "View our " + name + " " + item->title + " listing"
                          : "View our ad in " + name;
      }
      break;
    }
    case DetailRowList::kSpouse:
      headingText = record && record->spouseName().empty() && !record->maidenName().empty() ? "Maiden Name" : "Spouse";
      detailText = texts_.spouseName;
      break;
    case DetailRowList::kCompany: headingText = "Company"; detailText = record ? record->companyName() : ""; break;
    case DetailRowList::kCategory: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.categoryRowStart,
                                                    record ? DetailRowList::categoryCount(*record) : 0);
      if (k == 0) headingText = "Categories";
      if (k >= 0) detailText = categoryName(static_cast<size_t>(k));
      if (detail) detail->setNumberOfLines(0);
      break;
    }
    case DetailRowList::kLink: {
      const int64_t k = DetailRowList::indexInGroup(row, rows_.linkRowStart, links_.size());
      if (k >= 0) {
        headingText = links_.typeDescs[static_cast<size_t>(k)];
        detailText = links_.names[static_cast<size_t>(k)];
      }
      heading.setTextColor(fontsAndColors_.grayTextColor(false));
      if (detail) detail->setTextColor(fontsAndColors_.mediumBlueColor());
      break;
    }
    default: break;
  }
  heading.setText(headingText);
  if (detail) detail->setText(detailText);
}

void DetailViewController::didSelectRow(TableView& table, IndexPath indexPath) { table.deselectRow(indexPath, false); }

// --- Banners, links and the menu ---

void DetailViewController::bannerClicked(const std::string& advertId) {
  FirebaseAnalyticsTracker::logAdClickEvent("Banner", advertId);
}

bool DetailViewController::viewListingForBanner(int32_t listingId) {
  if (currentRecord_ && listingId == currentRecord_->listingDbId()) return true;
  return LinkForwardingScreen::viewListingForBanner(listingId);
}

void DetailViewController::revealSideMenu() {
  const bool loggedIn = AppSettings().isLoggedIn();
  if (loggedIn != isLoggedIn_) {
    isLoggedIn_ = loggedIn;
    drawRecord(true);
  }
  LinkForwardingScreen::revealSideMenu();
}

}  // namespace kestrova
