#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScriptRunner.h"
#include "tests/ui/UiTest.h"

#include <sstream>

namespace kestrova {
namespace {

// A screen with a button that opens an address at once and one that opens
// another after two seconds.
class CallingScreen : public ViewController {
 public:
  void viewDidLoad() override {
    auto call = Button::make(Button::Type::System, Rect(10, 100, 100, 30));
    call->setTitle("Call");
    call->addTarget(Control::Event::TouchUpInside, [](Control&) { Application::shared().openURL("tel:2175550101"); });
    auto later = Button::make(Button::Type::System, Rect(10, 140, 100, 30));
    later->setTitle("Later");
    later->addTarget(Control::Event::TouchUpInside, [](Control&) {
      Timer::scheduled(2, false, [](Timer&) { Application::shared().openURL("whatsapp://send?phone=1"); });
    });
    view()->addSubview(call);
    view()->addSubview(later);
  }
};

class OpenedAddressTest : public test::UiTest {};

TEST_F(OpenedAddressTest, TheScreenShowsWhatWasHandedToTheSystemSinceTheLastAction) {
  Application::shared().openURL("https://before.example/");  // before anyone drove the screen
  show(NavigationController::make(std::make_shared<CallingScreen>()));
  std::ostringstream out;
  ScriptRunner runner(window(), out, [this](double seconds) { advance(seconds); });
  Error error;
  std::istringstream script("tap \"Call\"\nscreen\ntap \"Later\"\nwait 2\ntap \"Call\"\n");
  ASSERT_TRUE(runner.run(script, &error)) << error.message << out.str();
  const std::string text = out.str();
  EXPECT_EQ(text.find("before.example"), std::string::npos) << text;
  // Shown after the tap and after "screen" (no action between), gone after the next tap.
  const size_t first = text.find("(opened tel:2175550101)");
  ASSERT_NE(first, std::string::npos) << text;
  const size_t second = text.find("(opened tel:2175550101)", first + 1);
  ASSERT_NE(second, std::string::npos) << text;
  const size_t later = text.find("$ tap \"Later\"");
  EXPECT_LT(second, later);
  // What a timer opens shows after the wait; an address nothing opens says so.
  const size_t whatsApp = text.find("(nothing opens whatsapp://send?phone=1)");
  ASSERT_NE(whatsApp, std::string::npos) << text;
  EXPECT_GT(whatsApp, text.find("$ wait 2"));
  EXPECT_EQ(text.find("whatsapp://", text.rfind("$ tap \"Call\"")), std::string::npos) << text;
}

// A share sheet's choice hands its items to the system: the screen says what
// went, on one line of at most a hundred characters, until the next action.
TEST_F(OpenedAddressTest, WhatTheShareSheetHandsOverShowsBelowTheScreenOnOneLine) {
  auto screen = std::make_shared<ViewController>("Item");
  show(NavigationController::make(screen));
  auto next = Button::make(Button::Type::System, Rect(10, 100, 100, 30));
  next->setTitle("Next");
  screen->view()->addSubview(next);
  const std::string text = "Caf\xC3\xA9 opens on Main Street\n\nFresh bread\tdaily\n\n" + std::string(200, 'x');
  const std::string readable = "Caf\xC3\xA9 opens on Main Street / Fresh bread daily / ";  // 48 characters
  const auto shown = [&](const std::string& verb) {
    return "(" + verb + readable + std::string(100 - verb.size() - 48, 'x') + "...)";
  };
  const struct {
    const char* choice;
    std::string shown;  // empty: nothing is shown
  } cases[] = {
      {"Copy", shown("copied ")},
      {"Message", shown("sent text message: ")},
      {"Mail", shown("sent mail: ")},
      {"Cancel", ""},
  };
  for (const auto& c : cases) {
    screen->present(ActivityViewController::make({text}), false);
    std::ostringstream out;
    ScriptRunner runner(window(), out, [this](double seconds) { advance(seconds); });
    Error error;
    std::istringstream script(std::string("tap \"") + c.choice + "\"\nscreen\ntap \"Next\"\n");
    ASSERT_TRUE(runner.run(script, &error)) << error.message << out.str();
    const std::string printed = out.str();
    ASSERT_EQ(screen->presentedViewController(), nullptr) << printed;
    if (c.shown.empty()) {
      EXPECT_EQ(printed.find("  ("), std::string::npos) << printed;
      continue;
    }
    // After the choice and the redrawing that follows it, not after the next action.
    const size_t first = printed.find("\n  " + c.shown + "\n");
    ASSERT_NE(first, std::string::npos) << printed;
    const size_t second = printed.find("\n  " + c.shown + "\n", first + 1);
    ASSERT_NE(second, std::string::npos) << printed;
    const size_t later = printed.find("$ tap \"Next\"");
    EXPECT_LT(second, later);
    EXPECT_EQ(printed.find(c.shown, later), std::string::npos) << printed;
  }
}

}  // namespace
}  // namespace kestrova
