/*
 * Checks FileLocations under a test root: the folder layout, whole replacement by writeAtomically
 * with the given mode, and no temporary left behind even when a write fails.
 * removeUnfinishedWrites takes only a file's own temporaries. createFolder, excludeFromBackup and
 * readFile report failures through Error instead of throwing. readFile reads regular files no
 * larger than a cap, and isPlainComponent accepts one name.
 */
#include "platform/foundation/FileLocations.h"
#include "testkit/PlatformTest.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrova {
namespace {

class FileLocationsTest : public test::PlatformTest {};

// Uses EXPECT_TRUE because ASSERT cannot return a value; on failure it returns whatever bytes
// holds, here empty.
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
  // The length 9 keeps the bytes after the NUL, so the write is checked to be binary-exact.
  ASSERT_TRUE(FileLocations::writeAtomically(file, std::string("new\0bytes", 9), 0600));
  EXPECT_EQ(readAll(file), std::string("new\0bytes", 9));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // One entry in the root means the temporary was renamed onto the file, not left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root()), {}), 1);
}

TEST_F(FileLocationsTest, InterruptedWriteLeavesTheOldFileAndNoTemporary) {
  const auto file = root() / "list.dat";
  ASSERT_TRUE(FileLocations::writeAtomically(file, "old contents"));

  // The file-size limit makes the write fail half-way, as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ would end the process on passing the limit; ignoring it makes the write fail with an
  // error instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // 4096 bytes lies well below the 100 000 written, so the write stops part way.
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

// The clearing for one file takes that file's temporaries only, not those
// of a file whose name merely begins or ends like it: a location's "data"
// keeps ".database.Ab12Cd" beside it.
TEST_F(FileLocationsTest, TheClearingOfAFileTakesOnlyItsOwnTemporaries) {
  namespace fs = std::filesystem;
  const fs::path folder = root() / "Documents/data/databases/Springfield";
  ASSERT_TRUE(FileLocations::createFolder(folder));
  const struct {
    const char* name;
    bool taken;
  } cases[] = {
      {".data.Ab12Cd", true},      {".data.000000", true},     {".database.Ab12Cd", false},
      {".dat.Ab12Cd", false},      {".metadata.Ab12Cd", false}, {".data.bak.Ab12Cd", false},
      {".Data.Ab12Cd", false},     {"data", false},             {".prefs.Ab12Cd", false},
  };
  // Counts the taken cases, 2 here, which the clearing must return exactly.
  size_t expected = 0;
  for (const auto& c : cases) {
    std::ofstream(folder / c.name) << c.name;
    expected += c.taken ? 1 : 0;
  }
  // Only a dot, the exact name "data", a dot and six characters count; a different case, prefix or
  // suffix keeps a file.
  EXPECT_EQ(FileLocations::removeUnfinishedWrites(folder / "data"), expected);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(folder / c.name), !c.taken) << c.name;
}

TEST_F(FileLocationsTest, WriteIntoMissingFolderFails) {
  Error error;
  EXPECT_FALSE(FileLocations::writeAtomically(root() / "nowhere" / "f", "x", 0644, &error));
  EXPECT_NE(error.code, 0);
}

TEST_F(FileLocationsTest, AFolderThatCannotBeMadeIsAFailureNotAnException) {
  Error error;
  // 300 characters exceed the usual limit of 255 bytes for one name, so creation fails.
  EXPECT_FALSE(FileLocations::createFolder(root() / std::string(300, 'n'), &error));
  EXPECT_NE(error.code, 0);
  EXPECT_TRUE(FileLocations::createFolder(root() / "a" / "b"));
}

TEST_F(FileLocationsTest, BackupExclusionIsRemembered) {
  const auto folder = root() / "Documents" / "data";
  ASSERT_TRUE(FileLocations::createFolder(folder));
  EXPECT_FALSE(FileLocations::isExcludedFromBackup(folder));
  EXPECT_TRUE(FileLocations::excludeFromBackup(folder));
  // Excluding twice succeeds both times.
  EXPECT_TRUE(FileLocations::excludeFromBackup(folder));
  EXPECT_TRUE(FileLocations::isExcludedFromBackup(folder));
  EXPECT_FALSE(FileLocations::excludeFromBackup(root() / "missing"));
}

