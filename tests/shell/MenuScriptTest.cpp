#include "feed/LumoPagesController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/ui/ScriptRunner.h"
#include "shell/InfoViewController.h"
#include "shell/MenuButton.h"
#include "shell/MenuViewController.h"
#include "testkit/LoopbackServer.h"
#include "testkit/ShellLocationsTest.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kestrova {
namespace {

using test::LoopbackServer;

// A person's walk through the menu as the text presentation shows it: the
// screens answer the script's steps by what they show.
class MenuScriptTest : public test::ShellLocationsTest {
 protected:
  void SetUp() override {
    ShellLocationsTest::SetUp();
    server_.serveRole(ServerRole::ProductWebHost);
    server_.answer(LumoPagesController::kHeaderPath, LoopbackServer::Reply::with(404));
  }
  LoopbackServer server_;
};

TEST_F(MenuScriptTest, SwitchLocationOpenSettingsAndReadTheInformation) {
  for (int i = 0; i < 2; ++i) {
    installLocation("loc" + std::to_string(i), test::LocationBuilder().displayName("Town " + std::to_string(i)));
  }
  ASSERT_FALSE(freshRegistry()->openDatabase(0));
  auto home = std::make_shared<ViewController>("HomeViewController");
  show(home, std::make_shared<MenuViewController>());
  home->view()->addSubview(MenuButton::make(Rect(8, 8, 32, 32)));  // the home screen offers the menu
  std::ostringstream out;
  ScriptRunner runner(window(), out, [this](double seconds) { advance(seconds); });
  // Row 13 is "Settings": three location rows come first.
  Error error;
  std::istringstream walk("menu\ntap \"Town 1\"\nmenu\nrow 13\ntap \"Update Settings\"\n");
  ASSERT_TRUE(runner.run(walk, &error)) << error.message << "\n" << out.str();
  const std::string shown = out.str();
  EXPECT_NE(shown.find("#1 Town 1"), std::string::npos);
  EXPECT_NE(shown.find("== Settings =="), std::string::npos);
  EXPECT_NE(shown.find("Recent Type"), std::string::npos);
  EXPECT_EQ(ContactsDBController::getController()->getLastOpenedDatabaseIndex(), 1);
  EXPECT_TRUE(UserDefaults::standard().contains("SmartSearch"));  // the update saved every control
  EXPECT_EQ(frontStack()->viewControllers().size(), 1u);

  // The locations screen opens the information of an installed location.
  frontStack()->push(std::make_shared<InfoViewController>(1, 101, 100), false);
  drain();
  out.str("");
  ASSERT_TRUE(runner.runLine("screen", &error)) << error.message;
  EXPECT_NE(out.str().find("== Info - Town 1 =="), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Database Version 101 available for download"), std::string::npos);
  EXPECT_NE(out.str().find("-- STATISTICS --"), std::string::npos);
  ASSERT_TRUE(runner.runLine("tap \"Back\"", &error)) << error.message;
  EXPECT_EQ(frontStack()->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace kestrova
