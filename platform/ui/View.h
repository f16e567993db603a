#pragma once

#include "platform/foundation/ObjectSerial.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class GestureRecognizer;
class ViewController;
class Window;

// A rectangle in a tree of views: frame, bounds, visibility, colours, tag,
// ordered subviews. Nothing is drawn; TextScreen reads the tree as text.
// Views are held by shared_ptr; a view holds its subviews and points at its superview.
class View : public std::enable_shared_from_this<View> {
 public:
  explicit View(Rect frame = {});
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const Rect& frame() const { return frame_; }
  void setFrame(const Rect& frame);
  // The view's own coordinates: its size, and an origin that scroll views move.
  Rect bounds() const { return Rect(boundsOrigin_.x, boundsOrigin_.y, frame_.width(), frame_.height()); }
  Point center() const { return Point{frame_.minX() + frame_.width() / 2, frame_.minY() + frame_.height() / 2}; }

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  float alpha() const { return alpha_; }
  void setAlpha(float alpha) { alpha_ = alpha; }
  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& color) { backgroundColor_ = color; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  float cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(float radius) { cornerRadius_ = radius; }
  float borderWidth() const { return borderWidth_; }
  void setBorderWidth(float width) { borderWidth_ = width; }
  const Color& borderColor() const { return borderColor_; }
  void setBorderColor(const Color& color) { borderColor_ = color; }
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

  // Tree. Adding a view that has another superview moves it.
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  View* superview() const { return superview_; }
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview(const std::shared_ptr<View>& view, size_t index);
  void removeFromSuperview();
  void bringSubviewToFront(const std::shared_ptr<View>& view);
  void sendSubviewToBack(const std::shared_ptr<View>& view);
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<View> viewWithTag(int tag);
  bool isDescendantOf(const View& ancestor) const;

  // The window at the top of the tree, if the view is in one.
  virtual Window* window();
  bool isInWindow() { return window() != nullptr; }
  // Not hidden, not transparent, up to the window.
  bool isVisibleInWindow();
  // The frame in the window's coordinates.
  Rect frameInWindow() const;

  // Hit-testing: the deepest view under `point` (in this view's bounds) that
  // takes touches (shown, not transparent, interactive), later subviews
  // first; none when the point is outside. A view that lets touches on its
  // own background reach what lies below answers with its subviews only.
  virtual std::shared_ptr<View> hitTest(Point point);
  virtual bool pointInside(Point point) const { return bounds().contains(point); }

  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

  // Layout: a view marked as needing layout lays out its subviews in the next
  // display pass, or when layoutIfNeeded() is called. The controller owning the
  // view is told before and after (viewWillLayoutSubviews / viewDidLayoutSubviews).
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual Size sizeThatFits(Size available) const { return frame_.size; }
  void sizeToFit();

  // Text input focus, one view at a time. Focusing a text input shows the
  // keyboard; when the last one resigns the keyboard hides.
  virtual bool canBecomeFirstResponder() const { return false; }
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;
  static std::shared_ptr<View> firstResponder();
  // Resigns the first responder when it is this view or inside it.
  bool endEditing();
  // Typing from the keyboard; text inputs override.
  virtual void insertText(const std::string& text) {}
  virtual void deleteBackward() {}
  virtual void returnKeyPressed() {}
  // Select all, then delete: empties a text input.
  virtual void deleteAll() {}

  // Touches. A touch that begins on this view, one that ends there, and one
  // the system takes back before it ends; the default hands each on to the
  // next responder, the superview.
  virtual void touchBegan(const Touch& touch);
  virtual void touchEnded(const Touch& touch);
  virtual void touchCancelled(const Touch& touch);
  // A person's `count` quick taps at `location` (this view's coordinates): a
  // touch begins and ends once per tap, with tap counts 1, 2, ... `count`.
  void tapAt(Point location, int count = 1);

  // The controller whose root view this is, if any.
  ViewController* viewController() const { return controller_; }

  // What the view is known by from one frame to the next: no other view
  // ever has it, not even one made where this one was freed.
  uint64_t serial() const { return serial_.value(); }

  // Applies the changes at once and runs the completion on the main queue.
  static void animate(double duration, const std::function<void()>& changes,
                      std::function<void(bool)> completion = {});

 protected:
  virtual void layoutSubviews() {}
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
  void setBoundsOrigin(Point origin);

 private:
  friend class ViewController;
  friend class Window;

  Rect frame_;
  Point boundsOrigin_;
  bool hidden_ = false;
  float alpha_ = 1;
  Color backgroundColor_ = Color::clear();
  int tag_ = 0;
  float cornerRadius_ = 0;
  float borderWidth_ = 0;
  Color borderColor_ = Color::black();
  bool clipsToBounds_ = false;
  bool userInteractionEnabled_ = true;
  bool needsLayout_ = true;
  std::string accessibilityLabel_;
  std::vector<std::shared_ptr<View>> subviews_;
  View* superview_ = nullptr;  // cleared by the superview when it goes
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
  ViewController* controller_ = nullptr;
  ObjectSerial serial_;
};

}  // namespace kestrova
