/*
 * Checks that LocalPackageInstall::run refuses a package missing a file the location needs. In
 * that case it installs no file, leaves the install folder empty and adds no registry entry, and
 * the result's text names the missing file. It also checks that a whole package installs, appears
 * in a fresh registry, and leaves the temp folder empty. Any leftover from an earlier download is
 * cleared along with it. packageWithout rebuilds "alpha" and its package on each call, so the
 * cases do not see each other's files.
 */
#include "install/LocalPackageInstall.h"

#include "InstallTest.h"

#include <fstream>
#include <string>
#include <utility>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

class LocalPackageInstallTest : public test::InstallTest {
 protected:
  // The package of a generated "alpha" without the file `missing` (none: whole).
  fs::path packageWithout(const std::string& missing) const {
    const fs::path built = root() / "built" / "alpha";
    // Clears the previous build first; otherwise a file removed for one case would be missing from
    // every later build and package.
    fs::remove_all(built);
    location("alpha").build(built);
    // An empty name removes nothing, giving the whole package.
    if (!missing.empty()) fs::remove(built / missing);
    const fs::path package = root() / "alpha.pkg";
    test::DatabasePackageWriter("alpha").filesOf(built).write(package);
    return package;
  }
  static bool holdsAnything(const fs::path& folder) {
    std::error_code error;
    // The error_code overloads make a missing folder count as holding nothing instead of throwing.
    return fs::exists(folder, error) && !fs::is_empty(folder, error);
  }
};

TEST_F(LocalPackageInstallTest, AnIncompletePackageLeavesNothingInstalled) {
  const std::pair<std::string, std::string> cases[] = {{"0100.dat", "its header file 0100.dat is missing"},
                                                      {"0201.dat", "its record group file 0201.dat is missing"}};
  // Each case rebuilds the package and checks the exact refusal text as well as the three places
  // an install could have written.
  for (const auto& [missing, problem] : cases) {
    const auto result = LocalPackageInstall::run(packageWithout(missing), "alpha");
    EXPECT_FALSE(result.installed) << missing;
    EXPECT_EQ(result.text, "The downloaded alpha database is incomplete and was not installed: " + problem);
    EXPECT_FALSE(fs::exists(ContactsDBController::getFilePath("alpha"))) << missing;
    EXPECT_FALSE(holdsAnything(ContactsDBController::getInstallDirectoryPath())) << missing;
    EXPECT_TRUE(fresh()->dbList().empty()) << missing;
  }

  // What an interrupted download left in the temp folder: no run holds it.
  const fs::path leftover = ContactsDBController::getTempDirectoryPath() / "download-Xq81zT";
  fs::create_directories(leftover / "alpha");
  std::ofstream(leftover / "alpha.pkg") << std::string(4096, 'p');

  const auto whole = LocalPackageInstall::run(packageWithout(""), "alpha");
  EXPECT_TRUE(whole.installed) << whole.text;
  EXPECT_EQ(whole.text, "alpha");
  EXPECT_EQ(fresh()->dbList(), std::vector<std::string>{"alpha"});
  EXPECT_FALSE(holdsAnything(ContactsDBController::getTempDirectoryPath())) << "the scratch folder and the leftover go";
}

}  // namespace
}  // namespace kestrova
