#include "platform/foundation/LogFile.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UniqueFd.h"
#include "testkit/FinishesWithin.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace kestrova {
namespace {

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-logfile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  std::filesystem::path file() const { return folder_ / "kestrova.log"; }
  static std::filesystem::path previousOf(const std::filesystem::path& log) { return log.string() + ".1"; }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder_;
};

// Past its limit the file moves to ".1" (one old file is kept, replaced at
// each move) and a new one starts: neither ever holds more than the limit.
TEST_F(LogFileTest, AFullFileMovesAsideAndANewOneStarts) {
  LogFile log(file(), 100);
  ASSERT_TRUE(log.isOpen());
  const std::string line(29, 'a');  // 30 bytes with its newline
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(log.append(line));
  EXPECT_EQ(std::filesystem::file_size(file()), 90u);
  EXPECT_FALSE(std::filesystem::exists(log.previousPath()));

  ASSERT_TRUE(log.append("b"));  // 92 bytes: still fits
  ASSERT_TRUE(log.append(line));  // would make 122: moves aside first
  EXPECT_EQ(read(log.previousPath()), line + "\n" + line + "\n" + line + "\nb\n");
  EXPECT_EQ(read(file()), line + "\n");

  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(log.append(line + std::to_string(i % 10)));
  EXPECT_LE(std::filesystem::file_size(file()), 100u);
  EXPECT_LE(std::filesystem::file_size(log.previousPath()), 100u);
  EXPECT_TRUE(read(file()).ends_with(line + "9\n")) << "the newest line is in the new file";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 2) << "one old file only";
}

// A file left over full (by a run before the limit) moves aside at the first
// line, and later runs append to what the last one left.
TEST_F(LogFileTest, AFileLeftOverIsAppendedToUntilFull) {
  ASSERT_TRUE(FileLocations::writeAtomically(file(), "earlier\n"));
  {
    LogFile log(file(), 100);
    ASSERT_TRUE(log.append("later"));
  }
  EXPECT_EQ(read(file()), "earlier\nlater\n");

  ASSERT_TRUE(FileLocations::writeAtomically(file(), std::string(500, 'x')));
  LogFile log(file(), 100);
  ASSERT_TRUE(log.append("fresh"));
  EXPECT_EQ(read(file()), "fresh\n");
  EXPECT_EQ(std::filesystem::file_size(log.previousPath()), 500u);
}

// One line cannot take the bound away: a line longer than the longest kept
// is cut there, not inside a character.
TEST_F(LogFileTest, AnOverlongLineIsCut) {
  LogFile log(file(), LogFile::kDefaultLimit);
  std::string text(LogFile::kMaxLineBytes - 1, 'x');
  text += "\xC3\xA9 and much more";  // a two-byte character across the cut
  ASSERT_TRUE(log.append(text));
  EXPECT_EQ(read(file()), std::string(LogFile::kMaxLineBytes - 1, 'x') + "...\n");
}

// A line that brings the file to its bound of 4 MiB exactly leaves it in
// place; only one that would pass the bound moves it aside.
TEST_F(LogFileTest, ALineThatFillsTheFileToItsBoundLeavesItInPlace) {
  constexpr size_t kBound = 4 * 1024 * 1024;
  ASSERT_TRUE(FileLocations::writeAtomically(file(), std::string(kBound - 6, 'x')));
  LogFile log(file());
  ASSERT_TRUE(log.append("12345"));
  EXPECT_EQ(std::filesystem::file_size(file()), kBound);
  EXPECT_FALSE(std::filesystem::exists(log.previousPath()));
  ASSERT_TRUE(log.append("6"));
  EXPECT_EQ(std::filesystem::file_size(log.previousPath()), kBound);
  EXPECT_EQ(read(file()), "6\n");
}

