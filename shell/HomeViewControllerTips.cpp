/*
 * Shows a periodic tip alert on the home screen when a location is installed and the tip
 * controller offers a tip for the interval. The alert's three buttons open the tips list at this
 * tip, turn tips off and confirm that with a second alert, or just close. Each button clears
 * displayedTip_, which holds the tip while the alert is up. The display time is recorded after the
 * alert is presented.
 */
#include "shell/HomeViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/NavigationController.h"
#include "shell/TipController.h"
#include "shell/TipsViewController.h"

#include <fmt/core.h>

namespace kestrova {

void HomeViewController::displayTip() {
  if (!hasInstalledLocations() || !tipController_) return;
  auto tip = tipController_->getTipToDisplay(kTipIntervalDays);
  if (!tip) return;
  auto alert = AlertController::make(fmt::format("Quillary Tip: {}", tip->tipHeading), tip->tipDetail);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Buttons reach the controller through a weak reference, so a press after the home screen is
  // gone does nothing.
  auto self = [weak] { return std::static_pointer_cast<HomeViewController>(weak.lock()); };
  const int32_t tipNum = tip->tipNum;
  alert->addButton("View More Tips", AlertController::ButtonStyle::Default, [self, tipNum](AlertController&, int) {
    auto s = self();
    if (!s) return;
    if (auto* stack = s->navigationController()) stack->push(std::make_shared<TipsViewController>(tipNum), true);
    s->displayedTip_.reset();
  });
  alert->addButton("Don't Show Future Tips", AlertController::ButtonStyle::Default, [self](AlertController&, int) {
    auto s = self();
    if (!s) return;
    if (s->tipController_) s->tipController_->updateDisplayTipsPreference(false);
    s->displayedTip_.reset();
    s->showAlert("Quillary Tip Display",
                 "Display of periodic Quillary tips was turned off.\nTo turn back on, visit 'Settings' in the "
                 "slide-out menu.");
  });
  alert->addButton("OK", AlertController::ButtonStyle::Default, [self](AlertController&, int) {
    if (auto s = self()) s->displayedTip_.reset();
  });
  displayedTip_ = tip;
  alert->show();
  tipController_->updateLastDisplayedTipInfo(*tip, Clock::current());
}

}  // namespace kestrova
