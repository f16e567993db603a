/*
 * Builds the composition root over a temporary home and checks that each process-wide accessor
 * (defaults, tracker, servers, ad client, registry and the shell's service seams) returns what the
 * root built, and that destroying the root clears them again. Settings come from files the tests
 * write into the home first: an advertising identifier, servers.json and device.json. Tests that
 * build more than once release `built` before the next build, so the earlier root's services are
 * gone before the next one installs its own. The scripted tests launch the root and drive its key
 * window through ScriptRunner, then read the printed screen text.
 */
#include "ads/AdClientCore.h"
#include "ads/AdClientLinks.h"
#include "ads/TrackerDatabase.h"
#include "app/CompositionRoot.h"
#include "engine/ContactsDBController.h"
#include "feedscreens/LumoPagesClassifiedsViewController.h"
#include "feedscreens/NotificationsViewController.h"
#include "platform/foundation/AdvertisingIdentifier.h"
#include "platform/foundation/AsciiText.h"
#include "platform/foundation/CrashReporter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegateState.h"
#include "shell/ListingBrowseServices.h"
#include "shell/ListingDetailServices.h"
#include "shell/LocationInstallServices.h"
#include "shell/LumoPagesScreens.h"
#include "shell/WebSites.h"
#include "tests/app/CompositionRootFixture.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PlatformTest.h"
#include "testkit/RecordingAdClient.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kestrova {
namespace {

using test::LoopbackServer;

class CompositionRootTest : public test::CompositionRootFixture {
 protected:

  // Builds over the temporary home with the fake clock and an ad client
  // factory that counts how often it is asked.
  void build() {
    CompositionRoot::Options options;
    options.home = home;
    // The clock belongs to the test fixture, so the no-op deleter lets the root hold it without
    // ever deleting it.
    options.clock = std::shared_ptr<Clock>(&clock(), [](Clock*) {});
    options.adClientFactory = [this] {
      ++adClientsMade;
      return std::make_shared<test::RecordingAdClient>();
    };
    built = CompositionRoot::build(std::move(options));
  }

