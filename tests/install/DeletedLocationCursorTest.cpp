// Where the terminal's cursor stands after a location is deleted from its
// option strip, on the real locations screen over the download service: in
// the deleted location's row, wherever the reload put it, so that the next
// Enter does not download the location again; and while it downloads again,
// in its row too, not on the next location's [Download].
#include "install/DownloadDatabase.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/install/LocationsScreenTest.h"
#include "testkit/TerminalCursor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;

std::string cursorLine(const std::string& frame) { return test::TerminalCursor::line(frame); }

// Demo Town, Lakeside and Hillcrest installed in that order and offered by
// the download service, and the terminal over the locations screen.
class DeletedLocationCursorTest : public test::LocationsScreenTest,
                                  public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    LocationsScreenTest::SetUp();
    for (const auto& [name, displayName] : kTowns) {
      install(town(name, displayName), name);
      offer(town(name, displayName), name);
    }
    // The user's order: Demo Town, Lakeside, Hillcrest.
    auto registry = freshRegistry();
    registry->exchangeDatabaseAtIndex(registry->getIndexForDatabaseName("lakeside"), 1);
    ASSERT_EQ(registry->dbList(), (std::vector<std::string>{"demo", "lakeside", "hillcrest"}));
    startService();
    openScreen();
    terminal = std::make_unique<TerminalDriver>(window(), out);
    terminal->setWindowSize({80, 24});
  }
  void TearDown() override {
    openPackages();
    terminal.reset();
    LocationsScreenTest::TearDown();
  }

  // The packages are held back until openPackages(), so the test sees a
  // download under way however fast the machine.
  void holdPackage(const std::string& displayName) {
    for (const auto& [name, shownName] : kTowns) {
      if (shownName != displayName) continue;
      const std::string package = service->location(name)->package;
      service->server().route("/packages/" + std::string(name) + ".pkg", [this, package](const auto&) {
        std::unique_lock lock(packagesMutex);
        packagesOpened.wait(lock, [this] { return packagesOpen; });
        return test::LoopbackServer::Reply::with(200, package).type("application/octet-stream");
      });
    }
  }
  void openPackages() {
    {
      std::lock_guard lock(packagesMutex);
      packagesOpen = true;
    }
    packagesOpened.notify_all();
  }

  std::string underCursor() { return test::TerminalCursor::label(*terminal); }
  std::string frame() { return terminal->frame(); }
  void press(Key key, const std::string& text = {}) { terminal->handle({key, text}); }
  bool onControl(const std::string& label, const std::string& displayName) {
    return underCursor() == label && cursorLine(frame()).find(displayName) != std::string::npos;
  }
  // Up to the first control, then down to the control of that name in the row of `displayName`.
  void moveTo(const std::string& label, const std::string& displayName) {
    for (int i = 0; i < 30 && terminal->cursor() > 0; ++i) press(Key::Up);
    for (int i = 0; i < 30 && !onControl(label, displayName); ++i) press(Key::Down);
    ASSERT_TRUE(onControl(label, displayName)) << label << " of " << displayName << " in\n" << frame();
  }
  // [Options] and [Delete] in the row of `displayName`: the sheet asks.
  void askToDelete(const std::string& displayName) {
    moveTo("Options", displayName);
    press(Key::Enter);
    moveTo("Delete", displayName);
    press(Key::Enter);
    ASSERT_NE(frame().find("Are you sure you want to delete the " + displayName + " location?"), std::string::npos)
        << frame();
  }
  bool anyDownload() const {
    if (!screen->activeDownloads().empty()) return true;
    for (const auto& [name, displayName] : kTowns) {
      if (DownloadDatabase::isDownloading(name)) return true;
    }
    return false;
  }

  static constexpr std::pair<const char*, const char*> kTowns[] = {
      {"demo", "Demo Town"}, {"lakeside", "Lakeside"}, {"hillcrest", "Hillcrest"}};
  std::ostringstream out;
  std::unique_ptr<TerminalDriver> terminal;
  std::mutex packagesMutex;
  std::condition_variable packagesOpened;
  bool packagesOpen = false;
};

// The location whose row the test deletes from: Lakeside, whose row moves
// below the last installed one when it is deleted, and Hillcrest, whose row
// stays where it was. Either way the cursor stays in its row, on a control
// that does not download it.
TEST_P(DeletedLocationCursorTest, AfterYesTheCursorStaysInTheDeletedLocationsRow) {
  const std::string deleted = GetParam();
  askToDelete(deleted);
  press(Key::Character, "1");
  ASSERT_EQ(frame().find("Are you sure"), std::string::npos) << frame();
  ASSERT_NE(frame().find(deleted + " | [Download]"), std::string::npos) << frame();
  ASSERT_EQ(screen->fileData()->back()->displayName, deleted) << "offered only, it is the last row now";
  EXPECT_NE(cursorLine(frame()).find(deleted), std::string::npos) << frame();
  EXPECT_EQ(underCursor(), "Options") << frame();
  press(Key::Enter);
  EXPECT_FALSE(anyDownload()) << frame();
  // Enter opened the deleted location's strip, in its own row.
  EXPECT_NE(frame().find(deleted + " | [Download] | [Info]"), std::string::npos) << frame();
}

// Cancel keeps the location and its strip: the cursor is back on its
// [Delete], and Enter asks again rather than downloading anything.
TEST_P(DeletedLocationCursorTest, AfterCancelTheCursorIsBackOnDelete) {
  const std::string kept = GetParam();
  askToDelete(kept);
  press(Key::Character, "2");
  ASSERT_EQ(frame().find("Are you sure"), std::string::npos) << frame();
  EXPECT_NE(cursorLine(frame()).find(kept), std::string::npos) << frame();
  EXPECT_EQ(underCursor(), "Delete") << frame();
  press(Key::Enter);
  EXPECT_FALSE(anyDownload()) << frame();
  EXPECT_NE(frame().find("Are you sure you want to delete the " + kept + " location?"), std::string::npos) << frame();
}

// Deleted, then downloaded again from its [Download]: while the package is
// on its way the row shows its progress, and the cursor stays on it; once
// installed (and the switch it offers declined), it is still in the row.
TEST_P(DeletedLocationCursorTest, WhileItDownloadsAgainTheCursorStaysInItsRow) {
  const std::string deleted = GetParam();
  askToDelete(deleted);
  press(Key::Character, "1");
  holdPackage(deleted);
  moveTo("Download", deleted);
  press(Key::Enter);
  ASSERT_TRUE(anyDownload()) << frame();
  ASSERT_NE(frame().find(deleted + " | (0%)"), std::string::npos) << frame();
  EXPECT_NE(cursorLine(frame()).find(deleted), std::string::npos) << frame();
  EXPECT_EQ(underCursor(), "0%") << frame();
  press(Key::Enter);  // the progress cannot be pressed: nothing else starts
  EXPECT_EQ(screen->activeDownloads().size(), 1u) << frame();

  openPackages();
  ASSERT_TRUE(waitForDownloads());
  press(Key::Backspace);  // a key that does nothing: the terminal draws again
  if (frame().find("Switch Locations?") != std::string::npos) press(Key::Character, "2");
  ASSERT_NE(frame().find(deleted + " | [Downloaded]"), std::string::npos) << frame();
  EXPECT_NE(cursorLine(frame()).find(deleted), std::string::npos) << frame();
}

INSTANTIATE_TEST_SUITE_P(TheMiddleAndTheLast, DeletedLocationCursorTest, ::testing::Values("Lakeside", "Hillcrest"));

}  // namespace
}  // namespace kestrova
