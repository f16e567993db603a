/*
 * Tests DownloadDatabaseInfo: how it reads a list entry with numbers given as JSON numbers or as
 * text, and how it learns the installed version. That version comes from an installed location's
 * header, from an older-layout folder, or not at all. The tests also cover the needsDownload rule
 * and the two comparators used to sort lists. read() parses a dictionary, expects readDictionary
 * to return 0, and hands back the result. entry() fills only the fields the comparators read.
 * Installed state depends on what InstallTest has put on disk before the read.
 */
#include "install/DownloadDatabaseInfo.h"

#include "InstallTest.h"
#include "platform/foundation/Device.h"

#include <algorithm>
#include <fstream>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using test::DownloadServiceRoutes;

class DownloadDatabaseInfoTest : public test::InstallTest {
 protected:
  // readDictionary returning 0 counts as success, even for an empty object.
  static DownloadDatabaseInfo read(const json& entry) {
    DownloadDatabaseInfo info;
    EXPECT_EQ(info.readDictionary(entry), 0);
    return info;
  }
  // The display name also serves as the name, so the expected orders below can be read off the
  // display names.
  static DownloadDatabaseInfo entry(const std::string& displayName, int32_t installedCode, float minVersion) {
    DownloadDatabaseInfo info;
    info.name = displayName;
    info.displayName = displayName;
    info.installedVersionCode = installedCode;
    info.minVersion = minVersion;
    return info;
  }
};

TEST_F(DownloadDatabaseInfoTest, ReadsEveryKeyOfAListEntry) {
  // The same entry is parsed twice, once with numeric fields as numbers and once as strings, and
  // both readings must agree.
  for (const bool numbersAsText : {false, true}) {
    json dictionary = DownloadServiceRoutes::entry("alpha", "Alpha Town", 12, 2023, numbersAsText);
    dictionary["LINK"] = "https://example.test/alpha.pkg";
    const DownloadDatabaseInfo info = read(dictionary);
    EXPECT_EQ(info.name, "alpha");
    EXPECT_EQ(info.displayName, "Alpha Town");
    EXPECT_EQ(info.versionCode, 12);
    EXPECT_EQ(info.versionYear, 2023);
    EXPECT_EQ(info.recordID, "rec-alpha");
    EXPECT_EQ(info.link, "https://example.test/alpha.pkg");
    EXPECT_EQ(info.fileName, "alpha.pkg");
    EXPECT_EQ(info.info, "The directory of Alpha Town.");
    EXPECT_EQ(info.minVersion, 1.0f);
    EXPECT_EQ(info.maxVersion, 99.0f);
    EXPECT_EQ(info.osMinVersion, 8.0f);
    // Nothing is installed in this test, so both installed fields stay at -1.
    EXPECT_EQ(info.installedVersionCode, -1);
    EXPECT_EQ(info.installedVersionYear, -1);
  }
  // An empty dictionary still reads without error and leaves strings empty and numbers at zero.
  const DownloadDatabaseInfo empty = read(json::object());
  EXPECT_EQ(empty.name, "");
  EXPECT_EQ(empty.versionCode, 0);
  EXPECT_EQ(empty.maxVersion, 0.0f);
}

