#include "platform/foundation/FileLocations.h"
#include "platform/foundation/FileReplacement.h"
#include "platform/foundation/InPlaceFile.h"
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

// A file the program appends to in its home, with the entries an earlier run
// left in it and the one a run adds.
struct AppendedFile {
  const char* name;
  std::function<fs::path(const fs::path& home)> place;
  std::function<std::string(const fs::path& home)> old;
  // Adds the run's entry; false when the write failed.
  std::function<bool(const fs::path& home)> write;
  std::function<std::string(const fs::path& home)> added;
};

constexpr uint64_t kLogLimit = 100;

fs::path logPlace(const fs::path& home) { return home / "Library" / "Logs" / "kestrova.log"; }

const std::vector<AppendedFile>& appendedFiles() {
  static const std::vector<AppendedFile> files = {
      {"the log", logPlace, [](const fs::path&) { return std::string("old one\nold two\n"); },
       [](const fs::path& home) { return LogFile(logPlace(home), kLogLimit).append("new"); },
       [](const fs::path&) { return std::string("new\n"); }},
      {"the backup list", [](const fs::path& home) { return home / ".backup-excluded"; },
       [](const fs::path& home) {
         return (home / "Documents" / "data").string() + "\n" + (home / "Documents" / "tracking").string() + "\n";
       },
       [](const fs::path& home) { return FileLocations::excludeFromBackup(home / "Library"); },
       [](const fs::path& home) { return (home / "Library").string() + "\n"; }},
  };
  return files;
}

void expectOneName(const fs::path& place) {
  struct stat own {};
  ASSERT_EQ(::lstat(place.c_str(), &own), 0);
  EXPECT_TRUE(S_ISREG(own.st_mode));
  EXPECT_EQ(own.st_nlink, 1u);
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
  void TearDown() override {
    InPlaceFile::setTemporaryLettersForTesting({});
    PlatformTest::TearDown();
  }

  fs::path home_;
  fs::path outside_;
};

// Whatever stands at the place of a file the program appends to, a link to
// a file outside the home (symbolic or hard), or to none, nothing outside is
// written, emptied or made: the program's file becomes one of its own. A
// second name (as snapshots of a backup make) keeps the entries it held, and
// the run's entry follows them; nothing is read through a symbolic link.
// With the log, a hard link to a full file and no room to move it aside (a
// folder at ".1"): its emptying takes the program's own file, never the
// outside one.
TEST_F(InPlaceFileTest, NothingOutsideIsWrittenEmptiedOrMadeThroughALink) {
  const std::string fullLog = std::string(kLogLimit - 4, 'o') + "\n";  // "new" takes it past
  const struct {
    const char* name;
    bool logOnly;
    bool keepsOld;  // whether the program's file keeps what the outside one held
    // Puts a link at `place` to `outside`, which holds `old` if anything.
    std::function<void(const fs::path& place, const fs::path& outside, const std::string& old,
                       const std::string& added)>
        link;
  } cases[] = {
      {"a symbolic link to a file outside", false, false,
       [](const fs::path& place, const fs::path& outside, const std::string& old, const std::string&) {
         std::ofstream(outside) << old;
         fs::create_symlink(outside, place);
       }},
      // Read through, it would make the run's entry look made already.
      {"a symbolic link to a file outside naming the run's entry", false, false,
       [](const fs::path& place, const fs::path& outside, const std::string& old, const std::string& added) {
         std::ofstream(outside) << old << added;
         fs::create_symlink(outside, place);
       }},
      {"a symbolic link to nothing", false, false,
       [](const fs::path& place, const fs::path& outside, const std::string&, const std::string&) {
         fs::create_symlink(outside, place);
       }},
      {"a hard link to a file outside", false, true,
       [](const fs::path& place, const fs::path& outside, const std::string& old, const std::string&) {
         std::ofstream(outside) << old;
         fs::create_hard_link(outside, place);
       }},
      {"a hard link to a full file, a folder at .1", true, false,
       [&](const fs::path& place, const fs::path& outside, const std::string&, const std::string&) {
         std::ofstream(outside) << fullLog;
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
      c.link(place, outside, file.old(home_), file.added(home_));
      const bool existed = fs::exists(outside);
      const std::string outsideBytes = existed ? read(outside) : "";

      EXPECT_TRUE(file.write(home_));

      if (existed) {
        EXPECT_EQ(read(outside), outsideBytes) << "written or emptied outside";
      } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << "made outside";
      }
      expectOneName(place);
      EXPECT_EQ(read(place), (c.keepsOld ? file.old(home_) : "") + file.added(home_));
      fs::remove_all(place.string() + ".1");
      fs::remove(place);
      fs::remove(outside);
    }
  }
}