  // Counts factory calls across every build() in one test; it starts at zero only because each
  // test gets a new fixture.
  int adClientsMade = 0;
};

TEST_F(CompositionRootTest, EveryServiceIsBuiltOnceAndInstalledWhereItIsReached) {
  FileLocations::createFolder(home / "Library");
  FileLocations::writeAtomically(home / "Library" / "AdvertisingIdentifier", "6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F6");
  build();

  EXPECT_EQ(FileLocations::root(), home);
  // The global defaults must be the very object the root owns, not an equal copy, hence the
  // address comparison.
  EXPECT_EQ(&UserDefaults::standard(), built->defaults().get());
  UserDefaults::standard().setBool("SmartSearch", false);
  drain();  // written once the run loop's turn is over
  EXPECT_TRUE(std::filesystem::exists(home / "Library" / "Preferences" / "kestrova.plist"));
  EXPECT_EQ(Clock::current(), clock().now());

  EXPECT_EQ(TrackerDatabase::sharedTracker(), built->tracker());
  // rfind with position 0 is a prefix test: the tracker's database file must sit under the test's
  // home.
  EXPECT_EQ(built->tracker()->databasePath().string().rfind(home.string(), 0), 0u);
  EXPECT_EQ(ServerConfiguration::shared(), built->servers());
  EXPECT_TRUE(CrashReporter::shared().isConfigured());
  EXPECT_EQ(CrashReporter::shared().userId(), "6D0E4F2A-1B3C-4D5E-8F90-A1B2C3D4E5F6");

  // The ad client is made before the registry, which takes the same one.
  EXPECT_EQ(adClientsMade, 1);
  ASSERT_TRUE(built->adClient());
  EXPECT_EQ(AdClient::sharedAdClient(), built->adClient());
  EXPECT_EQ(ContactsDBController::getController(), built->registry());
  EXPECT_EQ(built->registry()->getAdClient(), built->adClient());
  // Checked again after the registry and its getter have run, to show that neither asked the
  // factory for a second client.
  EXPECT_EQ(adClientsMade, 1);

  const auto install = LocationInstallServices::shared();
  ASSERT_TRUE(install);
  EXPECT_TRUE(ListingBrowseServices::shared());
  EXPECT_TRUE(ListingDetailServices::shared());
  EXPECT_TRUE(LumoPagesScreens::shared());
}

// Without a factory given, the product's ad client is made, over the root's
// tracker store, before the registry takes it.
TEST_F(CompositionRootTest, TheProductAdClientIsBuiltBeforeTheRegistry) {
  CompositionRoot::Options options;
  options.home = home;
  options.clock = std::shared_ptr<Clock>(&clock(), [](Clock*) {});
  auto servers = std::make_shared<ServerConfiguration>();
  auto nowhere = ServerRoleSettings{"127.0.0.1", "127.0.0.1", "http", LoopbackServer::unusedPort(),
                                    LoopbackServer::unusedPort(), "http", LoopbackServer::unusedPort()};
  for (auto role : {ServerRole::AdServer, ServerRole::ProductWebHost, ServerRole::TrackerEndpoint}) {
    servers->setSettings(role, nowhere);
  }
  options.servers = servers;
  built = CompositionRoot::build(std::move(options));
  // The cast succeeds only for the product's own client class, which shows that the root built it
  // because no factory was given.
  ASSERT_TRUE(std::dynamic_pointer_cast<AdClientCore>(built->adClient()));
  EXPECT_EQ(AdClient::sharedAdClient(), built->adClient());
  EXPECT_EQ(built->registry()->getAdClient(), built->adClient());
}

// Each home has its own random advertising identifier, made once and kept;
// the device gives zeros only while the user limits ad tracking.
TEST_F(CompositionRootTest, TheAdvertisingIdentifierIsMadeOncePerHome) {
  build();
  const std::string first = Device::current().advertisingIdentifier;
  EXPECT_EQ(first.size(), 36u);
  EXPECT_NE(first, AdvertisingIdentifier::kZeros);
  // A string equal to its uppercased copy contains no lowercase hex letters.
  EXPECT_EQ(first, asciiUppercased(first));
  EXPECT_TRUE(Device::current().advertisingTrackingEnabled);
  EXPECT_EQ(CrashReporter::shared().userId(), first);
  built.reset();

  // A second build over the same home must read back the kept identifier, not make a new one.
  build();
  EXPECT_EQ(Device::current().advertisingIdentifier, first);
  built.reset();

  // A fresh folder has no stored identifier, so a new random one is made; `second` keeps it for
  // the check at the end.
  home = root() / "another home";
  build();
  EXPECT_NE(Device::current().advertisingIdentifier, first);
  const std::string second = Device::current().advertisingIdentifier;
  built.reset();

  // device.json in the home sets the device's tracking limit for the next build only; the stored
  // identifier stays on disk.
  FileLocations::writeAtomically(home / "device.json", R"({"limitAdTracking": true})");
  build();
  EXPECT_EQ(Device::current().advertisingIdentifier, AdvertisingIdentifier::kZeros);
  EXPECT_FALSE(Device::current().advertisingTrackingEnabled);
  built.reset();

  // The kept identifier comes back when the limit is lifted.
  FileLocations::writeAtomically(home / "device.json", R"({"limitAdTracking": false})");
  build();
  EXPECT_EQ(Device::current().advertisingIdentifier, second);
}

TEST_F(CompositionRootTest, ServerRolesComeFromTheHomesFile) {
  FileLocations::createFolder(home);
  FileLocations::writeAtomically(home / "servers.json",
                                 R"({"accountService": {"host": "accounts.example.test", "port": 9443}})");
  build();
  // The file names only a host and a port, so the scheme comes from the defaults: the host, port
  // 9443 and the path give exactly the expected https URL.
  EXPECT_EQ(ServerConfiguration::shared()->address(ServerRole::AccountService).url("/registration/gettoken"),
            "https://accounts.example.test:9443/registration/gettoken");
}

// The ad library's own sites are the shell's, from the same "webSites" values
// of the home's servers.json, with one set of defaults.
TEST_F(CompositionRootTest, TheAdLibrarysOwnSitesAreTheShellsWebSites) {
  build();
  auto links = AdClientLinks::shared();
  const WebSites::Hosts defaults = WebSites::shared()->hosts();
  EXPECT_EQ(links->productWebDomain, defaults.productDomain);
  EXPECT_EQ(links->productTestHost, defaults.productTestHost);
  EXPECT_EQ(links->makerWebDomain, defaults.makerDomain);
  // With no "webSites" in servers.json, the shell's maker domain equals that of a
  // default-constructed AdClientLinks, so both sides share one set of defaults.
  EXPECT_EQ(links->makerWebDomain, AdClientLinks().makerWebDomain);
  built.reset();

  FileLocations::writeAtomically(home / "servers.json", R"({"webSites": {
      "productDomain": "own.example", "productTestHost": "test.own.example", "makerDomain": "maker.example",
      "adNetworkDomain": "ads.example", "secondProductDomain": "pages.example"}})");
  build();
  links = AdClientLinks::shared();
  EXPECT_EQ(links->defaultBannerLink(), "https://own.example");
  for (const char* own : {"https://own.example/a", "https://maker.example/b", "https://ads.example/c"}) {
    EXPECT_TRUE(links->isOwnLink(own)) << own;
  }
  // Once the file names its own maker domain, the default maker domain no longer counts as an own
  // link.
  EXPECT_FALSE(links->isOwnLink("https://" + defaults.makerDomain + "/"));
  EXPECT_TRUE(links->isBrowserHost("https://pages.example/d"));
  // The test host is accepted as a browser host over plain http as well.
  EXPECT_TRUE(links->isBrowserHost("http://test.own.example/e"));

  built.reset();
  // Releasing the root puts the default links back in place of the file's values.
  EXPECT_EQ(AdClientLinks::shared()->productWebDomain, AdClientLinks().productWebDomain);
}

