/*
 * Gives any screen access to the application delegate's shared state through the shared
 * application object, and works out the safe-area flag. current() downcasts the delegate. The
 * static shortcuts call current() and fall back to false or null, so callers need no check of
 * their own. safeAreaFlagFor is a pure rule, and settleSafeAreaFlag stores its result in the
 * state.
 */
#include "shell/AppDelegateState.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Window.h"

namespace kestrova {
namespace {

// The first system version with safe-area insets.
constexpr int kFirstSafeAreaVersion = 11;

}  // namespace

AppDelegateState* AppDelegateState::current() {
  // dynamic_cast gives null both when there is no delegate yet and when the delegate does not
  // derive from this class.
  return dynamic_cast<AppDelegateState*>(Application::shared().delegate().get());
}

bool AppDelegateState::adjustsLayoutsForSafeAreas() {
  const auto* state = current();
  return state && state->adjustLayoutsForSafeAreas();
}

std::shared_ptr<NavigationController> AppDelegateState::frontNavigationController() {
  const auto* state = current();
  return state ? state->navigationController() : nullptr;
}

std::shared_ptr<SlideOutContainer> AppDelegateState::rootContainer() {
  const auto* state = current();
  return state ? state->viewController() : nullptr;
}

bool AppDelegateState::safeAreaFlagFor(int systemMajorVersion, Application::Orientation orientation,
                                       const EdgeInsets& insets) {
  // For example, version 10 gives false whatever the insets are.
  if (systemMajorVersion < kFirstSafeAreaVersion) return false;
  const bool landscape = orientation == Application::Orientation::LandscapeLeft ||
                         orientation == Application::Orientation::LandscapeRight;
  // Only the side insets count in landscape. LandscapeLeft with left 44 and top 0 gives true,
  // while portrait with only left 44 gives false.
  if (landscape) return insets.left > 0 || insets.right > 0;
  return insets.top > 0 || insets.bottom > 0;
}

std::shared_ptr<NavigationController> AppDelegateState::navigationController() const {
  if (!viewController_) return nullptr;
  // Also null when the front screen is not a NavigationController, because dynamic_pointer_cast
  // returns empty.
  return std::dynamic_pointer_cast<NavigationController>(viewController_->frontViewController());
}

void AppDelegateState::settleSafeAreaFlag(const Application& application) {
  adjustLayoutsForSafeAreas_ =
      safeAreaFlagFor(application.systemMajorVersion(), application.orientation(), application.safeAreaInsets());
}

}  // namespace kestrova
