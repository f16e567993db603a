/*
 * Provides the fixture for locations-screen tests. It shows a plain home controller, pushes an
 * UpdateDatabasesViewController over it and waits for the list to reach the screen. Locations are
 * either installed straight into the registry's folders with install(), or offered by building
 * them under root()/offered and then serving that folder with startService(). The helpers read the
 * screen's rows, states and cell buttons, and the alerts shown. TearDown waits for running
 * downloads before releasing the screen, the service, the registry and the ad client.
 */
#pragma once

#include "engine/ContactsDBController.h"
#include "install/DownloadDatabase.h"
#include "install/UpdateDatabasesViewController.h"
#include "install/UpdatesDownloadDelegate.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationDownloadServer.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/RecordingAdClient.h"
#include "testkit/ShellScreenTest.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::test {

// The locations screen pushed over a plain home screen, with the recording
// ad client, locations installed in the registry's folders, and (when a test
// offers locations) the download service of LocationDownloadServer.
class LocationsScreenTest : public ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    // The recording ad client replaces the real one for the whole test; TearDown removes it again
    // by clearing the factory.
    RecordingAdClient::install();
  }
  void TearDown() override {
    // Only waits when the list arrived, since waitForDownloads dereferences fileData().
    if (screen && screen->fileData()) waitForDownloads();
    screen.reset();
    service.reset();
    // The screen and service go first, so nothing still uses the registry when it is uninstalled.
    ContactsDBController::install(nullptr);
    AdClient::installFactory(nullptr);
    ShellScreenTest::TearDown();
  }

  // Every town has the same two listings; only the name, display name and version vary.
  static LocationBuilder town(const std::string& name, const std::string& displayName, int32_t version = 100,
                              int32_t year = 2024) {
    return std::move(LocationBuilder()
                         .name(name)
                         .displayName(displayName)
                         .version(version, year)
                         .listing("Smith", "Ann")
                         .listing("Jones", "Bob"));
  }
  static void install(const LocationBuilder& builder, const std::string& name) {
    // Builds into the registry's own path for the name, so the location counts as installed
    // without any download.
    builder.build(ContactsDBController::getFilePath(name));
  }
  // A location the download service offers.
  void offer(const LocationBuilder& builder, const std::string& name) { builder.build(root() / "offered" / name); }
  void startService() {
    // Creates the folder even when nothing was offered, so the service starts with an empty list.
    std::filesystem::create_directories(root() / "offered");
    service = std::make_unique<LocationDownloadServer>(root() / "offered");
    service->serveRole();
  }
  // Installs a new controller as the one the app uses and returns it so the test can check the
  // same instance.
  static std::shared_ptr<ContactsDBController> freshRegistry() {
    auto registry = std::make_shared<ContactsDBController>();
    ContactsDBController::install(registry);
    return registry;
  }

  // Shows the home stand-in and pushes a new locations screen; waits for the list.
  void openScreen(bool waitForList = true) {
    show(std::make_shared<ViewController>("HomeViewController"));
    screen = std::make_shared<UpdateDatabasesViewController>();
    // Pushed without animation and then drained, so the screen is on the stack and has started its
    // list request on return.
    frontStack()->push(screen, false);
    drain();
    if (waitForList) {
      // With waitForList false, a caller can look at the screen while it is still connecting.
      ASSERT_TRUE(waitFor([this] { return screen->fileData().has_value(); }));
    }
  }

  std::shared_ptr<TableViewCell> cell(int row) {
    auto table = screen->databaseTableView();
    // Lays out the table first so cellForRow finds the row's cell; all rows are in section 0.
    table->layoutIfNeeded();
    return table->cellForRow({0, row});
  }
  // A button inside row `row` (its strip included) by its name.
  std::shared_ptr<Button> button(int row, const std::string& label) {
    auto c = cell(row);
    if (!c) return nullptr;
    // Depth-first over all subviews. A button matches only when its accessibility label equals
    // `label` and it is visible; a hidden or non-matching view is still searched inside. The first
    // match wins.
    std::function<std::shared_ptr<Button>(View&)> find = [&](View& v) -> std::shared_ptr<Button> {
      for (const auto& sub : v.subviews()) {
        if (auto b = std::dynamic_pointer_cast<Button>(sub); b && b->accessibilityLabel() == label && !b->isHidden()) {
          return b;
        }
        if (auto inner = find(*sub)) return inner;
      }
      return nullptr;
    };
    return find(*c);
  }
  std::vector<std::string> rowNames() const {
    std::vector<std::string> names;
    // Dereferences fileData(), so it needs the list to have arrived.
    for (const auto& e : *screen->fileData()) names.push_back(e->name);
    return names;
  }
  std::vector<std::string> states() const {
    std::vector<std::string> out;
    // Each row's state name comes from the screen's own stateOfEntry, the same value its cell
    // uses.
    for (const auto& e : *screen->fileData()) out.push_back(screen->stateOfEntry(*e));
    return out;
  }
  bool waitForDownloads() {
    // Polls until no listed entry is still downloading according to
    // DownloadDatabase::isDownloading, which is checked by name.
    return waitFor([this] {
      return std::none_of(screen->fileData()->begin(), screen->fileData()->end(),
                          [](const auto& e) { return DownloadDatabase::isDownloading(e->name); });
    });
  }

  // These only forward to PresentedAlerts, so tests of this fixture read alerts in one place.
  static std::vector<std::shared_ptr<AlertController>> alerts() { return test::PresentedAlerts::all(); }
  static std::shared_ptr<AlertController> shownAlert() { return test::PresentedAlerts::shown(); }
  static std::string textOf(const std::shared_ptr<AlertController>& alert) {
    return test::PresentedAlerts::textOf(alert);
  }

  std::shared_ptr<UpdateDatabasesViewController> screen;
  std::unique_ptr<LocationDownloadServer> service;
};

}  // namespace kestrova::test
