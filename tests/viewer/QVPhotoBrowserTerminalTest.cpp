// The viewer in the terminal: its thumbnail grid, the pages it covers, and
// the action button that waits for the picture.
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/viewer/ViewerTest.h"
#include "testkit/TerminalCursor.h"

#include <sstream>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;
using test::PhotoSource;

class QVPhotoBrowserTerminalTest : public test::ViewerTest {
 protected:
  std::ostringstream out;

  std::string underCursor(TerminalDriver& driver) { return test::TerminalCursor::label(driver); }
  void moveTo(TerminalDriver& driver, const std::string& label) {
    for (int i = 0; i < 20 && underCursor(driver) != label; ++i) driver.handle({Key::Down, ""});
    ASSERT_EQ(underCursor(driver), label) << driver.frame();
  }
};

// The grid opens with the cursor on the picture shown; while it covers the
// pages, their captions are not drawn, and Left and Right (and a script's
// swipe) page nothing beneath it.
TEST_F(QVPhotoBrowserTerminalTest, TheGridOpensOnThePictureShownAndThePagesUnderItStayPut) {
  auto source = std::make_shared<PhotoSource>(8);
  source->withThumbs = true;
  auto browser = open(source, 5, [](QVPhotoBrowser& b) {
    b.setAlwaysShowControls(true);
    b.setEnableGrid(true);
  });
  deliverAll();
  TerminalDriver driver(window(), out);
  ASSERT_NE(driver.frame().find("Caption 5"), std::string::npos) << driver.frame();
  moveTo(driver, "Grid");
  driver.handle({Key::Enter, ""});
  ASSERT_TRUE(browser->gridController());
  EXPECT_EQ(underCursor(driver), "Photo 6") << driver.frame();
  EXPECT_EQ(driver.frame().find("Caption"), std::string::npos) << driver.frame();

  driver.handle({Key::Right, ""});
  driver.handle({Key::Left, ""});
  EXPECT_EQ(browser->currentIndex(), 5u);
  Error error;
  EXPECT_FALSE(ScreenDriver(window()).swipe(SwipeGestureRecognizer::Direction::Left, &error));
  EXPECT_EQ(browser->currentIndex(), 5u);

  // Back from the grid, the pages take the swipe again.
  browser->hideGrid();
  drain();
  EXPECT_NE(driver.frame().find("Caption 5"), std::string::npos) << driver.frame();
  EXPECT_TRUE(ScreenDriver(window()).swipe(SwipeGestureRecognizer::Direction::Left, &error)) << error.message;
  EXPECT_EQ(browser->currentIndex(), 6u);
}

// Until the page's picture is in, the action button is tinted clear: it is
// neither drawn nor a control to move to; with the picture it is both.
TEST_F(QVPhotoBrowserTerminalTest, TheActionButtonIsNotDrawnUntilThePictureIsIn) {
  auto browser = open(std::make_shared<PhotoSource>(2), 0, [](QVPhotoBrowser& b) {
    b.setDisplayActionButton(true);
    b.setAlwaysShowControls(true);
    b.setEnableGrid(false);
  });
  ASSERT_TRUE(browser->actionButton()->tintColor());
  EXPECT_EQ(browser->actionButton()->tintColor()->alpha, 0);
  ScreenDriver screen(window());
  EXPECT_EQ(screen.draw().find("Actions"), std::string::npos) << screen.draw();
  for (const auto& target : screen.targets()) EXPECT_NE(target.label, "Actions");

  deliverAll();
  EXPECT_FALSE(browser->actionButton()->tintColor());
  EXPECT_NE(screen.draw().find("[Actions]"), std::string::npos) << screen.draw();
}

}  // namespace
}  // namespace kestrova
