/*
 * Builds the migration screen in code from fixed frames, starts a migration run as the view loads,
 * and turns the run's single delegate callback into the screen's end state. On success it leaves
 * the navigation stack; on failure it stops the indicator, swaps in the failure text and shows an
 * alert. Its labels and indicator are held weakly, since the view owns them.
 */
#include "install/DatabaseVersionUpdateViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "install/AutoUpdates.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "shell/FontsAndColors.h"

namespace kestrova {
namespace {

// The layout resource: two labels above a spinner, on a phone-sized view.
const Rect kViewFrame(0, 0, 375, 667);
const Rect kUpdateLabelFrame(20, 120, 335, 30);
const Rect kWaitLabelFrame(20, 160, 335, 90);
// Centered horizontally: (375 - 20) / 2 = 177.5.
const Rect kIndicatorFrame(177.5f, 280, 20, 20);

}  // namespace

void DatabaseVersionUpdateViewController::loadView() {
  const FontsAndColors theme;
  auto view = std::make_shared<View>(kViewFrame);
  auto update = std::make_shared<Label>(kUpdateLabelFrame, kUpdateText);
  update->setFont(FontsAndColors::font(theme.semiBoldFontName(), 20));
  update->setAlignment(Label::Alignment::Center);
  auto wait = std::make_shared<Label>(kWaitLabelFrame, kWaitText);
  wait->setFont(FontsAndColors::font(theme.fontName(), 15));
  auto indicator = std::make_shared<ActivityIndicator>(kIndicatorFrame);
  view->addSubview(update);
  view->addSubview(wait);
  view->addSubview(indicator);
  // Held weakly because the view owns its subviews; the accessors return null once the view is
  // gone.
  updateLabel_ = update;
  waitLabel_ = wait;
  activityIndicator_ = indicator;
  setView(view);
}

void DatabaseVersionUpdateViewController::viewDidLoad() {
  startRun();
  if (auto indicator = activityIndicator()) {
    // Draws the indicator at twice its size.
    indicator->setScale(2, 2);
    indicator->startAnimating();
  }
  if (auto wait = waitLabel()) {
    wait->setAlignment(Label::Alignment::Center);
    wait->setNumberOfLines(0);
  }
}

void DatabaseVersionUpdateViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  FirebaseAnalyticsTracker::updateScreenName(std::string(kScreenName), std::string(kNibName));
  FirebaseAnalyticsTracker::updateUserProperty(1, "None");
}

void DatabaseVersionUpdateViewController::startRun() {
  auto run = AutoUpdates::create();
  // The run keeps its delegate alive until its results are in, so this screen stays alive to
  // receive the callback even after the user has gone back.
  run->setDelegate(sharedAs<AutoUpdatesDelegate>());
  run->downloadNewDatabaseVersions();
}

void DatabaseVersionUpdateViewController::newDatabaseVersionUpdateDone() {
  stopIndicator();
  leave();
}

void DatabaseVersionUpdateViewController::newDatabaseVersionUpdateFailed(const std::string& message) {
  stopIndicator();
  // Replaces the wait text, which would otherwise still say a download is under way.
  if (auto wait = waitLabel()) wait->setText(kFailedText);
  // A screen the user has gone back from tells nothing over the one below.
  if (!navigationController()) return;
  present(AlertController::okAlert(kFailureTitle, message), true);
}

void DatabaseVersionUpdateViewController::stopIndicator() {
  if (auto indicator = activityIndicator()) {
    indicator->stopAnimating();
    indicator->setHidden(true);
  }
}

void DatabaseVersionUpdateViewController::leave() {
  NavigationController* navigation = navigationController();
  // Pops only when this screen is on top, so a screen pushed above it, or one already popped, is
  // left alone.
  if (navigation && navigation->topViewController().get() == this) navigation->pop(true);
}

}  // namespace kestrova
