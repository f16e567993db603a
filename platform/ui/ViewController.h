#pragma once

#include "platform/foundation/ObjectSerial.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class NavigationController;
class SlideOutContainer;

// A screen: a lazily loaded view and the life-cycle calls, in the phone's order:
// viewDidLoad once when the view is first asked for; then, each time it is shown
// or hidden, viewWillAppear, the layout pair, viewDidAppear, and viewWillDisappear,
// viewDidDisappear. Containers forward appearance to the children they show.
// Screens are made with std::make_shared.
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  enum class PresentationStyle { FullScreen, OverCurrentContext };

  // A screen built from a layout resource keeps its name; loadView builds the outlets in code.
  explicit ViewController(std::string nibName = {});
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  const std::string& nibName() const { return nibName_; }
  // The view, loaded (loadView, then viewDidLoad) on first use.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded() { view(); }

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  NavigationItem& navigationItem() { return navigationItem_; }
  const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
  void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items) { toolbarItems_ = std::move(items); }

  // Containment.
  std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
  void addChild(const std::shared_ptr<ViewController>& child);
  void removeFromParent();
  // The nearest navigation stack / side-menu container above this screen.
  NavigationController* navigationController();
  SlideOutContainer* slideOutContainer();

  // Modal presentation. A screen presents from the top of its containers.
  // While that presents another screen, an alert or sheet asked for waits
  // and is shown, in the order asked, once the screen in front has gone (its
  // completion runs then); any other presentation is refused, as on the phone.
  // An alert or sheet asked for from an alert or sheet in front (show() asks
  // the top screen) waits at the screen under them, so one never covers
  // another; a full-screen screen in front still gets alerts over it.
  void present(const std::shared_ptr<ViewController>& screen, bool animated, std::function<void()> completion = {});
  // Whether this screen is an alert or sheet: asked to be presented while
  // another is in front it waits for its turn rather than being refused,
  // and no other alert or sheet is presented over it.
  virtual bool waitsForItsTurn() const { return false; }
  void dismiss(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
  PresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(PresentationStyle style) { presentationStyle_ = style; }
  // Where the screen points when it is presented as a popover (on a pad):
  // a bar button item, or a rectangle of a source view (its bounds when none
  // is given). The anchor is not owned.
  void setPopoverAnchor(std::shared_ptr<BarButtonItem> barButtonItem, std::shared_ptr<View> sourceView,
                        std::optional<Rect> sourceRect = std::nullopt);
  std::shared_ptr<BarButtonItem> popoverBarButtonItem() const { return anchorItem_.lock(); }
  std::shared_ptr<View> popoverSourceView() const { return anchorView_.lock(); }
  // The source rectangle in the source view's coordinates.
  Rect popoverSourceRect() const;
  // Presented on a pad with an anchor that is still there.
  bool isPresentedAsPopover() const;

  // The interface orientations the screen can be shown in (Application's
  // masks): all on a pad, all but upside down on a phone. Containers answer
  // for the screen they show.
  virtual unsigned supportedInterfaceOrientations() const;

  // Editing, as a list screen's Edit button turns it on and off. The button
  // reads "Edit", and "Done" while editing; it is made on first use.
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  const std::shared_ptr<BarButtonItem>& editButtonItem();

  // A person's escape (the accessibility escape, the terminal's Escape): a
  // screen that shows something over its own content (an open panel) closes
  // it and answers true; false leaves the escape to the navigation (the back
  // button, else the screen's Cancel).
  virtual bool accessibilityPerformEscape() { return false; }

  Appearance appearance() const { return appearance_; }
  bool isVisible() const { return appearance_ == Appearance::Appeared; }
  bool isMovingFromParent() const { return movingFromParent_; }
  bool isMovingToParent() const { return movingToParent_; }
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }

  // What the screen is known by from one frame to the next: no other screen
  // ever has it, not even one made where this one was freed.
  uint64_t serial() const { return serial_.value(); }

  // Driven by containers and the window.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  void setMovingFromParent(bool moving) { movingFromParent_ = moving; }
  void setMovingToParent(bool moving) { movingToParent_ = moving; }
  // The children whose appearance follows this screen's.
  virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return {}; }

  // Life cycle, for screens to override.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void willMoveToParent(ViewController* parent) {}
  virtual void didMoveToParent(ViewController* parent) {}

  // This screen as one of the interfaces it adopts (for delegate set-up); none
  // when the screen is not held by a shared_ptr.
  template <typename T>
  std::shared_ptr<T> sharedAs() {
    return std::dynamic_pointer_cast<T>(weak_from_this().lock());
  }

 protected:
  void setView(std::shared_ptr<View> view);

 private:
  struct Waiting {
    std::shared_ptr<ViewController> screen;
    bool animated = false;
    std::function<void()> completion;
    uint64_t order = 0;  // when it was asked for, across all hosts
  };

  ViewController* presentationHost();
  // REQUIRES: this screen is a presentation host. The screen under the
  // alerts and sheets that this one is part of (this one when it is none).
  ViewController* hostUnderAlerts();
  // Queues `screen` behind what is in front of this host, once.
  void queueForTurn(const std::shared_ptr<ViewController>& screen, bool animated, std::function<void()> completion);
  bool isPresentedOrWaiting(const std::shared_ptr<ViewController>& screen) const;
  // Moves what waits here to `host`, which this screen was presented by and
  // which it no longer covers; all keep the order they were asked in.
  void handWaitingTo(ViewController& host);
  void attachPresentedView();
  // REQUIRES: this screen is a presentation host with nothing presented.
  void presentNow(const std::shared_ptr<ViewController>& screen, bool animated, std::function<void()> completion);
  // Presents the first screen waiting for its turn, once nothing is in front.
  void presentNextWaiting();

  std::string nibName_;
  std::shared_ptr<View> view_;
  std::string title_;
  NavigationItem navigationItem_;
  std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
  std::shared_ptr<BarButtonItem> editButtonItem_;
  bool editing_ = false;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  std::deque<Waiting> waiting_;  // asked for while presented_ was in front
  PresentationStyle presentationStyle_ = PresentationStyle::FullScreen;
  std::weak_ptr<BarButtonItem> anchorItem_;
  std::weak_ptr<View> anchorView_;
  std::optional<Rect> anchorRect_;
  Appearance appearance_ = Appearance::Disappeared;
  bool appearingAnimated_ = false;
  bool movingFromParent_ = false;
  bool movingToParent_ = false;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;
  bool loading_ = false;
  ObjectSerial serial_;
};

}  // namespace kestrova
