#pragma once

#include "engine/ContactsDBController.h"
#include "feed/LumoPagesController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "shell/AppSettings.h"
#include "shell/HomeViewController.h"
#include "shell/UserDefaultsKeys.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LoopbackServer.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/RecordingAdClient.h"
#include "testkit/ShellScreenTest.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrova::test {

// The home screen over the recording ad client and shell services, with
// locations written into the registry's folders and feed files stored under
// the test's root. By default the disclosure is accepted, tips are off and
// the feed's header (no sections) was just fetched, so a test sees only what
// it sets up.
class HomeScreenTest : public ShellScreenTest {
 protected:
  using K = UserDefaultsKeys;

  void SetUp() override {
    ShellScreenTest::SetUp();
    RecordingAdClient::install();
    settings.setInteger(K::kDisclosureAgreed, 1);
    settings.setBoolean(K::kDisplayTips, false);
    storeHeader(LumoPagesHeaderBuilder());
    settings.setDate(K::kLastLumoPagesDownloadAttemptHeader, clock().now());
  }

  void TearDown() override {
    home.reset();
    ContactsDBController::install(nullptr);
    AdClient::installFactory(nullptr);
    ShellScreenTest::TearDown();
  }

  static void installLocation(const std::string& name, LocationBuilder builder = {}) {
    builder.name(name).build(ContactsDBController::getFilePath(name));
  }
  static std::shared_ptr<ContactsDBController> freshRegistry() {
    auto registry = std::make_shared<ContactsDBController>();
    ContactsDBController::install(registry);
    return registry;
  }

  // Stores a header; its sections' files are "sections/<name>" on an unused host.
  static void storeHeader(const LumoPagesHeaderBuilder& header) {
    FileLocations::createFolder(LumoPagesController::getLumoPagesJSONDirectoryPath());
    FileLocations::writeAtomically(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text());
    const auto data = header.document()["data"];
    if (data.contains("eTag")) {
      FileLocations::writeAtomically(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt),
                                     data["eTag"].get<std::string>());
    }
  }
  static void storeSection(const std::string& name, const LumoPagesSectionBuilder& section) {
    FileLocations::createFolder(*LumoPagesController::getLumoPagesJSONDirectoryPath(name));
    FileLocations::writeAtomically(*LumoPagesController::getLumoPagesJSONFilePath(name), section.text());
  }
  // A section's address on this machine, where nothing answers.
  static std::string sectionURL(const std::string& name) {
    static const int port = LoopbackServer::unusedPort();
    return "http://127.0.0.1:" + std::to_string(port) + "/" + name;
  }
  // Marks a section as fetched `hoursAgo` hours ago, so the refresh leaves it alone.
  void sectionFetched(const std::string& name, double hoursAgo = 0) {
    settings.setDate(K::lumoPagesDownloadAttempt(name), clock().now() - hoursAgo * 3600);
  }

  // Makes the home screen and shows it as the application's root, and lets
  // the stored feed files it reads come back from the parse queue.
  std::shared_ptr<HomeViewController> launch() {
    home = std::make_shared<HomeViewController>();
    show(home);
    settleParsing();
    return home;
  }
  // Covers the home screen with another screen and comes back to it.
  void reappear() {
    auto stack = frontStack();
    stack->push(std::make_shared<ViewController>(), false);
    drain();
    stack->pop(false);
    settleParsing();
  }

  static std::shared_ptr<RecordingAdClient> adClient() { return RecordingAdClient::shared(); }

  // The alerts and sheets presented, oldest first.
  static std::vector<std::shared_ptr<AlertController>> alerts() { return test::PresentedAlerts::all(); }
  static std::shared_ptr<AlertController> shownAlert() { return test::PresentedAlerts::shown(); }
  static std::string textOf(const std::shared_ptr<AlertController>& alert) {
    return test::PresentedAlerts::textOf(alert);
  }

  std::string topScreen() const {
    auto top = frontStack()->topViewController();
    return top ? top->nibName() : std::string();
  }

  AppSettings settings;
  std::shared_ptr<HomeViewController> home;
};

}  // namespace kestrova::test
