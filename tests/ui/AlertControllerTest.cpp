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

}  // namespace
}  // namespace kestrova