TEST_F(DownloadDatabaseInfoTest, InstalledStateComesFromTheHeaderOrTheOlderLayout) {
  // Alpha is installed with code 7 and year 2020, while the entries below offer code 9 and year
  // 2021.
  installLocation(location("alpha", 7, 2020), "alpha");
  fs::create_directories(ContactsDBController::getOldListsDirectoryPath("Bravo Town"));

  // The installed fields come from the installed header (7 and 2020), not from the offered 9 and
  // 2021.
  const DownloadDatabaseInfo installed = read(DownloadServiceRoutes::entry("alpha", "Alpha Town", 9, 2021));
  EXPECT_EQ(installed.installedVersionCode, 7);
  EXPECT_EQ(installed.installedVersionYear, 2020);
  EXPECT_TRUE(installed.isInstalled());

  const DownloadDatabaseInfo older = read(DownloadServiceRoutes::entry("bravo", "Bravo Town", 9, 2021));
  // An older-layout folder alone gives code 0 and year -1, and isInstalled is false for it;
  // UpdateRule still treats code 0 as always needing a download.
  EXPECT_EQ(older.installedVersionCode, 0);
  EXPECT_EQ(older.installedVersionYear, -1);
  EXPECT_FALSE(older.isInstalled());

  // A name from the server that is not a plain folder name reads nothing.
  const DownloadDatabaseInfo hostile = read(DownloadServiceRoutes::entry("../databases/alpha", "X", 9, 2021));
  EXPECT_EQ(hostile.installedVersionCode, -1);

  DownloadDatabaseInfo fromHeader;
  // Reading the header of an installed location fills both the offered and the installed fields
  // from it. It sets no link and leaves minVersion at zero.
  fromHeader.readDictionaryFromHeaderFile("alpha");
  EXPECT_EQ(fromHeader.name, "alpha");
  EXPECT_EQ(fromHeader.displayName, "Town alpha");
  EXPECT_EQ(fromHeader.versionCode, 7);
  EXPECT_EQ(fromHeader.installedVersionCode, 7);
  EXPECT_EQ(fromHeader.versionYear, 2020);
  EXPECT_EQ(fromHeader.installedVersionYear, 2020);
  EXPECT_EQ(fromHeader.link, "");
  EXPECT_EQ(fromHeader.minVersion, 0.0f);

  DownloadDatabaseInfo missing;
  missing.readDictionaryFromHeaderFile("nowhere");
  // With no such location, nothing is read: the installed code stays -1 and the display name stays
  // empty.
  EXPECT_EQ(missing.installedVersionCode, -1);
  EXPECT_EQ(missing.displayName, "");
}

TEST_F(DownloadDatabaseInfoTest, OnlyAnInstalledCopyIsReadAndOnlyADamagedOneLogs) {
  installLocation(location("alpha", 7, 2020), "alpha");
  installLocation(location("damaged", 3, 2019), "damaged");
  // A big-endian prologue.
  std::ofstream(ContactsDBController::getFilePath("damaged") / "0100.dat", std::ios::binary | std::ios::trunc)
      << std::string("\xFE\xFF\x00\x01\x10\x00\x01\x00\x00\x00\x00\x00\x10\x00\x00\x00", 16);
  // A count of log lines before the reads, so that only the damaged read may add to it.
  const size_t before = logLines().size();

  // Lakeside is not installed, so both reads give -1 and must not log.
  EXPECT_EQ(read(DownloadServiceRoutes::entry("lakeside", "Lakeside", 9, 2021)).installedVersionCode, -1);
  DownloadDatabaseInfo offered;
  offered.readDictionaryFromHeaderFile("lakeside");
  EXPECT_EQ(offered.installedVersionCode, -1);
  EXPECT_EQ(read(DownloadServiceRoutes::entry("alpha", "Alpha Town", 9, 2021)).installedVersionCode, 7);
  EXPECT_EQ(logLines().size(), before) << "neither an offered nor a sound installed location logs";

  // A damaged installed copy reads as not installed (-1), and the log names its file.
  EXPECT_EQ(read(DownloadServiceRoutes::entry("damaged", "Damaged", 9, 2021)).installedVersionCode, -1);
  EXPECT_TRUE(logged("damaged/data/0100.dat")) << "a damaged installed copy is reported";
}

TEST_F(DownloadDatabaseInfoTest, UpdateRule) {
  struct Case {
    int32_t installedCode, installedYear, offeredCode, offeredYear;
    bool download;
  };
  // With 7/2020 installed, an offer of 8/2019 downloads on code, and 6/2021 downloads on year. An
  // equal offer or a lower code in the same year does not.
  const Case cases[] = {
      {-1, -1, 9, 2030, false},  // not installed: never
      {0, -1, 1, 2000, true},    // older-layout copy only: always
      {7, 2020, 8, 2019, true},  // higher code
      {7, 2020, 6, 2021, true},  // later year, even with a lower code
      {7, 2020, 7, 2020, false},
      {7, 2020, 6, 2020, false},
  };
  for (const auto& c : cases) {
    DownloadDatabaseInfo info;
    info.installedVersionCode = c.installedCode;
    info.installedVersionYear = c.installedYear;
    info.versionCode = c.offeredCode;
    info.versionYear = c.offeredYear;
    EXPECT_EQ(info.needsDownload(), c.download) << c.installedCode << "/" << c.installedYear;
  }
}

