/*
 * Builds alerts and action sheets as ordered button lists, and presents them from the key window's
 * top screen. A press first records the index and dismisses, then runs the button's handler. After
 * that it tells the delegate, if one is still alive, through its two calls. Button indexes are
 * positions in the list, so the factories' order of addButton calls sets the indexes a delegate
 * receives.
 */
#include "platform/ui/AlertController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace kestrova {

AlertController::AlertController(std::string title, std::string message, Style style)
    : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {
  // Presented over the current screen, so the screen below stays visible.
  setModalPresentationStyle(PresentationStyle::OverCurrentContext);
}

std::shared_ptr<AlertController> AlertController::make(std::string title, std::string message, Style style) {
  return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

std::shared_ptr<AlertController> AlertController::okAlert(std::string title, std::string message) {
  auto alert = make(std::move(title), std::move(message));
  // OK has the Cancel style, so cancelButtonIndex finds it at 0.
  alert->addButton("OK", ButtonStyle::Cancel);
  return alert;
}

std::shared_ptr<AlertController> AlertController::alertView(std::string title, std::string message,
                                                            std::weak_ptr<AlertControllerDelegate> delegate,
                                                            std::string cancelTitle,
                                                            std::vector<std::string> otherTitles) {
  auto alert = make(std::move(title), std::move(message), Style::Alert);
  alert->delegate_ = std::move(delegate);
  // An empty cancel title adds no button, and the other titles then start at index 0.
  if (!cancelTitle.empty()) alert->addButton(std::move(cancelTitle), ButtonStyle::Cancel);
  for (auto& other : otherTitles) alert->addButton(std::move(other));
  return alert;
}

std::shared_ptr<AlertController> AlertController::actionSheet(std::string title,
                                                              std::weak_ptr<AlertControllerDelegate> delegate,
                                                              std::string cancelTitle, std::string destructiveTitle,
                                                              std::vector<std::string> otherTitles) {
  // A sheet has no message. With destructive "Delete", others "A" and "B" and cancel "Cancel", the
  // indexes are 0, 1, 2 and 3.
  auto sheet = make(std::move(title), {}, Style::ActionSheet);
  sheet->delegate_ = std::move(delegate);
  if (!destructiveTitle.empty()) sheet->addButton(std::move(destructiveTitle), ButtonStyle::Destructive);
  for (auto& other : otherTitles) sheet->addButton(std::move(other));
  if (!cancelTitle.empty()) sheet->addButton(std::move(cancelTitle), ButtonStyle::Cancel);
  return sheet;
}

int AlertController::addButton(std::string title, ButtonStyle style, Handler handler) {
  buttons_.push_back({std::move(title), style, std::move(handler)});
  // The new index is the count minus one: the first button is 0.
  return static_cast<int>(buttons_.size()) - 1;
}

int AlertController::cancelButtonIndex() const {
  // Gives the first button of Cancel style; with none, NoButton (-1).
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].style == ButtonStyle::Cancel) return static_cast<int>(i);
  }
  return NoButton;
}

int AlertController::indexOfButton(const std::string& title) const {
  // With duplicate titles the first match wins; an unknown title gives NoButton.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].title == title) return static_cast<int>(i);
  }
  return NoButton;
}

void AlertController::show() {
  // self is empty when this object is not owned by a shared_ptr, and then nothing can be
  // presented.
  auto self = std::static_pointer_cast<AlertController>(weak_from_this().lock());
  auto window = Application::shared().keyWindow();
  auto top = window ? window->topViewController() : nullptr;
  // With no key window or no screen in it, only a warning is logged, and an owned alert is added
  // to the presented log.
  if (!self || !top) {
    Log::warning("An alert was shown with no window; it is recorded only");
    if (self) Application::shared().recordPresented(self);
    return;
  }
  top->present(self, true);
}

bool AlertController::press(int index) {
  // NoButton (-1) fails the range check here, so pressing an unknown title returns false.
  if (index < 0 || static_cast<size_t>(index) >= buttons_.size() || !isShown()) return false;
  // Keeps the alert alive through dismiss and the handler and delegate calls that follow it.
  auto keep = weak_from_this().lock();
  pressed_ = index;
  dismiss(true);
  // The handler is copied before it is called, so it still runs even if the call changes the
  // button list.
  if (auto handler = buttons_[static_cast<size_t>(index)].handler) handler(*this, index);
  // A delegate that no longer exists is skipped; a live one hears the click and then the
  // dismissal, both with the same index.
  if (auto d = delegate_.lock()) {
    d->alertClickedButtonAtIndex(*this, index);
    d->alertDidDismissWithButtonIndex(*this, index);
  }
  return true;
}

bool AlertController::press(const std::string& title) { return press(indexOfButton(title)); }

}  // namespace kestrova
