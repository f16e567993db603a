/*
 * Provides the mail composer's hooks. A process-wide flag answers canSendMail, and lines builds
 * the text shown. report forwards the result to the delegate.
 */
#include "platform/services/MailComposeViewController.h"

#include "platform/ui/HtmlText.h"

#include <atomic>

namespace kestrova {
namespace {

// An atomic flag that starts true.
std::atomic<bool>& mailAvailable() {
  static std::atomic<bool> value{true};
  return value;
}

}  // namespace

bool MailComposeViewController::canSendMail() { return mailAvailable().load(); }
void MailComposeViewController::setCanSendMail(bool value) { mailAvailable() = value; }

std::vector<std::string> MailComposeViewController::lines() const {
  std::vector<std::string> out = {recipientsLine(recipients_), "Subject: " + subject_};
  if (!isHTML_) {
    // A plain body stays one entry, newlines and all.
    out.push_back(body_);
    return out;
  }
  // An HTML body is parsed into the lines a reader would see.
  const HtmlText page = HtmlText::parse(body_);
  out.insert(out.end(), page.lines().begin(), page.lines().end());
  return out;
}

bool MailComposeViewController::report(Result result) {
  auto delegate = delegate_.lock();
  // False means no delegate heard the result.
  if (!delegate) return false;
  delegate->mailComposeDidFinish(*this, result);
  return true;
}

std::string MailComposeViewController::sentDescription() const {
  return sentTo("sent mail", recipients_, subject_);
}

}  // namespace kestrova
