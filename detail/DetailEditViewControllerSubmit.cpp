/*
 * The correction and addition form's submission path. submitListing gathers the fields through
 * correction(), lets ListingCorrection check them and logs the analytics event. It then posts the
 * proposal and reports the reply through sent and showAlert. showAlert records in
 * stayInViewController_ whether the form stays open, and alertDidDismissWithButtonIndex reads that
 * flag when the alert is dismissed. sending_ and the disabled submit button are set together
 * before the post and cleared together in sent, so only one request is in flight at a time.
 */
#include "detail/DetailEditViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "engine/RecordClass.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/ui/NavigationController.h"
#include "shell/QuillaryWebViewController.h"

namespace kestrova {
namespace {

// Category value that makes analytics log the fixed word "Residential" instead of the listing's
// display name.
constexpr int32_t kResidentialListing = 3;

}  // namespace

ListingCorrection DetailEditViewController::correction() const {
  ListingCorrection correction;
  correction.type = correctionOrAddition_;
  correction.recordNumber = listingDbId_;
  // Only a correction that has a listing sends that listing's id; additions, and corrections
  // without a listing, send 0. recordNumber always carries listingDbId_.
  correction.listingId = currentListing_ && correctionOrAddition_ == kCorrection ? currentListing_->listingDbId() : 0;
  correction.given = given_;
  correction.chosen = chosen_;
  correction.old = old_;
  // The eleven texts fill typed's members in declaration order, so reordering this list moves each
  // text into a different member.
  correction.typed = {lastName_->text(), firstName_->text(), spouseName_->text(), companyName_->text(),
                      address_->text(),  city_->text(),      state_->text(),      zip_->text(),
                      neighborhood_->text(), phone_->text(), phone2_->text()};
  correction.comment = comment_->text();
  correction.submitter = {userName_->text(), userPhone_->text(), userEmail_->text()};
  return correction;
}

std::string DetailEditViewController::analyticsListingName() const {
  // An addition has no listing, so its analytics name is empty.
  if (!currentListing_) return {};
  if (currentListing_->category() == kResidentialListing) return "Residential";
  return currentListing_->getListingDisplayName(RecordClass::kPersonAndSpouse, RecordClass::kListedTitles, false, true,
                                                RecordClass::kWholeName);
}

// One tap sends one request: submit stays disabled until the reply. The
// proposal goes to the product web host over https, every value encoded on
// its own. A reply that arrives after the form has gone shows nothing.
void DetailEditViewController::submitListing() {
  // A second tap while a request is in flight does nothing; sending_ is cleared only in sent.
  if (sending_) return;
  const ListingCorrection proposal = correction();
  // A refused proposal is shown with stay set to true, so the form stays open for editing and
  // nothing is sent.
  if (const auto check = proposal.check(); check != ListingCorrection::Check::Ready) {
    showAlert(proposal.refusal(check), true);
    return;
  }
  if (proposal.isAddition()) {
    FirebaseAnalyticsTracker::logCommunicationEvent("Addition", "Submit", "", "");
  } else {
    FirebaseAnalyticsTracker::logCommunicationEvent("Correction", "Submit", std::to_string(proposal.listingId),
                                                    analyticsListingName());
  }
  activityIndicator_->centerIn(view()->bounds());
  activityIndicator_->startAnimating();
  // Set before the post and undone in sent, whichever callback runs.
  sending_ = true;
  submitButton_->setEnabled(false);

  // The callbacks hold the form weakly: once it is released, lock fails and the reply is dropped.
  // They take the proposal by value, so the alert reflects what was sent, not what the fields hold
  // later.
  std::weak_ptr<DetailEditViewController> weak =
      std::static_pointer_cast<DetailEditViewController>(weak_from_this().lock());
  HttpCallbacks callbacks;
  callbacks.success = [weak, proposal](const HttpResponse&) {
    if (auto self = weak.lock()) self->sent(proposal, true);
  };
  callbacks.failure = [weak, proposal](const HttpResponse&, const Error&) {
    if (auto self = weak.lock()) self->sent(proposal, false);
  };
  const ServerAddress host = ServerConfiguration::shared()->address(ServerRole::ProductWebHost, ServerPort::Site);
  // The reply's status tells whether the proposal was stored; its body is
  // never read, so a large or slow one cannot turn a stored proposal into a
  // failure that a retry would send again.
  HttpClient client(host.url(kBasePath));
  client.setStatusOnly(true);
  client.postForm(kRequestPath, proposal.requestFields(), std::move(callbacks));
}

// The button is re-enabled even when alerts are off. The indicator stops only when alerts are
// shown.
void DetailEditViewController::sent(const ListingCorrection& proposal, bool succeeded) {
  sending_ = false;
  submitButton_->setEnabled(true);
  if (!showAlerts_) return;
  activityIndicator_->stopAnimating();
  // A success alert has stay set to false, so dismissing it pops the form. A failure keeps the
  // form open so it can be sent again.
  showAlert(succeeded ? proposal.sentAlert() : ListingCorrection::failedAlert(), !succeeded);
}

void DetailEditViewController::showAlert(const ListingCorrection::AlertText& text, bool stay) {
  // Whichever alert was shown last decides what happens on dismissal.
  stayInViewController_ = stay;
  AlertController::alertView(text.title, text.message, sharedAs<AlertControllerDelegate>(), "OK", {})->show();
}

void DetailEditViewController::alertDidDismissWithButtonIndex(AlertController&, int) {
  if (stayInViewController_) return;
  auto* stack = navigationController();
  // The form is popped only while it is on top, so a screen pushed over it is never popped.
  if (stack && stack->topViewController().get() == this) stack->pop(true);
}

// Pushes the registration page of the product web host. Without a navigation stack the tap does
// nothing.
void DetailEditViewController::registerBusiness() {
  const ServerAddress host = ServerConfiguration::shared()->address(ServerRole::ProductWebHost, ServerPort::Site);
  if (auto* stack = navigationController()) {
    stack->push(std::make_shared<QuillaryWebViewController>("Register Business", host.url(kRegistrationPath)), true);
  }
}

}  // namespace kestrova
