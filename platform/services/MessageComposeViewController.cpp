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
  std::string to;
  for (const auto& recipient : recipients_) to += (to.empty() ? "" : ", ") + recipient;
  return {"To: " + to, body_};
}

bool MessageComposeViewController::report(Result result) {
  auto delegate = delegate_.lock();
  if (!delegate) return false;
  delegate->messageComposeDidFinish(*this, result);
  return true;
}

}  // namespace kestrova
