#pragma once

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace kestrova {

class SlideOutContainer;

// Told when the front screen moves. Every method is optional.
class SlideOutContainerDelegate {
 public:
  enum class Position { Closed, Revealed };
  virtual ~SlideOutContainerDelegate() = default;
  virtual void slideOutWillMoveToPosition(SlideOutContainer& container, Position position) {}
  virtual void slideOutDidMoveToPosition(SlideOutContainer& container, Position position) {}
};

// The side-menu container: a front screen that slides right to reveal the rear
// screen (the menu), 260 points wide, 1.5 times that on a pad. The rear screen
// appears each time it is revealed and disappears when it is covered again.
class SlideOutContainer : public ViewController {
 public:
  using Position = SlideOutContainerDelegate::Position;

  static std::shared_ptr<SlideOutContainer> make(std::shared_ptr<ViewController> rear,
                                                 std::shared_ptr<ViewController> front);

  const std::shared_ptr<ViewController>& rearViewController() const { return rear_; }
  const std::shared_ptr<ViewController>& frontViewController() const { return front_; }
  void setFrontViewController(std::shared_ptr<ViewController> front, bool animated);

  float rearWidth() const;
  Position position() const { return position_; }
  bool isRevealed() const { return position_ == Position::Revealed; }
  void setPosition(Position position, bool animated);
  // The menu button's action: reveals the menu, or covers it again.
  void toggle(bool animated = true);

  // Dragging reveals (right, over half the menu's width) or covers (left); screens
  // add it to their own views or bars.
  const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
  void setDelegate(std::weak_ptr<SlideOutContainerDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;
  // The shown screen's.
  unsigned supportedInterfaceOrientations() const override;

 private:
  void layoutChildren(View& container);
  void panned(PanGestureRecognizer& pan);

  std::shared_ptr<ViewController> rear_;
  std::shared_ptr<ViewController> front_;
  Position position_ = Position::Closed;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::weak_ptr<SlideOutContainerDelegate> delegate_;
};

}  // namespace kestrova
