/*
 * Checks the installer that moves each downloaded location folder from the install folder into the
 * databases folder. It goes through a staging folder and sets any installed copy aside in a
 * replaced folder under installing. It also puts back copies an interrupted run left set aside,
 * and saves the list order as a property list. FailingInstaller makes chosen renames fail, keyed
 * by the parent folder names of source and target, so that each step of a move can fail in turn.
 * The counts returned are the number of locations moved.
 */
#include "engine/DatabaseInstaller.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/PlatformTest.h"

#include <nlohmann/json.hpp>

#include <set>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// An installer whose renames fail for the chosen (from, to) folder names.
class FailingInstaller : public DatabaseInstaller {
 public:
  using DatabaseInstaller::DatabaseInstaller;
  // A rename fails when this set holds the pair (parent folder name of from, parent folder name of
  // to). Any other rename goes to the base class.
  std::set<std::pair<std::string, std::string>> failing;  // (parent folder of from, parent folder of to)

 protected:
  bool renameItem(const fs::path& from, const fs::path& to) const override {
    const auto key = std::make_pair(from.parent_path().filename().string(), to.parent_path().filename().string());
    if (failing.count(key)) return false;
    return DatabaseInstaller::renameItem(from, to);
  }
};

class DatabaseInstallerTest : public test::PlatformTest {
 protected:
  fs::path install() const { return root() / "data/install"; }
  fs::path databases() const { return root() / "data/databases"; }
  // Each call builds a fresh installer over the same three roots, so no state from an earlier
  // installer carries over.
  FailingInstaller installer() const { return FailingInstaller(install(), databases(), root() / "data/installing"); }

  static void writeFile(const fs::path& file, const std::string& text) {
    test::LocationFileWriter::writeRaw(file, text);
  }
  static std::string readFile(const fs::path& file) {
    std::string text;
    // "<missing>" stands for an absent file, so it never equals a stored version.
    return FileLocations::readFile(file, text) ? text : "<missing>";
  }
  // A downloaded location: a folder of files named by the database name.
  void download(const std::string& name, const std::string& version) const {
    writeFile(install() / name / "0100.dat", version);
  }
  // An installed location with its data and prefs folders.
  void installed(const std::string& name, const std::string& version) const {
    // The extra data file and the prefs folder let the reinstall test show that the whole location
    // folder is replaced, not merged.
    writeFile(databases() / name / "data/0100.dat", version);
    writeFile(databases() / name / "data/old-only.dat", "old");
    writeFile(databases() / name / "prefs/settings", "prefs");
  }
  std::string installedVersion(const std::string& name) const {
    return readFile(databases() / name / "data/0100.dat");
  }
};

TEST_F(DatabaseInstallerTest, MovesEveryDownloadIntoPlace) {
  download("alpha", "a1");
  download("bravo", "b1");
  EXPECT_EQ(installer().moveDownloadedLocations(), 2);
  EXPECT_EQ(installedVersion("alpha"), "a1");
  EXPECT_EQ(installedVersion("bravo"), "b1");
  EXPECT_TRUE(fs::is_empty(install()));
  // After a clean run, both the install folder and the staging folder are left empty.
  EXPECT_TRUE(fs::is_empty(root() / "data/installing/staging"));
}

TEST_F(DatabaseInstallerTest, ReinstallReplacesTheWholeLocationFolder) {
  installed("alpha", "a1");
  download("alpha", "a2");
  EXPECT_EQ(installer().moveDownloadedLocations(), 1);
  EXPECT_EQ(installedVersion("alpha"), "a2");
  EXPECT_FALSE(fs::exists(databases() / "alpha/data/old-only.dat"));
  EXPECT_FALSE(fs::exists(databases() / "alpha/prefs"));
  // The copy that was set aside is deleted once the new copy is in place.
  EXPECT_TRUE(fs::is_empty(root() / "data/installing/replaced"));
}