// The fresh file that replaces a link is made only as a file of its own:
// a name put at its temporary's place just before it is made (a hard link
// to a file outside, a symbolic link to nothing) is not written through,
// and another name is taken.
TEST_F(InPlaceFileTest, ANamePutAtTheTemporarysPlaceMeanwhileIsNotWrittenThrough) {
  const struct {
    const char* name;
    std::function<void(const fs::path& at, const fs::path& outside)> put;
  } traps[] = {
      {"a hard link to a file outside",
       [](const fs::path& at, const fs::path& outside) {
         std::ofstream(outside) << "outside\n";
         fs::create_hard_link(outside, at);
       }},
      {"a symbolic link to nothing",
       [](const fs::path& at, const fs::path& outside) { fs::create_symlink(outside, at); }},
  };
  const struct {
    const char* name;
    bool keepsOld;
    std::function<void(const fs::path& place, const fs::path& other)> link;
  } places[] = {
      {"a second name", true, [](const fs::path& place, const fs::path& other) { fs::create_hard_link(other, place); }},
      {"a symbolic link", false, [](const fs::path& place, const fs::path& other) { fs::create_symlink(other, place); }},
  };
  for (const auto& file : appendedFiles()) {
    for (const auto& trap : traps) {
      for (const auto& at : places) {
        SCOPED_TRACE(std::string(file.name) + ", " + at.name + ", " + trap.name);
        const fs::path place = file.place(home_);
        const fs::path other = outside_ / "other";
        const fs::path outside = outside_ / "trap";
        const fs::path trapped = place.parent_path() / ("." + place.filename().string() + ".Trap01");
        std::ofstream(other) << file.old(home_);
        at.link(place, other);
        int names = 0;
        InPlaceFile::setTemporaryLettersForTesting([&] {
          if (names++ > 0) return std::string("Fresh2");
          trap.put(trapped, outside);
          return std::string("Trap01");
        });

        EXPECT_TRUE(file.write(home_));

        EXPECT_EQ(names, 2) << "the name taken first is not the one trapped, or the trap was taken";
        if (fs::exists(outside)) {
          EXPECT_EQ(read(outside), "outside\n") << "written through";
        } else {
          EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << "made outside";
        }
        EXPECT_EQ(read(other), file.old(home_));
        expectOneName(place);
        EXPECT_EQ(read(place), (at.keepsOld ? file.old(home_) : "") + file.added(home_));
        InPlaceFile::setTemporaryLettersForTesting({});
        for (const auto& made : {place, other, outside, trapped}) fs::remove(made);
      }
    }
  }
}

// A second name whose place is taken meanwhile by what no file can replace
// (a folder): nothing is written, the folder stays, and no temporary is left.
TEST_F(InPlaceFileTest, APlaceTakenMeanwhileLeavesNoTemporary) {
  for (const auto& file : appendedFiles()) {
    SCOPED_TRACE(file.name);
    const fs::path place = file.place(home_);
    const fs::path other = outside_ / "other";
    std::ofstream(other) << file.old(home_);
    fs::create_hard_link(other, place);
    InPlaceFile::setTemporaryLettersForTesting([&] {
      fs::remove(place);
      fs::create_directory(place);
      return std::string("Ab12Cd");
    });

    EXPECT_FALSE(file.write(home_));

    EXPECT_TRUE(fs::is_directory(fs::symlink_status(place)));
    EXPECT_EQ(read(other), file.old(home_));
    for (const auto& entry : fs::directory_iterator(place.parent_path())) {
      EXPECT_FALSE(FileReplacement::replacedName(entry.path().filename().string())) << entry.path();
    }
    InPlaceFile::setTemporaryLettersForTesting({});
    fs::remove(place);
    fs::remove(other);
  }
}

// A temporary that a copy cut short left (the process ended during it) goes
// at the next opening.
TEST_F(InPlaceFileTest, ATemporaryACopyCutShortLeftGoesAtTheNextOpening) {
  for (const auto& file : appendedFiles()) {
    SCOPED_TRACE(file.name);
    const fs::path place = file.place(home_);
    const fs::path left = place.parent_path() / ("." + place.filename().string() + ".Ab12Cd");
    std::ofstream(left) << "cut short";

    EXPECT_TRUE(file.write(home_));

    EXPECT_FALSE(fs::exists(fs::symlink_status(left)));
    EXPECT_EQ(read(place), file.added(home_));
    fs::remove(place);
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
