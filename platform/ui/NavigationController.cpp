/*
 * Manages a stack of child screens and shows the top one's view under a navigation bar and over an
 * optional toolbar, inside a container whose layout callback sets all frames. Each stack change
 * that goes ahead starts with deferWhileBusy and ends with finishRequest, so a request made during
 * another one is queued and run after it. In between, transition loads the incoming view, wraps
 * installTopView in appearance callbacks and records the change in transitions_. The bar and
 * toolbar are made with the controller and stay the same across every screen.
 */
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutView.h"

#include <algorithm>

namespace kestrova {
namespace {

// This is the least space kept for the status bar; a larger safe-area top inset takes its place.
constexpr float StatusBarHeight = 20;
constexpr float ToolbarHeight = 44;

}  // namespace

NavigationController::NavigationController()
    : bar_(std::make_shared<NavigationBar>()), toolbar_(std::make_shared<Toolbar>()) {
  // With the toolbar hidden at first, content reaches the bottom until setToolbarHidden(false).
  toolbar_->setHidden(true);
}

std::shared_ptr<NavigationController> NavigationController::make(std::shared_ptr<ViewController> root) {
  auto nav = std::make_shared<NavigationController>();
  // With no view loaded yet, the push only attaches the root and updates the bar; its view is
  // shown when loadView runs.
  if (root) nav->push(root, false);
  // Clearing the log leaves the root's push out, so transitions() lists only later changes.
  nav->transitions_.clear();
  return nav;
}

void NavigationController::loadView() {
  const Size screen = Application::shared().screenSize();
  auto container = std::make_shared<LayoutView>(Rect(0, 0, screen.width, screen.height));
  // The callbacks capture the controller weakly, because the bar they hang on is owned by the
  // controller.
  std::weak_ptr<ViewController> owner = weak_from_this();
  container->setLayout([owner](LayoutView& v) {
    if (auto self = std::static_pointer_cast<NavigationController>(owner.lock())) self->layoutContent(v);
  });
  container->addSubview(bar_);
  container->addSubview(toolbar_);
  setView(container);
  bar_->setBackAction([owner] {
    if (auto self = std::static_pointer_cast<NavigationController>(owner.lock())) self->pop(true);
  });
  // Screens pushed before the view loaded get their view shown here.
  installTopView();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
  // Only the top screen is reported as an appearance child; an empty stack reports none.
  if (stack_.empty()) return {};
  return {stack_.back()};
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto top = topViewController();
  // A screen presented by the top screen comes first, then one presented by this controller, then
  // the top screen itself.
  if (top && top->presentedViewController()) return top->presentedViewController();
  if (presentedViewController()) return presentedViewController();
  return top;
}

void NavigationController::layoutContent(View& container) {
  const Rect b = container.bounds();
  // For example, a safe-area top of 44 puts the bar at y 44, and a top of 0 puts it at y 20.
  const float statusBar = std::max(StatusBarHeight, Application::shared().safeAreaInsets().top);
  bar_->setFrame(Rect(0, statusBar, b.width(), NavigationBar::Height));
  // A hidden bar gives its space to content. On a 320x480 screen with bar and toolbar shown,
  // content starts at 20+44 = 64 and is 480-64-44 = 372 tall.
  const float top = bar_->isHidden() ? 0 : statusBar + NavigationBar::Height;
  const float bottom = toolbar_->isHidden() ? 0 : ToolbarHeight;
  // The toolbar is framed even while hidden, so showing it needs only a new layout.
  toolbar_->setFrame(Rect(0, b.height() - ToolbarHeight, b.width(), ToolbarHeight));
  // The height is clamped at 0 so a short container never yields a negative frame.
  if (shownView_) shownView_->setFrame(Rect(0, top, b.width(), std::max(0.0f, b.height() - top - bottom)));
}

void NavigationController::installTopView() {
  auto top = topViewController();
  // The screen below is second from the top, and null when the stack holds one screen.
  auto below = stack_.size() > 1 ? stack_[stack_.size() - 2] : nullptr;
  bar_->setScreens(top, below);
  toolbar_->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{});
  // Before the view loads, only the bar and toolbar are updated; loadView calls this again.
  if (!isViewLoaded()) return;
  auto container = view();
  std::shared_ptr<View> next = top ? top->view() : nullptr;
  // Loading the top screen may have pushed another one over it (a screen may
  // push from viewDidLoad); that push has shown its own screen already.
  if (top != topViewController()) return;
  // The previous screen's view leaves the container, and a view that stays on top is left in
  // place.
  if (shownView_ && shownView_ != next) shownView_->removeFromSuperview();
  shownView_ = next;
  // Inserting at index 0 puts the screen's view behind the bar and toolbar added in loadView.
  if (next && next->superview() != container.get()) container->insertSubview(next, 0);
  container->setNeedsLayout();
  // Laying out at once gives the new view its frame before the end-appearance callbacks run.
  container->layoutIfNeeded();
}

