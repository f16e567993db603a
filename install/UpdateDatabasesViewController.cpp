/*
 * Drives the locations screen. On load it asks UpdatesDownload for the server's location list and
 * fills fileData_ from the reply, or from the installed headers when the request fails; the list
 * is then filtered and sorted for a table whose cells are keyed by LocationRowState. Download
 * buttons start DownloadDatabase requests tracked in activeDownloads_, and their progress and end
 * callbacks reload single rows. A finished download reinstalls the registry and may offer a
 * switch. Per-row option strips reorder, delete or describe locations through the shared
 * ContactsDBController.
 */
#include "install/UpdateDatabasesViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "install/DownloadDatabase.h"
#include "install/LocationRowState.h"
#include "install/ReplyValues.h"
#include "install/UpdatesDownload.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TableViewCell.h"
#include "shell/AppDelegateState.h"
#include "shell/InfoViewController.h"
#include "shell/MenuButton.h"
#include "shell/UserDefaultsKeys.h"

#include <fmt/core.h>

#include <algorithm>

namespace kestrova {
namespace {

constexpr int32_t kSectionNameProperty = 1;
constexpr float kMenuButtonSize = 32;
// The source tag sent with every install success or failure event logged by this screen.
constexpr const char* kInstallSource = "Manual";

bool isPad() { return Application::shared().isPad(); }
float buttonSize() { return LocationOptionStrip::buttonSize(isPad()); }
float buttonGap() { return LocationOptionStrip::gap(isPad()); }

// The shared registry may be absent, so every caller in this file checks the pointer before using
// it.
std::shared_ptr<ContactsDBController> registry() { return ContactsDBController::getController(); }

// Gives -1 when there is no registry, the value LocationOptionStrip::itemsFor takes for an unknown
// place.
int64_t databaseIndexOf(const std::string& name) {
  auto locations = registry();
  return locations ? locations->getIndexForDatabaseName(name) : -1;
}

// Locations are matched by name alone, so an entry that was read again, as a new object, still
// finds its active download and its row.
bool sameLocation(const DownloadDatabaseInfo& a, const DownloadDatabaseInfo& b) { return a.name == b.name; }

std::shared_ptr<const DownloadDatabaseInfo> entryFromHeader(const std::string& name) {
  auto entry = std::make_shared<DownloadDatabaseInfo>();
  entry->readDictionaryFromHeaderFile(name);
  return entry;
}

std::shared_ptr<const DownloadDatabaseInfo> entryFromFileSpec(const nlohmann::json& fileSpec) {
  auto entry = std::make_shared<DownloadDatabaseInfo>();
  entry->readDictionary(fileSpec);
  return entry;
}

// Copies a reply value into the settings only when it is present, an integer and positive; a
// missing, textual or zero value leaves the stored setting as it was.
void storePositive(const nlohmann::json& values, const char* resultKey, const char* settingsKey) {
  if (!values.contains(resultKey) || !values[resultKey].is_number_integer()) return;
  const int64_t value = values[resultKey].get<int64_t>();
  if (value <= 0) return;
  UserDefaults::standard().setInteger(settingsKey, value);
  UserDefaults::standard().synchronize();
}

}  // namespace

UpdateDatabasesViewController::UpdateDatabasesViewController()
    : ViewController(kClassName), LinkForwardingScreen(kScreenName) {}

// ---- Layout resource ----

// A table filling the view and the menu button at its bottom left.
void UpdateDatabasesViewController::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  databaseTableView_ = std::make_shared<TableView>(Rect(0, 0, screen.width, screen.height));
  // The menu button starts 8 points in from the left and bottom of the full screen;
  // viewWillLayoutSubviews later pulls it into the view's actual bounds.
  menuButton_ = MenuButton::make(Rect(8, screen.height - kMenuButtonSize - 8, kMenuButtonSize, kMenuButtonSize));
  view()->addSubview(databaseTableView_);
  view()->addSubview(menuButton_);
  // The handler holds only a weak pointer, so the button does not keep its controller alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  menuButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto s = std::static_pointer_cast<UpdateDatabasesViewController>(weak.lock())) s->revealSideMenu();
  });
}

void UpdateDatabasesViewController::viewDidLoad() {
  setTitle("Databases");
  activeDownloads_.clear();
  databaseTableView_->setSeparatorStyle(TableView::SeparatorStyle::None);
  databaseTableView_->setDataSource(sharedAs<TableViewDataSource>());
  databaseTableView_->setDelegate(sharedAs<TableViewDelegate>());
  if (isPad()) {
    MenuButton::enlargeForPad(*menuButton_, 8, 5);
  }
  menuButtonFrame_ = menuButton_->frame();
  // The download counter restarts here, so offerSwitchTo's offer applies to the first download
  // after each load.
  downloadedDatabaseInfo_.reset();
  numDatabasesDownloaded_ = 0;
  // The list is fetched only when none is held, so a view loaded again keeps the rows it already
  // had.
  if (!fileData_) loadData();
}