// Where the log goes is a FIFO, with a reader or without: the file is not
// opened, without waiting for a reader or writing to one, and takes no
// lines; what is there stays.
TEST_F(LogFileTest, WhatIsNoRegularFileIsNotOpenedNorWaitedFor) {
  const struct {
    const char* name;
    bool read;  // whether a reader holds the FIFO open
  } cases[] = {{"a FIFO", false}, {"a FIFO being read", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    const UniqueFd reader(c.read ? ::open(file().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1);
    ASSERT_EQ(reader.get() >= 0, c.read);
    // Owned by the work: a log that waits in its opening is left waiting.
    auto taken = std::make_shared<std::atomic<int>>(-1);
    const auto path = file();
    ASSERT_TRUE(finishesWithin([taken, path] {
      LogFile log(path, 100);
      *taken = log.isOpen() || log.append("line") ? 1 : 0;
    })) << "it waits for a reader";
    EXPECT_EQ(taken->load(), 0);
    if (c.read) {
      char byte = 0;
      EXPECT_EQ(::read(reader.get(), &byte, 1), 0) << "a line went to the reader";
    }
    EXPECT_TRUE(std::filesystem::is_fifo(file()));
    std::filesystem::remove(file());
  }
}

// A link where the log goes (to a file elsewhere, to nothing, to a FIFO) is
// not followed: what it points to is left as it was, or never made, and the
// log goes to a fresh file of its own in the link's place.
TEST_F(LogFileTest, ALinkWhereTheLogGoesIsReplacedByAFileOfItsOwn) {
  const auto elsewhere = folder_ / "elsewhere";
  const struct {
    const char* name;
    std::function<void()> target;     // makes what the link points to, if anything
    std::function<bool()> untouched;  // whether it is as it was (or still missing)
  } cases[] = {
      {"a file elsewhere", [&] { ASSERT_TRUE(FileLocations::writeAtomically(elsewhere, "kept\n")); },
       [&] { return read(elsewhere) == "kept\n"; }},
      {"nothing", [] {}, [&] { return !std::filesystem::exists(std::filesystem::symlink_status(elsewhere)); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(elsewhere.c_str(), 0600), 0); },
       [&] { return std::filesystem::is_fifo(elsewhere); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.target();
    std::filesystem::create_symlink(elsewhere, file());
    auto taken = std::make_shared<std::atomic<bool>>(false);
    const auto path = file();
    ASSERT_TRUE(finishesWithin([taken, path] {
      LogFile log(path, 100);
      *taken = log.append("line");
    })) << "it waits for a reader";
    EXPECT_TRUE(taken->load());
    EXPECT_TRUE(c.untouched());
    // Read only once it is a file: reading through a link to a FIFO would wait for a writer.
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file())));
    EXPECT_EQ(read(file()), "line\n");
    std::filesystem::remove(file());
    std::filesystem::remove(elsewhere);
  }
}

// A log with a second name (a backup's snapshot of it) keeps its lines in a
// file of one name, copied whole however long it is; at its bound it moves
// aside with them. The other name keeps its bytes.
TEST_F(LogFileTest, ALogWithASecondNameKeepsItsLines) {
  std::string long_;
  for (int i = 0; long_.size() < 200 * 1024; ++i) long_ += std::to_string(i) + "\n";
  const struct {
    const char* name;
    uint64_t limit;
    std::string old;
    bool movesAside;
  } cases[] = {
      {"with room", 100, "old one\nold two\n", false},
      {"at its bound", 100, std::string(97, 'o') + "\n", true},
      {"longer than a copy takes at once", LogFile::kDefaultLimit, long_, false},
  };
  const auto snapshot = folder_ / "snapshot.log";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(FileLocations::writeAtomically(snapshot, c.old));
    std::filesystem::create_hard_link(snapshot, file());
    {
      LogFile log(file(), c.limit);
      ASSERT_TRUE(log.append("new"));
    }
    EXPECT_EQ(read(snapshot), c.old);
    EXPECT_EQ(std::filesystem::hard_link_count(file()), 1u);
    if (c.movesAside) {
      EXPECT_EQ(read(file()), "new\n");
      EXPECT_EQ(read(previousOf(file())), c.old);
      EXPECT_EQ(std::filesystem::hard_link_count(previousOf(file())), 1u);
    } else {
      EXPECT_EQ(read(file()), c.old + "new\n");
      EXPECT_FALSE(std::filesystem::exists(previousOf(file())));
    }
    for (const auto& made : {snapshot, file(), previousOf(file())}) std::filesystem::remove(made);
  }
}

