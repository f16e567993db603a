/*
 * Turns taps on a listing's detail rows into actions: calling, texting, chatting, mailing,
 * browsing and mapping. Each action is first recorded in the shared tracker database and in
 * analytics, then passed through gateAction. gateAction asks UnregisteredActionGate whether the
 * action runs now, runs after a timed overlay, or is refused with an alert. A held action waits in
 * actionAfterSplashScreen_, with its tag and URL, until timerFired runs it and endOverlay clears
 * all three. Actions are closures over a DetailViewController&, so they act on the screen as it is
 * when they fire, not as it was when they were built.
 */
#include "detail/DetailViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "ads/TrackerDatabase.h"
#include "detail/LiveTrackingRequest.h"
#include "detail/MapViewController.h"
#include "detail/UnregisteredActionGate.h"
#include "engine/RecordClass.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLComponents.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

#include <fmt/core.h>

#include <string_view>

namespace kestrova {
namespace {

// addTracking never writes listings of this category to the tracker database.
constexpr int32_t kResidentialCategory = 3;
constexpr const char* kEmailSignature = "\n\n\nSent via your Quillary listing";
// Characters a formatted number keeps in a tel: or sms: address.
constexpr std::string_view kPhoneCharacters = "-._~()+,;*";
constexpr std::string_view kMailAddressCharacters = "-._~@";
// The overlay's margin from the table's left, right and top edges; see
// displayUnregisteredSplashScreen for a worked layout.
constexpr float kOverlayInset = 25;
constexpr float kOverlayLabelMargin = 15;

// Keeps an absent database name or version visible in the tracking key as a literal placeholder,
// instead of leaving an empty field.
std::string orNull(const std::optional<std::string>& text) { return text.value_or("(null)"); }

}  // namespace

// The key joins database name, version, shown record number and listing id with '|'. For example,
// database "metro", version "7", record 12 and id 4051 give "metro|7|12|4051". Nothing is written
// without a listing or a tracker, or for the residential category.
void DetailViewController::addTracking(const std::string& action) {
  if (!currentRecord_ || currentRecord_->category() == kResidentialCategory || !sharedTracker_) return;
  const DetailDbInfo* info = dbInfoPointer();
  const std::string key = fmt::format("{}|{}|{}|{}", orNull(detailViewData_->getDbName(info)),
                                      orNull(detailViewData_->getDbVersionString(info)),
                                      detailViewData_->getShownActualRecordNum(*currentRecord_, info),
                                      currentRecord_->listingDbId());
  // The first stored phone number goes with the key, written as a whole integer.
  const std::string phone = std::to_string(static_cast<int64_t>(currentRecord_->phoneNumbers()[0]));
  sharedTracker_->insertListingDataIntoDatabase(key, phone, currentRecord_->category(), action);
}

// --- Row taps ---

void DetailViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  // Deselected before anything else, so the row never stays highlighted, even when no listing is
  // shown.
  table.deselectRow(indexPath, false);
  if (!currentRecord_) return;
  // Logged before the bounds check below, so a tap past the last row code is still stored as
  // clicked.
  recentDatabase_.insertListingIntoRecent(currentRecord_->listingDbId(), RecentDatabase::kClicked, Clock::current());
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= rows_.codes.size()) return;
  // Gives the tapped row's offset inside its group. A group starting at row 5, tapped at row 7,
  // gives 2, which is the index into that group's own list.
  const auto inGroup = [row](int64_t start) { return static_cast<size_t>(static_cast<int64_t>(row) - start); };
  switch (rows_.codes[row]) {
    case DetailRowList::kMainPhone:
    case DetailRowList::kAlternatePhone: dialPhoneOfType(rows_.codes[row]); break;
    case DetailRowList::kAddress:
    case DetailRowList::kMap: mapAddress(); break;
    case DetailRowList::kEmail: sendEmail(); break;
    case DetailRowList::kWebsite: visitWebsite(); break;
    case DetailRowList::kSimilarBusiness:
      // A negative start means the group was not laid out, and the tap is dropped.
      if (rows_.similarBusinessesLinkRowStart >= 0) displaySimilarBusinessListing(inGroup(rows_.similarBusinessesLinkRowStart));
      break;
    case DetailRowList::kFeedItem:
      if (rows_.lumoPagesLinksRowStart >= 0) feedItemRowTapped(inGroup(rows_.lumoPagesLinksRowStart));
      break;
    case DetailRowList::kCategory:
      if (rows_.categoryRowStart >= 0) categoryRowTapped(inGroup(rows_.categoryRowStart));
      break;
    case DetailRowList::kLink: {
      // Without a link group, k is set to links_.size(), which fails the bounds check and drops
      // the tap.
      const size_t k = rows_.linkRowStart >= 0 ? inGroup(rows_.linkRowStart) : links_.size();
      if (k < links_.size()) displayLinkListing(links_.listingDbIds[k]);
      break;
    }
    default: break;
  }
}