void UpdateDatabasesViewController::loadData() {
  // Clearing failed_ first makes the header read "Connecting to Server..." while the request runs;
  // the reply arrives in updatesDownloadRequestDone.
  failed_ = false;
  auto request = UpdatesDownload::create();
  request->setDelegate(sharedAs<UpdatesDownloadDelegate>());
  request->loadData();
}

void UpdateDatabasesViewController::viewWillAppear(bool) {
  // The slide-out container's pan gesture is attached to this view, so the side menu can be
  // dragged open from here.
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
}

void UpdateDatabasesViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, kClassName);
  FirebaseAnalyticsTracker::updateUserProperty(kSectionNameProperty, "None");
  // The spinner is made once, and only while no list is held; the reply handler stops it and
  // setHidesWhenStopped then hides it.
  if (fileData_ || activityIndicator_) return;
  // A grey spinner of the standard size drawn at twice its size, in the middle.
  activityIndicator_ = std::make_shared<ActivityIndicator>(ActivityIndicator::Style::Gray);
  activityIndicator_->setHidesWhenStopped(true);
  activityIndicator_->setScale(2, 2);
  activityIndicator_->centerIn(view()->bounds());
  view()->addSubview(activityIndicator_);
  activityIndicator_->startAnimating();
}

void UpdateDatabasesViewController::viewWillDisappear(bool) {
  // Leaving the screen installs whatever was downloaded, with the open location reopened, and then
  // rebuilds the caller-id file.
  installDatabases();
  if (auto locations = registry()) locations->createCallerIdFile(true);
}

void UpdateDatabasesViewController::viewWillLayoutSubviews() {
  const Rect b = view()->bounds();
  const Rect m = menuButton_->frame();
  // Without safe-area handling only the menu button is clamped. With it, the table is shortened
  // and the button pinned above the bottom inset: bounds 812 high, inset 34 and a 32-point button
  // give a table 778 high and the button at y 746.
  if (!AppDelegateState::adjustsLayoutsForSafeAreas() || Application::shared().systemMajorVersion() < 11) {
    // Never below the view, which the navigation bar makes shorter than the screen.
    menuButton_->setFrame(Rect(m.minX(), std::min(m.minY(), b.height() - m.height()), m.width(), m.height()));
    return;
  }
  const float inset = Application::shared().safeAreaInsets().bottom;
  databaseTableView_->setFrame(Rect(0, 0, databaseTableView_->frame().width(), b.height() - inset));
  menuButton_->setFrame(Rect(m.minX(), b.height() - inset - m.height(), m.width(), m.height()));
}

// ---- The list ----

void UpdateDatabasesViewController::updatesDownloadRequestDone(const UpdatesDownloadResult& result) {
  // The spinner stops either way. On failure the installed locations' own headers fill the list,
  // so it still shows what is installed.
  if (activityIndicator_) activityIndicator_->stopAnimating();
  failed_ = result.failed();
  if (failed_) {
    const auto& message = result.values.contains("Message") && result.values["Message"].is_string()
                              ? result.values["Message"].get<std::string>()
                              : std::string();
    Log::error("Unable to get location list from server: {}", message);
    std::vector<Entry> rows;
    if (auto locations = registry()) {
      for (const auto& name : locations->dbList()) rows.push_back(entryFromHeader(name));
    }
    fileData_ = std::move(rows);
  } else {
    // FileSpecs is kept for re-reading entries after a download or a delete; a missing or
    // non-array value becomes an empty array.
    fileSpecs_ = result.values.contains("FileSpecs") && result.values["FileSpecs"].is_array()
                     ? result.values["FileSpecs"]
                     : nlohmann::json::array();
    hasFileSpecs_ = true;
    fileData_ = std::vector<Entry>(result.fileData.begin(), result.fileData.end());
    storePositive(result.values, "PopupInterval", UserDefaultsKeys::kPopupInterval);
    storePositive(result.values, "PopupFrequency", UserDefaultsKeys::kPopupFrequency);
  }
  refreshDatabaseDataAndTable();
}

int32_t UpdateDatabasesViewController::checkDatabaseAvailability(const DownloadDatabaseInfo& entry) {
  return LocationRowState::checkDatabaseAvailability(entry, ReplyValues::applicationVersionNumber());
}

