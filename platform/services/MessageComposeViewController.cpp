/*
 * Provides the text composer's hooks. A process-wide atomic flag, true until set, answers
 * canSendText. report passes the result to the delegate if it still exists.
 */
#include "platform/services/MessageComposeViewController.h"

#include <atomic>

namespace kestrova {
namespace {

std::atomic<bool>& textAvailable() {
  static std::atomic<bool> value{true};
  return value;
}

}  // namespace

bool MessageComposeViewController::canSendText() { return textAvailable().load(); }
void MessageComposeViewController::setCanSendText(bool value) { textAvailable() = value; }

std::vector<std::string> MessageComposeViewController::lines() const {
  // There is no subject line, only recipients and the body.
  return {recipientsLine(recipients_), body_};
}

bool MessageComposeViewController::report(Result result) {
  auto delegate = delegate_.lock();
  if (!delegate) return false;
  delegate->messageComposeDidFinish(*this, result);
  return true;
}

std::string MessageComposeViewController::sentDescription() const {
  return sentTo("sent text message", recipients_, body_);
}

}  // namespace kestrova