// A folder of logs that is a link is the person's own choice: the log goes
// where it points.
TEST_F(LogFileTest, AFolderThatIsALinkIsFollowed) {
  const auto folder = folder_ / "kept-logs";
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory_symlink(folder, folder_ / "Logs");
  LogFile log(folder_ / "Logs" / "kestrova.log", 100);
  ASSERT_TRUE(log.append("line"));
  EXPECT_EQ(read(folder / "kestrova.log"), "line\n");
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "Logs"));
}

// The file moved aside replaces what is at "<name>.1", a link or a FIFO
// too, without writing through it (nor waiting for a FIFO's reader).
TEST_F(LogFileTest, TheFileMovedAsideReplacesALinkOrAFifoThere) {
  const auto elsewhere = folder_ / "elsewhere";
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link");
    ASSERT_TRUE(FileLocations::writeAtomically(elsewhere, "kept\n"));
    const auto previous = std::filesystem::path(file().string() + ".1");
    if (fifo) {
      ASSERT_EQ(::mkfifo(previous.c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink(elsewhere, previous);
    }
    const auto path = file();
    ASSERT_TRUE(finishesWithin([path] {
      LogFile log(path, 100);
      for (int i = 0; i < 4; ++i) log.append(std::string(29, 'a'));  // the fourth moves the file aside
    })) << "it waits for a reader";
    EXPECT_EQ(read(elsewhere), "kept\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(previous)));
    EXPECT_EQ(std::filesystem::file_size(previous), 90u);
    EXPECT_EQ(std::filesystem::file_size(file()), 30u);
    std::filesystem::remove(previous);
    std::filesystem::remove(file());
  }
}

// A file that cannot move aside (a folder stands at "<name>.1") starts
// again empty once it is full, and then keeps its lines until it is full
// again; what is in the folder stays.
TEST_F(LogFileTest, AFileThatCannotMoveAsideIsEmptiedOnceWhenFull) {
  const auto previous = folder_ / "kestrova.log.1";
  std::filesystem::create_directory(previous);
  ASSERT_TRUE(FileLocations::writeAtomically(previous / "kept", "kept\n"));
  LogFile log(file(), 100);
  const std::string line(29, 'a');  // 30 bytes with its newline
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(log.append(line));
  ASSERT_TRUE(log.append("1"));  // 92 bytes: still fits
  ASSERT_TRUE(log.append("2" + line.substr(1)));  // would make 122: emptied first
  ASSERT_TRUE(log.append("3" + line.substr(1)));
  ASSERT_TRUE(log.append("4" + line.substr(1)));
  EXPECT_EQ(read(file()), "2" + line.substr(1) + "\n3" + line.substr(1) + "\n4" + line.substr(1) + "\n");
  ASSERT_TRUE(log.append("5"));  // 92 bytes
  ASSERT_TRUE(log.append("6"));  // 94
  EXPECT_EQ(std::filesystem::file_size(file()), 94u);
  ASSERT_TRUE(log.append(line));  // would make 124: emptied again
  EXPECT_EQ(read(file()), line + "\n");
  EXPECT_EQ(read(previous / "kept"), "kept\n");
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedTakesNoLines) {
  LogFile log(folder_ / "missing" / "kestrova.log", 100);
  EXPECT_FALSE(log.isOpen());
  EXPECT_FALSE(log.append("lost"));
}

}  // namespace
}  // namespace kestrova