void UpdateDatabasesViewController::refreshDatabaseDataAndTable() {
  if (fileData_) {
    auto& rows = *fileData_;
    // Drops null entries, and entries that are not installed and whose maxVersion the application
    // has passed (availability 0). Entries that need a newer application (2) stay and show as
    // Unavailable. Nulls go first so the sort can dereference every entry.
    std::erase_if(rows, [](const Entry& e) { return !e || (!e->isInstalled() && checkDatabaseAvailability(*e) == 0); });
    // stable_sort keeps the reply's order among entries that compare equal.
    std::stable_sort(rows.begin(), rows.end(), [](const Entry& a, const Entry& b) {
      return a->compareDatabasesWithUserOrderPreferences(*b) < 0;
    });
  }
  if (databaseTableView_) databaseTableView_->reloadData();
}

std::string UpdateDatabasesViewController::stateOfEntry(const DownloadDatabaseInfo& entry) const {
  return LocationRowState::stateOf(entry, getCurrentActiveDownloadInfoForDBInfo(entry),
                                   ReplyValues::applicationVersionNumber());
}

std::optional<std::string> UpdateDatabasesViewController::headerText() const {
  // There is no header once a non-empty list is held. An empty or missing list shows the
  // connecting text until a failure changes it to the unavailable text.
  if (!failed_ && fileData_ && !fileData_->empty()) return std::nullopt;
  return failed_ ? "Data temporarily unavailable...." : "Connecting to Server...";
}

// ---- Table ----

float UpdateDatabasesViewController::rowHeight() const { return isPad() ? 100 : 50; }

int UpdateDatabasesViewController::numberOfRows(TableView&, int) {
  return fileData_ ? static_cast<int>(fileData_->size()) : 0;
}

std::optional<float> UpdateDatabasesViewController::heightForRow(TableView&, IndexPath) { return rowHeight(); }

std::optional<float> UpdateDatabasesViewController::heightForHeader(TableView&, int) {
  // An explicit 0 collapses the header section when there is no text.
  if (!headerText()) return 0.0f;
  return isPad() ? 88.0f : 44.0f;
}

std::shared_ptr<View> UpdateDatabasesViewController::viewForHeader(TableView& table, int) {
  const auto text = headerText();
  if (!text) return nullptr;
  const float width = table.bounds().width();
  auto header = std::make_shared<View>(Rect(0, 0, width, 44));
  auto label = std::make_shared<Label>(Rect(16, 0, width - 32, 44), *text);
  label->setTextColor(fontsAndColors_.mediumBlueColor());
  label->setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), isPad() ? 36 : 18));
  header->addSubview(label);
  return header;
}

void UpdateDatabasesViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  // Selecting a row only clears the highlight; the actions are on the row's buttons.
  table.deselectRow(indexPath, true);
}

std::shared_ptr<TableViewCell> UpdateDatabasesViewController::makeCell(const std::string& state, float rowWidth,
                                                                       float rowH) {
  // The state is the reuse identifier, so the buttons of a cell are fixed when it is built for its
  // state, and cellForRow only updates the text, colours and progress.
  auto cell = TableViewCell::make(TableViewCell::Style::Default, state);
  cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
  cell->textLabel().setTextColor(fontsAndColors_.grayTextColor(false));
  const float w = buttonSize();
  const float g = buttonGap();
  // Buttons are centred vertically: on a phone, a 50-point row with 40-point buttons gives y 5.
  const float y = rowH / 2 - w / 2;
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<UpdateDatabasesViewController>(weak.lock()); };
  if (state == LocationRowState::kDownloadInProgress) {
    // The circle takes the status button's place, second from the right: 320 − 2·40 − 2·10 = 220
    // on a 320-wide phone row. An in-progress cell has no options button, so no strip can be
    // opened during a download.
    auto circle = std::make_shared<CircularProgressView>(Rect(rowWidth - 2 * w - 2 * g, y, w, w));
    circle->setUserInteractionEnabled(false);
    circle->setThicknessRatio(0.2f);
    circle->setRoundedCorners(true);
    circle->setTrackTintColor(fontsAndColors_.lightGrayBackgroundColor());
    circle->setProgressTintColor(fontsAndColors_.mediumBlueColor());
    circle->setProgress(0);
    cell->contentView()->addSubview(circle);
    return cell;
  }
  // The options button is rightmost, at rowWidth − G − W.
  auto options = Button::make(Button::Type::Custom, Rect(rowWidth - g - w, y, w, w));
  options->setImage(
      Image::named(isPad() ? "icons8-menu-filled-70_blue.png" : "icons8-menu-filled-35_blue.png", Size{w, w}));
  options->setAccessibilityLabel("Options");
  options->addTarget(Control::Event::TouchUpInside, [self](Control& sender) {
    if (auto s = self()) s->optionButtonPressed(sender);
  });
  cell->contentView()->addSubview(options);
  const auto face = LocationRowState::statusButton(state, isPad());
  // A state with no status button keeps only the options button.
  if (!face) return cell;
  auto status = Button::make(Button::Type::Custom, Rect(rowWidth - 2 * w - 2 * g, y, w, w));
  status->setTag(kStatusButtonTag);
  status->setImage(Image::named(face->imageName, Size{w, w}));
  status->setAccessibilityLabel(face->label);
  // Only the Download and Update faces start a download; the other faces are pictures that ignore
  // taps.
  if (face->downloads) {
    status->addTarget(Control::Event::TouchUpInside, [self](Control& sender) {
      if (auto s = self()) s->downloadButtonPressed(sender);
    });
  }
  cell->contentView()->addSubview(status);
  return cell;
}

