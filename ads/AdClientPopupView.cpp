/*
 * Shows one pop-up advert at a time in a rounded web view with a close button. An advert comes
 * from the ad client by rotation or by index, its best-fitting image is put into a generated page,
 * and once the page loads the web view is resized to the page's height and a timer is started to
 * count the advert as viewed if it is still shown. Views, clicks and dismissals go to the ad
 * client's live tracking and to the tracker database under kind 'p'; the delegate hears of clicks
 * and of the close button.
 */
#include "ads/AdClientPopupView.h"

#include "ads/AdClientAdvertPopup.h"
#include "ads/AdClientLinks.h"
#include "ads/AdClientPopupPage.h"
#include "ads/TrackerDatabase.h"
#include "engine/AdClient.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/WebView.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

constexpr const char* HeightScript = "document.body.scrollHeight";

}  // namespace

AdClientPopupView::AdClientPopupView(Rect frame) : View(frame) {}

std::shared_ptr<AdClientPopupView> AdClientPopupView::make(Rect frame, std::shared_ptr<AdClient> adClient) {
  auto view = std::make_shared<AdClientPopupView>(frame);
  // setUp runs after make_shared because weak_from_this is empty inside a constructor, and the
  // navigation delegate and the button handler need it.
  view->setUp(adClient ? std::move(adClient) : AdClient::sharedAdClient());
  return view;
}

void AdClientPopupView::setUp(std::shared_ptr<AdClient> adClient) {
  webViewMaxFrame_ = AdClientPopupPage::webViewMaxFrame(frame());
  webView_ = std::make_shared<WebView>(webViewMaxFrame_);
  webView_->setBorderColor(Color::lightGray());
  webView_->setBorderWidth(2.75f);
  webView_->setCornerRadius(10);
  webView_->setClipsToBounds(true);
  webView_->setNavigationDelegate(std::static_pointer_cast<AdClientPopupView>(weak_from_this().lock()));
  addSubview(webView_);

  closeButton_ = Button::make(Button::Type::Custom);
  closeButton_->setTag(CloseButtonTag);
  closeButton_->setImage(Image::named(CloseIconName, Size{35, 35}));
  closeButton_->setAccessibilityLabel("Close");
  closeButtonFrame_ = AdClientPopupPage::closeButtonFrame(webView_->frame());
  closeButton_->setFrame(closeButtonFrame_);
  std::weak_ptr<View> weak = weak_from_this();
  // The handler holds the view weakly, so the button does not keep its own superview alive.
  closeButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = std::static_pointer_cast<AdClientPopupView>(weak.lock())) self->closePopup();
  });
  addSubview(closeButton_);

  adClient_ = std::move(adClient);
}

std::shared_ptr<View> AdClientPopupView::hitTest(Point point) {
  auto hit = View::hitTest(point);
  // The view itself never takes a touch, only its subviews do, so taps around the pop-up go to the
  // views beneath it.
  return hit.get() == this ? nullptr : hit;
}

bool AdClientPopupView::showNext(int64_t listingId) {
  // Cleared first so a failed fetch leaves no advert current; an advert that is no pop-up casts to
  // null and gives false.
  current_ = nullptr;
  if (adClient_) {
    current_ = std::dynamic_pointer_cast<AdClientAdvertPopup>(adClient_->getNextAdClientAdvert('p', listingId, {}));
  }
  return setUpPopup();
}

bool AdClientPopupView::setUpPopup() {
  if (!current_) return false;
  // The web view's current size, which may be a previous page's height, picks the shape; a zero
  // height falls back to the largest frame.
  const std::string name = AdClientPopupPage::imageName(*current_, webView_->frame().size, webViewMaxFrame_.size);
  const std::filesystem::path folder = AdClient::getImageDirectory();
  auto path = AdClientAdvert::imagePath(folder, name);
  // Without a loadable image file nothing is shown and the frames stay as they were.
  if (!path || !ImageFile::load(*path)) return false;
  webView_->setFrame(webViewMaxFrame_);
  closeButton_->setFrame(closeButtonFrame_);
  webView_->loadHTMLString(AdClientPopupPage::page(current_->link, name, webViewMaxFrame_),
                           "file://" + folder.string() + "/");
  return true;
}

