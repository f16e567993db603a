#pragma once

#include "platform/ui/NavigationBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kestrova {

// A stack of screens with a navigation bar and an optional toolbar. Pushed
// screens are attached before their view loads, so a screen may push from
// viewDidLoad; a push or pop asked for during another one runs after it.
// Every transition is logged for tests.
class NavigationController : public ViewController {
 public:
  enum class TransitionKind { Push, Pop, Flip, Fade, Replace };
  struct Transition {
    TransitionKind kind;
    bool animated;
    std::weak_ptr<ViewController> from;
    std::weak_ptr<ViewController> to;
  };

  NavigationController();
  static std::shared_ptr<NavigationController> make(std::shared_ptr<ViewController> root);

  void push(const std::shared_ptr<ViewController>& screen, bool animated, TransitionKind kind = TransitionKind::Push);
  // Returns the popped screen, or none at the root.
  std::shared_ptr<ViewController> pop(bool animated, TransitionKind kind = TransitionKind::Pop);
  std::vector<std::shared_ptr<ViewController>> popToRoot(bool animated);
  std::vector<std::shared_ptr<ViewController>> popTo(const ViewController* screen, bool animated);
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> screens, bool animated);

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top screen, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;

  NavigationBar& navigationBar() { return *bar_; }
  const std::shared_ptr<NavigationBar>& navigationBarView() const { return bar_; }
  bool isNavigationBarHidden() const { return bar_->isHidden(); }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  Toolbar& toolbar() { return *toolbar_; }
  bool isToolbarHidden() const { return toolbar_->isHidden(); }
  void setToolbarHidden(bool hidden, bool animated = false);
  bool isInteractivePopEnabled() const { return interactivePop_; }
  void setInteractivePopEnabled(bool enabled) { interactivePop_ = enabled; }
  // A person's swipe from the left edge: pops when allowed.
  bool interactivePop();

  const std::vector<Transition>& transitions() const { return transitions_; }

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;
  // The shown screen's.
  unsigned supportedInterfaceOrientations() const override;

 private:
  void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                  bool animated);
  bool deferWhileBusy(std::function<void()> request);
  void finishRequest();
  void installTopView();
  void layoutContent(View& container);
  void record(TransitionKind kind, bool animated, const std::shared_ptr<ViewController>& from,
              const std::shared_ptr<ViewController>& to);

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<Toolbar> toolbar_;
  std::shared_ptr<View> shownView_;
  bool interactivePop_ = true;
  bool busy_ = false;
  std::deque<std::function<void()>> pending_;
  std::vector<Transition> transitions_;
};

}  // namespace kestrova
