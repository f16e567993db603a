#pragma once

#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>

namespace kestrova {

class View;

// A gesture attached to one view. Nothing reads touches here: tests and the
// terminal driver fire gestures, and the action runs for each state change.
class GestureRecognizer {
 public:
  enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized };
  using Action = std::function<void(GestureRecognizer&)>;

  explicit GestureRecognizer(Action action = {}) : action_(std::move(action)) {}
  virtual ~GestureRecognizer() = default;

  void setAction(Action action) { action_ = std::move(action); }
  std::shared_ptr<View> view() const { return view_.lock(); }
  State state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  // Whether it may be recognised together with the view's other gestures.
  bool recognizesSimultaneously() const { return simultaneous_; }
  void setRecognizesSimultaneously(bool simultaneous) { simultaneous_ = simultaneous; }
  Point location() const { return location_; }

 protected:
  // Moves to `state` and runs the action, when enabled and attached.
  void send(State state, Point location);

 private:
  friend class View;
  void attach(std::weak_ptr<View> view) { view_ = std::move(view); }

  Action action_;
  std::weak_ptr<View> view_;
  State state_ = State::Possible;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool simultaneous_ = false;
  Point location_;
};

}  // namespace kestrova
