/*
 * Window holds the root screen, a visible flag and a flag for a pending display pass; all three
 * methods below read or change them. setRootViewController swaps the root's view in at the bottom
 * of the view tree, with appearance calls around the swap. makeKeyAndVisible registers the window
 * and makes the root appear once. presentationStack follows the chain of presented screens from
 * the root. tap sends a point to the view hit-testing finds. scheduleDisplay and layoutNow share
 * displayScheduled_, so several requests lead to a single posted layout pass.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace kestrova {

Window::Window(Rect frame) : View(frame) {}

void Window::setRootViewController(std::shared_ptr<ViewController> root) {
  // Setting the same root again, including null over null, returns here, so no appearance calls
  // fire.
  if (root == root_) return;
  auto old = root_;
  // Both begin calls come before the view swap and both end calls come after it, so each screen is
  // told it will go or come before its view moves, and that it went or came afterwards.
  if (old && visible_) old->beginAppearanceTransition(false, false);
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  root_ = std::move(root);
  if (root_) {
    if (visible_) root_->beginAppearanceTransition(true, false);
    auto rootView = root_->view();
    // The root view is sized to the window's bounds and put at index 0, under any presented
    // screens' views.
    rootView->setFrame(bounds());
    insertSubview(rootView, 0);
  }
  if (old && visible_) old->endAppearanceTransition();
  if (root_ && visible_) root_->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
  // The key window is set on every call; only the appearance work below is limited to the first
  // call.
  Application::shared().setKeyWindow(std::static_pointer_cast<Window>(weak_from_this().lock()));
  if (visible_) return;
  visible_ = true;
  if (!root_) return;
  root_->beginAppearanceTransition(true, false);
  // Layout runs between begin and end, so the root's views are placed before the root hears that
  // it appeared.
  layoutNow();
  root_->endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> Window::presentationStack() const {
  std::vector<std::shared_ptr<ViewController>> stack;
  // The stack is empty when there is no root.
  for (auto c = root_; c; c = c->presentedViewController()) stack.push_back(c);
  return stack;
}

std::shared_ptr<ViewController> Window::topViewController() const {
  auto stack = presentationStack();
  return stack.empty() ? nullptr : stack.back();
}

bool Window::tap(Point point) {
  // Layout runs first so that hit-testing sees current frames.
  layoutNow();
  const auto hit = hitTest(point);
  // The walk goes from the hit view up to the window. The first button it meets takes the tap and
  // gives its result. Otherwise the first enabled tap recognizer fires with the point made
  // relative to its view: (100,50) in a view whose window frame starts at (20,10) becomes (80,40).
  for (View* view = hit.get(); view; view = view->superview()) {
    if (auto* button = dynamic_cast<Button*>(view)) return button->tap();
    for (const auto& recognizer : view->gestureRecognizers()) {
      auto* tapRecognizer = dynamic_cast<TapGestureRecognizer*>(recognizer.get());
      if (!tapRecognizer || !tapRecognizer->isEnabled()) continue;
      const Rect frame = view->frameInWindow();
      tapRecognizer->tap(tapRecognizer->numberOfTapsRequired(), Point{point.x - frame.minX(), point.y - frame.minY()});
      return true;
    }
  }
  return false;
}

void Window::layoutNow() {
  // Clearing the flag cancels a pass that is already posted: the posted block checks the flag and
  // skips layout if this ran first.
  displayScheduled_ = false;
  layoutIfNeeded();
}

void Window::scheduleDisplay() {
  // Requests made while a pass is pending merge into that one pass.
  if (displayScheduled_) return;
  displayScheduled_ = true;
  // The block holds only a weak pointer, so it does not keep the window alive; if the window is
  // gone, nothing happens.
  std::weak_ptr<View> weak = weak_from_this();
  RunLoop::main().post([weak] {
    if (auto self = std::static_pointer_cast<Window>(weak.lock())) {
      if (self->displayScheduled_) self->layoutNow();
    }
  });
}

}  // namespace kestrova
