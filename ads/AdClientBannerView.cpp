/*
 * Drives the advert strip. setUp builds the web view and tap recogniser and listens for the
 * client's adverts-read notification. showNext and the rotation timer take the next advert from
 * the ad client, passing along the adverts sibling strips show. setUpBanner then draws it,
 * preferring the image for the strip's width over the text page, and counts an advert as shown
 * only when it changes. A tap routes the advert's link, tells the delegate, reports and counts the
 * click, then sends touch-up-inside; the timer and notification callbacks hold the strip weakly.
 */
#include "ads/AdClientBannerView.h"

#include "ads/AdClientAdvertBanner.h"
#include "ads/AdClientBannerPage.h"
#include "ads/AdClientLinks.h"
#include "ads/TrackerDatabase.h"
#include "engine/AdClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Notification.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/WebView.h"

namespace kestrova {
namespace {

// The web view's height for a strip's width: a 320 by 50 banner's shape.
constexpr float BannerShape = 0.15625f;

// The trailing slash makes the folder the base for relative names, so an image page's src resolves
// inside it.
std::string fileURL(const std::filesystem::path& folder) { return "file://" + folder.string() + "/"; }

void setBorder(WebView& webView) {
  webView.setBorderColor(Color::lightGray());
  webView.setBorderWidth(1);
}

}  // namespace

AdClientBannerView::AdClientBannerView(Rect frame) : Control(frame) {}

AdClientBannerView::~AdClientBannerView() {
  NotificationCenter::defaultCenter().removeObserver(this);
  if (itsTimer_) itsTimer_->invalidate();
}

// setUp runs after make_shared because weak_from_this is empty inside the constructor, and the tap
// and notification callbacks need it.
std::shared_ptr<AdClientBannerView> AdClientBannerView::make(Rect frame) {
  auto view = std::make_shared<AdClientBannerView>(frame);
  view->setUp();
  return view;
}

void AdClientBannerView::setUp() {
  setAccessibilityLabel(AccessibilityLabel);
  const float width = frame().width();
  // Starts in a 320 by 50 banner's shape, so a 320-point strip gets a 50-point web view; setFrame
  // and layoutSubviews later fit it to the whole frame.
  webView_ = std::make_shared<WebView>(Rect(0, 0, width, width * BannerShape));
  addSubview(webView_);

  std::weak_ptr<View> weak = weak_from_this();
  tapRecognizer_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<AdClientBannerView>(weak.lock())) self->handleTap();
  });
  tapRecognizer_->setRecognizesSimultaneously(true);  // the web view's own gestures keep working
  webView_->addGestureRecognizer(tapRecognizer_);

  adClient_ = AdClient::sharedAdClient();
  lastAdNum_.reset();
  current_.reset();
  siblings_.clear();
  std::weak_ptr<View> self = weak_from_this();
  // Only notifications sent by this strip's own client redraw it; reads by another client are
  // ignored.
  NotificationCenter::defaultCenter().addObserver(this, AdClient::AdvertsReadNotification, nullptr,
                                                  [self](const Notification& notification) {
                                                    auto strip = std::static_pointer_cast<AdClientBannerView>(self.lock());
                                                    if (strip && notification.sender == strip->adClient_.get())
                                                      strip->advertsRead();
                                                  });
}

void AdClientBannerView::advertsRead() { showNext(listingId_); }

std::shared_ptr<AdClientAdvertBanner> AdClientBannerView::makeDefaultBanner() {
  auto banner = std::make_shared<AdClientAdvertBanner>();
  banner->type = "BANNER";
  banner->link = AdClientLinks::shared()->defaultBannerLink();
  banner->lineOneText = "Quillary";
  banner->lineTwoText = "Your Local Phone Directory";
  banner->backgroundColor = "499DBD";
  banner->lineOneColor = "0xFFFFFF";
  banner->lineTwoColor = "0xFFFFFF";
  return banner;
}

void AdClientBannerView::initBannerValues(std::shared_ptr<AdClient> adClient,
                                          const std::vector<std::shared_ptr<AdClientBannerView>>& siblings) {
  // Forgetting lastAdNum_ makes the next drawing count its advert as shown again, even if it is
  // the same advert.
  adClient_ = std::move(adClient);
  lastAdNum_.reset();
  siblings_.clear();
  for (const auto& sibling : siblings) addSiblingAdClientBannerView(sibling);
  // With no client the strip holds no advert, and setUpBanner will put in the default banner.
  current_ = adClient_ ? std::dynamic_pointer_cast<AdClientAdvertBanner>(
                             adClient_->getNextAdClientAdvert('b', -1, getSiblingAdClientAdvertBanners()))
                       : nullptr;
}

void AdClientBannerView::addSiblingAdClientBannerView(const std::shared_ptr<AdClientBannerView>& sibling) {
  // Null and the strip itself are skipped, so a strip never avoids its own advert; duplicates are
  // kept.
  if (sibling && sibling.get() != this) siblings_.push_back(sibling);
}

std::vector<std::shared_ptr<AdClientAdvert>> AdClientBannerView::getSiblingAdClientAdvertBanners() const {
  std::vector<std::shared_ptr<AdClientAdvert>> adverts;
  for (const auto& weak : siblings_) {
    auto sibling = weak.lock();
    // Siblings that are gone or have no advert yet add nothing to the list.
    if (sibling && sibling->current_) adverts.push_back(sibling->current_);
  }
  return adverts;
}

