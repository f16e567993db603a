#pragma once

#include "install/AutoUpdatesDelegate.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace kestrova {

// The migration screen, pushed by the home screen when an installation of
// the older layout exists and no location is installed: while a migration
// run of AutoUpdates downloads the older layout's locations again it shows
// two labels and a turning indicator, and it leaves the stack once the run
// is complete. When the run fails (the list cannot be fetched, nothing is
// offered, a download fails) its indicator stops and hides, its wait text
// says the locations come later, and an alert says why; the screen stays
// until the user goes back, and the home screen's periodic check downloads
// the locations later.
class DatabaseVersionUpdateViewController : public ViewController, public AutoUpdatesDelegate {
 public:
  static constexpr const char* kNibName = "DatabaseVersionUpdateViewController";
  static constexpr const char* kScreenName = "Database Version Update";
  static constexpr const char* kUpdateText = "Updating your directories";
  static constexpr const char* kWaitText =
      "Your directories are being downloaded again in their new form. This may take a few minutes; please wait.";
  static constexpr const char* kFailureTitle = "Update Failed";
  // In place of the wait text once a run has failed: nothing is under way.
  static constexpr const char* kFailedText =
      "Your directories could not be downloaded now. They will be downloaded again later.";

  DatabaseVersionUpdateViewController() : ViewController(kNibName) {}

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void newDatabaseVersionUpdateDone() override;
  void newDatabaseVersionUpdateFailed(const std::string& message) override;

  std::shared_ptr<Label> updateLabel() const { return updateLabel_.lock(); }
  std::shared_ptr<Label> waitLabel() const { return waitLabel_.lock(); }
  std::shared_ptr<ActivityIndicator> activityIndicator() const { return activityIndicator_.lock(); }

 private:
  // Starts a migration run with this screen as its delegate.
  void startRun();
  void stopIndicator();
  void leave();

  std::weak_ptr<Label> updateLabel_;
  std::weak_ptr<Label> waitLabel_;
  std::weak_ptr<ActivityIndicator> activityIndicator_;
};

}  // namespace kestrova
