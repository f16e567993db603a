/*
 * Wraps a new browser screen in its own navigation controller and presents it modally, animated,
 * from the application's root screen. The two entry points differ only in the browser factory they
 * use.
 */
#include "ads/AdClientWebViewControllerPresenter.h"

#include "ads/AdClientWebViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace kestrova {
namespace {

void presentFromRoot(const std::shared_ptr<AdClientWebViewController>& browser) {
  auto root = Application::shared().rootViewController();
  // Without a root screen, the browser is built and then dropped, and only a warning is logged.
  if (!root) {
    Log::warning("The advert browser has no window to be shown in");
    return;
  }
  // The navigation controller supplies the bar that shows the browser's "Cancel" item.
  root->present(NavigationController::make(browser), true);
}

}  // namespace

void AdClientWebViewControllerPresenter::present(const std::string& url, bool includeDimensions,
                                                 const std::string& title, const std::string& info,
                                                 const std::string& notificationId) {
  presentFromRoot(AdClientWebViewController::makeWithURL(url, includeDimensions, title, info, notificationId));
}

void AdClientWebViewControllerPresenter::presentHtml(const std::string& html, const std::string& title,
                                                     const std::string& info, const std::string& notificationId) {
  presentFromRoot(AdClientWebViewController::makeWithHtml(html, title, info, notificationId));
}

}  // namespace kestrova
