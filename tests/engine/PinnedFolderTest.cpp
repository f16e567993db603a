#include "engine/PinnedFolder.h"

#include "engine/ListingDB.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RecordingAdClientTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace kestrova {
namespace {

class PinnedFolderTest : public test::RecordingAdClientTest {};

TEST_F(PinnedFolderTest, PathsReadThroughTheHandleNameTheFolder) {
  const auto folder = root() / "town";
  std::filesystem::create_directories(folder);
  std::string handle;
  {
    PinnedFolder pinned(folder);
    handle = pinned.path().string();
    ASSERT_NE(handle, folder.string()) << "the folder is read through its handle";
    EXPECT_TRUE(PinnedFolder::isInUse(folder));
    EXPECT_EQ(PinnedFolder::shownPath(handle + "/0100.dat"), (folder / "0100.dat").string());
  }
  EXPECT_FALSE(PinnedFolder::isInUse(folder));
  EXPECT_EQ(PinnedFolder::shownPath(handle + "/0100.dat"), handle + "/0100.dat");
}

// A tool or test that keeps a location in a static closes it at exit, after
// the statics made while it ran have gone: the program still ends cleanly.
// The child is a fresh process, so the static here is made before the first
// folder is ever pinned, and is destroyed after what pinning made.
TEST_F(PinnedFolderTest, ALocationKeptInAStaticClosesAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static std::shared_ptr<ListingDB> kept;
        kept = openBuilt(test::LocationBuilder().listing("Smith", "Ann").listing("Jones", "Bob"));
        if (!kept) std::exit(2);
        std::error_code error;
        std::filesystem::remove_all(root(), error);  // the open location keeps its folder's handle
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrova
