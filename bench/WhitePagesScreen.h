#pragma once

#include "browse/ListViewController.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace kestrova::bench {

// The White Pages of an installed location, shown as the app shows them: the
// location opened and made current, its list screen the root of a window of
// the phone's size.
struct WhitePagesScreen {
  std::shared_ptr<ContactsDBController> registry;
  std::shared_ptr<Window> window;
  std::shared_ptr<ListViewController> screen;
};

inline WhitePagesScreen showWhitePages(const std::string& location) {
  WhitePagesScreen made;
  made.registry = std::make_shared<ContactsDBController>();
  ContactsDBController::install(made.registry);
  made.registry->openDatabaseName(location);
  made.screen = ListViewController::make(false);
  made.screen->setYellowPages(false);
  const Size size = Application::shared().screenSize();
  made.window = Window::make(Rect(0, 0, size.width, size.height));
  made.window->setRootViewController(NavigationController::make(made.screen));
  made.window->makeKeyAndVisible();
  RunLoop::main().drain();
  return made;
}

}  // namespace kestrova::bench
