#pragma once

#include "platform/services/MailComposeViewController.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/services/SocialComposeViewController.h"
#include "platform/ui/AlertController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class ViewController;

// Offers the share channels the device supports (e-mail, text message,
// Twitter, Facebook, WhatsApp) in an action sheet over the root container
// and hands the chosen channel's text to its composer. Subclasses give the
// texts. The object is the delegate of its sheet and composers, which hold
// it weakly: its creator keeps it while they are open. Main thread only.
class Share : public AlertControllerDelegate,
              public MailComposeViewControllerDelegate,
              public MessageComposeViewControllerDelegate,
              public std::enable_shared_from_this<Share> {
 public:
  // Channel numbers of getMessageSubject and getMessageText.
  static constexpr int32_t kEmail = 0;
  static constexpr int32_t kTextMessage = 1;
  static constexpr int32_t kTwitter = 2;
  static constexpr int32_t kFacebook = 3;
  static constexpr int32_t kWhatsApp = 4;
  static constexpr const char* kSheetTitle = "Share Methods";
  // The address whose opening tells that WhatsApp is installed.
  static constexpr const char* kWhatsAppProbe = "whatsapp://send?text=Hello%2C%20World!";

  // The titles of the channels the device supports, in sheet order.
  static std::vector<std::string> availableChannels();
  // The WhatsApp address sharing `text`: every byte outside the unreserved
  // characters percent-encoded, so "&" and "#" reach WhatsApp as text.
  static std::string whatsAppURL(const std::string& text);

  // The sheet of the available channels, or the "Error" alert when none is.
  void shareInfo();
  // The screen that presents the sheet and the composers, as the toolkit
  // presents for it; without one, the root container does. A presenter that
  // has gone presents nothing.
  void setPresenter(std::weak_ptr<ViewController> presenter) { presenter_ = std::move(presenter); }

  virtual std::string getMessageSubject(int32_t channel) { return {}; }
  virtual std::string getMessageText(int32_t channel) { return {}; }
  virtual std::string getNoSharingMethodsErrorText() { return "Cannot share.\nNo share methods available."; }
  // A Twitter or Facebook composer has finished.
  virtual void processSocialServiceResult(ComposeViewController::Result result, const std::string& serviceType) {}

  // The sheet's choice, by the pressed button's title.
  void alertClickedButtonAtIndex(AlertController& sheet, int index) override;
  void mailComposeDidFinish(MailComposeViewController& composer, ComposeViewController::Result result) override;
  void messageComposeDidFinish(MessageComposeViewController& composer, ComposeViewController::Result result) override;

  // The product's web site, the application's store pages and their badges,
  // as the messages name them.
  static std::string siteAddress();
  static std::string siteHost();
  static std::string appStorePage();
  static std::string googlePlayPage();
  // "<br><br>Download Quillary at <a ...>host</a>", then the two store badges
  // and the end of the page: the close shared by the HTML messages.
  static std::string htmlDownloadLinksAndEnd();

  virtual ~Share() = default;

 private:
  void compose(const std::string& channelTitle);
  void present(const std::shared_ptr<ViewController>& screen);
  void composeSocial(const std::string& serviceType, int32_t channel);
  void shareByWhatsApp();

  std::optional<std::weak_ptr<ViewController>> presenter_;
};

}  // namespace kestrova
