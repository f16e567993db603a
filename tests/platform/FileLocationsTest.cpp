#include "platform/foundation/FileLocations.h"
#include "testkit/PlatformTest.h"

#include <sys/resource.h>
#include <csignal>
#include <sys/stat.h>

namespace kestrova {
namespace {

class FileLocationsTest : public test::PlatformTest {};

std::string readAll(const std::filesystem::path& path) {
  std::string bytes;
  EXPECT_TRUE(FileLocations::readFile(path, bytes));
  return bytes;
}

TEST_F(FileLocationsTest, LayoutFollowsTheRoot) {
  EXPECT_EQ(FileLocations::documents(), root() / "Documents");
  EXPECT_EQ(FileLocations::appGroup(), root() / "AppGroup");
  EXPECT_EQ(FileLocations::temporary(), root() / "tmp");
  EXPECT_TRUE(FileLocations::createFolder(FileLocations::documents() / "data" / "databases"));
  EXPECT_TRUE(std::filesystem::is_directory(root() / "Documents/data/databases"));
}

TEST_F(FileLocationsTest, AtomicWriteReplacesWholeWithTheRequestedMode) {
  const auto file = root() / "list.dat";
  ASSERT_TRUE(FileLocations::writeAtomically(file, "old", 0600));
  ASSERT_TRUE(FileLocations::writeAtomically(file, std::string("new\0bytes", 9), 0600));
  EXPECT_EQ(readAll(file), std::string("new\0bytes", 9));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root()), {}), 1);
}

TEST_F(FileLocationsTest, InterruptedWriteLeavesTheOldFileAndNoTemporary) {
  const auto file = root() / "list.dat";
  ASSERT_TRUE(FileLocations::writeAtomically(file, "old contents"));

  // The file-size limit makes the write fail half-way, as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Error error;
  const bool written = FileLocations::writeAtomically(file, std::string(100'000, 'x'), 0644, &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  EXPECT_NE(error.message.find("Cannot write"), std::string::npos);
  EXPECT_EQ(readAll(file), "old contents");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root()), {}), 1);
}

TEST_F(FileLocationsTest, WriteIntoMissingFolderFails) {
  Error error;
  EXPECT_FALSE(FileLocations::writeAtomically(root() / "nowhere" / "f", "x", 0644, &error));
  EXPECT_NE(error.code, 0);
}

TEST_F(FileLocationsTest, AFolderThatCannotBeMadeIsAFailureNotAnException) {
  Error error;
  EXPECT_FALSE(FileLocations::createFolder(root() / std::string(300, 'n'), &error));
  EXPECT_NE(error.code, 0);
  EXPECT_TRUE(FileLocations::createFolder(root() / "a" / "b"));
}

TEST_F(FileLocationsTest, BackupExclusionIsRemembered) {
  const auto folder = root() / "Documents" / "data";
  ASSERT_TRUE(FileLocations::createFolder(folder));
  EXPECT_FALSE(FileLocations::isExcludedFromBackup(folder));
  EXPECT_TRUE(FileLocations::excludeFromBackup(folder));
  EXPECT_TRUE(FileLocations::excludeFromBackup(folder));
  EXPECT_TRUE(FileLocations::isExcludedFromBackup(folder));
  EXPECT_FALSE(FileLocations::excludeFromBackup(root() / "missing"));
}

TEST_F(FileLocationsTest, PlainComponentCheck) {
  const std::pair<std::string, bool> cases[] = {
      {"Springfield", true}, {"a.b", true},   {"..x", true},     {"", false},
      {".", false},          {"..", false},   {"a/b", false},    {"a\\b", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(FileLocations::isPlainComponent(name), plain) << name;
}

}  // namespace
}  // namespace kestrova