// A home where folders cannot be made is an error, never an exception.
TEST_F(FileLocationsTest, FoldersThatCannotBeMadeAreErrors) {
  namespace fs = std::filesystem;
  // The link points at itself, so any path through it fails with a loop error.
  fs::create_symlink(root() / "loop", root() / "loop");  // resolving it never ends
  std::ofstream(root() / "file") << "x";
  fs::create_directories(root() / "locked");
  // A root user passes every permission, so the locked-folder case is skipped for it.
  const bool privileged = ::geteuid() == 0;  // a privileged user passes every permission
  if (!privileged) fs::permissions(root() / "locked", fs::perms::none);
  struct Case {
    const char* what;
    fs::path folder;
    bool onlyUnprivileged = false;
  };
  const Case cases[] = {
      {"a symbolic-link loop", root() / "loop" / "data"},
      {"the loop itself", root() / "loop"},
      {"a name too long", root() / std::string(300, 'a') / "data"},
      {"a file in the way", root() / "file" / "data"},
      {"a folder without permission", root() / "locked" / "inner" / "data", true},
  };
  for (const Case& c : cases) {
    if (privileged && c.onlyUnprivileged) continue;
    Error error;
    bool made = true;
    // made starts true, so a thrown exception that skips the assignment also fails the check
    // below.
    EXPECT_NO_THROW(made = FileLocations::createFolder(c.folder, &error)) << c.what;
    EXPECT_FALSE(made) << c.what;
    EXPECT_NE(error.code, 0) << c.what;
    EXPECT_NE(error.message.find("Cannot create folder"), std::string::npos) << c.what;
    EXPECT_NO_THROW(EXPECT_FALSE(FileLocations::excludeFromBackup(c.folder))) << c.what;
  }
  // Restores access so the fixture can remove the locked folder.
  if (!privileged) fs::permissions(root() / "locked", fs::perms::owner_all);
}

// Only regular files are read, up to the size asked for; a device or a FIFO
// is refused at once instead of filling memory or waiting for a writer.
TEST_F(FileLocationsTest, ReadsOnlyRegularFilesUpToTheCap) {
  const auto fifo = root() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto sparse = root() / "sparse";
  std::ofstream(sparse).close();
  // The sparse file's size alone exceeds the cap, so it must be refused without being read.
  std::filesystem::resize_file(sparse, uint64_t{1} << 32);  // 4 GiB of nothing on disk
  const auto small = root() / "small";
  std::ofstream(small) << "0123456789";
  struct Case {
    const char* what;
    std::filesystem::path file;
    uint64_t cap;
    bool read;
  };
  // The cap is inclusive: the ten-byte file is read at cap 10 and refused at cap 9.
  const Case cases[] = {
      {"a device without end", "/dev/zero", 1 << 20, false},
      {"a FIFO without writer", fifo, 1 << 20, false},
      {"a folder", root(), 1 << 20, false},
      {"a sparse file above the cap", sparse, 1 << 20, false},
      {"a missing file", root() / "missing", 1 << 20, false},
      {"a file one byte above the cap", small, 9, false},
      {"a file of the cap", small, 10, true},
  };
  for (const Case& c : cases) {
    // bytes starts as "untouched" to show a failed read leaves the output as it was.
    std::string bytes = "untouched";
    Error error;
    EXPECT_EQ(FileLocations::readFile(c.file, bytes, &error, c.cap), c.read) << c.what;
    EXPECT_EQ(bytes, c.read ? "0123456789" : "untouched") << c.what;
    EXPECT_EQ(error.code != 0, !c.read) << c.what;
  }
}

TEST_F(FileLocationsTest, PlainComponentCheck) {
  // Only "." and ".." themselves are refused, so "..x" is plain; a backslash and a NUL make a name
  // not plain.
  const std::pair<std::string, bool> cases[] = {
      {"Springfield", true}, {"a.b", true},   {"..x", true},     {"", false},
      {".", false},          {"..", false},   {"a/b", false},    {"a\\b", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(FileLocations::isPlainComponent(name), plain) << name;
}

}  // namespace
}  // namespace kestrova
