#include "platform/foundation/FileLocations.h"
#include "platform/foundation/FileReplacement.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

class FileReplacementTest : public test::PlatformTest {
 protected:
  static std::string read(const fs::path& path) {
    std::string bytes;
    EXPECT_TRUE(FileLocations::readFile(path, bytes));
    return bytes;
  }
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(root()), {})); }
};

// A replacement written a piece at a time (a download, the caller-ID list)
// keeps its folder from a clearing until it ends, so its temporary file is
// never taken from under it; readers see the old file until it is
// committed, and one dropped on the way leaves the old file and nothing else.
TEST_F(FileReplacementTest, AReplacementUnderWayKeepsItsTemporaryFromAClearing) {
  const auto file = root() / "list.dat";
  ASSERT_TRUE(FileLocations::writeAtomically(file, "old"));
  {
    FileReplacement replacement(file);
    ASSERT_TRUE(replacement.isOpen());
    ASSERT_TRUE(replacement.write("ne", 2));
    EXPECT_EQ(FileLocations::removeUnfinishedWrites(file), 0u);
    EXPECT_EQ(FileLocations::removeUnfinishedWritesIn(root(), [](std::string_view) { return true; }), 0u);
    ASSERT_TRUE(replacement.write("w", 1));
    EXPECT_EQ(entries(), 2u) << "the temporary file is gone";
    EXPECT_EQ(read(file), "old");
    ASSERT_TRUE(replacement.commit());
  }
  EXPECT_EQ(read(file), "new");
  EXPECT_EQ(entries(), 1u);
  {
    FileReplacement dropped(file);
    ASSERT_TRUE(dropped.write("half", 4));
  }
  EXPECT_EQ(read(file), "new");
  EXPECT_EQ(entries(), 1u) << "a temporary file is left";
}

// A clearing of a folder of many files takes what is named as a
// replacement's temporary of a file the folder's owner writes (a dot, the
// file's name, a dot, six letters or digits), a regular file that no write
// holds; nothing else.
TEST_F(FileReplacementTest, AClearingTakesOnlyTheTemporariesOfTheFilesWrittenThere) {
  const std::vector<std::string> temporaries = {".LumoPages.Ab12Cd", ".etag.zzzzzz", ".a.b.c.000000"};
  const std::vector<std::string> others = {
      "LumoPages",         ".LumoPages.Ab12C", ".LumoPages.Ab12Cd7", ".LumoPages.Ab-2Cd", "LumoPages.Ab12Cd",
      ".LumoPages.Ab12Cd.", ".other.Ab12Cd",   "..Ab12Cd",           ".LumoPages_Ab12Cd"};
  for (const auto& name : temporaries) std::ofstream(root() / name) << "left";
  for (const auto& name : others) std::ofstream(root() / name) << "kept";
  fs::create_directory(root() / ".etag.Folder");
  const auto writtenHere = [](std::string_view name) {
    return name == "LumoPages" || name == "etag" || name == "a.b.c";
  };

  EXPECT_EQ(FileLocations::removeUnfinishedWritesIn(root(), writtenHere), temporaries.size());

  for (const auto& name : temporaries) EXPECT_FALSE(fs::exists(root() / name)) << name;
  for (const auto& name : others) EXPECT_TRUE(fs::exists(root() / name)) << name;
  EXPECT_TRUE(fs::is_directory(root() / ".etag.Folder"));
}

}  // namespace
}  // namespace kestrova