// Every row of a listing stores "Clicked" when tapped.
bool DetailViewController::rowResponds(TableView&, IndexPath indexPath) {
  return currentRecord_ && static_cast<size_t>(indexPath.row) < rows_.codes.size();
}

// A tap on the neighbourhood, spouse, company or memo row, or on a spacer,
// only stores "Clicked": nothing a person sees happens.
bool DetailViewController::rowOpensSomething(TableView&, IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (!currentRecord_ || row >= rows_.codes.size()) return false;
  switch (rows_.codes[row]) {
    case DetailRowList::kNeighborhood:
    case DetailRowList::kSpouse:
    case DetailRowList::kCompany:
    case DetailRowList::kMemo:
    case DetailRowList::kSpacer: return false;
    default: return true;
  }
}

// --- Actions ---

bool DetailViewController::isPhoneKind(int64_t kind) {
  return kind == DetailRowList::kMainPhone || kind == DetailRowList::kAlternatePhone;
}

// Points into texts_, so the number is the formatted text the screen shows. Any other row kind
// gives null, which callers treat as nothing to dial.
const std::string* DetailViewController::phoneOfKind(int64_t kind) const {
  if (kind == DetailRowList::kMainPhone) return &texts_.phoneNumber;
  if (kind == DetailRowList::kAlternatePhone) return &texts_.phoneAlternateNumber;
  return nullptr;
}

// Empty for a registered listing; this text goes into each analytics event.
std::string DetailViewController::listingStatus() const { return registeredListing_ ? "" : "Unregistered"; }

std::string DetailViewController::listingIdText() const {
  return currentRecord_ ? std::to_string(currentRecord_->listingDbId()) : std::string();
}

// Dialing and texting differ only in the tracker action, analytics event, URL scheme, action type
// and live-tracking name they hand to callOrText.
void DetailViewController::dialPhoneOfType(int64_t kind) {
  callOrText(kind, "dial", &FirebaseAnalyticsTracker::logDialEvent, "tel:", "Dial", "call");
}

void DetailViewController::sendTextOfType(int64_t kind) {
  callOrText(kind, "sms", &FirebaseAnalyticsTracker::logTextEvent, "sms:", "Text", "sms");
}

// Tracked and reported whatever the kind; the shown number, escaped, goes to the gate.
void DetailViewController::callOrText(int64_t kind, const char* trackerAction, AnalyticsEvent event,
                                      const char* scheme, const char* actionType, const char* liveTrackingAction) {
  if (!currentRecord_) return;
  addTracking(trackerAction);
  event(listingIdText(), texts_.firebaseTrackingListingName, listingStatus());
  const std::string* number = phoneOfKind(kind);
  if (!number) return;
  // kPhoneCharacters lists the punctuation that stays literal, so the parentheses, hyphens and '+'
  // of the shown text survive in the URL.
  launchURL(scheme + URLComponents::percentEncoded(*number, kPhoneCharacters), actionType, liveTrackingAction);
}

// Both phones use the chat address with the raw number.
void DetailViewController::sendWhatsAppOfType(int64_t kind) {
  if (!currentRecord_) return;
  addTracking("whatsapp");
  FirebaseAnalyticsTracker::logWhatsAppEvent(listingIdText(), texts_.firebaseTrackingListingName, listingStatus());
  if (!phoneOfKind(kind)) return;
  // Reads index 0 for the main phone and 1 for the alternate. phoneOfKind has already rejected
  // every other kind, so only those two slots are read.
  const uint64_t number = currentRecord_->phoneNumbers()[kind == DetailRowList::kMainPhone ? 0 : 1];
  // The stored number goes in as plain digits, without the shown formatting.
  launchURL("whatsapp://send?phone=" + std::to_string(number), "WhatsApp", "whatsapp");
}