std::shared_ptr<TableViewCell> UpdateDatabasesViewController::cellForRow(TableView& table, IndexPath indexPath) {
  const Entry entry = entryAt(indexPath);
  // A row past the list gets a plain cell under its own "Empty" identifier instead of a state
  // cell.
  if (!entry) return TableViewCell::make(TableViewCell::Style::Default, "Empty");
  const std::string state = stateOfEntry(*entry);
  auto cell = table.dequeueReusableCell(state);
  if (!cell) cell = makeCell(state, table.bounds().width(), rowHeight());
  const bool installed = entry->isInstalled();
  const float size = isPad() ? 36 : 18;
  Label& text = cell->textLabel();
  // A strip belongs to the location it was opened for, not to the cell; a
  // strip kept over a reload offers what the location's place allows now.
  if (text.text() != entry->displayName) {
    // The label still holds the name of the row the cell last showed, which tells a cell reused
    // for another location from this location's own cell.
    removeStrips(*cell);
  } else if (cell->contentView()->viewWithTag(LocationOptionStrip::kTag)) {
    // addStrip removes the old strip before it builds the new one.
    addStrip(*cell, *entry);
  }
  text.setText(entry->displayName);
  text.setTextColor(installed ? fontsAndColors_.mediumBlueColor() : fontsAndColors_.grayTextColor(false));
  text.setFont(FontsAndColors::font(installed ? fontsAndColors_.semiBoldFontName() : fontsAndColors_.fontName(), size));
  // Rows alternate: even rows are light blue and odd rows white.
  const Color background = indexPath.row % 2 == 1 ? Color::white() : fontsAndColors_.lightBlueColor();
  cell->contentView()->setBackgroundColor(background);
  text.setBackgroundColor(background);
  // A download of unknown size (0 expected), or one with every byte read, leaves the circle as it
  // is.
  if (const ActiveDownload* active = getCurrentActiveDownloadInfoForDBInfo(*entry);
      active && active->bytesExpected != 0 && active->bytesExpected != active->bytesRead) {
    for (const auto& v : cell->contentView()->subviews()) {
      // Progress views are found by type, not by tag, and each one in the cell is set.
      if (auto* circle = dynamic_cast<CircularProgressView*>(v.get())) circle->setProgress(active->fraction(), true);
    }
  }
  return cell;
}

// ---- Rows of buttons ----

std::optional<IndexPath> UpdateDatabasesViewController::rowOf(View& sender) {
  // Moves the sender's window frame into table-content coordinates: subtract the table's window
  // origin, then add its scroll offset. A button at window y 300, in a table at y 64 scrolled by
  // 200, asks for the row at y 436.
  if (!databaseTableView_) return std::nullopt;
  const Rect inWindow = sender.frameInWindow();
  const Rect table = databaseTableView_->frameInWindow();
  const Rect b = databaseTableView_->bounds();
  const Point point{inWindow.minX() - table.minX() + b.minX(), inWindow.minY() - table.minY() + b.minY()};
  return databaseTableView_->indexPathForRowAtPoint(point);
}

UpdateDatabasesViewController::Entry UpdateDatabasesViewController::entryAt(const IndexPath& row) const {
  // A negative or out-of-range row gives null, so a tap on a sender left over from an earlier
  // reload does nothing.
  if (!fileData_ || row.row < 0 || static_cast<size_t>(row.row) >= fileData_->size()) return nullptr;
  return (*fileData_)[static_cast<size_t>(row.row)];
}

const ActiveDownload* UpdateDatabasesViewController::getCurrentActiveDownloadInfoForDBInfo(
    const DownloadDatabaseInfo& entry) const {
  // Returns a pointer into activeDownloads_, which stays valid only until that vector next
  // changes.
  for (const auto& active : activeDownloads_) {
    if (active.dbInfo && sameLocation(*active.dbInfo, entry)) return &active;
  }
  return nullptr;
}

ActiveDownload* UpdateDatabasesViewController::activeDownloadOf(const DownloadDatabaseInfo& entry) {
  // Reuses the const lookup and returns a writable pointer to the same element of this
  // controller's vector.
  return const_cast<ActiveDownload*>(getCurrentActiveDownloadInfoForDBInfo(entry));
}

