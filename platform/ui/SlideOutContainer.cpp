/*
 * Hosts a rear and a front view controller inside a full-screen layout view. setPosition switches
 * between Closed and Revealed and wraps the move in delegate calls and rear appearance
 * transitions. layoutChildren then slides the front right by rearWidth and shows or hides the
 * rear. The rear's view is added only when it is first revealed, inserted beneath the front. The
 * pan recogniser and setFrontViewController both end in setPosition.
 */
#include "platform/ui/SlideOutContainer.h"

#include "platform/ui/Application.h"
#include "platform/ui/LayoutView.h"

namespace kestrova {
namespace {

constexpr float RearWidth = 260;
constexpr float PadFactor = 1.5f;

}  // namespace

std::shared_ptr<SlideOutContainer> SlideOutContainer::make(std::shared_ptr<ViewController> rear,
                                                           std::shared_ptr<ViewController> front) {
  auto container = std::make_shared<SlideOutContainer>();
  container->rear_ = std::move(rear);
  container->front_ = std::move(front);
  if (container->rear_) container->addChild(container->rear_);
  if (container->front_) container->addChild(container->front_);
  // The container owns pan_, and pan_ owns the closure, so a strong capture would keep both alive
  // for ever. The weak capture lets the closure do nothing once the container is gone.
  std::weak_ptr<ViewController> weak = container;
  container->pan_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& g) {
    if (auto self = std::dynamic_pointer_cast<SlideOutContainer>(weak.lock())) {
      self->panned(static_cast<PanGestureRecognizer&>(g));
    }
  });
  return container;
}

float SlideOutContainer::rearWidth() const { return Application::shared().isPad() ? RearWidth * PadFactor : RearWidth; }

void SlideOutContainer::loadView() {
  const Size screen = Application::shared().screenSize();
  auto container = std::make_shared<LayoutView>(Rect(0, 0, screen.width, screen.height));
  // The layout closure holds the container weakly for the same reason; the view it belongs to is
  // owned by the container.
  std::weak_ptr<ViewController> owner = weak_from_this();
  container->setLayout([owner](LayoutView& v) {
    if (auto self = std::static_pointer_cast<SlideOutContainer>(owner.lock())) self->layoutChildren(v);
  });
  // The rear screen's view loads when it is first revealed.
  if (front_) container->addSubview(front_->view());
  setView(container);
}

// The rear keeps x 0 and width rearWidth and is hidden while closed. The front keeps the full
// width and moves right when revealed: on a phone its x is 260, on a pad 390.
void SlideOutContainer::layoutChildren(View& container) {
  const Rect b = container.bounds();
  if (rear_ && rear_->isViewLoaded()) {
    rear_->view()->setFrame(Rect(0, 0, rearWidth(), b.height()));
    rear_->view()->setHidden(!isRevealed());
  }
  if (front_ && front_->isViewLoaded()) {
    front_->view()->setFrame(Rect(isRevealed() ? rearWidth() : 0, 0, b.width(), b.height()));
  }
}

std::vector<std::shared_ptr<ViewController>> SlideOutContainer::appearanceChildren() const {
  std::vector<std::shared_ptr<ViewController>> shown;
  if (front_) shown.push_back(front_);
  if (rear_ && isRevealed()) shown.push_back(rear_);
  return shown;
}

void SlideOutContainer::setPosition(Position position, bool animated) {
  if (position == position_) return;
  // keep holds the container alive through the delegate and appearance calls, which may release
  // it.
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->slideOutWillMoveToPosition(*this, position);
  const bool revealing = position == Position::Revealed;
  const bool visible = isVisible();
  // The rear's appearance transition starts before position_ changes and ends after the layout. It
  // runs only while the container is visible. revealing = true means the rear is appearing.
  if (visible && rear_) rear_->beginAppearanceTransition(revealing, animated);
  position_ = position;
  // Index 0 places the rear beneath the front. The superview check keeps it from being inserted
  // twice on later reveals.
  if (isViewLoaded() && rear_ && revealing && rear_->view()->superview() != view().get()) {
    view()->insertSubview(rear_->view(), 0);
  }
  // The new frames are applied at once by forcing layout; animated is passed only to the
  // appearance transitions.
  if (isViewLoaded()) {
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
  }
  if (visible && rear_) rear_->endAppearanceTransition();
  if (auto d = delegate_.lock()) d->slideOutDidMoveToPosition(*this, position);
}

void SlideOutContainer::toggle(bool animated) {
  setPosition(isRevealed() ? Position::Closed : Position::Revealed, animated);
}

void SlideOutContainer::setFrontViewController(std::shared_ptr<ViewController> front, bool animated) {
  if (front == front_) {
    setPosition(Position::Closed, animated);
    return;
  }
  // The old front disappears and the new one appears in nested transitions. The new one becomes a
  // child before its transition begins, and the old one leaves its parent only after its own ends.
  // Passing the current front skips all of this and only closes the menu.
  auto old = front_;
  const bool visible = isVisible();
  if (visible && old) old->beginAppearanceTransition(false, animated);
  front_ = std::move(front);
  if (front_) addChild(front_);
  if (visible && front_) front_->beginAppearanceTransition(true, animated);
  if (isViewLoaded()) {
    if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
    if (front_) view()->addSubview(front_->view());
  }
  if (visible && old) old->endAppearanceTransition();
  if (old) old->removeFromParent();
  if (visible && front_) front_->endAppearanceTransition();
  setPosition(Position::Closed, animated);
}

void SlideOutContainer::panned(PanGestureRecognizer& pan) {
  if (pan.state() != GestureRecognizer::State::Ended) return;
  // Acts only when the drag ends, on half the menu's width: on a phone a drag further than 130
  // points right reveals the menu, and one further than 130 points left closes it.
  const float half = rearWidth() / 2;
  if (!isRevealed() && pan.translation().x > half) setPosition(Position::Revealed, true);
  if (isRevealed() && pan.translation().x < -half) setPosition(Position::Closed, true);
}

unsigned SlideOutContainer::supportedInterfaceOrientations() const {
  const auto shown = front_;
  // Without a front controller the base class's orientations apply.
  return shown ? shown->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

}  // namespace kestrova
