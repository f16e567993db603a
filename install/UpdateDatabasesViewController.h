#pragma once

#include "install/ActiveDownload.h"
#include "install/DownloadDatabaseDelegate.h"
#include "install/DownloadDatabaseInfo.h"
#include "install/LocationOptionStrip.h"
#include "install/UpdatesDownloadDelegate.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class TableViewCell;
class View;

// The locations screen ("Databases"): every location the download service
// offers (or, when the service cannot be reached, every installed one), each
// row showing whether it can be downloaded, is installed, has an update or
// needs a newer application, with a button that downloads it and a progress
// circle while it arrives. Several downloads may run at once; each completed
// one is installed at once and the first offers a switch to it. A row's
// option strip moves the location in the user's order, deletes it or shows
// its information. Leaving the screen installs what was downloaded and
// rebuilds the caller-ID list.
//
// Each opening is a new screen, so the list is fetched anew. A running
// download keeps the screen (its delegate) alive until it ends. Main thread.
class UpdateDatabasesViewController : public ViewController,
                                      public TableViewDataSource,
                                      public TableViewDelegate,
                                      public UpdatesDownloadDelegate,
                                      public DownloadDatabaseDelegate,
                                      public LinkForwardingScreen {
 public:
  using Entry = std::shared_ptr<const DownloadDatabaseInfo>;

  static constexpr const char* kScreenName = "Databases";
  static constexpr const char* kClassName = "UpdateDatabasesViewController";
  static constexpr int kStatusButtonTag = 200;

  UpdateDatabasesViewController();

  // Outlets and state.
  const std::shared_ptr<TableView>& databaseTableView() const { return databaseTableView_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  const std::shared_ptr<ActivityIndicator>& activityIndicator() const { return activityIndicator_; }
  const std::optional<std::vector<Entry>>& fileData() const { return fileData_; }
  const nlohmann::json& fileSpecs() const { return fileSpecs_; }
  bool failed() const { return failed_; }
  const std::vector<ActiveDownload>& activeDownloads() const { return activeDownloads_; }
  const Entry& downloadedDatabaseInfo() const { return downloadedDatabaseInfo_; }
  int32_t numDatabasesDownloaded() const { return numDatabasesDownloaded_; }

  // The rows.
  void loadData();
  void refreshDatabaseDataAndTable();
  static int32_t checkDatabaseAvailability(const DownloadDatabaseInfo& entry);
  // The state (and reuse identifier) of a row's entry.
  std::string stateOfEntry(const DownloadDatabaseInfo& entry) const;
  // The section header's text; none when the header is not shown.
  std::optional<std::string> headerText() const;

  // Buttons: each finds its row from where the sender is.
  void downloadButtonPressed(View& sender);
  void optionButtonPressed(View& sender);
  void closeButtonPressed(View& sender);
  void upButtonPressed(View& sender);
  void downButtonPressed(View& sender);
  void deleteButtonPressed(View& sender);
  void infoButtonPressed(View& sender);
  // The delete sheet's "Yes": deletes the location of that name.
  void deleteLocationConfirmed(const std::string& databaseName);

  const ActiveDownload* getCurrentActiveDownloadInfoForDBInfo(const DownloadDatabaseInfo& entry) const;
  void removeDbInfoFromActiveDownloads(const DownloadDatabaseInfo& entry);
  void installDatabases();

  // The information alert's message for an entry.
  static std::string infoMessage(const DownloadDatabaseInfo& entry, float applicationVersion);

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Table.
  int numberOfRows(TableView& table, int section) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  std::optional<float> heightForHeader(TableView& table, int section) override;
  std::shared_ptr<View> viewForHeader(TableView& table, int section) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;
  // Selecting a row only deselects it; the buttons in it act.
  bool rowResponds(TableView&, IndexPath) override { return false; }

  // Requests.
  void updatesDownloadRequestDone(const UpdatesDownloadResult& result) override;
  void downloadRequestDone(const DownloadDatabaseReport& report) override;
  void downloadRequestFailed(const DownloadDatabaseReport& report) override;
  void progressIndicatorUpdate(const DownloadDatabaseReport& report) override;
  void downloadDone(const DownloadDatabaseReport& report) override;

 private:
  std::optional<IndexPath> rowOf(View& sender);
  Entry entryAt(const IndexPath& row) const;
  std::shared_ptr<TableViewCell> makeCell(const std::string& state, float rowWidth, float rowHeight);
  void reloadRowOf(const DownloadDatabaseInfo& entry);
  ActiveDownload* activeDownloadOf(const DownloadDatabaseInfo& entry);
  void openStripAt(const IndexPath& row);
  void addStrip(TableViewCell& cell, const DownloadDatabaseInfo& entry);
  static void removeStrips(TableViewCell& cell);
  void offerSwitchTo(const DownloadDatabaseInfo& entry);
  void reopen(const std::optional<std::string>& databaseName);
  void showAlert(const std::string& title, const std::string& message);
  float rowHeight() const;

  FontsAndColors fontsAndColors_;
  nlohmann::json fileSpecs_ = nlohmann::json::array();
  bool hasFileSpecs_ = false;
  std::optional<std::vector<Entry>> fileData_;
  bool failed_ = false;
  std::vector<ActiveDownload> activeDownloads_;
  Entry downloadedDatabaseInfo_;
  int32_t numDatabasesDownloaded_ = 0;

  std::shared_ptr<TableView> databaseTableView_;
  std::shared_ptr<Button> menuButton_;
  std::shared_ptr<ActivityIndicator> activityIndicator_;
  Rect menuButtonFrame_;
};

}  // namespace kestrova