// The address and the signature are encoded apart, so an address cannot
// bring fields of its own ("?bcc=...") into the message.
void DetailViewController::sendEmail() {
  if (!currentRecord_) return;
  addTracking("email");
  FirebaseAnalyticsTracker::logEmailEvent(listingIdText(), texts_.firebaseTrackingListingName, listingStatus());
  // The body holds only the signature. Email, like the website, passes no live-tracking action, so
  // neither is reported to the server.
  launchURL("mailto:" + URLComponents::percentEncoded(currentRecord_->email(), kMailAddressCharacters) +
                "?&body=" + URLComponents::percentEncoded(kEmailSignature),
            "Emailed Listing", std::nullopt);
}

void DetailViewController::visitWebsite() {
  if (!currentRecord_) return;
  addTracking("web");
  FirebaseAnalyticsTracker::logVisitWebsiteEvent(listingIdText(), texts_.firebaseTrackingListingName, listingStatus());
  launchURL(URLComponents::withWebScheme(texts_.website), "Visited Listing Website", std::nullopt);
}

void DetailViewController::mapAddress() {
  if (!currentRecord_) return;
  addTracking("map");
  FirebaseAnalyticsTracker::logMapEvent(listingIdText(), texts_.firebaseTrackingListingName, listingStatus());
  // Mapping goes through the gate with the mapping wording and no URL. The closure is built now,
  // but the map screen is only made and pushed when the gate runs it.
  gateAction(UnregisteredActionGate::kMapping, PendingAction::ShowMap, "", mapScreenAction());
}

// The map of the listing shown now, pushed on the stack the screen is on
// when the action runs (none once it has left its stack).
DetailViewController::ListingAction DetailViewController::mapScreenAction() const {
  // Address, coordinates, id and display name are captured by value now. A held action therefore
  // maps this listing even if the screen has paged to another by the time the overlay ends.
  return [address = texts_.fullAddress, latitude = latitude_, longitude = longitude_,
          listingId = currentRecord_->listingDbId(),
          location = detailViewData_->getDbDisplayName(dbInfoPointer()).value_or("")](DetailViewController& screen) {
    screen.pushScreen(std::make_shared<MapViewController>(address, latitude, longitude, listingId, location));
  };
}

void DetailViewController::launchURL(const std::string& url, const std::string& actionType,
                                     const std::optional<std::string>& liveTrackingAction) {
  // An empty action type or a missing listing stops here, before the gate, so nothing opens and no
  // live tracking is sent.
  if (actionType.empty() || !currentRecord_) return;
  // The closure owns its own copy of the URL; launchURLStringAfterSplashScreen_ holds a second
  // copy only while the overlay waits.
  const auto outcome = gateAction(UnregisteredActionGate::kDialing, PendingAction::OpenURL, url,
                                  [url](DetailViewController&) { Application::shared().openURL(url); });
  // Reported as soon as the action is allowed, also when the overlay holds it.
  if (outcome != UnregisteredActionGate::Outcome::Refuse) sendLiveTrackingToServer(liveTrackingAction);
}

// --- The gate and its overlay ---

UnregisteredActionGate::Outcome DetailViewController::gateAction(const char* wording, PendingAction pending,
                                                                 const std::string& url, ListingAction action) {
  using Gate = UnregisteredActionGate;
  // While the overlay shows, its pending action is the only one: others are ignored.
  if (actionAfterSplashScreen_) return Gate::Outcome::Refuse;
  // Whether an unregistered number may be dialed depends on the login state and the current
  // database.
  const bool dialable = detailViewData_->getDbUnregisteredNumberDialable(isLoggedIn_, dbInfoPointer());
  const auto outcome = Gate::decide(registeredListing_, dialable, unregisteredDialingEnabledOnlyIfLoggedIn_);
  if (outcome == Gate::Outcome::Run) {
    action(*this);
  } else if (outcome == Gate::Outcome::RunAfterOverlay) {
    // The tag, URL and action are all stored before the overlay shows. timerFired later runs the
    // action, and endOverlay clears all three.
    splashScreenTag_ = pending;
    launchURLStringAfterSplashScreen_ = url;
    actionAfterSplashScreen_ = std::move(action);
    displayUnregisteredSplashScreen(Gate::overlayText(wording));
  } else {
    // A refusal leaves nothing pending. The alert's text is built with the flag for dialing only
    // when logged in.
    presentAlert(AlertController::alertView(Gate::kAlertTitle,
                                            Gate::refusalText(wording, unregisteredDialingEnabledOnlyIfLoggedIn_),
                                            sharedAs<AlertControllerDelegate>(), "OK", {}));
  }
  // launchURL uses the outcome to report live tracking for Run and RunAfterOverlay alike.
  return outcome;
}

