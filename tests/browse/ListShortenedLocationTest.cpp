#include "engine/ContactsDBController.h"
#include "engine/LocationFileError.h"
#include "platform/foundation/CrashReporter.h"
#include "testkit/ListScreenTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// The open location's files are shortened in place while the list screen
// searches it, as copying other files over them does. Typing, scrolling and
// switching tabs go on: the listings that can no longer be read show as
// empty rows, and the shortened files are reported.
class ListShortenedLocationTest : public test::ListScreenTest {
 protected:
  static constexpr int32_t kListings = 20000;
  static constexpr const char* kEmptyRow = " |  |  | ";

  void SetUp() override {
    ListScreenTest::SetUp();
    install(test::LocationBuilder::generated(kListings, 7).commonSmartReplaceRules(), "fixture");
  }

  // Cuts `bytes` off the end of each file of the location that is longer
  // than twice that.
  static void cutEvery(const std::vector<std::string>& names, uint64_t bytes) {
    const auto folder = ContactsDBController::getFilePath("fixture");
    for (const auto& name : names) {
      const uint64_t size = std::filesystem::file_size(folder / name);
      if (size > 2 * bytes) std::filesystem::resize_file(folder / name, size - bytes);
    }
  }

  void scrollToBottom() {
    auto& table = *screen->listTableView();
    table.scrollToRow({0, table.numberOfRows(0) - 1}, TableView::ScrollPosition::Bottom, false);
    drain();
  }

  static bool truncationRecorded(const std::string& fileName) {
    const auto errors = CrashReporter::shared().recordedErrors();
    return std::any_of(errors.begin(), errors.end(), [&](const Error& error) {
      return error.code == LocationFileError::kTruncated && error.message.find(fileName) != std::string::npos;
    });
  }
};

TEST_F(ListShortenedLocationTest, TypingScrollingAndSwitchingTabsGoOn) {
  open();
  const auto topRows = rowTexts(*screen->listTableView());
  ASSERT_NE(topRows.front(), kEmptyRow);
  type("s");
  ASSERT_GT(screen->treoShowingCount(), 0);

  cutEvery({"0200.dat", "0201.dat", "0202.dat", "0203.dat", "2200.dat", "3500.dat"}, 4096);
  cutEvery({"3400.dat"}, 40960);

  type("mi");
  EXPECT_EQ(screen->treoStyleLookupString(), "smi");
  EXPECT_GT(screen->treoShowingCount(), 0);
  EXPECT_FALSE(rowTexts(*screen->listTableView()).empty());
  scrollToBottom();
  rowTexts(*screen->listTableView());
  tapTab("Street");
  type(" ma");
  scrollToBottom();
  rowTexts(*screen->listTableView());
  tapTab("Name");
  screen->listSearchBar()->clearText();
  settle();
  ASSERT_EQ(screen->listTableView()->numberOfRows(0), kListings);
  scrollToBottom();
  rowTexts(*screen->listTableView());

  // The last e-mail addresses lay past their file's new end: drawing such a
  // listing's row (which reads every text of the listing) cannot read it.
  const auto& db = *screen->db();
  int64_t lastWithEmail = -1;
  uint32_t highest = 0;
  RecordPacked raw;
  for (int64_t n = 0; n < db.getMaxRecords(); ++n) {
    if (db.getActualRawRecord(n, raw) && raw.emailOffset() > highest) highest = raw.emailOffset(), lastWithEmail = n;
  }
  ASSERT_GT(lastWithEmail, 0);
  auto& table = *screen->listTableView();
  table.scrollToRow({0, static_cast<int>(lastWithEmail)}, TableView::ScrollPosition::Middle, false);
  drain();
  const auto visible = table.indexPathsForVisibleRows();
  const auto rows = rowTexts(table);
  const auto shown = std::find_if(visible.begin(), visible.end(), [&](const IndexPath& path) {
    return path.row == lastWithEmail;
  });
  ASSERT_NE(shown, visible.end());
  EXPECT_NE(rows[static_cast<size_t>(shown - visible.begin())], kEmptyRow);  // the rest of the listing is shown
  EXPECT_EQ(db.getActualRecord(lastWithEmail)->email(), "");
  EXPECT_TRUE(truncationRecorded("3400.dat"));

  table.scrollToRow({0, 0}, TableView::ScrollPosition::Top, false);
  drain();
  EXPECT_EQ(rowTexts(table), topRows);
}

}  // namespace
}  // namespace kestrova
