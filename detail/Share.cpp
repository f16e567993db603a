/*
 * Shares the program through whichever channels the device offers. shareInfo() lists them in an
 * action sheet, the tapped title comes back through alertClickedButtonAtIndex(), and compose()
 * opens the matching composer or WhatsApp. Every sheet, alert and composer goes through present(),
 * so all use the same presenter. The sheet, the composers and their handlers get the Share through
 * weak_from_this, so it must be owned by a shared_ptr.
 */
#include "detail/Share.h"

#include "platform/foundation/Device.h"
#include "platform/net/URLComponents.h"
#include "platform/ui/Application.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/AppDelegateState.h"
#include "shell/WebSites.h"

namespace kestrova {
namespace {

constexpr const char* kEmailTitle = "Email";
constexpr const char* kTextMessageTitle = "Text Message";
constexpr const char* kWhatsAppTitle = "WhatsApp";
constexpr const char* kShareCancelTitle = "Cancel";
constexpr const char* kAppStoreBadge = "images/appstore-badge.png";
constexpr const char* kGooglePlayBadge = "images/googleplay-badge.png";

// Sheets and composers are shown by the root container, as the menu's are.
std::shared_ptr<ViewController> rootPresenter() {
  // Falls back to the application's root screen when there is no root container.
  if (auto root = AppDelegateState::rootContainer()) return root;
  return Application::shared().rootViewController();
}

}  // namespace

void Share::present(const std::shared_ptr<ViewController>& screen) {
  // When presenter_ is set but its screen is gone, lock() gives null and nothing is shown. The
  // root is used only when presenter_ is unset.
  auto presenter = presenter_ ? presenter_->lock() : rootPresenter();
  if (presenter) presenter->present(screen, true);
}

std::vector<std::string> Share::availableChannels() {
  // This order is the sheet's button order. Each title is the one compose() compares against; the
  // social ones are the service type itself.
  std::vector<std::string> titles;
  if (MailComposeViewController::canSendMail()) titles.emplace_back(kEmailTitle);
  if (MessageComposeViewController::canSendText()) titles.emplace_back(kTextMessageTitle);
  if (SocialComposeViewController::isAvailable(SocialComposeViewController::kTwitter)) {
    titles.emplace_back(SocialComposeViewController::kTwitter);
  }
  if (SocialComposeViewController::isAvailable(SocialComposeViewController::kFacebook)) {
    titles.emplace_back(SocialComposeViewController::kFacebook);
  }
  if (Application::shared().canOpenURL(kWhatsAppProbe)) titles.emplace_back(kWhatsAppTitle);
  return titles;
}

std::string Share::whatsAppURL(const std::string& text) {
  return "whatsapp://send?text=" + URLComponents::percentEncoded(text);
}

std::string Share::siteAddress() { return WebSites::shared()->productSiteRoot(); }
std::string Share::siteHost() { return WebSites::shared()->hosts().productDomain; }
std::string Share::appStorePage() { return "https://apps.apple.com/app/kestrova/id1000000000"; }
std::string Share::googlePlayPage() {
  return "https://play.google.com/store/apps/details?id=" + URLComponents::percentEncoded(Device::current().bundleIdentifier);
}

std::string Share::htmlDownloadLinksAndEnd() {
  const std::string site = siteAddress();
  // The badge paths are joined straight onto the site root with no separator. The text closes body
  // and html, so it has to end the message it is added to.
  return "<br><br>Download Quillary at <a href=\"" + site + "\">" + siteHost() + "</a>" +
         "<br><br><a href=\"" + appStorePage() + "\"><img src=\"" + site + kAppStoreBadge +
         "\" alt=\"Download on the AppStore\"></a>" + "&nbsp&nbsp&nbsp<a href=\"" + googlePlayPage() +
         "\"><img src=\"" + site + kGooglePlayBadge + "\" alt=\"Get it on Google Play\"></a>" + "</body></html>";
}

void Share::shareInfo() {
  const auto channels = availableChannels();
  // With no channel available, an error alert is shown instead of an empty sheet.
  if (channels.empty()) {
    present(AlertController::okAlert("Error", getNoSharingMethodsErrorText()));
    return;
  }
  present(AlertController::actionSheet(kSheetTitle, weak_from_this(), kShareCancelTitle, {}, channels));
}

void Share::alertClickedButtonAtIndex(AlertController& sheet, int index) {
  // A negative or too-large index is ignored; a title that names no channel makes compose() do
  // nothing.
  if (index < 0 || static_cast<size_t>(index) >= sheet.buttons().size()) return;
  compose(sheet.buttons()[static_cast<size_t>(index)].title);
}

void Share::compose(const std::string& channelTitle) {
  if (channelTitle == kEmailTitle) {
    auto composer = std::make_shared<MailComposeViewController>();
    composer->setMailComposeDelegate(weak_from_this());
    composer->setSubject(getMessageSubject(kEmail));
    composer->setMessageBody(getMessageText(kEmail), true);
    present(composer);
  } else if (channelTitle == kTextMessageTitle) {
    auto composer = std::make_shared<MessageComposeViewController>();
    composer->setMessageComposeDelegate(weak_from_this());
    composer->setBody(getMessageText(kTextMessage));
    present(composer);
  } else if (channelTitle == SocialComposeViewController::kTwitter) {
    composeSocial(SocialComposeViewController::kTwitter, kTwitter);
  } else if (channelTitle == SocialComposeViewController::kFacebook) {
    composeSocial(SocialComposeViewController::kFacebook, kFacebook);
  } else if (channelTitle == kWhatsAppTitle) {
    shareByWhatsApp();
  }
}

void Share::composeSocial(const std::string& serviceType, int32_t channel) {
  auto composer = std::make_shared<SocialComposeViewController>(serviceType);
  composer->setInitialText(getMessageText(channel));
  std::weak_ptr<Share> weak = weak_from_this();
  std::weak_ptr<SocialComposeViewController> weakComposer = composer;
  // The handler holds both the Share and its composer weakly, so it keeps neither alive. The
  // result is reported before the composer is dismissed, and each step is skipped if its object is
  // gone.
  composer->setCompletionHandler([weak, weakComposer, serviceType](ComposeViewController::Result result) {
    if (auto self = weak.lock()) self->processSocialServiceResult(result, serviceType);
    if (auto shown = weakComposer.lock()) shown->dismiss(true);
  });
  present(composer);
}

void Share::shareByWhatsApp() {
  const std::string url = whatsAppURL(getMessageText(kWhatsApp));
  // The check is on the full URL rather than the probe alone, and a refusal shows an alert.
  if (Application::shared().canOpenURL(url)) {
    Application::shared().openURL(url);
    return;
  }
  present(AlertController::okAlert("WhatsApp Not Available", "Unable to share via WhatsApp"));
}

void Share::mailComposeDidFinish(MailComposeViewController& composer, ComposeViewController::Result) {
  // The composer is dismissed whatever the result; the result itself is not used.
  composer.dismiss(true);
}

void Share::messageComposeDidFinish(MessageComposeViewController& composer, ComposeViewController::Result) {
  composer.dismiss(true);
}

}  // namespace kestrova