void UpdateDatabasesViewController::removeDbInfoFromActiveDownloads(const DownloadDatabaseInfo& entry) {
  auto it = std::find_if(activeDownloads_.begin(), activeDownloads_.end(),
                         [&entry](const ActiveDownload& a) { return a.dbInfo && sameLocation(*a.dbInfo, entry); });
  // Only the first tracked download with that name is erased.
  if (it != activeDownloads_.end()) activeDownloads_.erase(it);
}

void UpdateDatabasesViewController::reloadRowOf(const DownloadDatabaseInfo& entry) {
  if (!fileData_ || !databaseTableView_) return;
  // Rows are matched by name, and only the first matching row of section 0 is reloaded.
  for (size_t i = 0; i < fileData_->size(); ++i) {
    if ((*fileData_)[i] && sameLocation(*(*fileData_)[i], entry)) {
      databaseTableView_->reloadRows({IndexPath{0, static_cast<int>(i)}}, TableView::RowAnimation::None);
      return;
    }
  }
}

// ---- Downloads ----

void UpdateDatabasesViewController::downloadButtonPressed(View& sender) {
  const auto row = rowOf(sender);
  const Entry entry = row ? entryAt(*row) : nullptr;
  if (!entry) return;
  const int32_t availability = checkDatabaseAvailability(*entry);
  // Availability 2 (the application is too old) is explained to the user; 0 (too new) is ignored
  // without a message.
  if (availability == 2) {
    showAlert("App Update Required", fmt::format("App update required in order to download {}", entry->displayName));
    return;
  }
  if (availability == 0) return;
  // An installed entry that is current on both code and year does nothing, the negation of the
  // UpdateAvail test in LocationRowState.
  if (entry->isInstalled() && entry->installedVersionCode >= entry->versionCode &&
      entry->installedVersionYear >= entry->versionYear) {
    return;
  }
  auto download = DownloadDatabase::create();
  download->setDelegate(sharedAs<DownloadDatabaseDelegate>());
  // The download is tracked at 0 of 0 bytes before it starts, so the reload below draws the row as
  // in progress.
  activeDownloads_.push_back(ActiveDownload{entry, 0, 0});
  download->downloadDatabase(entry);
  databaseTableView_->reloadRows({*row}, TableView::RowAnimation::None);
}

void UpdateDatabasesViewController::progressIndicatorUpdate(const DownloadDatabaseReport& report) {
  if (!report.dbInfo) return;
  ActiveDownload* active = activeDownloadOf(*report.dbInfo);
  if (!active) return;
  // Missing counters read 0; while the expected size is 0, cellForRow leaves the circle unchanged.
  active->bytesRead = report.values.value("BytesRead", int64_t{0});
  active->bytesExpected = report.values.value("BytesExpected", int64_t{0});
  reloadRowOf(*report.dbInfo);
}

// A failed download goes back to its earlier state at once: its row is
// reloaded, so it does not keep showing the progress circle.
void UpdateDatabasesViewController::downloadRequestFailed(const DownloadDatabaseReport& report) {
  if (!report.dbInfo) return;
  removeDbInfoFromActiveDownloads(*report.dbInfo);
  reloadRowOf(*report.dbInfo);
  showAlert("Error",
            fmt::format("An error has occurred while downloading the {} database.", report.dbInfo->displayName));
  FirebaseAnalyticsTracker::logDatabaseInstallEvent(report.dbInfo->displayName, "Failure", kInstallSource);
}

void UpdateDatabasesViewController::downloadRequestDone(const DownloadDatabaseReport& report) {
  // Only a failed reply with a known entry is acted on here; the alert takes its title and text
  // from the reply's Status and Message.
  if (!report.failed() || !report.dbInfo) return;
  removeDbInfoFromActiveDownloads(*report.dbInfo);
  reloadRowOf(*report.dbInfo);
  showAlert(ReplyValues::textValue(report.values, "Status"), ReplyValues::textValue(report.values, "Message"));
  FirebaseAnalyticsTracker::logDatabaseInstallEvent(report.dbInfo->displayName, "Failure", kInstallSource);
}