TEST_F(DownloadDatabaseInfoTest, ListOrderIsInstalledThenAvailableThenByName) {
  // Application version 2.30; minVersion 2.3 compares equal in single precision.
  std::vector<DownloadDatabaseInfo> entries = {
      entry("zeta", -1, 9.0f), entry("beta", -1, 2.3f),  entry("Gamma", 5, 1.0f), entry("alpha", 0, 1.0f),
      entry("Zulu", -1, 1.0f), entry("delta", 3, 50.0f), entry("omega", -1, 9.5f),
  };
  // compareDatabases returns a negative, zero or positive value; `< 0` turns it into the less-than
  // that std::sort needs.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.compareDatabases(b) < 0; });
  std::vector<std::string> order;
  for (const auto& e : entries) order.push_back(e.displayName);
  // Gamma (5) and delta (3) have positive installed codes and come first, delta despite minVersion
  // 50. Zulu, alpha (code 0) and beta (2.3) are next. omega and zeta need 9.5 and 9.0 and come
  // last. Names compare byte by byte within each group, so upper case sorts first: Zulu before
  // alpha.
  EXPECT_EQ(order, (std::vector<std::string>{"Gamma", "delta", "Zulu", "alpha", "beta", "omega", "zeta"}));

  // Only minVersion decides availability here: a maxVersion below the application's does not.
  DownloadDatabaseInfo tooOld = entry("b", -1, 1.0f);
  tooOld.maxVersion = 1.5f;
  // "b" sorts before "a" only because "a" needs 9.0, so maxVersion 1.5 plays no part in the order;
  // isAvailable does take it into account.
  EXPECT_EQ(tooOld.compareDatabases(entry("a", -1, 9.0f)), -1);
  EXPECT_FALSE(tooOld.isAvailable(2.3f));
  EXPECT_EQ(entry("same", -1, 1.0f).compareDatabases(entry("same", -1, 1.0f)), 0);
}

TEST_F(DownloadDatabaseInfoTest, UserOrderIsAStrictWeakOrder) {
  // Bravo is installed before alpha, yet the registry lists alpha first; the sort must follow the
  // registry, not the install order.
  installLocation(location("bravo"), "bravo");
  installLocation(location("alpha"), "alpha");
  fresh();  // registry order: alpha, bravo
  std::vector<DownloadDatabaseInfo> entries = {
      entry("bravo", 5, 1.0f), entry("alpha", 5, 1.0f), entry("ghost", 5, 1.0f),  // installed, not in the registry
      entry("phantom", 5, 1.0f), entry("new", -1, 1.0f),
  };
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.compareDatabasesWithUserOrderPreferences(b) < 0; });
  std::vector<std::string> order;
  for (const auto& e : entries) order.push_back(e.name);
  // Entries at the same place (both unknown to the registry) fall back to their names.
  EXPECT_EQ(order, (std::vector<std::string>{"ghost", "phantom", "alpha", "bravo", "new"}));

  // std::sort needs a strict weak order. Each entry must compare 0 with itself, and swapping any
  // pair must flip the sign of the result.
  for (const auto& a : entries) {
    EXPECT_EQ(a.compareDatabasesWithUserOrderPreferences(a), 0) << a.name;
    for (const auto& b : entries) {
      EXPECT_EQ(a.compareDatabasesWithUserOrderPreferences(b), -b.compareDatabasesWithUserOrderPreferences(a))
          << a.name << " " << b.name;
    }
  }
}

}  // namespace
}  // namespace kestrova