void DetailViewController::displayUnregisteredSplashScreen(const std::string& message) {
  // Never cancelled: what the pending action needs lives until it has run.
  auto self = std::static_pointer_cast<DetailViewController>(shared_from_this());
  // The timer holds a strong reference, so the screen outlives its removal from the stack until
  // the held action has run. The timer is scheduled even when the view is not loaded or an overlay
  // already shows.
  Timer::scheduled(kOverlaySeconds, false, [self](Timer&) { self->timerFired(); });
  if (!isViewLoaded() || overlay_) return;
  const Rect table = detailsTableView_->frame();
  const float top = detailSubView_->frame().minY() + table.minY();
  // Worked example: a table at y 0, 320 wide and 400 high, under a subview at y 64, puts the
  // overlay at (25, 89), 270 wide and 365 high. std::max keeps the height at zero for a table
  // under 35 high.
  overlay_ = std::make_shared<View>(Rect(kOverlayInset, top + kOverlayInset, table.width() - 2 * kOverlayInset,
                                         std::max(0.0f, table.height() - 35)));
  overlay_->setCornerRadius(10);
  overlay_->setClipsToBounds(true);
  overlay_->setBorderWidth(2.75f);
  overlay_->setBorderColor(fontsAndColors_.grayTextColor(false));
  overlay_->setBackgroundColor(fontsAndColors_.mediumBlueColor());
  const Rect bounds = overlay_->bounds();
  // The label fills the overlay less a margin of 15 on each side, which gives 240 by 335 for the
  // overlay above.
  auto label = std::make_shared<Label>(Rect(kOverlayLabelMargin, kOverlayLabelMargin,
                                            std::max(0.0f, bounds.width() - 2 * kOverlayLabelMargin),
                                            std::max(0.0f, bounds.height() - 2 * kOverlayLabelMargin)),
                                       message);
  label->setBackgroundColor(fontsAndColors_.mediumBlueColor());
  label->setAlignment(Label::Alignment::Center);
  label->setNumberOfLines(0);
  // Uses font size 36 on a pad and 18 elsewhere.
  label->setFont(FontsAndColors::font(fontsAndColors_.fontName(), Application::shared().isPad() ? 36 : 18));
  label->setTextColor(fontsAndColors_.grayTextColor(false));
  overlay_->addSubview(label);
  view()->addSubview(overlay_);
}

void DetailViewController::timerFired() {
  // Taken out before endOverlay clears it. The action still runs, and it runs with nothing
  // pending, so a gate it calls is not refused.
  const ListingAction action = std::move(actionAfterSplashScreen_);
  endOverlay();
  if (action) action(*this);
}

// The overlay itself goes, not whatever view is on top by then.
void DetailViewController::endOverlay() {
  if (overlay_) overlay_->removeFromSuperview();
  overlay_.reset();
  splashScreenTag_ = PendingAction::None;
  launchURLStringAfterSplashScreen_.clear();
  actionAfterSplashScreen_ = nullptr;
}

void DetailViewController::sendLiveTrackingToServer(const std::optional<std::string>& action) {
  if (!action || !currentRecord_) return;
  LiveTrackingRequest::send(action, detailViewData_->getDbName(dbInfoPointer()), currentRecord_->category());
}

void DetailViewController::presentAlert(const std::shared_ptr<AlertController>& alert) { present(alert, true); }

void DetailViewController::pushScreen(const std::shared_ptr<ViewController>& screen) {
  // Without a navigation stack, the screen is dropped and nothing shows.
  if (auto* stack = navigationController()) stack->push(screen, true);
}

}  // namespace kestrova