void UpdateDatabasesViewController::downloadDone(const DownloadDatabaseReport& report) {
  if (!report.dbInfo) return;
  const DownloadDatabaseInfo& entry = *report.dbInfo;
  if (report.failed()) {
    removeDbInfoFromActiveDownloads(entry);
    reloadRowOf(entry);
    // Without a usable ErrorMessage, the reason reads "download failed".
    const std::string reason = ReplyValues::optionalText(report.values, "ErrorMessage").value_or("download failed");
    showAlert("Error",
              fmt::format("An error has occurred while downloading the {} database. ({})", entry.displayName, reason));
    FirebaseAnalyticsTracker::logDatabaseInstallEvent(entry.displayName, "Failure", kInstallSource);
    return;
  }
  FirebaseAnalyticsTracker::logDatabaseInstallEvent(entry.displayName, "Success", kInstallSource);
  // installDatabases registers the new files and reopens the location that was open.
  installDatabases();
  // The rows of this location read the newly installed header again.
  if (fileData_ && fileSpecs_.is_array()) {
    for (const auto& fileSpec : fileSpecs_) {
      // Each FileSpec with this name yields one new entry that replaces every row of that name;
      // the rows keep their places until the refresh below sorts them again.
      if (ReplyValues::textValue(fileSpec, "NAME") != entry.name) continue;
      const Entry fresh = entryFromFileSpec(fileSpec);
      for (auto& row : *fileData_) {
        if (row && row->name == entry.name) row = fresh;
      }
    }
  }
  downloadedDatabaseInfo_ = report.dbInfo;
  // The counter limits the switch offer to the first download since the view loaded.
  ++numDatabasesDownloaded_;
  // The row shows the download complete from now on, whatever the last
  // progress report said.
  if (ActiveDownload* active = activeDownloadOf(entry); active && !active->isComplete()) {
    // Both counters take the largest of the two and 1, so isComplete holds: 0 of 0 becomes 1 of 1,
    // and 40 of 100 becomes 100 of 100.
    active->bytesRead = active->bytesExpected = std::max<int64_t>({active->bytesRead, active->bytesExpected, 1});
  }
  offerSwitchTo(entry);
  refreshDatabaseDataAndTable();
}

void UpdateDatabasesViewController::offerSwitchTo(const DownloadDatabaseInfo& entry) {
  auto locations = registry();
  // Only the first download since loading offers a switch, and only when a registry is present.
  if (!locations || numDatabasesDownloaded_ != 1) return;
  const int64_t index = locations->getIndexForDatabaseName(entry.name);
  // There is no offer when the downloaded location is already the last one opened.
  if (index == locations->getLastOpenedDatabaseIndex()) return;
  auto current = locations->getDB();
  if (!current) return;
  auto alert = AlertController::make(
      "Switch Locations?",
      fmt::format("You are currently in the {} location.\nDo you want to switch to the {} location?",
                  current->getDatabaseDisplayName(), entry.displayName));
  // The handler captures the name, not the entry or its index, and looks the index up again when
  // tapped, because the order may change while the alert is open.
  const std::string name = entry.name;
  alert->addButton("Yes", AlertController::ButtonStyle::Default, [name](AlertController&, int) {
    auto locations = registry();
    if (!locations) return;
    const int64_t at = locations->getIndexForDatabaseName(name);
    // A location that can no longer be found is skipped.
    if (at < 0) return;
    if (auto error = locations->openDatabase(at)) Log::error("Error opening database at index {}, {}", at, *error);
  });
  alert->addButton("Cancel", AlertController::ButtonStyle::Cancel);
  // On a pad the alert is anchored to the menu button as a popover.
  if (Application::shared().isPad()) alert->setPopoverAnchor(nullptr, menuButton_);
  alert->show();
}

void UpdateDatabasesViewController::installDatabases() {
  auto locations = registry();
  if (!locations) return;
  std::optional<std::string> current;
  const auto names = locations->dbList();
  const int64_t last = locations->getLastOpenedDatabaseIndex();
  // The open location is taken by name before the reinstall, so reopen can find it by name
  // afterwards, whatever its new index.
  if (!names.empty() && last >= 0 && static_cast<size_t>(last) < names.size())
    current = names[static_cast<size_t>(last)];
  locations->saveListOrder(false);
  locations->installDatabases(false);
  reopen(current);
}

// Opens the location of that name again, or the first one when it is no
// longer installed.
void UpdateDatabasesViewController::reopen(const std::optional<std::string>& databaseName) {
  if (!databaseName) return;
  auto locations = registry();
  if (!locations) return;
  // A name that is no longer installed gives a negative index, so -1, for example, opens index 0.
  const int64_t index = std::max<int64_t>(0, locations->getIndexForDatabaseName(*databaseName));
  if (auto error = locations->openDatabase(index)) Log::error("Error opening database at index {}, {}", index, *error);
}

// ---- The option strip ----

void UpdateDatabasesViewController::optionButtonPressed(View& sender) {
  const auto row = rowOf(sender);
  if (row) openStripAt(*row);
}

void UpdateDatabasesViewController::openStripAt(const IndexPath& row) {
  const Entry entry = entryAt(row);
  auto cell = databaseTableView_ ? databaseTableView_->cellForRow(row) : nullptr;
  if (!entry || !cell) return;  // a row with no cell on screen gets no strip
  addStrip(*cell, *entry);
}

