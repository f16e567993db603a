/*
 * Builds the shared compose screen and turns button presses into a reported result. loadView lays
 * out a bar of Cancel, heading and Send above a body of text lines; viewWillAppear refills the
 * body each time from the subclass's lines plus one line per attachment. Both buttons reach finish
 * through a weak reference; finish acts only while the screen is presented, notes what Send hands
 * over, and lets the delegate or the composer itself dismiss.
 */
#include "platform/services/ComposeViewController.h"

#include "platform/services/TextLinesView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace kestrova {
namespace {

constexpr float kBarHeight = 44;
constexpr float kButtonWidth = 80;

}  // namespace

ComposeViewController::ComposeViewController(std::string heading, std::string sendTitle)
    : heading_(std::move(heading)), sendTitle_(std::move(sendTitle)) {
  setTitle(heading_);
}

void ComposeViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  auto root = std::make_shared<View>(Rect(0, 0, screen.width, screen.height));
  auto cancelButton = Button::make(Button::Type::System, Rect(0, 0, kButtonWidth, kBarHeight));
  cancelButton->setTitle(kCancelTitle);
  // The heading fills the bar between the two 80-point buttons: on a 320-wide screen it starts at
  // 80 and is 160 wide.
  auto heading = std::make_shared<Label>(Rect(kButtonWidth, 0, screen.width - 2 * kButtonWidth, kBarHeight), heading_);
  heading->setAlignment(Label::Alignment::Center);
  auto sendButton = Button::make(Button::Type::System, Rect(screen.width - kButtonWidth, 0, kButtonWidth, kBarHeight));
  sendButton->setTitle(sendTitle_);
  // The button handlers hold only a weak reference, so they do not keep alive the controller that
  // owns their view.
  std::weak_ptr<ViewController> weak = weak_from_this();
  cancelButton->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = std::static_pointer_cast<ComposeViewController>(weak.lock())) self->cancel();
  });
  sendButton->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = std::static_pointer_cast<ComposeViewController>(weak.lock())) self->send();
  });
  body_ = std::make_shared<TextLinesView>(Rect(10, kBarHeight, screen.width - 20, 0));
  for (const auto& view : std::vector<std::shared_ptr<View>>{cancelButton, heading, sendButton, body_}) {
    root->addSubview(view);
  }
  setView(root);
}

void ComposeViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  std::vector<std::string> shown = lines();
  for (const auto& attachment : attachments_) shown.push_back("Attached: " + attachment.fileName);
  body_->setLines(shown);
}

std::string ComposeViewController::sentTo(const std::string& what, const std::vector<std::string>& recipients,
                                          const std::string& text) {
  std::string line = what;
  for (size_t i = 0; i < recipients.size(); ++i) line += (i == 0 ? " to " : ", ") + recipients[i];
  return text.empty() ? line : line + ": " + text;
}

std::string ComposeViewController::recipientsLine(const std::vector<std::string>& recipients) {
  std::string line = "To:";
  for (size_t i = 0; i < recipients.size(); ++i) line += (i == 0 ? " " : ", ") + recipients[i];
  return line;
}

bool ComposeViewController::send() { return finish(Result::Sent); }
bool ComposeViewController::cancel() { return finish(Result::Cancelled); }

bool ComposeViewController::finish(Result result) {
  if (!presentingViewController()) return false;
  // Keeps the controller alive until finish returns, since reporting or dismissing may release the
  // other references that hold it.
  auto keep = weak_from_this().lock();
  if (result == Result::Sent) Application::shared().noteHandedOver(sentDescription());
  if (!report(result)) dismiss(true);
  return true;
}

}  // namespace kestrova