TEST_F(DatabaseInstallerTest, FailedMoveKeepsTheInstalledCopyAndTheDownload) {
  struct Case {
    const char* step;
    std::pair<std::string, std::string> failing;
  };
  const std::vector<Case> cases = {
      {"staging the download", {"install", "alpha"}},
      {"setting the installed copy aside", {"databases", "replaced"}},
      {"renaming the new copy into place", {"staging", "databases"}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty data tree so a failed earlier case cannot leave state behind.
    fs::remove_all(root() / "data");
    installed("alpha", "a1");
    download("alpha", "a2");
    FailingInstaller failing = installer();
    failing.failing = {c.failing};
    // Whichever step fails, nothing counts as moved, the installed copy and its prefs stay as they
    // were, and the download stays in install.
    EXPECT_EQ(failing.moveDownloadedLocations(), 0) << c.step;
    EXPECT_EQ(installedVersion("alpha"), "a1") << c.step;
    EXPECT_EQ(readFile(databases() / "alpha/prefs/settings"), "prefs") << c.step;
    EXPECT_EQ(readFile(install() / "alpha/0100.dat"), "a2") << c.step;
    // The next attempt succeeds.
    EXPECT_EQ(installer().moveDownloadedLocations(), 1) << c.step;
    EXPECT_EQ(installedVersion("alpha"), "a2") << c.step;
  }
}

TEST_F(DatabaseInstallerTest, FailedMoveOfOneDownloadDoesNotStopTheOthers) {
  download("alpha", "a1");
  download("bravo", "b1");
  // Renaming alpha's staged folder into place fails; bravo's succeeds.
  struct OneName : FailingInstaller {
    using FailingInstaller::FailingInstaller;
    bool renameItem(const fs::path& from, const fs::path& to) const override {
      // Only the final rename of alpha into databases fails. bravo's renames all go through.
      if (from.filename() == "alpha" && to.parent_path().filename() == "databases") return false;
      return FailingInstaller::renameItem(from, to);
    }
  };
  const OneName oneName(install(), databases(), root() / "data/installing");
  EXPECT_EQ(oneName.moveDownloadedLocations(), 1);
  EXPECT_EQ(installedVersion("bravo"), "b1");
  // alpha's installed folder is absent and its download is back in install, so the failed location
  // is left for a retry.
  EXPECT_FALSE(fs::exists(databases() / "alpha"));
  EXPECT_EQ(readFile(install() / "alpha/0100.dat"), "a1");
}

TEST_F(DatabaseInstallerTest, SkipsEntriesThatAreNotPlainFolders) {
  download("good", "g1");
  writeFile(install() / "plain-file", "x");
  // A plain file, a name containing a backslash and a symlink to a folder are all skipped. Only
  // "good" is moved.
  download("evil\\name", "e1");
  fs::create_directory_symlink(root(), install() / "link");
  EXPECT_EQ(installer().moveDownloadedLocations(), 1);
  EXPECT_EQ(installedVersion("good"), "g1");
  for (const char* name : {"plain-file", "evil\\name", "link"}) {
    // symlink_status tests the link itself, not the folder it points to.
    EXPECT_FALSE(fs::exists(fs::symlink_status(databases() / name))) << name;
    EXPECT_TRUE(fs::exists(fs::symlink_status(install() / name))) << name;
  }
}

TEST_F(DatabaseInstallerTest, MissingInstallFolderMovesNothing) {
  EXPECT_EQ(installer().moveDownloadedLocations(), 0);
}

TEST_F(DatabaseInstallerTest, LocationSetAsideByAnInterruptedInstallIsPutBack) {
  // alpha has no installed copy, so its set-aside copy is put back. bravo already has b2
  // installed, so its stale set-aside copy is dropped. No download exists, so the count is 0.
  writeFile(root() / "data/installing/replaced/alpha/data/0100.dat", "a1");
  writeFile(root() / "data/installing/replaced/bravo/data/0100.dat", "stale");
  installed("bravo", "b2");
  EXPECT_EQ(installer().moveDownloadedLocations(), 0);
  EXPECT_EQ(installedVersion("alpha"), "a1");
  EXPECT_EQ(installedVersion("bravo"), "b2");
  EXPECT_TRUE(fs::is_empty(root() / "data/installing/replaced"));
}

TEST_F(DatabaseInstallerTest, SavesTheOrderAsAPropertyList) {
  const fs::path file = root() / "data/prefs/DBControllerDbList.dat";
  ASSERT_TRUE(DatabaseInstaller::saveListOrder(file, Names{"bravo", "alpha"}));
  EXPECT_EQ(PropertyList::parse(readFile(file)), (nlohmann::json{"bravo", "alpha"}));
  // An empty list is still saved, as an empty array.
  ASSERT_TRUE(DatabaseInstaller::saveListOrder(file, Names{}));
  EXPECT_EQ(PropertyList::parse(readFile(file)), nlohmann::json::array());
}

TEST_F(DatabaseInstallerTest, FailedOrderWriteReportsTheReason) {
  const fs::path file = root() / "data/prefs/DBControllerDbList.dat";
  // Writing a file below the target path turns the target into a folder, so the save must fail and
  // give a message.
  writeFile(file / "occupied", "x");  // a folder where the file belongs
  Error error;
  EXPECT_FALSE(DatabaseInstaller::saveListOrder(file, Names{"alpha"}, &error));
  EXPECT_FALSE(error.message.empty());
}

}  // namespace
}  // namespace kestrova
