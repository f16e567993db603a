/*
 * Shows the about screen in a test window and checks its table, fonts and sizes on phone and pad.
 * It also checks which rows open anything when tapped, and the analytics the screen reports. The
 * version row reads the device's short version, and only the web address row opens a URL.
 */
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenDriver.h"
#include "shell/AboutViewController.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

class AboutViewControllerTest : public test::ShellScreenTest {};

TEST_F(AboutViewControllerTest, ShowsTheRunningVersionAndOpensOnlyTheAddressRow) {
  DeviceInfo device;
  device.shortVersion = "2.23";
  Device::set(device);
  auto about = std::make_shared<AboutViewController>();
  show(about);
  auto& table = *about->aboutTableView();
  ASSERT_EQ(table.numberOfSections(), 5);
  // The first row joins its label with the shortVersion set above.
  EXPECT_EQ(table.cellForRow({0, 0})->textLabel().text(), "Application Version 2.23");
  EXPECT_EQ(table.cellForRow({3, 0})->textLabel().text(), "https://kestrova.invalid/");
  EXPECT_EQ(table.cellForRow({0, 0})->textLabel().font(), (Font{"SourceSansPro-Regular", 20}));
  EXPECT_EQ(table.cellForRow({4, 0})->textLabel().font(), (Font{"SourceSansPro-Regular", 14}));
  EXPECT_EQ(table.rectForRow({2, 0})->height(), 70);
  EXPECT_EQ(about->quillaryLabel()->textColor(), FontsAndColors().mediumBlueColor());

  // Tapping the other rows succeeds, but opens nothing and leaves no row selected.
  for (int section : {0, 1, 2, 4}) ASSERT_TRUE(table.tapRow({section, 0}));
  EXPECT_TRUE(Application::shared().openedURLs().empty());
  EXPECT_FALSE(table.indexPathForSelectedRow());
  ASSERT_TRUE(table.tapRow({3, 0}));
  EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"https://kestrova.invalid/"}));

  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenName, "About");
  EXPECT_EQ(AnalyticsClient::shared().userProperty("SectionName"), "None");
  EXPECT_EQ(about->view()->gestureRecognizers().size(), 1u);  // the container's pan
}

// Of the rows only the web address opens something: it alone is pressed.
TEST_F(AboutViewControllerTest, OnlyTheAddressRowIsPressed) {
  show(std::make_shared<AboutViewController>());
  ScreenDriver driver(window());
  const std::string drawn = driver.draw();
  // The address must appear in the drawn text on a line of its own.
  EXPECT_NE(drawn.find("\n  #3 https://kestrova.invalid/\n"), std::string::npos) << drawn;
  std::vector<std::string> rows;
  for (const auto& target : driver.targets()) {
    // Only targets of kind Row are gathered; the address must be the sole one.
    if (target.kind == TextScreen::TargetKind::Row) rows.push_back(target.label);
  }
  EXPECT_EQ(rows, std::vector<std::string>{"https://kestrova.invalid/"}) << drawn;
  Error error;
  ASSERT_TRUE(driver.tap("https://kestrova.invalid/", &error)) << error.message;
  EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"https://kestrova.invalid/"}));
}

TEST_F(AboutViewControllerTest, OnAPadEverythingIsTwiceTheSize) {
  DeviceInfo pad;
  pad.idiom = DeviceIdiom::Pad;
  Device::set(pad);
  auto about = std::make_shared<AboutViewController>();
  show(about);
  EXPECT_EQ(about->quillaryIconImageView()->frame().width(), 224);
  EXPECT_EQ(about->quillaryIconImageView()->image().name, "quillary_icon_225.png");
  EXPECT_EQ(about->quillaryLabel()->font().size, 84);
  EXPECT_EQ(about->aboutTableView()->rectForRow({1, 0})->height(), 190);
  // Twice the size 20 that the phone test checks for the same row.
  EXPECT_EQ(about->aboutTableView()->cellForRow({0, 0})->textLabel().font().size, 40);
}

}  // namespace
}  // namespace kestrova