TEST_F(CompositionRootTest, LaunchBuildsTheRootScreensAndTheShellsState) {
  // Set before build and launch so that the shell's state sees non-zero top and bottom insets.
  Application::shared().setSafeAreaInsets({47, 0, 34, 0});
  build();
  ASSERT_TRUE(built->launch());
  auto* state = AppDelegateState::current();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(Application::shared().keyWindow(), state->window());
  EXPECT_EQ(state->window()->rootViewController(), state->viewController());
  EXPECT_TRUE(state->adjustLayoutsForSafeAreas());
  auto front = state->navigationController();
  ASSERT_TRUE(front);
  // The home screen is always at the bottom of the stack, even while the disclosure covers it.
  EXPECT_EQ(front->viewControllers().front()->nibName(), "HomeViewController");
  // A first start: the disclosure waits on top of the home screen.
  EXPECT_EQ(front->topViewController()->nibName(), "DisclosureViewController");
  // The install subsystem's own screens stand behind its seam.
  auto locations = LocationInstallServices::shared()->makeLocationsScreen();
  ASSERT_TRUE(locations);
  EXPECT_EQ(locations->nibName(), "UpdateDatabasesViewController");
  // The feed's list screens stand behind theirs.
  auto feed = LumoPagesScreens::shared();
  auto magazine = feed->makeLumoPagesScreen(LumoPagesScreens::Kind::Magazine, "Town News", nullptr);
  EXPECT_TRUE(std::dynamic_pointer_cast<LumoPagesViewController>(magazine));
  EXPECT_TRUE(std::dynamic_pointer_cast<LumoPagesClassifiedsViewController>(
      feed->makeLumoPagesScreen(LumoPagesScreens::Kind::Classifieds, "For Sale", nullptr, 4)));
  auto inbox = feed->makeLumoPagesScreen(LumoPagesScreens::Kind::Notifications, "Notices", nullptr);
  EXPECT_TRUE(std::dynamic_pointer_cast<NotificationsViewController>(inbox));
}

