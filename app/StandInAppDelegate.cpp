#include "app/StandInAppDelegate.h"

#include "app/PlaceholderScreen.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Window.h"
#include "shell/DisclosureViewController.h"
#include "shell/TipsViewController.h"

namespace kestrova {
namespace {

std::shared_ptr<PlaceholderScreen> makeHome() {
  auto home = std::make_shared<PlaceholderScreen>("HomeViewController");
  home->addAction("Tips", [](PlaceholderScreen& screen) {
    // The action pushes only when the placeholder sits inside a navigation stack; otherwise
    // nothing happens.
    if (auto* stack = screen.navigationController()) stack->push(std::make_shared<TipsViewController>(), true);
  });
  home->addAction("Disclosure", [](PlaceholderScreen& screen) {
    if (auto* stack = screen.navigationController()) stack->push(std::make_shared<DisclosureViewController>(), true);
  });
  return home;
}

}  // namespace

bool StandInAppDelegate::didFinishLaunching(Application& app, const nlohmann::json& options) {
  AdClientAppDelegate::didFinishLaunching(app, options);
  const Size screen = app.screenSize();
  auto window = Window::make(Rect(0, 0, screen.width, screen.height));
  window->setBackgroundColor(Color::white());
  auto menu = NavigationController::make(std::make_shared<PlaceholderScreen>("MenuViewController"));
  auto front = NavigationController::make(makeHome());
  auto container = SlideOutContainer::make(menu, front);
  // The delegate's state takes the window and container, and the safe-area flag is settled, before
  // the window gets its root and is made key.
  setWindow(window);
  setViewController(container);
  settleSafeAreaFlag(app);
  window->setRootViewController(container);
  window->makeKeyAndVisible();
  return true;
}

}  // namespace kestrova
