#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <vector>

namespace kestrova {

class NavigationController;
class SlideOutContainer;
class Window;

// What the application delegate keeps for the screens of every subsystem:
// the main window, the root slide-out container (and through it the front
// navigation stack), the times of recent exports to the contacts store, and
// the safe-area flag settled once at launch. The application delegate
// derives from this class; screens reach it through the shared application
// object with current(). Main thread only.
class AppDelegateState {
 public:
  virtual ~AppDelegateState() = default;

  // The state of the running application's delegate; none when the delegate
  // keeps none (or there is no delegate yet).
  static AppDelegateState* current();
  // Shortcuts for screens: false or none when there is no state.
  static bool adjustsLayoutsForSafeAreas();
  static std::shared_ptr<NavigationController> frontNavigationController();
  static std::shared_ptr<SlideOutContainer> rootContainer();

  // The safe-area rule: false before system version 11; otherwise, in the
  // two landscape orientations, true when the left or right inset is above 0,
  // and in every other orientation when the top or bottom inset is.
  static bool safeAreaFlagFor(int systemMajorVersion, Application::Orientation orientation,
                              const EdgeInsets& insets);

  const std::shared_ptr<Window>& window() const { return window_; }
  const std::shared_ptr<SlideOutContainer>& viewController() const { return viewController_; }
  // The front navigation stack of the root container; none before launch
  // built it or when the front screen is not a navigation stack.
  std::shared_ptr<NavigationController> navigationController() const;
  // Dates of recent exports, newest first, in memory only (the detail screen
  // inserts and trims them).
  std::vector<TimeInterval>& exportCount() { return exportCount_; }
  bool adjustLayoutsForSafeAreas() const { return adjustLayoutsForSafeAreas_; }

  // Set by the launch sequence, once each.
  void setWindow(std::shared_ptr<Window> window) { window_ = std::move(window); }
  void setViewController(std::shared_ptr<SlideOutContainer> container) { viewController_ = std::move(container); }
  // Runs the safe-area rule over the application's system version,
  // orientation and safe-area insets (the toolkit's windows all have the
  // application's insets). Launch runs it before the window is made key and
  // visible, since the toolkit lays the screens out at once then.
  void settleSafeAreaFlag(const Application& application);

 private:
  std::shared_ptr<Window> window_;
  std::shared_ptr<SlideOutContainer> viewController_;
  std::vector<TimeInterval> exportCount_;
  bool adjustLayoutsForSafeAreas_ = false;
};

}  // namespace kestrova
