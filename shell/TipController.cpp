/*
 * Holds the fixed tip list and reads and writes the stored tip state through AppSettings.
 * getTipToDisplay answers from three stored values: the display preference, the date of the last
 * shown tip and the list of shown tip numbers. updateLastDisplayedTipInfo writes the last two, so
 * a caller that records the tip it showed moves the next call on to the following tip and restarts
 * the day count. Each method builds its own AppSettings.
 */
#include "shell/TipController.h"

#include "shell/AppSettings.h"
#include "shell/UserDefaultsKeys.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kestrova {
namespace {

constexpr double kSecondsPerHour = 3600;
constexpr int64_t kHoursPerDay = 24;

}  // namespace

// Creates the shared instance on first call; the mutex covers that creation, so concurrent first
// calls still get the same controller.
std::shared_ptr<TipController> TipController::sharedTipController() {
  static std::mutex mutex;
  static std::shared_ptr<TipController> controller;
  std::lock_guard lock(mutex);
  if (!controller) controller = std::make_shared<TipController>();
  return controller;
}

void TipController::createTipList() {
  tips_.clear();
  // List order, not tip number, decides which tip is offered next, because getTipToDisplay takes
  // the first unshown entry: tip 14 comes first, and the image-zooming tip (15) comes after tip 9
  // even though its number is the highest.
  tips_ = {
      {14, "Smart Replace",
       "Smart Replace takes common misspellings, mis-types and alternate spellings of names into account when you "
       "search the White Pages.\nListings that match your search exactly are shown first, followed by the listings "
       "that Smart Replace matched.\nYou can turn Smart Replace on or off in 'Settings' in the slide-out menu."},
      {13, "Popup Ads",
       "Popup Ad disappeared too quickly?  You can view the popup ad just shown as well as other popup ads by pressing "
       "the 'Popup Ad' button at the bottom of the White Pages or Yellow Pages view."},
      {12, "Notifications",
       "If you missed a push notification or want to view a previously sent notification, check out 'Notifications' "
       "on the Home screen."},
      {11, "Smart Search",
       "The list view now defaults to 'Smart Search': every word you type is matched to the names and addresses of "
       "the listings in the name, spouse and address sorts.\nFor example, type 'Smith Main' to find the Smiths on "
       "Main Street.\nYou can turn Smart Search off in 'Settings' in the slide-out menu."},
      {10, "Caller Id",
       "Caller Id needs iOS 10.0 or later.\nTo enable it, open the phone's Settings, choose 'Phone', then 'Call "
       "Blocking & Identification', and turn Quillary on.\nCaller Id serves only the first location in your list "
       "(see the tip 'Changing Order of Locations')."},
      {9, "Lumo Pages",
       "You can search, filter and sort Lumo Pages with the 'Options' button.\nWhen viewing an individual image, the "
       "toolbar lets you view the advertiser's listing, share the page, map the advertiser, visit the web site, or "
       "call, text or e-mail the advertiser."},
      {kImageZoomingTipNum, "Lumo Pages Image Zooming",
       "When viewing an individual page in Lumo Pages, you can zoom in and out of the image by double tapping it."},
      {8, "Verify Your Information",
       "Quillary depends on its users to help keep our data as up-to-date as possible.\nPlease take a minute to "
       "verify that your listing is correct.\nCorrections can be sent via the 'Correction' button at the bottom right "
       "of the Detail view for your listing."},
      {7, "Updating Locations",
       "Choose 'More Locations...' or 'Update Locations...' in the slide-out menu to see your locations.\nYour "
       "downloaded locations are listed first, followed by the locations available for download.\nPress the download "
       "button next to a location to download it, or to update it when a newer version is available."},
      {6, "Changing Order of Locations",
       "Choose 'More Locations...' or 'Update Locations...' in the slide-out menu.\nPress the menu button next to a "
       "downloaded location to move it up or down in the list, delete it, or view its information."},
      {5, "Share Listing",
       "Choose 'Share Listing' in the Detail view to send a listing by text message, e-mail, WhatsApp, Facebook or "
       "Twitter."},
      {4, "Share Quillary",
       "Choose 'Share Quillary' in the slide-out menu to tell your friends about Quillary by text message, e-mail, "
       "WhatsApp, Facebook or Twitter.\nA message with the link to download Quillary is written for you."},
      {3, "Mapping Addresses",
       "Tap the address in the Detail view to see it on a map, and pinch to zoom the map in or out.\nPress 'Launch "
       "Map App' to choose one of your installed map applications for directions."},
      {2, "Recent Settings",
       "You can adjust how many listings appear in your Recent list and also whether the list should show viewed "
       "listings or listings which you did an action on.\nChoose 'Settings' from the slide-out menu to update your "
       "Recent preferences."},
      {1, "Global Search",
       "Search for a name or number in all of your downloaded locations at once: choose 'Search' in the slide-out "
       "menu, or in the tab bar under the White Pages or Yellow Pages list."},
  };
}

std::optional<Tip> TipController::getTipToDisplay(int32_t minimumDays) const {
  const AppSettings settings;
  // A false preference turns off periodic tips, whatever the date or shown list hold.
  if (!settings.boolean(UserDefaultsKeys::kDisplayTips)) return std::nullopt;
  // With no stored date there is no waiting period, so a tip can be offered at once.
  if (const auto shown = settings.date(UserDefaultsKeys::kDateTipDisplayed)) {
    // Clamped so that a damaged date cannot overflow the whole-hour count.
    const double hours = std::clamp(std::trunc((Clock::current() - *shown) / kSecondsPerHour), -1e15, 1e15);
    // Whole hours are divided by 24 with integer truncation: 50 hours since the last tip gives 2
    // days, so a minimumDays of 3 returns nothing. A date in the future gives negative hours; -30
    // becomes -1 day, which is below any non-negative minimum.
    const int64_t wholeDays = static_cast<int64_t>(hours) / kHoursPerDay;
    if (wholeDays < minimumDays) return std::nullopt;
  }
  // The first tip whose number is not yet recorded is returned as a copy; once every number in the
  // list is recorded, nullopt.
  const std::vector<int32_t> displayed = settings.displayedTips();
  for (const auto& tip : tips_) {
    if (std::find(displayed.begin(), displayed.end(), tip.tipNum) == displayed.end()) return tip;
  }
  return std::nullopt;
}

void TipController::updateLastDisplayedTipInfo(const Tip& tip, TimeInterval displayDate) {
  AppSettings settings;
  // The date comes from the caller rather than the clock, so the day count in getTipToDisplay
  // starts from whatever time is passed.
  settings.setDate(UserDefaultsKeys::kDateTipDisplayed, displayDate);
  nlohmann::json displayed = settings.list(UserDefaultsKeys::kDisplayedTips);
  // Prepending keeps the newest number first; a tip recorded twice gets a second entry instead of
  // being moved.
  displayed.insert(displayed.begin(), tip.tipNum);
  settings.setList(UserDefaultsKeys::kDisplayedTips, std::move(displayed));
  // Saved before returning, so a later getTipToDisplay, which reads through a fresh AppSettings,
  // sees the new date and number.
  settings.synchronize();
}

void TipController::updateDisplayTipsPreference(bool displayTips) {
  AppSettings settings;
  // Only the preference changes; the shown list and date stay, so turning tips back on resumes
  // with the next unshown tip.
  settings.setBoolean(UserDefaultsKeys::kDisplayTips, displayTips);
  settings.synchronize();
}

}  // namespace kestrova
