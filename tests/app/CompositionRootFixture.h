#pragma once

#include "app/CompositionRoot.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/WebView.h"
#include "testkit/PlatformTest.h"
#include "testkit/LoopbackServer.h"
#include "testkit/RecordingAdClient.h"
#include "testkit/UnreachableServers.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace kestrova::test {

// A fresh toolkit and a home folder under the test's temporary root for a
// composition root the test builds; the root goes before the toolkit resets.
// The home's servers.json keeps the program on this machine; a test that
// serves some roles writes its own over it (UnreachableServers).
class CompositionRootFixture : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Application::shared().reset();
    NotificationCenter::defaultCenter().reset();
    Keyboard::reset();
    WebView::resetForTests();
    home = root() / "home";
    ASSERT_TRUE(UnreachableServers::write(home));
  }
  void TearDown() override {
    built.reset();
    Application::shared().reset();
    PlatformTest::TearDown();
  }

  // Builds the root over `home` with the fake clock and a recording ad
  // client, past the disclosure, the tips and a due update check, and
  // launches it to the home screen.
  void launchToHome() {
    CompositionRoot::Options options;
    options.home = home;
    options.clock = std::shared_ptr<Clock>(&clock(), [](Clock*) {});
    options.adClientFactory = [] { return std::make_shared<RecordingAdClient>(); };
    built = CompositionRoot::build(std::move(options));
    UserDefaults::standard().setInteger("DisclosureAgreed", 1);
    UserDefaults::standard().setBool("DisplayTips", false);
    UserDefaults::standard().setDate("DateUpdatesLastChecked", clock().now());
    built->launch();
    drain();
  }

  // Runs script steps on the key window and answers what they printed;
  // `wait N` moves the fake clock and lets work on other threads (searches,
  // requests) finish in real time.
  std::string runScript(const std::string& steps) {
    std::ostringstream out;
    ScriptRunner runner(Application::shared().keyWindow(), out, [this](double seconds) {
      advance(seconds);
      runLoopFor(std::min(seconds, 1.0));
    });
    Error error;
    std::istringstream script(steps);
    EXPECT_TRUE(runner.run(script, &error)) << error.message << "\n" << out.str();
    return out.str();
  }

  // The home's servers.json as the demo's: `server`'s download and product
  // web-host roles, and the product's own web pages on this machine (a web
  // site takes no port: https at 127.0.0.1), where nothing answers them.
  void writeServersFor(LoopbackServer& server) {
    nlohmann::json servers = server.roleJson(ServerRole::DownloadService);
    servers.update(server.roleJson(ServerRole::ProductWebHost));
    const std::string nowhere = "127.0.0.1";
    servers["webSites"] = {{"productDomain", nowhere}, {"productTestHost", nowhere}, {"makerDomain", nowhere},
                           {"secondProductDomain", nowhere}};
    ASSERT_TRUE(UnreachableServers::write(home, servers));
  }

  std::filesystem::path home;
  std::unique_ptr<CompositionRoot> built;
};

}  // namespace kestrova::test
