/*
 * Handles the listing footer and its follow-up screens: the favourites star, sharing, exporting to
 * the contacts store, correction forms, paging between records and alert answers. Share and export
 * pass through the same gateAction as the contact actions, using closures that capture the listing
 * now and act on the screen later. Export runs in a fixed order: the rate limit in
 * callExportContactWithPrompt, then the contacts-access check, then a new-contact screen.
 * newContactDidComplete saves that screen's result and pops it. Swipes page by tapping the
 * segmented control, so they follow the control's path.
 */
#include "detail/DetailViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "detail/AddressFormatter.h"
#include "detail/ExportRateLimit.h"
#include "detail/ShareListing.h"
#include "engine/RecordClass.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ContactsStore.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "shell/AppDelegateState.h"
#include "shell/ListingDetailServices.h"
#include "shell/LocationInstallServices.h"

namespace kestrova {
namespace {

constexpr const char* kWorkLabel = "Work";

// The application's export dates; a process without the shell's state keeps its own.
std::vector<TimeInterval>& exportDates() {
  // The dates live in the shell's state when there is one, so the limit spans every detail screen.
  // Otherwise a function-local static list takes that role.
  if (auto* state = AppDelegateState::current()) return state->exportCount();
  static std::vector<TimeInterval> own;
  return own;
}

}  // namespace

// --- Favourites ---

// The star, and its name for a reader of the text presentation.
void DetailViewController::setFavoritesImage() {
  if (!favoritesButton_) return;
  favoritesButton_->setImage(Image::named(listingIsInFavorites_ ? "star.png" : "star_grayscale.png", Size{24, 24}));
  favoritesButton_->setAccessibilityLabel(listingIsInFavorites_ ? kFavoritedLabel : kFavoriteLabel);
}

void DetailViewController::setFavorites() {
  if (!currentRecord_) return;
  const int32_t id = currentRecord_->listingDbId();
  if (listingIsInFavorites_) {
    // The flag clears only when the delete succeeds, so a failed delete keeps the filled star.
    if (favoritesDatabase_.deleteListingFromFavorites(id, std::string(FavoritesDatabase::kFavoritesGroup))) {
      listingIsInFavorites_ = false;
    }
  } else {
    // The flag takes the insert's result, so a failed insert leaves the grey star.
    listingIsInFavorites_ = favoritesDatabase_.insertListingIntoFavorites(id, FavoritesDatabase::kFavoritesGroup);
  }
  setFavoritesImage();
}

// The footer's buttons act on the listing shown; without one there is none.
void DetailViewController::showFooter() {
  if (footerView_) footerView_->setHidden(!currentRecord_);
}

// --- Sharing ---

void DetailViewController::buttonShareContact() {
  if (!currentRecord_) return;
  FirebaseAnalyticsTracker::logShareListingEvent(listingIdText(), texts_.firebaseTrackingListingName, listingStatus());
  gateAction(UnregisteredActionGate::kSharing, PendingAction::Share, "", shareAction());
}

// The listing shown now, shared from the screen: over its stack while it is
// on one, and shown nowhere once it has left it.
DetailViewController::ListingAction DetailViewController::shareAction() const {
  const DetailDbInfo* info = dbInfoPointer();
  // The ShareListing is built once, when the action is made, from the listing and database details
  // shown at that moment. An absent name, display name or version becomes empty text.
  auto share = std::make_shared<ShareListing>(
      *currentRecord_, static_cast<uint32_t>(detailViewData_->getShownActualRecordNum(*currentRecord_, info)),
      detailViewData_->getDbName(info).value_or(""), detailViewData_->getDbDisplayName(info).value_or(""),
      detailViewData_->getDbVersionString(info).value_or(""));
  return [share](DetailViewController& screen) {
    // The screen keeps the share object alive while it presents, and the object gets only a weak
    // link back to the screen.
    screen.shareListing_ = share;
    share->setPresenter(screen.weak_from_this());
    share->shareInfo();
  };
}

// --- Export to the contacts store ---

void DetailViewController::buttonExportAction() {
  if (!currentRecord_) return;
  FirebaseAnalyticsTracker::logExportEvent(listingIdText(), texts_.firebaseTrackingListingName, listingStatus(),
                                           "Initiate");
  gateAction(UnregisteredActionGate::kExporting, PendingAction::Export, "", exportAction());
}

// The contact of the listing shown now.
DetailViewController::ListingAction DetailViewController::exportAction() const {
  // The contact is built now, so a held export saves this listing even if the screen has paged on.
  return [person = personForExport()](DetailViewController& screen) { screen.callExportContactWithPrompt(person); };
}

void DetailViewController::callExportContactWithPrompt() {
  if (currentRecord_) callExportContactWithPrompt(personForExport());
}

// The date counts from here, also when the person later cancels.
void DetailViewController::callExportContactWithPrompt(const ContactPerson& person) {
  auto& dates = exportDates();
  const TimeInterval now = Clock::current();
  // A busy answer shows an alert and records nothing. Otherwise the time is recorded before the
  // access check.
  if (ExportRateLimit::isBusy(dates, now)) {
    presentAlert(AlertController::okAlert("System Busy", "System is busy!"));
    return;
  }
  ExportRateLimit::record(dates, now);
  exportContactWithPrompt(person);
}

void DetailViewController::exportContactWithPrompt() {
  if (currentRecord_) exportContactWithPrompt(personForExport());
}

// The access answer arrives on another thread; the screen goes on from the main loop.
void DetailViewController::exportContactWithPrompt(const ContactPerson& person) {
  using Status = ContactsStore::AuthorizationStatus;
  // Restricted or denied access shows the permission alert, and granted access opens the
  // new-contact screen at once. Only an undecided status asks the person.
  switch (ContactsStore::authorizationStatus()) {
    case Status::Restricted:
    case Status::Denied: contactPermissionAlert(); return;
    case Status::Authorized: createPersonRecord(person); return;
    case Status::NotDetermined: break;
  }
  // Held weakly, so a screen closed while the question is open is not kept alive; its answer is
  // then dropped.
  std::weak_ptr<DetailViewController> weak = std::static_pointer_cast<DetailViewController>(shared_from_this());
  ContactsStore::requestAccess([weak, person](bool granted) {
    RunLoop::main().post([weak, person, granted] {
      auto screen = weak.lock();
      if (!screen) return;
      if (granted) {
        screen->createPersonRecord(person);
      } else {
        screen->contactPermissionAlert();
      }
    });
  });
}

void DetailViewController::contactPermissionAlert() {
  presentAlert(AlertController::okAlert(
      "Cannot Export Contact", "Please update your Privacy settings to allow this application access to your Contacts."));
}

ContactPerson DetailViewController::personForExport() const {
  ContactPerson person;
  if (!currentRecord_) return person;
  const RecordClass& r = *currentRecord_;
  person.firstName = r.firstName();
  person.lastName = r.lastName();
  person.organization = r.companyName();
  person.prefix = r.title();
  person.suffix = r.suffix();
  if (!texts_.spouseName.empty()) person.relatedNames.push_back({ContactsStore::kSpouseLabel, texts_.spouseName});
  person.note = texts_.memo;
  // The main phone is always added, even when its text is empty; the alternate is added only when
  // present.
  person.phones.push_back({texts_.phoneType, texts_.phoneNumber});
  if (!texts_.phoneAlternateNumber.empty()) {
    person.phones.push_back({texts_.phoneAlternateType, texts_.phoneAlternateNumber});
  }
  if (!texts_.website.empty()) person.urls.push_back({kWorkLabel, texts_.website});
  if (!r.email().empty()) person.emails.push_back({kWorkLabel, r.email()});
  if (!texts_.fullAddress.empty()) {
    // The street part comes from AddressFormatter; city, state, zip and country come straight from
    // the record.
    person.addresses.push_back({ContactsStore::kHomeLabel,
                                {AddressFormatter::getFormattedAddress(r, AddressFormatter::kStreetPart), r.city(),
                                 r.state(), r.zip(), r.countryCode()}});
  }
  return person;
}

bool DetailViewController::createPersonRecord() {
  if (!currentRecord_) return false;
  return createPersonRecord(personForExport());
}

// Returns true whether or not a navigation stack took the screen.
bool DetailViewController::createPersonRecord(const ContactPerson& person) {
  auto screen = std::make_shared<NewContactViewController>(person);
  screen->setNewPersonViewDelegate(sharedAs<NewContactViewControllerDelegate>());
  pushScreen(screen);
  return true;
}

// The new-contact screen never saves: the person it hands back is saved here.
void DetailViewController::newContactDidComplete(NewContactViewController& screen,
                                                 const std::optional<ContactPerson>& person) {
  // A null person means the form was cancelled. Nothing is then saved or logged, but the form is
  // still popped.
  if (person) {
    Error error;
    auto store = ContactsStore::open(&error);
    // A store that will not open shows the permission alert, and a failed save is only logged. In
    // both cases the completion event is still logged.
    if (!store) {
      contactPermissionAlert();
    } else {
      store->addPerson(*person);
      if (!store->save(&error)) Log::error("{}", error.message);
    }
    FirebaseAnalyticsTracker::logExportEvent(listingIdText(), texts_.firebaseTrackingListingName, listingStatus(),
                                             "Complete");
  }
  if (auto* stack = screen.navigationController()) stack->pop(true);
}

// --- Correction, paging and alerts ---

void DetailViewController::buttonCorrectionAction() {
  if (!currentRecord_) return;
  FirebaseAnalyticsTracker::logCommunicationEvent("Correction", "Initiate", listingIdText(),
                                                  texts_.firebaseTrackingListingName);
  auto services = ListingDetailServices::shared();
  if (!services) return;
  const DetailDbInfo* info = dbInfoPointer();
  // The form gets its own copy of the record, so edits there leave currentRecord_ untouched.
  // Without services or a form, nothing is pushed.
  auto form = services->makeDetailEditScreen(
      ListingDetailServices::kCorrection, detailViewData_->getShownActualRecordNum(*currentRecord_, info),
      std::make_shared<RecordClass>(*currentRecord_), detailViewData_->getDbName(info).value_or(""),
      detailViewData_->getDbDisplayName(info).value_or(""), detailViewData_->getDbVersionString(info).value_or(""),
      detailViewData_->getDbCountryCode(info).value_or(""));
  if (form) pushScreen(form);
}

void DetailViewController::recordNavigateAction(int segment) {
  if (!detailViewData_) return;
  // Segment 1 is next and 0 is previous; any other value changes nothing and redraws nothing.
  if (segment == 1) {
    detailViewData_->getNextRecord();
  } else if (segment == 0) {
    detailViewData_->getPrevRecord();
  } else {
    return;
  }
  // Paging into another database rebinds the banners to that database's ad client before the
  // redraw.
  if (detailViewData_->dbChanged()) bindBanners(detailViewData_->getDbAdClient(dbInfoPointer()));
  drawRecord(false);
}

void DetailViewController::attachPagingSwipes() {
  using Direction = SwipeGestureRecognizer::Direction;
  // The swipe closures hold the control weakly, so a swipe after the control is gone does nothing.
  std::weak_ptr<SegmentedControl> segments = segmentedControls_;
  const auto swipe = [&segments](Direction direction, size_t segment) {
    auto recognizer = std::make_shared<SwipeGestureRecognizer>([segments, segment](GestureRecognizer&) {
      // A swipe taps the segment, so paging runs through the same path as a tap on the control.
      if (auto control = segments.lock()) control->tapSegment(segment);
    });
    recognizer->setDirection(direction);
    return recognizer;
  };
  // The listing follows the finger: a swipe left brings the next one in.
  nextSwipe_ = swipe(Direction::Left, 1);
  previousSwipe_ = swipe(Direction::Right, 0);
  view()->addGestureRecognizer(nextSwipe_);
  view()->addGestureRecognizer(previousSwipe_);
}

void DetailViewController::enablePagingSwipes() {
  // Each swipe is enabled only while its matching segment is enabled.
  if (previousSwipe_) previousSwipe_->setEnabled(segmentedControls_->isSegmentEnabled(0));
  if (nextSwipe_) nextSwipe_->setEnabled(segmentedControls_->isSegmentEnabled(1));
}

void DetailViewController::alertDidDismissWithButtonIndex(AlertController& alert, int index) {
  // A listing that could not load leaves the screen, whichever button was pressed.
  if (alert.tag() == kCouldNotLoadAlertTag) {
    leaveWithoutListing();
    return;
  }
  // Only index 0, the Update button, opens the locations screen, and only when the services and
  // the screen exist.
  if (alert.tag() != kDatabaseUpdateAlertTag || index != 0) return;
  if (auto services = LocationInstallServices::shared()) {
    if (auto locations = services->makeLocationsScreen()) pushScreen(locations);
  }
}

}  // namespace kestrova
