/*
 * Routes link taps to screens pushed on the calling screen's navigation stack. Listing links build
 * a detail screen through the installed detail services, and section links first send an analytics
 * event, then build a feed list screen through the installed feed-screen seam. Every push goes
 * through push, which quietly drops the screen when the screen, the bound calling screen or its
 * navigation stack is missing. So the return values tell only whether the link was acceptable, not
 * whether anything appeared. Link events go to the analytics wrapper and then to one process-wide
 * observer.
 */
#include "shell/LinkClickController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "feed/LumoPagesSectionInfo.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/ViewController.h"
#include "shell/ListingDetailServices.h"
#include "shell/LumoPagesScreens.h"

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

// A function-local static, so one observer is shared by every controller; it stays empty until
// setEventObserver sets one.
LinkClickController::EventObserver& observer() {
  static LinkClickController::EventObserver installed;
  return installed;
}

// Removes only the space character; tabs and other whitespace stay. Example: "Daily News" becomes
// "DailyNews".
std::string withoutBlanks(std::string text) {
  std::erase_if(text, [](unsigned char c) { return c == ' '; });
  return text;
}

}  // namespace

bool LinkClickController::viewListingForBanner(int32_t listingId) {
  if (auto detail = ListingDetailServices::shared()) {
    // A one-element id list with index 0 shows that listing first; with no detail services
    // installed nothing is pushed, yet true is still returned.
    push(detail->makeDetailScreenForListingIds({static_cast<uint32_t>(listingId)}, 0), true);
  }
  return true;
}

bool LinkClickController::viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section,
                                               int32_t lumoPagesId, const std::optional<std::string>&,
                                               bool suppressGoogleEventTracking, bool inAppNotif,
                                               const std::string& sourceScreenName) {
  // A null section returns false before any event is sent.
  if (!section) return false;
  return viewLumoPagesSection(section->sectionName, section->sectionType, lumoPagesId, suppressGoogleEventTracking,
                              inAppNotif, sourceScreenName);
}

bool LinkClickController::viewLumoPagesSection(const std::optional<std::string>& sectionName, int32_t sectionType,
                                               int32_t lumoPagesId, bool suppressGoogleEventTracking,
                                               bool inAppNotif, const std::string& sourceScreenName) {
  // The event goes out before the type check, so a section of an unknown type still logs an event.
  if (!suppressGoogleEventTracking) {
    sendLinkToSectionEvent(linkToSectionEvent(sectionName, sourceScreenName, lumoPagesId));
  }
  // Accepts types from Magazine through Notifications inclusive; anything outside returns false
  // and pushes nothing.
  if (sectionType < static_cast<int32_t>(LumoPagesScreens::Kind::Magazine) ||
      sectionType > static_cast<int32_t>(LumoPagesScreens::Kind::Notifications)) {
    return false;
  }
  if (auto screens = LumoPagesScreens::shared()) {
    // A missing section name becomes the empty string, and nullptr passes no location to the list
    // screen.
    push(screens->makeLumoPagesScreen(static_cast<LumoPagesScreens::Kind>(sectionType), sectionName.value_or(""),
                                      nullptr, lumoPagesId, inAppNotif),
         false);
  }
  return true;
}

LinkClickController::LinkToSectionEvent LinkClickController::linkToSectionEvent(
    const std::optional<std::string>& sectionName, const std::string& sourceScreenName, int32_t lumoPagesId) {
  LinkToSectionEvent event;
  event.sectionName = withoutBlanks(sectionName.value_or(""));
  event.sourceScreenName = sourceScreenName;
  // A negative item id means no item, so linkedId stays empty: 42 gives "42", -1 gives none.
  if (lumoPagesId >= 0) event.linkedId = std::to_string(lumoPagesId);
  return event;
}

void LinkClickController::sendLinkToSectionEvent(const LinkToSectionEvent& event) {
  // Absent optional fields reach the tracker as empty strings.
  FirebaseAnalyticsTracker::logLinkToSectionEvent(event.sectionName, event.sourceScreenName,
                                                  event.sourceListingId.value_or(""),
                                                  event.sourceListingName.value_or(""), event.linkedId.value_or(""),
                                                  event.linkedListingName.value_or(""));
  // The observer, when one is set, sees the event after the tracker has.
  if (observer()) observer()(event);
}

void LinkClickController::setEventObserver(EventObserver eventObserver) { observer() = std::move(eventObserver); }

void LinkClickController::revealSideMenu(ViewController& screen) {
  if (auto* container = screen.slideOutContainer()) container->toggle(true);
}

void LinkClickController::push(const std::shared_ptr<ViewController>& screen, bool animated) {
  // A null screen, an unbound controller or a calling screen outside any navigation stack each
  // make the push a no-op.
  if (!screen || !callingViewController_) return;
  if (auto* stack = callingViewController_->navigationController()) stack->push(screen, animated);
}

}  // namespace kestrova