void AdClientBannerView::showNext(int64_t listingId) {
  // The listing is kept so an adverts-read notification asks again for the same listing.
  listingId_ = listingId;
  if (adClient_) {
    current_ = std::dynamic_pointer_cast<AdClientAdvertBanner>(
        adClient_->getNextAdClientAdvert('b', listingId, getSiblingAdClientAdvertBanners()));
  } else {
    current_.reset();
  }
  setUpBanner();
}

void AdClientBannerView::refreshCurrentBanner() { setUpBanner(); }

void AdClientBannerView::setUpBanner() {
  if (!current_) current_ = makeDefaultBanner();
  if (!showImageBanner()) showTextBanner();
  // An unset lastAdNum_ differs from every id, so the first advert after binding is counted; a
  // refresh or a rotation onto the same id is not counted again.
  if (lastAdNum_ != current_->advertId) {
    lastAdNum_ = current_->advertId;
    addTracking(*current_, 1, 0);
  }
}

bool AdClientBannerView::showImageBanner() {
  if (current_->imageNames.empty()) return false;
  // The key comes from the strip's width, so an advert whose images are all for other sizes falls
  // back to the text page.
  auto name = current_->imageNames.find(AdClientBannerPage::imageKey(frame().width()));
  if (name == current_->imageNames.end() || name->second.empty()) return false;
  const std::filesystem::path folder = AdClient::getImageDirectory();
  auto path = AdClientAdvert::imagePath(folder, name->second);
  // The file must exist and load as an image; otherwise the text page is shown instead.
  if (!path || !ImageFile::load(*path)) return false;
  webView_->loadHTMLString(AdClientBannerPage::imageBanner(name->second), fileURL(folder));
  setBorder(*webView_);
  return true;
}

void AdClientBannerView::showTextBanner() {
  // An advert without a first line is replaced by the built-in banner, so current_ and the id
  // counted afterwards become the default's.
  if (current_->lineOneText.empty()) current_ = makeDefaultBanner();
  // A missing template resource is passed on as an empty page text.
  const std::string page = Bundle::readResource(AdClientBannerPage::TemplateName, AdClientBannerPage::TemplateType)
                               .value_or(std::string());
  webView_->loadHTMLString(AdClientBannerPage::textBanner(page, *current_, webView_->frame().size),
                           fileURL(AdClient::getImageDirectory()));
  setBorder(*webView_);
}

void AdClientBannerView::addTracking(const AdClientAdvert& advert, int32_t shownIncrement, int32_t clickedIncrement) {
  if (advert.advertId == 0) Log::info("Advert has id of zero!");
  // The id is written as unsigned decimal, so an id of -1 is stored as 4294967295, while the
  // delegate gets signed text.
  const std::string advertId = std::to_string(static_cast<uint32_t>(advert.advertId));
  TrackerDatabase::sharedTracker()->saveData(advertId, shownIncrement, clickedIncrement, 0, 'b');
}

void AdClientBannerView::rotateBannerAds(bool on, int32_t seconds) {
  if (!on) {
    if (itsTimer_) itsTimer_->invalidate();
    itsTimer_.reset();
    return;
  }
  // A running rotation is left alone, so a new interval only takes effect after rotation is
  // stopped.
  if (isRotating()) return;
  // Zero or negative seconds give the ten-second default.
  const double interval = seconds < 1 ? DefaultRotationSeconds : seconds;
  std::weak_ptr<View> weak = weak_from_this();
  itsTimer_ = Timer::scheduled(interval, true, [weak](Timer& timer) {
    if (auto self = std::static_pointer_cast<AdClientBannerView>(weak.lock())) {
      // showNext() passes -1, so rotation also drops the listing preference that an earlier
      // showNext set.
      self->showNext();
    } else {
      // The strip is gone, so the repeating timer stops itself.
      timer.invalidate();
    }
  });
}

bool AdClientBannerView::isRotating() const { return itsTimer_ && itsTimer_->isValid(); }

void AdClientBannerView::setFrame(const Rect& frame) {
  View::setFrame(frame);
  if (webView_) webView_->setFrame(Rect(0, 0, frame.width(), frame.height()));
}

void AdClientBannerView::layoutSubviews() {
  if (webView_) webView_->setFrame(Rect(0, 0, frame().width(), frame().height()));
}

void AdClientBannerView::handleTap() {
  auto keep = weak_from_this().lock();  // a delegate or target may remove the strip
  // A tap before any advert is drawn acts on a fresh default banner, which is not stored in
  // current_.
  auto advert = current_ ? current_ : makeDefaultBanner();
  routeLink(*advert);
  if (auto d = delegate_.lock()) d->bannerClicked(std::to_string(advert->advertId));
  if (adClient_) adClient_->sendAdvertLiveTrackingToServer(advert, 'b', "click");
  addTracking(*advert, 0, 1);
  sendActions(Event::TouchUpInside);
}

void AdClientBannerView::routeLink(const AdClientAdvertBanner& advert) {
  const std::string& link = advert.link;
  const AdClientLinks& links = *AdClientLinks::shared();
  if (AdClientLinks::hasAppScheme(link)) {
    // The system hands the application's own links back to its link handling.
    if (!Application::shared().openURL(link) && adClient_) {
      adClient_->displayAdClientWebView(links.listingPageURL(advert.listingId), true, LinkTitle, "", "");
    }
  } else if (links.isOwnLink(link)) {
    // Own-site links go to the in-app browser without dimensions; with no client nothing opens.
    if (adClient_) adClient_->displayAdClientWebView(link, false, LinkTitle, "", "");
  } else if (AdClientLinks::isSystemLink(link)) {
    Application::shared().openURL(link);
  } else if (!link.empty()) {
    Log::warning("A banner link of an unsupported kind was not opened");
  }
}

}  // namespace kestrova
