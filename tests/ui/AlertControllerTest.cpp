#include "platform/ui/AlertController.h"

#include "platform/foundation/Error.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/ScreenDriver.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using test::CallLog;
using test::ContactsScreen;
using test::DetailScreen;
using test::LoggingScreen;

using Names = std::vector<std::string>;

// A screen by the name a person reads: an alert's title, else its title.
std::string nameOf(const std::shared_ptr<ViewController>& screen) {
  const auto alert = std::dynamic_pointer_cast<AlertController>(screen);
  return alert ? alert->alertTitle() : screen->title();
}

class AlertControllerTest : public test::UiTest {
 protected:
  // What is presented over the root screen, bottom first, by name, so that
  // a failure says what was drawn over what.
  Names presented() const {
    Names names;
    const auto stack = window()->presentationStack();
    for (size_t i = 1; i < stack.size(); ++i) names.push_back(nameOf(stack[i]));
    return names;
  }
};

std::shared_ptr<AlertController> topAlert() {
  auto top = Application::shared().keyWindow()->topViewController();
  return std::dynamic_pointer_cast<AlertController>(top);
}

// A screen presented over the whole window, as a composer is.
std::shared_ptr<ViewController> makeComposer() {
  auto composer = std::make_shared<ViewController>();
  composer->setTitle("New Message");
  return composer;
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

// Whatever is in front (an alert shown, a sheet the screen presented, the
// share panel), an alert shown meanwhile (a download ending) is neither
// drawn nor answered until that has gone; the number key answers the one in
// front, then the alert that waited.
struct InFront {
  const char* name;
  std::function<void(ViewController& screen)> bringUp;
  // Answers the one in front by its first button, as a person does.
  std::function<bool(ScreenDriver&, Error*)> answer;
};

void PrintTo(const InFront& inFront, std::ostream* out) { *out << inFront.name; }

class AlertBehindTest : public AlertControllerTest, public ::testing::WithParamInterface<InFront> {};

TEST_P(AlertBehindTest, AnAlertShownWhileAnAlertOrSheetIsInFrontWaitsForIt) {
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  GetParam().bringUp(*screen);
  const Names front = presented();
  ASSERT_EQ(front.size(), 1u);
  auto later = AlertController::alertView("Switch Locations?", "", {}, "Cancel", {"Yes"});
  later->show();
  drain();
  ScreenDriver driver(window());
  EXPECT_EQ(presented(), front);
  EXPECT_EQ(driver.draw().find("Switch Locations?"), std::string::npos) << driver.draw();
  EXPECT_FALSE(later->press(0));  // not shown yet: it takes no press

  Error error;
  ASSERT_TRUE(GetParam().answer(driver, &error)) << error.message;
  EXPECT_EQ(later->pressedIndex(), AlertController::NoButton);
  EXPECT_EQ(presented(), Names{"Switch Locations?"});
  ASSERT_TRUE(driver.pressAlertButton(1, &error)) << error.message;
  EXPECT_EQ(later->pressedIndex(), 0);
  EXPECT_EQ(presented(), Names{});
}

INSTANTIATE_TEST_SUITE_P(
    InFront, AlertBehindTest,
    ::testing::Values(
        InFront{"AnAlertShown",
                [](ViewController&) { AlertController::alertView("Are you sure?", "", {}, "Cancel", {"Yes"})->show(); },
                [](ScreenDriver& driver, Error* error) { return driver.pressAlertButton(1, error); }},
        InFront{"ASheetTheScreenPresented",
                [](ViewController& screen) {
                  screen.present(AlertController::actionSheet("Share Methods", {}, "Cancel", "", {"Email"}), true);
                },
                [](ScreenDriver& driver, Error* error) { return driver.pressAlertButton(1, error); }},
        InFront{"TheSharePanel",
                [](ViewController& screen) {
                  screen.present(ActivityViewController::make({std::string("Smith 555-0100")}), true);
                },
                [](ScreenDriver& driver, Error* error) { return driver.tap("Copy", error); }}),
    [](const ::testing::TestParamInfo<InFront>& info) { return std::string(info.param.name); });

// The one in front still refuses buttons it does not have.
TEST_F(AlertControllerTest, AnAlertRefusesAButtonItDoesNotHave) {
  show(NavigationController::make(std::make_shared<ViewController>()));
  auto first = AlertController::alertView("One", "", {}, "OK", {});
  first->show();
  EXPECT_EQ(topAlert(), first);
  EXPECT_FALSE(first->press(5));
  EXPECT_FALSE(first->press("Nope"));
  EXPECT_TRUE(first->isShown());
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
// composer) comes first; the alert that waited, however it was asked for,
// comes once that goes too.
TEST_F(AlertControllerTest, WhatTheGoingScreenPresentsComesBeforeAWaitingAlert) {
  using Raise = std::function<void(ViewController&, const std::shared_ptr<AlertController>&)>;
  const std::vector<std::pair<const char*, Raise>> raisings = {
      {"presented by the screen", [](ViewController& screen, const auto& alert) { screen.present(alert, true); }},
      {"shown", [](ViewController&, const auto& alert) { alert->show(); }},
  };
  for (const auto& [how, raise] : raisings) {
    SCOPED_TRACE(how);
    auto screen = std::make_shared<ViewController>();
    show(NavigationController::make(screen));
    auto composer = makeComposer();
    auto sheet = AlertController::make("Share Methods", "", AlertController::Style::ActionSheet);
    sheet->addButton("Mail", AlertController::ButtonStyle::Default,
                     [screen, composer](AlertController&, int) { screen->present(composer, true); });
    screen->present(sheet, true);
    raise(*screen, AlertController::okAlert("Cannot Export Contact", ""));
    drain();
    EXPECT_EQ(presented(), Names{"Share Methods"});
    if (!sheet->press("Mail")) {
      ADD_FAILURE() << "the sheet is not in front";
      continue;
    }
    drain();
    EXPECT_EQ(presented(), Names{"New Message"});
    composer->dismiss(true);
    drain();
    EXPECT_EQ(presented(), Names{"Cannot Export Contact"});
  }
}

// Alerts and sheets, whether shown or presented, come one at a time in the
// order asked: none is drawn under another and none is dropped.
TEST_F(AlertControllerTest, AlertsAndSheetsComeOneAtATimeInTheOrderAsked) {
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  auto first = AlertController::okAlert("Mapping Error", "");
  auto panel = ActivityViewController::make({std::string("Smith 555-0100")});
  auto third = AlertController::okAlert("Cannot Export Contact", "");
  first->show();
  screen->present(panel, true);
  third->show();
  drain();
  EXPECT_EQ(presented(), Names{"Mapping Error"});
  EXPECT_TRUE(first->press("OK"));
  drain();
  EXPECT_EQ(presented(), Names{"Share"});
  EXPECT_TRUE(panel->cancel());
  drain();
  EXPECT_EQ(presented(), Names{"Cannot Export Contact"});
  EXPECT_TRUE(third->press("OK"));
  drain();
  EXPECT_EQ(presented(), Names{});
  Names log;
  for (const auto& shown : Application::shared().presentedLog()) log.push_back(nameOf(shown));
  EXPECT_EQ(log, (Names{"Mapping Error", "Share", "Cannot Export Contact"}));
}

// A full-screen screen in front (a composer) gets the alerts shown meanwhile
// over it, as those it raises itself.
TEST_F(AlertControllerTest, AnAlertShownOverAFullScreenScreenGoesOverIt) {
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  auto composer = makeComposer();
  screen->present(composer, true);
  AlertController::okAlert("Mail Saved", "")->show();
  EXPECT_EQ(presented(), (Names{"New Message", "Mail Saved"}));
  ASSERT_NE(topAlert(), nullptr);
  ASSERT_TRUE(topAlert()->press("OK"));
  drain();
  composer->present(AlertController::okAlert("Cannot Send Mail", ""), true);
  EXPECT_EQ(presented(), (Names{"New Message", "Cannot Send Mail"}));
}

// Over a full-screen screen in front (a composer), an alert asked for while
// its own alert is up waits for that one, and one asked for by the screen
// under it waits for it to go. When it goes from its alert's button, what
// waited comes over the screen under it, in the order asked: none is lost.
TEST_F(AlertControllerTest, AlertsWaitingOverAFullScreenScreenOutliveIt) {
  auto screen = std::make_shared<ViewController>();
  show(NavigationController::make(screen));
  auto composer = makeComposer();
  screen->present(composer, true);
  auto ownError = AlertController::make("Cannot Send Mail", "");
  ownError->addButton("OK", AlertController::ButtonStyle::Cancel,
                      [composer](AlertController&, int) { composer->dismiss(true); });
  composer->present(ownError, true);
  composer->present(AlertController::okAlert("No Recipients", ""), true);
  screen->present(AlertController::okAlert("Cannot Export Contact", ""), true);
  AlertController::okAlert("Mapping Error", "")->show();
  drain();
  EXPECT_EQ(presented(), (Names{"New Message", "Cannot Send Mail"}));

  ASSERT_TRUE(ownError->press("OK"));  // the composer goes too
  drain();
  Names came;
  while (auto alert = topAlert()) {
    came.push_back(alert->alertTitle());
    EXPECT_EQ(presented().size(), 1u) << "drawn over another: " << alert->alertTitle();
    ASSERT_TRUE(alert->press("OK"));
    drain();
  }
  EXPECT_EQ(came, (Names{"No Recipients", "Cannot Export Contact", "Mapping Error"}));
  EXPECT_EQ(presented(), Names{});
}

}  // namespace
}  // namespace kestrova
