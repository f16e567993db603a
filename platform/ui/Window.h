#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace kestrova {

class ViewController;

// The top of a view tree. Its root screen's view fills it; presented screens'
// views sit above. Made key and visible, the root screen appears.
class Window : public View {
 public:
  explicit Window(Rect frame);
  static std::shared_ptr<Window> make(Rect frame) { return std::make_shared<Window>(frame); }

  Window* window() override { return this; }
  const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
  // Replaces the root; on a visible window the old root disappears and the new one appears.
  void setRootViewController(std::shared_ptr<ViewController> root);
  void makeKeyAndVisible();
  bool isVisible() const { return visible_; }

  // The screens drawn, bottom first: the root, then each presented screen.
  std::vector<std::shared_ptr<ViewController>> presentationStack() const;
  // The top of the presentation stack.
  std::shared_ptr<ViewController> topViewController() const;

  // A person's tap at a point of the window: the view that hit-testing finds
  // there takes it (a button is tapped, else the nearest tap gesture from it
  // up the tree is recognised). False when nothing took it.
  bool tap(Point point);

  // Lays out every view that needs it (the display pass), now.
  void layoutNow();
  // Posts one display pass to the main loop.
  void scheduleDisplay();

 private:
  std::shared_ptr<ViewController> root_;
  bool visible_ = false;
  bool displayScheduled_ = false;
};

}  // namespace kestrova