int32_t AdClientPopupView::displayAdvertAtIndex(int32_t index) {
  if (!adClient_) return -1;
  auto advert = adClient_->getCurrentAdvertAt('p', index);
  if (!advert) return -1;
  current_ = std::dynamic_pointer_cast<AdClientAdvertPopup>(std::move(advert));
  return setUpPopup() ? current_->advertId : -1;
}

int32_t AdClientPopupView::getCurrentAdvertId() const { return current_ ? current_->advertId : -1; }

int32_t AdClientPopupView::getCurrentAdvertCount() const {
  return adClient_ ? adClient_->getCurrentAdvertCount('p') : 0;
}

int32_t AdClientPopupView::getCurrentAdvertIndex() const {
  return adClient_ ? adClient_->getCurrentAdvertIndex('p') : -1;
}

void AdClientPopupView::didFinishNavigation(WebView& webView) {
  // The web view shrinks to the picture: its height becomes the page's.
  Rect shrunk = webView_->frame();
  // scrollHeight is never less than the viewport, so the frame is cut to 1 first to let the script
  // report the content's own height; an answer that is no number leaves the height 0.
  shrunk.size.height = 1;
  webView_->setFrame(shrunk);
  std::weak_ptr<View> weak = weak_from_this();
  webView_->evaluateJavaScript(HeightScript, [weak](const nlohmann::json& result, const Error*) {
    auto self = std::static_pointer_cast<AdClientPopupView>(weak.lock());
    if (!self) return;
    Rect frame = self->webView_->frame();
    frame.size.height = result.is_number() ? result.get<float>() : 0;
    self->webView_->setFrame(frame);
  });

  // Each finished load restarts the single view timer; when it fires, the view counts only if the
  // same advert is still current and the view still has a superview.
  startTracking_ = current_;
  if (viewTrackerTimer_) viewTrackerTimer_->invalidate();
  viewTrackerTimer_ = Timer::scheduled(ViewCheckSeconds, false, [weak](Timer&) {
    if (auto self = std::static_pointer_cast<AdClientPopupView>(weak.lock())) self->trackPopupViewed();
  });
}

void AdClientPopupView::trackPopupViewed() {
  if (!superview() || !current_ || current_ != startTracking_) return;
  if (adClient_) adClient_->sendAdvertLiveTrackingToServer(current_, 'p', "view");
  addTracking(*current_, 1, 0, 0);
  // Clearing it makes a view count once per load, however often this runs.
  startTracking_.reset();
}

void AdClientPopupView::closePopup() {
  auto keep = weak_from_this().lock();  // the delegate removes the view
  // Closing before the timer fires still counts the view, then the dismissal.
  trackPopupViewed();
  if (viewTrackerTimer_) viewTrackerTimer_->invalidate();
  if (current_) addTracking(*current_, 0, 0, 1);
  if (auto d = delegate_.lock()) d->closeButtonPressed();
}

void AdClientPopupView::decidePolicy(WebView&, const NavigationAction& action,
                                     std::function<void(NavigationPolicy)> decisionHandler) {
  // The page's own load is no link or form, so it proceeds; link taps and form submissions are
  // cancelled and handled by click.
  if (!action.isLinkOrForm()) {
    decisionHandler(NavigationPolicy::Allow);
    return;
  }
  click(action.request.url);
  decisionHandler(NavigationPolicy::Cancel);
}

void AdClientPopupView::click(const std::string& url) {
  auto keep = weak_from_this().lock();
  if (current_) {
    if (adClient_) adClient_->sendAdvertLiveTrackingToServer(current_, 'p', "click");
    addTracking(*current_, 0, 1, 0);
  }
  if (auto d = delegate_.lock()) d->popupClicked();
  // Only the links a page may hold leave for the system; a tap on a picture
  // without one would otherwise open the image folder.
  if (AdClientLinks::isPageLink(url)) Application::shared().openURL(url);
}

void AdClientPopupView::addTracking(const AdClientAdvert& advert, int32_t shownIncrement, int32_t clickedIncrement,
                                    int32_t dismissedIncrement) {
  if (advert.advertId == 0) Log::info("Advert has id of zero!");
  // Negative ids wrap through uint32_t, so -1 is saved as "4294967295"; an id of zero is logged
  // but still saved.
  const std::string advertId = std::to_string(static_cast<uint32_t>(advert.advertId));
  TrackerDatabase::sharedTracker()->saveData(advertId, shownIncrement, clickedIncrement, dismissedIncrement, 'p');
}

}  // namespace kestrova