// The buttons follow the location's place in the order now: a strip is built
// anew whenever that may have changed.
void UpdateDatabasesViewController::addStrip(TableViewCell& cell, const DownloadDatabaseInfo& entry) {
  removeStrips(cell);  // one strip a row
  auto locations = registry();
  const bool pad = isPad();
  // Example on a phone: an installed location at index 0 of 3 gets Close, Info, Delete and Down,
  // in a strip 4·40 + 5·10 = 210 points wide at the row's right edge.
  const auto items = LocationOptionStrip::itemsFor(entry.isInstalled(), databaseIndexOf(entry.name),
                                                   locations ? locations->getNumberDatabases() : 0, pad);
  const Rect rowBounds = cell.bounds();
  auto strip =
      std::make_shared<View>(LocationOptionStrip::frame(items.size(), rowBounds.width(), rowBounds.height(), pad));
  // removeStrips and cellForRow find the strip again by this tag.
  strip->setTag(LocationOptionStrip::kTag);
  strip->setBackgroundColor(fontsAndColors_.lightGrayBackgroundColor());
  std::weak_ptr<ViewController> weak = weak_from_this();
  for (const auto& item : items) {
    // Buttons are placed from the strip's own width, so their frames are in the strip's
    // coordinates.
    auto button = Button::make(Button::Type::Custom, LocationOptionStrip::buttonFrame(item.k, strip->frame().width(),
                                                                                      rowBounds.height(), pad));
    button->setImage(Image::named(item.imageName, Size{buttonSize(), buttonSize()}));
    button->setAccessibilityLabel(item.label);
    // Only the action is captured; each handler finds its row again from the sender at the moment
    // of the tap.
    const auto action = item.action;
    button->addTarget(Control::Event::TouchUpInside, [weak, action](Control& sender) {
      auto s = std::static_pointer_cast<UpdateDatabasesViewController>(weak.lock());
      if (!s) return;
      switch (action) {
        case LocationOptionStrip::Action::Close:
          s->closeButtonPressed(sender);
          break;
        case LocationOptionStrip::Action::Info:
          s->infoButtonPressed(sender);
          break;
        case LocationOptionStrip::Action::Delete:
          s->deleteButtonPressed(sender);
          break;
        case LocationOptionStrip::Action::Down:
          s->downButtonPressed(sender);
          break;
        case LocationOptionStrip::Action::Up:
          s->upButtonPressed(sender);
          break;
      }
    });
    strip->addSubview(button);
  }
  cell.contentView()->addSubview(strip);
}

void UpdateDatabasesViewController::closeButtonPressed(View& sender) {
  const auto row = rowOf(sender);
  auto cell = row && databaseTableView_ ? databaseTableView_->cellForRow(*row) : nullptr;
  if (cell) removeStrips(*cell);
}

void UpdateDatabasesViewController::removeStrips(TableViewCell& cell) {
  // The subviews are taken by value, so removing a view does not disturb the loop.
  const auto subviews = cell.contentView()->subviews();
  for (const auto& v : subviews) {
    if (v->tag() == LocationOptionStrip::kTag) v->removeFromSuperview();
  }
}

void UpdateDatabasesViewController::upButtonPressed(View& sender) {
  const auto row = rowOf(sender);
  const Entry entry = row ? entryAt(*row) : nullptr;
  auto locations = registry();
  if (!entry || !locations) return;
  const int64_t t = locations->getIndexForDatabaseName(entry->name);
  // The first location, or one the registry does not know, cannot move up.
  if (t <= 0) return;
  // The strip is closed before the swap, and after the refresh a strip is opened on the row above,
  // where the location is expected to be.
  closeButtonPressed(sender);
  locations->exchangeDatabaseAtIndex(t, t - 1);
  refreshDatabaseDataAndTable();
  // Row 0 has no row above to reopen on.
  if (row->row > 0) openStripAt(IndexPath{0, row->row - 1});
}

void UpdateDatabasesViewController::downButtonPressed(View& sender) {
  const auto row = rowOf(sender);
  const Entry entry = row ? entryAt(*row) : nullptr;
  auto locations = registry();
  if (!entry || !locations) return;
  const int64_t t = locations->getIndexForDatabaseName(entry->name);
  // The last location, or one the registry does not know, cannot move down.
  if (t < 0 || t >= locations->getNumberDatabases() - 1) return;
  closeButtonPressed(sender);
  locations->exchangeDatabaseAtIndex(t, t + 1);
  refreshDatabaseDataAndTable();
  // No bounds check is needed here: openStripAt ignores a row with no entry or no cell on screen.
  openStripAt(IndexPath{0, row->row + 1});
}

