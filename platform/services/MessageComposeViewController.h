/*
 * Declares the text-message composer and its delegate. The composer's content is a recipient list
 * and a body, set before it is shown. The overrides give its on-screen lines, the report to the
 * delegate and the sent summary. The delegate is held weakly, so the composer never keeps it
 * alive, and a delegate that is gone makes report return false.
 */
#pragma once

#include "platform/services/ComposeViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class MessageComposeViewController;

class MessageComposeViewControllerDelegate {
 public:
  virtual ~MessageComposeViewControllerDelegate() = default;
  // The empty default lets a delegate ignore the result.
  virtual void messageComposeDidFinish(MessageComposeViewController& composer, ComposeViewController::Result result) {}
};

// Stand-in for the platform's text-message composer. Whether the device can
// send text messages is a device fact (yes unless set otherwise).
class MessageComposeViewController : public ComposeViewController {
 public:
  MessageComposeViewController() : ComposeViewController("New Text Message", "Send") {}

  static bool canSendText();
  static void setCanSendText(bool canSend);

  void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  void setRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
  void setBody(std::string body) { body_ = std::move(body); }
  const std::vector<std::string>& recipients() const { return recipients_; }
  const std::string& body() const { return body_; }

 protected:
  std::vector<std::string> lines() const override;
  bool report(Result result) override;
  std::string sentDescription() const override;

 private:
  std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
  std::vector<std::string> recipients_;
  std::string body_;
};

}  // namespace kestrova
