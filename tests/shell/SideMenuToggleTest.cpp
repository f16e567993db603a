/*
 * Tests that SideMenuToggle reveals the slide-out container holding a screen and remembers whether
 * it did the opening. closeIfOpened hides the menu only while that flag is set. A screen outside
 * any container changes nothing.
 */
#include "shell/SideMenuToggle.h"

#include "platform/ui/SlideOutContainer.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Position = SlideOutContainer::Position;

class SideMenuToggleTest : public test::ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    screen = std::make_shared<ViewController>();
    show(screen);
  }
  // This is the container that show() placed the screen in.
  SlideOutContainer& menu() { return *delegate().viewController(); }

  std::shared_ptr<ViewController> screen;
  SideMenuToggle toggle;
};

TEST_F(SideMenuToggleTest, ClosingHidesOnlyTheMenuTheScreenOpened) {
  toggle.toggle(*screen);
  EXPECT_TRUE(menu().isRevealed());
  EXPECT_TRUE(toggle.opened());
  toggle.closeIfOpened(*screen);
  EXPECT_FALSE(menu().isRevealed());
  EXPECT_FALSE(toggle.opened());

  // Opened by a drag, not by the screen: it stays.
  menu().setPosition(Position::Revealed, false);
  // opened() is still false after the earlier close, so a menu revealed by setPosition is left
  // revealed.
  toggle.closeIfOpened(*screen);
  EXPECT_TRUE(menu().isRevealed());

  // The screen's toggle closed it: nothing is left to close.
  toggle.toggle(*screen);
  // Toggling a revealed menu closes it and clears the flag, so the later reveal is again not the
  // toggle's to close.
  EXPECT_FALSE(toggle.opened());
  menu().setPosition(Position::Revealed, false);
  toggle.closeIfOpened(*screen);
  EXPECT_TRUE(menu().isRevealed());
}

TEST_F(SideMenuToggleTest, AScreenOutsideAContainerTogglesNothing) {
  auto loose = std::make_shared<ViewController>();
  // loose was never shown, so it has no container to reveal.
  toggle.toggle(*loose);
  EXPECT_FALSE(toggle.opened());
  EXPECT_FALSE(menu().isRevealed());
}

}  // namespace
}  // namespace kestrova
