/*
 * Drives the in-app notification strip: a web view inside notificationSubview_ that shows one
 * notifications-section item at a time and reacts to taps and to the close button.
 * displayNotification picks the first current item whose message id has not been shown before. It
 * renders that item, remembers the section and item, and records the id in the stored list so the
 * item is not shown again. A section left in pendingNotificationSection_ is shown by
 * showPendingNotification only once sectionWalks_ is back to zero. Receiving, opening and
 * dismissing are each reported to the ad server and to analytics under the item's id.
 */
#include "shell/HomeViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "engine/AdClient.h"
#include "platform/foundation/Clock.h"
#include "shell/DisplayedNotificationMessageIds.h"
#include "shell/NotificationStripPage.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace kestrova {

bool HomeViewController::isNotificationStripShown() const {
  return notificationSubview_ && !notificationSubview_->isHidden();
}

// Must run after notificationSubview_ and notificationCloseButton_ exist. The web view fills the
// strip's frame, and the close button is raised above it so it stays tappable. JavaScript is off
// for the loaded HTML.
void HomeViewController::setUpNotificationStrip() {
  const Rect strip = notificationSubview_->frame();
  notificationWebView_ = std::make_shared<WebView>(Rect(0, 0, strip.width(), strip.height()));
  notificationWebView_->setJavaScriptEnabled(false);
  notificationSubview_->addSubview(notificationWebView_);
  notificationSubview_->bringSubviewToFront(notificationCloseButton_);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The tap is recognised together with the web view's own gestures. The weak reference keeps the
  // recognizer from owning this controller.
  notificationTap_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto s = std::static_pointer_cast<HomeViewController>(weak.lock())) s->onNotificationTap();
  });
  notificationTap_->setNumberOfTapsRequired(1);
  notificationTap_->setRecognizesSimultaneously(true);
  notificationWebView_->addGestureRecognizer(notificationTap_);
}

void HomeViewController::showPendingNotification() {
  if (sectionWalks_ > 0 || !pendingNotificationSection_) return;
  // The member is moved out and cleared before the display call, so the same pending section is
  // not shown twice.
  auto section = std::move(pendingNotificationSection_);
  pendingNotificationSection_.reset();
  displayNotification(section);
}

void HomeViewController::displayNotification(const LumoPagesSectionInfoPtr& section) {
  if (isNotificationStripShown() || !lumoPagesController_) return;
  // Listing makes each notifications section current in turn, and each read
  // reports back here: those reports wait (they ask for what this call looks for).
  ++sectionWalks_;
  const auto items = lumoPagesController_->getLumoPagesInfoListForDate(Clock::current(), openDbName(),
                                                                       LumoPagesSectionInfo::kNotifications);
  --sectionWalks_;
  // Any section queued while the listing ran is dropped, because this call is already showing from
  // the current list.
  pendingNotificationSection_.reset();
  // The listing can report back and show a strip itself, so the check is made again.
  if (isNotificationStripShown()) return;
  nlohmann::json ids = DisplayedNotificationMessageIds::load();
  LumoPagesInfoPtr item;
  // Takes the first item, in listed order, that has a positive message id not yet in the stored
  // list.
  for (const auto& candidate : items) {
    if (candidate && candidate->notificationMessageId >= 1 &&
        !DisplayedNotificationMessageIds::contains(ids, candidate->notificationMessageId)) {
      item = candidate;
      break;
    }
  }
  // An item with neither a title nor info shows nothing, and its id is not recorded.
  if (!item || (item->title.empty() && item->info.empty())) return;

  const float stripHeight = notificationSubview_->frame().height();
  notificationWebView_->loadHTMLString(NotificationStripPage::html(item->title, item->info, stripHeight), "");
  notificationSubview_->setHidden(false);
  layoutHomeSubview();
  displayedNotificationSection_ = section;
  displayedNotificationItem_ = item;

  // The shown id goes to the front of the list, which is then capped and saved.
  ids = DisplayedNotificationMessageIds::withFirst(ids, fmt::format("{}", item->notificationMessageId));
  DisplayedNotificationMessageIds::cap(ids);
  DisplayedNotificationMessageIds::store(ids);

  const std::string id = fmt::format("{}", item->lumoPagesId);
  if (auto adClient = AdClient::sharedAdClient())
    adClient->sendPushNotificationLiveTrackingToServer(id, "received_in_app");
  FirebaseAnalyticsTracker::logNotificationEvent("Receive", "In App", id);
}

void HomeViewController::expireNotificationStrip() {
  if (!isNotificationStripShown() || !displayedNotificationItem_) return;
  // Fractional time is truncated before comparing. A zero start or end date means there is no
  // bound on that side. Example: with endDate 100 and now 150 the strip hides, while an item with
  // both dates 0 never expires.
  const auto now = static_cast<int64_t>(std::trunc(Clock::current()));
  const auto& item = *displayedNotificationItem_;
  if ((item.startDate != 0 && item.startDate > now) || (item.endDate != 0 && item.endDate < now)) {
    hideNotificationStrip();
  }
}

void HomeViewController::hideNotificationStrip() {
  displayedNotificationSection_.reset();
  displayedNotificationItem_.reset();
  notificationSubview_->setHidden(true);
  layoutHomeSubview();
}

void HomeViewController::onNotificationTap() {
  if (!displayedNotificationSection_ || !displayedNotificationItem_) return;
  const int32_t itemId = displayedNotificationItem_->lumoPagesId;
  // If the listing cannot be shown, the strip stays up and nothing is reported.
  if (!viewLumoPagesListing(displayedNotificationSection_, itemId, std::nullopt, true)) return;
  const std::string id = fmt::format("{}", itemId);
  if (auto adClient = AdClient::sharedAdClient())
    adClient->sendPushNotificationLiveTrackingToServer(id, "opened_in_app");
  FirebaseAnalyticsTracker::logNotificationEvent("Open", "In App", id);
  hideNotificationStrip();
}

// Closing a strip that shows nothing does nothing.
void HomeViewController::notificationCloseButtonPressed() {
  if (!displayedNotificationItem_) return;
  const std::string id = fmt::format("{}", displayedNotificationItem_->lumoPagesId);
  if (auto adClient = AdClient::sharedAdClient())
    adClient->sendPushNotificationLiveTrackingToServer(id, "dismissed_in_app");
  FirebaseAnalyticsTracker::logNotificationEvent("Close", "In App", id);
  hideNotificationStrip();
}

}  // namespace kestrova