// When idle, this marks the controller busy and returns false so the caller goes ahead; otherwise
// it queues the request and returns true. Any caller that gets false must reach finishRequest, or
// queued requests wait for good.
bool NavigationController::deferWhileBusy(std::function<void()> request) {
  if (!busy_) {
    busy_ = true;
    return false;
  }
  pending_.push_back(std::move(request));
  return true;
}

// Starts only the next queued request; one that goes ahead ends in its own finishRequest, which
// starts the one after.
void NavigationController::finishRequest() {
  busy_ = false;
  if (pending_.empty()) return;
  auto next = std::move(pending_.front());
  pending_.pop_front();
  next();
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated) {
  // Appearance callbacks run only while this controller is visible, and not when the top screen
  // stays the same.
  const bool visible = isVisible();
  // The incoming view loads before its will-appear callback, so viewDidLoad comes first.
  if (to && (isViewLoaded() || visible)) to->loadViewIfNeeded();
  if (visible && from && from != to) from->beginAppearanceTransition(false, animated);
  if (visible && to && from != to) to->beginAppearanceTransition(true, animated);
  installTopView();
  if (visible && from && from != to) from->endAppearanceTransition();
  if (visible && to && from != to) to->endAppearanceTransition();
}

void NavigationController::push(const std::shared_ptr<ViewController>& screen, bool animated, TransitionKind kind) {
  // A null screen, or this controller itself, is ignored without touching the queue.
  if (!screen || screen.get() == this) return;
  // The queued lambda holds this controller raw; that is sound because the queue it sits in is the
  // controller's own member.
  if (deferWhileBusy([this, screen, animated, kind] { push(screen, animated, kind); })) return;
  // A screen already on this stack, or with any parent, is refused, and finishRequest still runs
  // so queued requests go on.
  if (std::find(stack_.begin(), stack_.end(), screen) != stack_.end() || screen->parent()) {
    Log::warning("A screen already on a stack cannot be pushed again; ignored");
    finishRequest();
    return;
  }
  // This reference keeps the controller alive through the change even if a callback drops the last
  // outside reference.
  auto keep = weak_from_this().lock();
  auto from = topViewController();
  // A screen may refuse a parent by throwing from willMoveToParent; the stack stays as it was.
  try {
    addChild(screen);
  } catch (...) {
    finishRequest();
    throw;
  }
  // The screen joins the stack only once addChild has succeeded, and before transition loads its
  // view.
  stack_.push_back(screen);
  // The moving flag is set only across transition, so the screen's appearance callbacks can tell
  // it is being pushed.
  screen->setMovingToParent(true);
  transition(from, screen, animated);
  screen->setMovingToParent(false);
  screen->didMoveToParent(this);
  record(kind, animated, from, screen);
  finishRequest();
}

