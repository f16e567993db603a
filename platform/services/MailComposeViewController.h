#pragma once

#include "platform/services/ComposeViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class MailComposeViewController;

class MailComposeViewControllerDelegate {
 public:
  virtual ~MailComposeViewControllerDelegate() = default;
  virtual void mailComposeDidFinish(MailComposeViewController& composer, ComposeViewController::Result result) {}
};

// Stand-in for the platform's mail composer. Whether the device can send
// mail is a device fact (yes unless set otherwise). An HTML body is shown as
// the text a reader sees.
class MailComposeViewController : public ComposeViewController {
 public:
  MailComposeViewController() : ComposeViewController("New Message", "Send") {}

  static bool canSendMail();
  static void setCanSendMail(bool canSend);

  void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  void setToRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
  void setSubject(std::string subject) { subject_ = std::move(subject); }
  void setMessageBody(std::string body, bool isHTML) {
    body_ = std::move(body);
    isHTML_ = isHTML;
  }
  const std::vector<std::string>& toRecipients() const { return recipients_; }
  const std::string& subject() const { return subject_; }
  const std::string& messageBody() const { return body_; }
  bool isHTML() const { return isHTML_; }

 protected:
  std::vector<std::string> lines() const override;
  bool report(Result result) override;
  std::string sentDescription() const override;

 private:
  std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
  std::vector<std::string> recipients_;
  std::string subject_;
  std::string body_;
  bool isHTML_ = false;
};

}  // namespace kestrova
