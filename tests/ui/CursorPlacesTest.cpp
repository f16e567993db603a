// Where the terminal's cursor was on a screen shown before is kept as the
// places about it; back on that screen the cursor is on its control again,
// however many controls come before it.
#include "platform/ui/Button.h"
#include "platform/ui/CursorPlaces.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"
#include "testkit/TerminalCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// A drawing of `count` buttons, B0 down to its last, one to a line, the cursor on B`at`.
CursorPlaces::Placing buttons(size_t count, int at) {
  CursorPlaces::Placing placing;
  for (size_t i = 0; i < count; ++i) {
    TextScreen::Identity button;
    button.object = i + 1;
    placing.places.push_back({button, "B" + std::to_string(i), "", static_cast<int>(i), false});
  }
  placing.at = at;
  return placing;
}

// The places kept about the cursor (64 on each side) still have the cursor
// on its own place, however many came before it.
TEST(CursorPlacesTest, ThePlacesKeptAboutTheCursorHoldItsPlace) {
  const struct {
    size_t count;
    int at;
    size_t kept;
  } cases[] = {{100, 0, 65},    {100, 64, 100},  {100, 65, 99}, {100, 80, 84},
               {200, 150, 114}, {200, 199, 65}, {30, 10, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << " of " << c.count);
    const CursorPlaces::Placing kept = buttons(c.count, c.at).near(64);
    ASSERT_EQ(kept.places.size(), c.kept);
    ASSERT_GE(kept.at, 0);
    ASSERT_LT(static_cast<size_t>(kept.at), kept.places.size());
    EXPECT_EQ(kept.places[static_cast<size_t>(kept.at)].label, "B" + std::to_string(c.at));
  }
  EXPECT_EQ(buttons(10, -1).near(64).at, -1);
}

// A column of a hundred buttons, B0 to B99; each opens a screen of its own.
class HundredButtons : public ViewController {
 public:
  void loadView() override {
    ViewController::loadView();
    for (int i = 0; i < 100; ++i) {
      auto button = Button::make(Button::Type::System, Rect(10, 6.0f * static_cast<float>(i), 100, 6));
      const std::string title = "B" + std::to_string(i);
      button->setTitle(title);
      button->addTarget(Control::Event::TouchUpInside, [this, title](Control&) {
        navigationController()->push(std::make_shared<test::DetailScreen>(title), false);
      });
      view()->addSubview(button);
    }
  }
};

class CursorPlacesTerminalTest : public test::UiTest {};

// Back from the screen a button opened, the cursor is on that button again,
// though more than the places kept on each side of it come before it.
TEST_F(CursorPlacesTerminalTest, BackOnAScreenTheCursorIsOnItsControlAgain) {
  show(NavigationController::make(std::make_shared<HundredButtons>()));
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  ASSERT_EQ(test::TerminalCursor::label(window(), driver), "B0");
  int at = 0;
  for (const int button : {3, 64, 65, 80, 99}) {
    SCOPED_TRACE(button);
    for (; at < button; ++at) driver.handle({TerminalDriver::Key::Down, ""});
    ASSERT_EQ(test::TerminalCursor::label(window(), driver), "B" + std::to_string(button));
    driver.handle({TerminalDriver::Key::Enter, ""});
    ASSERT_NE(driver.frame().find("== B" + std::to_string(button) + " =="), std::string::npos) << driver.frame();
    driver.handle({TerminalDriver::Key::Escape, ""});
    EXPECT_EQ(test::TerminalCursor::label(window(), driver), "B" + std::to_string(button)) << driver.frame();
  }
}

}  // namespace
}  // namespace kestrova
