#include "platform/foundation/LogFile.h"

#include "platform/foundation/FileLocations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

TEST_F(LogFileTest, AFileThatCannotBeOpenedTakesNoLines) {
  LogFile log(folder_ / "missing" / "kestrova.log", 100);
  EXPECT_FALSE(log.isOpen());
  EXPECT_FALSE(log.append("lost"));
}

}  // namespace
}  // namespace kestrova