std::shared_ptr<ViewController> NavigationController::pop(bool animated, TransitionKind kind) {
  // A stack of one screen or none pops nothing and leaves the queue untouched.
  if (stack_.size() < 2) return nullptr;
  if (deferWhileBusy([this, animated, kind] { pop(animated, kind); })) return nullptr;
  auto keep = weak_from_this().lock();
  auto from = stack_.back();
  // The old top leaves the stack before transition, so installTopView shows the screen below.
  stack_.pop_back();
  auto to = stack_.back();
  from->setMovingFromParent(true);
  transition(from, to, animated);
  // The popped screen is detached only after its disappearance callbacks, so it still has its
  // parent while they run.
  from->removeFromParent();
  from->setMovingFromParent(false);
  record(kind, animated, from, to);
  finishRequest();
  // A queued pop also returns null here, even though finishRequest runs it later.
  return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popTo(const ViewController* screen, bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [screen](const auto& s) { return s.get() == screen; });
  // Screens are matched by address; one not on the stack, or already on top, pops nothing.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  if (deferWhileBusy([this, screen, animated] { popTo(screen, animated); })) return {};
  auto keep = weak_from_this().lock();
  // The popped screens are kept bottom-first, so back() is the old top.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  auto from = popped.back();
  auto to = stack_.back();
  from->setMovingFromParent(true);
  transition(from, to, animated);
  // Every popped screen is detached, but only the old top gets the moving flag and appearance
  // callbacks.
  for (const auto& gone : popped) gone->removeFromParent();
  from->setMovingFromParent(false);
  record(TransitionKind::Pop, animated, from, to);
  finishRequest();
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRoot(bool animated) {
  if (stack_.empty()) return {};
  // The root itself stays; a stack of one finds the root on top and pops nothing.
  return popTo(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> screens, bool animated) {
  // Nulls are dropped before queueing, so a deferred call captures the filtered list.
  std::erase(screens, nullptr);
  if (deferWhileBusy([this, screens, animated] { setViewControllers(screens, animated); })) return;
  auto keep = weak_from_this().lock();
  auto from = topViewController();
  auto old = stack_;
  stack_ = std::move(screens);
  for (const auto& screen : stack_) {
    // Screens already children of this controller keep their parent, and the rest are added as
    // children.
    if (screen->parent().get() != this) addChild(screen);
  }
  auto to = topViewController();
  // The old top is leaving only if it is missing from the new list. Going from [A,B] to [B,A], B
  // stays, so no moving flag is set even though A becomes the top.
  const bool leaving = from && std::find(stack_.begin(), stack_.end(), from) == stack_.end();
  if (leaving) from->setMovingFromParent(true);
  transition(from, to, animated);
  // Screens left out of the new list are detached only after the transition.
  for (const auto& gone : old) {
    if (std::find(stack_.begin(), stack_.end(), gone) == stack_.end()) gone->removeFromParent();
  }
  if (leaving) from->setMovingFromParent(false);
  // Every call that goes ahead is logged as Replace, even when the top screen is unchanged.
  record(TransitionKind::Replace, animated, from, to);
  finishRequest();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  bar_->setHidden(hidden);
  // The change shows at the next layout, where layoutContent gives the bar's space to content.
  if (isViewLoaded()) view()->setNeedsLayout();
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
  toolbar_->setHidden(hidden);
  if (isViewLoaded()) view()->setNeedsLayout();
}

bool NavigationController::interactivePop() {
  if (!interactivePop_ || stack_.size() < 2) return false;
  // An allowed pop is animated; a pop queued behind a running request returns null, so this
  // reports false.
  return pop(true) != nullptr;
}

void NavigationController::record(TransitionKind kind, bool animated, const std::shared_ptr<ViewController>& from,
                                  const std::shared_ptr<ViewController>& to) {
  // The log holds screens weakly, so it keeps no removed screen alive.
  transitions_.push_back({kind, animated, from, to});
}

unsigned NavigationController::supportedInterfaceOrientations() const {
  const auto shown = topViewController();
  // An empty stack falls back to the base controller's mask.
  return shown ? shown->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

}  // namespace kestrova
