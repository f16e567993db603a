#include "platform/foundation/FileLocations.h"
#include "platform/foundation/LogFile.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file the program appends to in its home, with the lines a run writes there.
struct AppendedFile {
  const char* name;
  std::function<fs::path(const fs::path& home)> place;
  // Writes the run's lines; false when a write failed.
  std::function<bool(const fs::path& home)> write;
  // What the program's file holds after them.
  std::function<std::string(const fs::path& home)> lines;
};

constexpr uint64_t kLogLimit = 100;

const std::vector<AppendedFile>& appendedFiles() {
  static const std::vector<AppendedFile> files = {
      {"the log", [](const fs::path& home) { return home / "Library" / "Logs" / "kestrova.log"; },
       [](const fs::path& home) {
         LogFile log(home / "Library" / "Logs" / "kestrova.log", kLogLimit);
         return log.append("first") && log.append("second");
       },
       [](const fs::path&) { return std::string("first\nsecond\n"); }},
      {"the backup list", [](const fs::path& home) { return home / ".backup-excluded"; },
       [](const fs::path& home) {
         return FileLocations::excludeFromBackup(home / "Documents") &&
                FileLocations::excludeFromBackup(home / "Library");
       },
       [](const fs::path& home) { return (home / "Documents").string() + "\n" + (home / "Library").string() + "\n"; }},
  };
  return files;
}

class InPlaceFileTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    home_ = root() / "home";
    outside_ = root() / "outside";
    for (const auto& folder : {home_ / "Documents", home_ / "Library" / "Logs", outside_}) {
      fs::create_directories(folder);
    }
    FileLocations::setRoot(home_);
  }

  fs::path home_;
  fs::path outside_;
};

// Whatever stands at the place of a file the program appends to, a link to
// a file outside the home (symbolic or hard), or to none, is replaced by a
// file of the program's own: what is outside keeps every byte, or is never
// made, and the program's file holds the run's lines. With the log, a hard
// link to a full file, and no room to move it aside (a folder at ".1"): its
// emptying takes the program's own file, never the outside one.
TEST_F(InPlaceFileTest, NothingOutsideIsWrittenEmptiedOrMadeThroughALink) {
  const std::string outsideBytes = std::string(kLogLimit - 5, 'o') + "\n";
  const struct {
    const char* name;
    bool logOnly;
    // Puts a link at `place` to `outside`.
    std::function<void(const fs::path& place, const fs::path& outside)> link;
  } cases[] = {
      {"a symbolic link to a file outside", false,
       [&](const fs::path& place, const fs::path& outside) {
         std::ofstream(outside) << outsideBytes;
         fs::create_symlink(outside, place);
       }},
      {"a symbolic link to nothing", false,
       [](const fs::path& place, const fs::path& outside) { fs::create_symlink(outside, place); }},
      {"a hard link to a file outside", false,
       [&](const fs::path& place, const fs::path& outside) {
         std::ofstream(outside) << outsideBytes;
         fs::create_hard_link(outside, place);
       }},
      {"a hard link to a full file, a folder at .1", true,
       [&](const fs::path& place, const fs::path& outside) {
         std::ofstream(outside) << outsideBytes;
         fs::create_hard_link(outside, place);
         fs::create_directory(place.string() + ".1");
       }},
  };
  for (const auto& file : appendedFiles()) {
    for (const auto& c : cases) {
      if (c.logOnly && std::string(file.name) != "the log") continue;
      SCOPED_TRACE(std::string(file.name) + ", " + c.name);
      const fs::path place = file.place(home_);
      const fs::path outside = outside_ / "target";
      c.link(place, outside);
      const bool existed = fs::exists(outside);

      EXPECT_TRUE(file.write(home_));

      if (existed) {
        EXPECT_EQ(read(outside), outsideBytes) << "written or emptied outside";
      } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << "made outside";
      }
      struct stat own {};
      ASSERT_EQ(::lstat(place.c_str(), &own), 0);
      EXPECT_TRUE(S_ISREG(own.st_mode));
      EXPECT_EQ(own.st_nlink, 1u);
      EXPECT_EQ(read(place), file.lines(home_));
      fs::remove_all(place.string() + ".1");
      fs::remove(place);
      fs::remove(outside);
    }
  }
}

// The log opened as the program's own file may gain a second name while it
// is open: the emptying that a full log cannot move aside takes a fresh
// file of its own, never the file now named outside, which keeps its lines.
TEST_F(InPlaceFileTest, AFullLogThatGainedASecondNameIsNotEmptiedThroughIt) {
  const fs::path place = home_ / "Library" / "Logs" / "kestrova.log";
  const fs::path outside = outside_ / "target";
  fs::create_directory(place.string() + ".1");
  LogFile log(place, kLogLimit);
  const std::string line(29, 'a');  // 30 bytes with its newline
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(log.append(line));
  fs::create_hard_link(place, outside);

  ASSERT_TRUE(log.append(line));  // would make 120: the log starts again

  EXPECT_EQ(read(outside), line + "\n" + line + "\n" + line + "\n");
  EXPECT_EQ(read(place), line + "\n");
  EXPECT_EQ(fs::hard_link_count(place), 1u);
}

}  // namespace
}  // namespace kestrova
