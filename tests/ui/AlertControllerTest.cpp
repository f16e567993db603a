#include "platform/ui/AlertController.h"

#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

#include <gmock/gmock.h>

namespace kestrova {
namespace {

using test::CallLog;
using test::ContactsScreen;
using test::DetailScreen;
using test::LoggingScreen;

class AlertControllerTest : public test::UiTest {};

std::shared_ptr<AlertController> topAlert() {
  auto top = Application::shared().keyWindow()->topViewController();
  return std::dynamic_pointer_cast<AlertController>(top);
}

TEST_F(AlertControllerTest, PressingAButtonDismissesItAndRunsThatButtonsHandlerWithItsIndex) {
  auto detail = std::make_shared<DetailScreen>("Smith");
  show(NavigationController::make(detail));
  auto call = std::dynamic_pointer_cast<Button>(detail->view()->subviews()[1]);
  ASSERT_TRUE(call->tap());
  auto alert = topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->alertTitle(), "Call Smith?");
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_TRUE(alert->press("Call"));
  EXPECT_EQ(alert->pressedIndex(), 1);
  EXPECT_EQ(detail->callsConfirmed, 1);
  EXPECT_FALSE(alert->isShown());
  EXPECT_FALSE(alert->press(1));  // gone
}

TEST_F(AlertControllerTest, TheOlderFormsNumberTheirButtonsAsThePhoneDoes) {
  struct Case {
    std::shared_ptr<AlertController> alert;
    std::vector<std::string> titles;
    int cancel;
  };
  const std::vector<Case> cases = {
      {AlertController::alertView("t", "m", {}, "Cancel", {"A", "B"}), {"Cancel", "A", "B"}, 0},
      {AlertController::alertView("t", "m", {}, "", {"OK"}), {"OK"}, -1},
      {AlertController::okAlert("t", "m"), {"OK"}, 0},
      {AlertController::actionSheet("t", {}, "Cancel", "Delete", {"A"}), {"Delete", "A", "Cancel"}, 2},
      {AlertController::actionSheet("Are you sure?", {}, "Cancel", "", {"Yes"}), {"Yes", "Cancel"}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> titles;
    for (const auto& b : c.alert->buttons()) titles.push_back(b.title);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(c.alert->cancelButtonIndex(), c.cancel);
  }
}

TEST_F(AlertControllerTest, AnActionSheetTellsItsDelegateThePressedIndex) {
  auto contacts = std::make_shared<ContactsScreen>(std::vector<std::string>{"Ann"});
  show(NavigationController::make(contacts));
  ASSERT_TRUE(contacts->navigationItem().rightBarButtonItem()->tap());
  auto sheet = topAlert();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->style(), AlertController::Style::ActionSheet);
  EXPECT_TRUE(sheet->press("Last name"));
  EXPECT_EQ(contacts->sheetPresses, std::vector<int>{1});
  EXPECT_EQ(Application::shared().presentedLog().back(), sheet);
}

TEST_F(AlertControllerTest, AnAlertLeavesTheScreenBelowAppeared) {
  auto log = std::make_shared<std::vector<std::string>>();
  auto screen = std::make_shared<LoggingScreen>("Home", log);
  show(NavigationController::make(screen));
  log->clear();
  auto alert = AlertController::alertView("Error", "No location", {}, "OK", {});
  alert->show();
  EXPECT_TRUE(alert->isShown());
  EXPECT_TRUE(alert->press(0));
  EXPECT_TRUE(log->empty());
  EXPECT_TRUE(screen->isVisible());
}

TEST_F(AlertControllerTest, ASecondAlertStacksOnTheFirst) {
  show(NavigationController::make(std::make_shared<ViewController>()));
  auto first = AlertController::alertView("One", "", {}, "OK", {});
  auto second = AlertController::alertView("Two", "", {}, "OK", {});
  first->show();
  second->show();
  EXPECT_EQ(topAlert(), second);
  EXPECT_TRUE(second->press("OK"));
  EXPECT_EQ(topAlert(), first);
  EXPECT_FALSE(first->press(5));
  EXPECT_FALSE(first->press("Nope"));
}

// Alerts a screen asks for while another screen is in front wait, and come
// in the order asked, each once the one before has gone; each one's
// completion runs when it comes. A screen that is not an alert is refused,
// as before.
TEST_F(AlertControllerTest, AlertsAskedForWhileAScreenIsInFrontWaitAndComeInOrder) {
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  auto sheet = AlertController::actionSheet("Share Methods", {}, "Cancel", "", {"Mail"});
  screen->present(sheet, true);
  std::vector<std::string> came;
  auto first = AlertController::okAlert("First", "");
  auto second = AlertController::okAlert("Second", "");
  screen->present(first, true, [&came] { came.push_back("First"); });
  screen->present(second, true, [&came] { came.push_back("Second"); });
  screen->present(first, true);  // asked again: it still comes once
  screen->present(std::make_shared<ViewController>(), true);
  drain();
  EXPECT_EQ(topAlert(), sheet);
  EXPECT_TRUE(came.empty());

  ASSERT_TRUE(sheet->press("Cancel"));
  drain();
  EXPECT_EQ(topAlert(), first);
  EXPECT_EQ(came, std::vector<std::string>{"First"});
  ASSERT_TRUE(first->press("OK"));
  drain();
  EXPECT_EQ(topAlert(), second);
  ASSERT_TRUE(second->press("OK"));
  drain();
  EXPECT_EQ(topAlert(), nullptr);
  EXPECT_EQ(came, (std::vector<std::string>{"First", "Second"}));
  const auto& log = Application::shared().presentedLog();
  EXPECT_EQ(log, (std::vector<std::shared_ptr<ViewController>>{sheet, first, second}));
}

// What a button of the screen in front presents as it goes (a sheet's
// composer) comes first; the alert that waited comes once that goes too.
TEST_F(AlertControllerTest, WhatTheGoingScreenPresentsComesBeforeAWaitingAlert) {
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  auto composer = std::make_shared<ViewController>();
  auto sheet = AlertController::make("Share Methods", "", AlertController::Style::ActionSheet);
  sheet->addButton("Mail", AlertController::ButtonStyle::Default,
                   [screen, composer](AlertController&, int) { screen->present(composer, true); });
  screen->present(sheet, true);
  auto waiting = AlertController::okAlert("Cannot Export Contact", "");
  screen->present(waiting, true);
  ASSERT_TRUE(sheet->press("Mail"));
  drain();
  EXPECT_EQ(Application::shared().keyWindow()->topViewController(), composer);
  EXPECT_FALSE(waiting->isShown());
  composer->dismiss(true);
  drain();
  EXPECT_EQ(topAlert(), waiting);
}

}  // namespace
}  // namespace kestrova