TEST_F(CompositionRootTest, DestroyingTheRootUninstallsItsServices) {
  build();
  built.reset();
  // After release, every seam the root installed reads null again.
  EXPECT_EQ(LocationInstallServices::shared(), nullptr);
  EXPECT_EQ(LumoPagesScreens::shared(), nullptr);
  EXPECT_EQ(AdClient::sharedAdClient(), nullptr);
}

// A scripted session over the real root: the disclosure of a first start, accepted.
TEST_F(CompositionRootTest, AScriptAcceptsTheDisclosure) {
  build();
  built->launch();
  std::ostringstream out;
  // This wait callback only moves the fake clock; unlike the fixture's runScript, it does not also
  // run the run loop in real time.
  ScriptRunner runner(Application::shared().keyWindow(), out, [this](double seconds) { advance(seconds); });
  Error error;
  std::istringstream script("screen\ntap \"Accept\"\nwait 1\n");
  ASSERT_TRUE(runner.run(script, &error)) << error.message << "\n" << out.str();
  EXPECT_NE(out.str().find("== Disclosure =="), std::string::npos) << out.str();
  // Tapping Accept stores the agreement flag that launchToHome otherwise sets by hand.
  EXPECT_EQ(UserDefaults::standard().integerForKey("DisclosureAgreed"), 1);
  EXPECT_EQ(AppDelegateState::frontNavigationController()->topViewController()->nibName(), "HomeViewController");
}

// A scripted session over the real root: home, then the tips screen from the menu.
TEST_F(CompositionRootTest, AScriptWalksFromHomeToTheTips) {
  build();
  // Set before launch so the disclosure is skipped and the first screen is home.
  UserDefaults::standard().setInteger("DisclosureAgreed", 1);
  built->launch();
  std::ostringstream out;
  ScriptRunner runner(Application::shared().keyWindow(), out, [this](double seconds) { advance(seconds); });
  Error error;
  std::istringstream script("screen\nmenu\ntap \"Tips\"\nwait 1\n");
  ASSERT_TRUE(runner.run(script, &error)) << error.message << "\n" << out.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("== Home =="), std::string::npos) << text;
  EXPECT_NE(text.find("Smart Replace"), std::string::npos) << text;
  EXPECT_NE(text.find("Quillary Tips"), std::string::npos) << text;
}

// The side menu is not offered over the disclosure of a first start: only
// Accept leads away.
TEST_F(CompositionRootTest, TheMenuDoesNotOpenOverTheDisclosure) {
  build();
  built->launch();
  std::ostringstream out;
  ScriptRunner runner(Application::shared().keyWindow(), out, [this](double seconds) { advance(seconds); });
  Error error;
  std::istringstream script("screen\nmenu\n");
  EXPECT_FALSE(runner.run(script, &error));
  EXPECT_EQ(error.message, "line 2: This screen does not offer the side menu");
  auto* container = AppDelegateState::frontNavigationController()->slideOutContainer();
  ASSERT_NE(container, nullptr);
  // The failed step must leave the slide-out container closed and the disclosure on top.
  EXPECT_FALSE(container->isRevealed());
  EXPECT_EQ(AppDelegateState::frontNavigationController()->topViewController()->nibName(), "DisclosureViewController");
  // Accepted, the screens offer the menu again.
  std::istringstream accept("tap \"Accept\"\nwait 1\nmenu\n");
  ASSERT_TRUE(runner.run(accept, &error)) << error.message << "\n" << out.str();
  EXPECT_TRUE(container->isRevealed());
}

}  // namespace
}  // namespace kestrova
