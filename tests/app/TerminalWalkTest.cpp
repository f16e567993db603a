#include "engine/ContactsDBController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/ui/Application.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextWrap.h"
#include "tests/app/CompositionRootFixture.h"
#include "testkit/LocationBuilder.h"
#include "testkit/TerminalCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;

// A person's walk through the application in an 80 x 24 terminal, over the
// real composition root: every frame fits the window, and each step lands
// where a person expects.
class TerminalWalkTest : public test::CompositionRootFixture {
 protected:
  void SetUp() override {
    CompositionRootFixture::SetUp();
    FileLocations::setRoot(home);
    test::LocationBuilder::generated(120, 7)
        .name("demo")
        .displayName("Demo Town")
        .build(ContactsDBController::getFilePath("demo"));
    launchToHome();
    driver = std::make_unique<TerminalDriver>(Application::shared().keyWindow(), out);
    driver->setWindowSize({80, 24});
  }

  // Presses a key and checks that the frame fits the window.
  void press(Key key, const std::string& text = {}) {
    driver->handle({key, text});
    const std::string frame = driver->frame();
    std::istringstream rows(frame);
    int count = 0;
    for (std::string row; std::getline(rows, row); ++count) {
      EXPECT_LE(TextWrap::columns(row), 80) << row;
    }
    EXPECT_LE(count, 24) << frame;
    EXPECT_NE(frame.find('>'), std::string::npos) << "no cursor in\n" << frame;
  }
  std::string underCursor() { return test::TerminalCursor::label(*driver); }
  // Down (or Up) until the cursor is on a target whose label starts with `label`.
  void moveTo(const std::string& label, Key key = Key::Down) {
    for (int i = 0; i < 80 && underCursor().rfind(label, 0) != 0; ++i) press(key);
    ASSERT_EQ(underCursor().substr(0, label.size()), label) << driver->frame();
  }
  bool shows(const std::string& text) { return driver->frame().find(text) != std::string::npos; }

  std::ostringstream out;
  std::unique_ptr<TerminalDriver> driver;
};

TEST_F(TerminalWalkTest, AWalkThroughTheApplicationFitsAnEightyByTwentyFourTerminal) {
  ASSERT_TRUE(shows("== Home - Demo Town ==")) << driver->frame();
  moveTo("White Pages");
  press(Key::Enter);
  ASSERT_TRUE(shows("== White Pages - Demo Town ==")) << driver->frame();

  // Down past the first page of rows: the list scrolls, the cursor stays on rows.
  moveTo("Filter");
  for (int row = 0; row <= 30; ++row) {
    press(Key::Down);
    ASSERT_TRUE(shows("> #" + std::to_string(row) + " ")) << driver->frame();
  }
  press(Key::Enter);
  ASSERT_TRUE(shows("== Detail ==")) << driver->frame();

  // The share sheet, closed by Escape: back on the listing, on [Share].
  moveTo("Share");
  press(Key::Enter);
  ASSERT_TRUE(shows("+== Share Methods ==")) << driver->frame();
  press(Key::Escape);
  EXPECT_FALSE(shows("Share Methods")) << driver->frame();
  EXPECT_TRUE(shows("== Detail ==")) << driver->frame();
  EXPECT_EQ(underCursor(), "Share");

  // The correction form, walked field by field down to the comment.
  moveTo("Correction");
  press(Key::Enter);
  ASSERT_TRUE(shows("== Correct Listing - Demo Town ==")) << driver->frame();
  moveTo("Phone");  // "Phone *"
  std::vector<std::string> walked;
  for (int i = 0; i < 6; ++i) {
    press(Key::Down);
    walked.push_back(underCursor());
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"Phone 2", "Your Name", "Your Phone", "Your Email", "Comment", "Submit"}));
  press(Key::Escape);
  ASSERT_TRUE(shows("== Detail ==")) << driver->frame();

  // The side menu, down to About.
  press(Key::Character, "m");
  EXPECT_FALSE(shows("== Detail ==")) << driver->frame();
  moveTo("About");
  press(Key::Enter);
  EXPECT_TRUE(shows("== About ==")) << driver->frame();
  press(Key::Escape);
  EXPECT_TRUE(shows("== Home - Demo Town ==")) << driver->frame();
}

// The White Pages in windows of odd sizes, their rows several window rows
// high: Home shows the list from its first row, however far down the list
// the cursor was, and the list takes the rows the window has as Page Down
// moves it: no row of the window stays empty, the tabs under the list in
// sight where its rows fit the rows left, else a row cut at the window's
// foot (the next key shows its rest); End shows the tabs.
TEST_F(TerminalWalkTest, TheWhitePagesFitWindowsOfOddSizes) {
  runScript("tap \"White Pages\"\n");
  const TerminalSize::Size sizes[] = {{22, 29}, {22, 31}, {27, 26}, {41, 19}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
    driver->setWindowSize(size);
    const auto fits = [&](const char* after, bool tabs) {
      const std::string frame = driver->frame();
      std::istringstream rows(frame);
      std::vector<std::string> all;
      for (std::string row; std::getline(rows, row);) {
        EXPECT_LE(TextWrap::columns(row), size.columns) << row;
        all.push_back(row);
      }
      EXPECT_LE(all.size(), static_cast<size_t>(size.rows)) << after << "\n" << frame;
      const bool tabsShown = frame.find("Popup Ad >") != std::string::npos;
      EXPECT_TRUE(tabsShown || frame.find("  v more below\n") != std::string::npos) << after << "\n" << frame;
      if (tabs) {
        EXPECT_TRUE(tabsShown) << after << ": the tabs are out of the window\n" << frame;
      }
      const auto empty = std::count_if(all.begin(), all.end(), [](const std::string& row) {
        return row.find_first_not_of(' ') == std::string::npos;
      });
      EXPECT_EQ(empty, 0) << after << "\n" << frame;
    };
    for (int i = 0; i < 12; ++i) driver->handle({Key::Down, ""});
    driver->handle({Key::Home, ""});
    EXPECT_NE(driver->frame().find("  #0 "), std::string::npos) << driver->frame();
    EXPECT_EQ(driver->frame().find("... more above"), std::string::npos) << driver->frame();
    fits("Home", false);
    for (int i = 1; i <= 3; ++i) {
      driver->handle({Key::PageDown, ""});
      fits("Page Down", false);
    }
    driver->handle({Key::End, ""});
    fits("End", true);
  }
}

// Deleting the last favourite while the list is edited leaves the cursor on
// the favourite above it, not on the back button (where the next Enter
// would leave the list).
TEST_F(TerminalWalkTest, AfterADeletedFavouriteTheCursorStaysInTheList) {
  runScript("tap \"White Pages\"\nrow 0\ntap \"Favorite\"\nback\nrow 1\ntap \"Favorite\"\nback\nback\n"
            "tap \"Favorites\"\ntap \"Edit\"\n");
  press(Key::Backspace);  // a key that does nothing: the terminal sees the list
  ASSERT_TRUE(shows("== Favorites == [Done]")) << driver->frame();
  ASSERT_TRUE(shows("#1 ")) << driver->frame();
  for (int i = 0; i < 10 && !shows("> #1 "); ++i) press(Key::Down);
  ASSERT_TRUE(shows("> #1 ")) << driver->frame();
  press(Key::Enter);
  EXPECT_FALSE(shows("#1 ")) << driver->frame();
  EXPECT_TRUE(shows("> #0 ")) << driver->frame();
  EXPECT_EQ(underCursor(), "Delete");
}

}  // namespace
}  // namespace kestrova
