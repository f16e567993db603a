#include "platform/foundation/Error.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/FileReplacement.h"
#include "testkit/FinishesWithin.h"
#include "testkit/PlatformTest.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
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
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(root())) found.push_back(entry.path().filename().string());
    return found;
  }
};

// How many temporaries both clearings of `file`'s folder took, the one for
// the file and the one for every name; none when either did not return
// within the test kit's patience (a clearing that waits for a write under
// way in its own thread waits for ever).
std::optional<size_t> clearingsWithin(const fs::path& file) {
  auto removed = std::make_shared<std::atomic<size_t>>(0);
  const bool returned = finishesWithin([file, removed] {
    *removed += FileLocations::removeUnfinishedWrites(file);
    *removed += FileLocations::removeUnfinishedWritesIn(file.parent_path(), [](std::string_view) { return true; });
  });
  if (!returned) return std::nullopt;
  return removed->load();
}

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
    const auto removed = clearingsWithin(file);
    ASSERT_TRUE(removed) << "a clearing waited for the replacement under way instead of leaving its folder";
    EXPECT_EQ(*removed, 0u);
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

// A process that ends in the middle of a replacement (two signals in a row)
// leaves its temporary file, hidden and named after the file it stands in
// for, so that the next clearing of that file takes it and the old file
// stays whole.
TEST_F(FileReplacementTest, TheTemporaryOfAProcessEndedMidWriteGoesAtTheNextClearing) {
  const auto file = root() / "list.dat";
  ASSERT_TRUE(FileLocations::writeAtomically(file, "old"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileReplacement cut(file);
    const bool written = cut.isOpen() && cut.write("half a lis", 10);
    ::_exit(written ? 0 : 1);  // no destructor: the temporary stays
  }
  auto status = std::make_shared<int>(-1);
  ASSERT_TRUE(finishesWithin([child, status] { ::waitpid(child, status.get(), 0); })) << "the writer did not end";
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the writer could not write its temporary";

  std::vector<std::string> left = names();
  ASSERT_EQ(left.size(), 2u) << "no temporary was left";
  const std::string temporary = left[0] == "list.dat" ? left[1] : left[0];
  EXPECT_EQ(temporary.front(), '.') << temporary << " is not hidden";
  EXPECT_EQ(FileReplacement::replacedName(temporary), std::optional<std::string_view>("list.dat")) << temporary;

  EXPECT_EQ(FileLocations::removeUnfinishedWrites(file), 1u) << temporary << " is kept for good";
  EXPECT_EQ(names(), std::vector<std::string>{"list.dat"});
  EXPECT_EQ(read(file), "old");
}

// A commit whose rename cannot be made (a folder stands at the destination)
// says why, leaves the destination as it was and takes its temporary file
// at once, not only when the replacement goes.
TEST_F(FileReplacementTest, ACommitThatCannotRenameTakesItsTemporaryAndSaysWhy) {
  const auto destination = root() / "photo.square";
  const struct {
    const char* what;
    std::function<bool(Error&)> write;
  } cases[] = {
      {"a commit",
       [&](Error& error) {
         FileReplacement replacement(destination);
         if (!replacement.write("new", 3)) return true;
         const bool committed = replacement.commit(&error);
         EXPECT_EQ(entries(), 1u) << "the temporary stays while the replacement lives";
         return committed;
       }},
      {"a whole write", [&](Error& error) { return FileLocations::writeAtomically(destination, "new", 0644, &error); }},
  };
  ASSERT_TRUE(FileLocations::createFolder(destination));
  std::ofstream(destination / "kept") << "kept";
  for (const auto& c : cases) {
    Error error;
    EXPECT_FALSE(c.write(error)) << c.what;
    EXPECT_EQ(error.code, EISDIR) << c.what;
    EXPECT_NE(error.message.find("Cannot replace " + destination.string()), std::string::npos)
        << c.what << ": " << error.message;
    EXPECT_EQ(names(), std::vector<std::string>{"photo.square"}) << c.what;
    EXPECT_EQ(read(destination / "kept"), "kept") << c.what;
  }
}

// A clearing of a folder takes what is named as a replacement's temporary
// of a file the folder's owner writes there (a dot, the file's name, a dot,
// six letters or digits) and is a regular file that no write holds; nothing
// else: neither a name without the leading dot (an advert image may be
// called anything), nor a folder, a link or a FIFO named like a temporary,
// nor what such a link points at.
TEST_F(FileReplacementTest, AClearingTakesOnlyTheTemporariesOfTheFilesWrittenThere) {
  const struct {
    const char* what;
    std::function<bool(std::string_view)> writtenHere;
    std::vector<std::string> temporaries;
    std::vector<std::string> others;
  } folders[] = {
      {"a feed section's folder",
       [](std::string_view name) { return name == "LumoPages" || name == "etag" || name == "a.b.c"; },
       {".LumoPages.Ab12Cd", ".etag.zzzzzz", ".a.b.c.000000"},
       {"LumoPages", ".LumoPages.Ab12C", ".LumoPages.Ab12Cd7", ".LumoPages.Ab-2Cd", "LumoPages.Ab12Cd",
        ".LumoPages.Ab12Cd.", ".other.Ab12Cd", "..Ab12Cd", ".LumoPages_Ab12Cd", "etag.zzzzzz"}},
      {"the advert images' folder", [](std::string_view) { return true; },
       {".photo.png.Ab12Cd", ".offer.x9Y8z7"},
       {"photo.square", "offer.banner", "photo.png", "a.Ab12Cd", "..Ab12Cd"}},
  };
  for (const auto& folder : folders) {
    const fs::path here = root() / "here";
    const fs::path elsewhere = root() / "elsewhere";
    ASSERT_TRUE(FileLocations::createFolder(here) && FileLocations::createFolder(elsewhere));
    for (const auto& name : folder.temporaries) std::ofstream(here / name) << "left";
    for (const auto& name : folder.others) std::ofstream(here / name) << "kept";
    std::ofstream(elsewhere / ".etag.Ab12Cd") << "elsewhere";
    const std::vector<std::string> notFiles = {".etag.Folder", ".etag.Linked", ".etag.Dangle", ".etag.Pipe00"};
    fs::create_directory(here / notFiles[0]);
    fs::create_directory_symlink(elsewhere, here / notFiles[1]);
    fs::create_symlink(root() / "missing", here / notFiles[2]);
    ASSERT_EQ(::mkfifo((here / notFiles[3]).c_str(), 0600), 0);

    EXPECT_EQ(FileLocations::removeUnfinishedWritesIn(here, folder.writtenHere), folder.temporaries.size())
        << folder.what;

    for (const auto& name : folder.temporaries) EXPECT_FALSE(fs::exists(here / name)) << folder.what << ": " << name;
    for (const auto& name : folder.others) EXPECT_TRUE(fs::exists(here / name)) << folder.what << ": " << name;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(here / notFiles[0]))) << folder.what;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(here / notFiles[1]))) << folder.what;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(here / notFiles[2]))) << folder.what;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(here / notFiles[3]))) << folder.what;
    EXPECT_EQ(read(elsewhere / ".etag.Ab12Cd"), "elsewhere") << folder.what;
    fs::remove_all(here);
    fs::remove_all(elsewhere);
  }
}

}  // namespace
}  // namespace kestrova
