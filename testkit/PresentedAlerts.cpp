/*
 * Picks the alert controllers out of the screens the application logged as presented, keeping
 * presentation order. A test can read their title and message, or press a button on the newest
 * alert still shown. Every call reads the log afresh.
 */
#include "testkit/PresentedAlerts.h"

#include "platform/ui/Application.h"

namespace kestrova::test {

std::vector<std::shared_ptr<AlertController>> PresentedAlerts::all() {
  std::vector<std::shared_ptr<AlertController>> alerts;
  for (const auto& screen : Application::shared().presentedLog()) {
    // Presented screens of other types are skipped.
    if (auto alert = std::dynamic_pointer_cast<AlertController>(screen)) alerts.push_back(alert);
  }
  return alerts;
}

std::vector<std::string> PresentedAlerts::texts() {
  std::vector<std::string> out;
  for (const auto& alert : all()) out.push_back(textOf(alert));
  return out;
}

std::string PresentedAlerts::textOf(const std::shared_ptr<AlertController>& alert) {
  // Title and message are joined with "|", so an alert titled "Error" with message "No network"
  // reads "Error|No network"; a null alert reads "(none)".
  return alert ? alert->alertTitle() + "|" + alert->message() : std::string("(none)");
}

std::shared_ptr<AlertController> PresentedAlerts::last() {
  const auto alerts = all();
  return alerts.empty() ? nullptr : alerts.back();
}

std::shared_ptr<AlertController> PresentedAlerts::shown() {
  const auto alerts = all();
  // The search starts from the newest alert, so the latest one still shown wins over older ones.
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
    if ((*it)->isShown()) return *it;
  }
  return nullptr;
}

bool PresentedAlerts::press(int index) {
  const auto alert = shown();
  // False when no alert is shown, or when the alert's own press reports failure.
  return alert && alert->press(index);
}

bool PresentedAlerts::press(const std::string& title) {
  const auto alert = shown();
  return alert && alert->press(title);
}

}  // namespace kestrova::test
