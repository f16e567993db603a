/*
 * Runs a screen's view life cycle, parent/child containment, appearance callbacks and modal
 * presentation. view() loads the root view lazily. A presentation goes to the root of the parent
 * chain. A screen that waits for its turn is queued on the screen under any such screens and
 * ordered by a global request counter, then presented one at a time. presentNow and dismiss
 * bracket attaching or removing the view with begin/end appearance transitions, the covered
 * presenter taking part only for full-screen styles. dismiss hands a leaving screen's queue to its
 * presenter and posts the next turn to the main run loop.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace kestrova {

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() {
  // Clears the back pointer only if the view still names this controller.
  if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
}

void ViewController::setEditing(bool editing, bool) {
  editing_ = editing;
  // The animated flag is not used; only the state and the button title change.
  if (editButtonItem_) editButtonItem_->setTitle(editing ? "Done" : "Edit");
}

const std::shared_ptr<BarButtonItem>& ViewController::editButtonItem() {
  if (!editButtonItem_) {
    // Captured weakly because the controller owns the button; a strong capture would keep both
    // alive in a cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    editButtonItem_ = BarButtonItem::titled(editing_ ? "Done" : "Edit", [weak](BarButtonItem&) {
      if (auto self = weak.lock()) self->setEditing(!self->isEditing(), true);
    });
  }
  return editButtonItem_;
}

std::shared_ptr<View> ViewController::view() {
  // loading_ stops a view() call made from inside loadView from loading again; such a call gets
  // whatever view_ holds so far.
  if (!view_ && !loading_) {
    loading_ = true;
    loadView();
    // A loadView override that sets no view still leaves a plain empty one.
    if (!view_) setView(std::make_shared<View>());
    loading_ = false;
    // loading_ is already cleared here, so viewDidLoad can call view() and get the loaded view.
    viewDidLoad();
  }
  return view_;
}

void ViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  auto root = std::make_shared<View>(Rect(0, 0, screen.width, screen.height));
  root->setBackgroundColor(Color::white());
  setView(root);
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
  view_ = std::move(view);
  if (view_) view_->controller_ = this;
}

void ViewController::setTitle(std::string title) {
  title_ = std::move(title);
  navigationItem_.setTitle(title_);
}

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  // Detaches from any previous parent first, so a child sits in one parent's list;
  // willMoveToParent runs before it is listed.
  child->removeFromParent();
  child->willMoveToParent(this);
  children_.push_back(child);
  child->parent_ = weak_from_this();
}

void ViewController::removeFromParent() {
  auto parent = parent_.lock();
  if (!parent) return;
  // The parent's list may be this controller's last owner, so keep holds it through the erase.
  auto keep = weak_from_this().lock();
  willMoveToParent(nullptr);
  std::erase_if(parent->children_, [this](const auto& child) { return child.get() == this; });
  parent_.reset();
  didMoveToParent(nullptr);
}

NavigationController* ViewController::navigationController() {
  // Starts at the parent, unlike slideOutContainer, which also checks this controller itself.
  for (auto p = parent(); p; p = p->parent()) {
    if (auto* nav = dynamic_cast<NavigationController*>(p.get())) return nav;
  }
  return nullptr;
}

SlideOutContainer* ViewController::slideOutContainer() {
  if (auto* self = dynamic_cast<SlideOutContainer*>(this)) return self;
  for (auto p = parent(); p; p = p->parent()) {
    if (auto* container = dynamic_cast<SlideOutContainer*>(p.get())) return container;
  }
  return nullptr;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  const Appearance target = appearing ? Appearance::Appearing : Appearance::Disappearing;
  // Repeating a direction does nothing, and a screen already fully in a state is not sent there
  // again: Appeared plus appearing returns, Appeared plus disappearing goes on.
  if (appearance_ == target) return;
  if (appearing && appearance_ == Appearance::Appeared) return;
  if (!appearing && appearance_ == Appearance::Disappeared) return;
  appearance_ = target;
  appearingAnimated_ = animated;
  if (appearing) {
    // The view is loaded before viewWillAppear so that callback can use it.
    loadViewIfNeeded();
    viewWillAppear(animated);
  } else {
    viewWillDisappear(animated);
  }
  // Children follow in the same direction after the parent's own callback.
  for (const auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  // Only a transition in progress completes; otherwise it returns without touching the children.
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    if (view_) view_->layoutIfNeeded();
    viewDidAppear(appearingAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    // appearingAnimated_ holds the flag of the last begin in either direction.
    viewDidDisappear(appearingAnimated_);
  } else {
    return;
  }
  for (const auto& child : appearanceChildren()) child->endAppearanceTransition();
}

ViewController* ViewController::presentationHost() {
  ViewController* host = this;
  while (auto p = host->parent()) host = p.get();
  return host;
}

ViewController* ViewController::hostUnderAlerts() {
  ViewController* host = this;
  // Steps back to each presenter while the host itself waits for its turn, so a new one queues on
  // the screen under them.
  while (host->waitsForItsTurn()) {
    auto presenter = host->presenting_.lock();
    if (!presenter) break;
    host = presenter.get();  // kept by the window's chain of presented screens
  }
  return host;
}

void ViewController::present(const std::shared_ptr<ViewController>& screen, bool animated,
                             std::function<void()> completion) {
  if (!screen || screen.get() == this) return;
  ViewController* host = presentationHost();
  if (screen->waitsForItsTurn()) {
    // Whoever asks, an alert or sheet never goes over another: it waits
    // behind the one in front, and after those that already wait.
    host = host->hostUnderAlerts();
    // Queued when something is in front or others already wait, so requests keep the order they
    // were made in.
    if (host->presented_ || !host->waiting_.empty()) {
      host->queueForTurn(screen, animated, std::move(completion));
      return;
    }
  }
  // Any other screen is dropped with a warning while the host presents one.
  if (host->presented_) {
    Log::warning("A screen is already presented; the new presentation is ignored");
    return;
  }
  host->presentNow(screen, animated, std::move(completion));
}

void ViewController::presentNow(const std::shared_ptr<ViewController>& screen, bool animated,
                                std::function<void()> completion) {
  // A screen already presented or inside a container is not presented again.
  if (screen->presenting_.lock() || screen->parent()) {
    Log::warning("The screen to present is already shown elsewhere; ignored");
    return;
  }
  Application::shared().recordPresented(screen);
  const bool visible = isVisible();
  // Only full screen covers the presenter, so only then does the presenter get disappearance
  // callbacks.
  const bool covers = screen->presentationStyle_ == PresentationStyle::FullScreen;
  presented_ = screen;
  screen->presenting_ = weak_from_this();
  screen->beingPresented_ = true;
  screen->loadViewIfNeeded();
  // The order is: presenter will disappear, screen will appear, attach, screen did appear,
  // presenter did disappear. All of it happens only if the presenter is visible.
  if (visible) {
    if (covers) beginAppearanceTransition(false, animated);
    screen->beginAppearanceTransition(true, animated);
  }
  screen->attachPresentedView();
  if (visible) {
    screen->endAppearanceTransition();
    if (covers) endAppearanceTransition();
  }
  screen->beingPresented_ = false;
  // The completion runs within this call, after all callbacks.
  if (completion) completion();
}

bool ViewController::isPresentedOrWaiting(const std::shared_ptr<ViewController>& screen) const {
  return presented_ == screen ||
         std::any_of(waiting_.begin(), waiting_.end(), [&screen](const Waiting& w) { return w.screen == screen; });
}

void ViewController::queueForTurn(const std::shared_ptr<ViewController>& screen, bool animated,
                                  std::function<void()> completion) {
  // A rising counter gives each request an order across all hosts, used when queues are merged.
  static uint64_t asked = 0;  // main thread only
  // A screen already presented or waiting here is not queued again; if nothing is in front, the
  // next entry is presented at once.
  if (!isPresentedOrWaiting(screen)) waiting_.push_back({screen, animated, std::move(completion), ++asked});
  presentNextWaiting();
}

void ViewController::handWaitingTo(ViewController& host) {
  if (waiting_.empty()) return;
  for (Waiting& waiting : waiting_) {
    // Moves the entries the host lacks, then sorts by request order: a host waiting on [5] that
    // takes [3,7] ends with [3,5,7].
    if (!host.isPresentedOrWaiting(waiting.screen)) host.waiting_.push_back(std::move(waiting));
  }
  waiting_.clear();
  std::stable_sort(host.waiting_.begin(), host.waiting_.end(),
                   [](const Waiting& a, const Waiting& b) { return a.order < b.order; });
}

void ViewController::presentNextWaiting() {
  // Loops while nothing is presented, because an entry presentNow ignores leaves presented_ empty
  // and the next one gets its turn.
  while (!presented_ && !waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    presentNow(next.screen, next.animated, std::move(next.completion));
  }
}

void ViewController::attachPresentedView() {
  auto host = presenting_.lock();
  if (!host || !host->view_) return;
  Window* window = host->view_->window();
  if (!window) return;
  // The presented view fills the window and is added last, above the presenter's views.
  view_->setFrame(window->bounds());
  window->addSubview(view_);
  view_->layoutIfNeeded();
}

void ViewController::setPopoverAnchor(std::shared_ptr<BarButtonItem> barButtonItem, std::shared_ptr<View> sourceView,
                                      std::optional<Rect> sourceRect) {
  anchorItem_ = barButtonItem;
  anchorView_ = sourceView;
  anchorRect_ = sourceRect;
}

unsigned ViewController::supportedInterfaceOrientations() const {
  return Application::shared().isPad() ? Application::kAllOrientations : Application::kAllButUpsideDown;
}

Rect ViewController::popoverSourceRect() const {
  // An explicit rect wins, then the source view's bounds, else an empty rect.
  if (anchorRect_) return *anchorRect_;
  auto source = anchorView_.lock();
  return source ? source->bounds() : Rect();
}

bool ViewController::isPresentedAsPopover() const {
  // A popover only when presented, on a pad, and with an anchor that is still alive.
  return presentingViewController() && Application::shared().isPad() && (anchorItem_.lock() || anchorView_.lock());
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
  // The screen that presented: this one, one of its containers, or the one that presented this.
  ViewController* host = nullptr;
  // Looks through this controller and its parents for one that presents something.
  for (ViewController* c = this; c && !host; c = c->parent().get()) {
    if (c->presented_) host = c;
  }
  if (!host) {
    // Otherwise this screen is itself presented, and the presenter of its root container dismisses
    // it.
    auto presenter = presentationHost()->presenting_.lock();
    host = presenter.get();
  }
  if (!host || !host->presented_) {
    // With nothing to dismiss, the completion still runs.
    if (completion) completion();
    return;
  }
  auto screen = host->presented_;
  // A screen the dismissed one presents is dismissed first, without animation, so the chain closes
  // from the top.
  if (screen->presented_) screen->dismiss(false);
  const bool visible = screen->isVisible();
  const bool covers = screen->presentationStyle_ == PresentationStyle::FullScreen;
  screen->beingDismissed_ = true;
  if (visible) {
    screen->beginAppearanceTransition(false, animated);
    if (covers) host->beginAppearanceTransition(true, animated);
  }
  // Removed from the window before the presentation links are cleared.
  if (screen->view_) screen->view_->removeFromSuperview();
  host->presented_.reset();
  screen->presenting_.reset();
  if (visible) {
    screen->endAppearanceTransition();
    if (covers) host->endAppearanceTransition();
  }
  screen->beingDismissed_ = false;
  // What waited for its turn over the screen that went is not lost with it.
  screen->handWaitingTo(*host);
  if (completion) completion();
  // What the dismissal's own handlers present comes first; an alert that
  // waited comes after, once nothing else is in front.
  if (!host->waiting_.empty()) {
    // Posted so presentations made by the completion come first; the weak capture skips a host
    // that has been freed.
    RunLoop::main().post([weak = host->weak_from_this()] {
      if (auto waiter = weak.lock()) waiter->presentNextWaiting();
    });
  }
}

}  // namespace kestrova