void UpdateDatabasesViewController::deleteButtonPressed(View& sender) {
  const auto row = rowOf(sender);
  const Entry entry = row ? entryAt(*row) : nullptr;
  if (!entry) return;
  // A location the registry does not know cannot be deleted, so an error alert is shown instead of
  // the sheet.
  if (databaseIndexOf(entry->name) < 0) {
    showAlert("Error", fmt::format("Unable to Delete Database {}", entry->displayName));
    return;
  }
  auto sheet =
      AlertController::make(fmt::format("Are you sure you want to delete the {} location?", entry->displayName), "",
                            AlertController::Style::ActionSheet);
  // The sheet's tag records the row it was opened for.
  sheet->setTag(row->row);
  // The name is taken now: a download that ends while the sheet is open may
  // move the rows.
  const std::string name = entry->name;
  std::weak_ptr<ViewController> weak = weak_from_this();
  sheet->addButton("Yes", AlertController::ButtonStyle::Default, [weak, name](AlertController&, int) {
    if (auto s = std::static_pointer_cast<UpdateDatabasesViewController>(weak.lock())) s->deleteLocationConfirmed(name);
  });
  sheet->addButton("Cancel", AlertController::ButtonStyle::Cancel);
  sheet->show();
}

void UpdateDatabasesViewController::deleteLocationConfirmed(const std::string& databaseName) {
  auto locations = registry();
  if (!locations) return;
  std::optional<std::string> current;
  const auto names = locations->dbList();
  const int64_t last = locations->getLastOpenedDatabaseIndex();
  // The location open before the delete is taken by name, so reopen can find it again, or fall
  // back to the first location when it was the one deleted.
  if (last >= 0 && static_cast<size_t>(last) < names.size()) current = names[static_cast<size_t>(last)];
  const int64_t index = locations->getIndexForDatabaseName(databaseName);
  // deleteDatabase gives an error text on failure. On success the rows are rebuilt from the last
  // server list when there is one, and otherwise from the installed headers.
  if (auto error = locations->deleteDatabase(index)) {
    showAlert("Error", *error);
  } else {
    std::vector<Entry> rows;
    if (hasFileSpecs_ && !fileSpecs_.empty()) {
      for (const auto& fileSpec : fileSpecs_) rows.push_back(entryFromFileSpec(fileSpec));
    } else {
      for (const auto& name : locations->dbList()) rows.push_back(entryFromHeader(name));
    }
    fileData_ = std::move(rows);
    // An entry holding only the name is enough, because active downloads are matched by name.
    DownloadDatabaseInfo deleted;
    deleted.name = databaseName;
    removeDbInfoFromActiveDownloads(deleted);
    refreshDatabaseDataAndTable();  // the reload leaves no strip open
  }
  // reopen runs whether or not the delete succeeded.
  reopen(current);
}

void UpdateDatabasesViewController::infoButtonPressed(View& sender) {
  const auto row = rowOf(sender);
  const Entry entry = row ? entryAt(*row) : nullptr;
  if (!entry) return;
  const int64_t index = databaseIndexOf(entry->name);
  // An installed location the registry knows gets the full information screen; any other gets an
  // alert built by infoMessage.
  if (entry->isInstalled() && index >= 0) {
    // The information screen comes in with a flip from the right.
    auto info = std::make_shared<InfoViewController>(index, entry->versionCode, entry->installedVersionCode);
    if (auto* stack = navigationController()) stack->push(info, false, NavigationController::TransitionKind::Flip);
    return;
  }
  auto alert = AlertController::make("", infoMessage(*entry, ReplyValues::applicationVersionNumber()));
  alert->addButton("OK");
  alert->show();
}

std::string UpdateDatabasesViewController::infoMessage(const DownloadDatabaseInfo& entry, float applicationVersion) {
  std::string message = fmt::format(
      "Name: {}\nYear: {}\nVersion: {}\nInstalled: {}", entry.displayName, entry.versionYear, entry.versionCode,
      entry.installedVersionCode < 1 ? std::string("No") : fmt::format("{}", entry.installedVersionCode));
  if (!entry.info.empty()) message += fmt::format("\nInfo: {}", entry.info);
  // This uses the same inclusive bounds as checkDatabaseAvailability, so equal versions add no
  // note. {:2.2f} shows two decimals, so a minVersion of 2.5 reads "2.50".
  if (applicationVersion < entry.minVersion) {
    message += fmt::format(
        "\n\nYou will first have to upgrade Quillary to at least version {:2.2f} to download this "
        "database!",
        entry.minVersion);
  } else if (applicationVersion > entry.maxVersion) {
    message +=
        "\n\nThere is no database available for your version of Quillary. Please visit website for more "
        "information!";
  }
  return message;
}

// ---- Alerts and links ----

void UpdateDatabasesViewController::showAlert(const std::string& title, const std::string& message) {
  auto alert = AlertController::make(title, message);
  alert->addButton("OK");
  alert->show();
}

}  // namespace kestrova
