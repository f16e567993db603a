/*
 * Checks the registry of installed locations by building a new one with fresh() from what is on
 * disk. The tests cover how locations are found and ordered from a saved property-list file, and
 * how corrupt or hostile order files and an unusable home are logged rather than thrown. They also
 * cover how opening, deleting and moving locations change the current location, its remembered
 * name and the changed flag, and where each folder and file lives. Helpers either build a whole
 * location that opens or make only the data folder the registry scans for. Order files are written
 * atomically.
 */
#include "engine/ContactsDBController.h"

#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/CrashReporter.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RegistryTest.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::LocationBuilder;
using Names = std::vector<std::string>;

class ContactsDBControllerTest : public test::RegistryTest {
 protected:
  // A whole location that opens, named `name` in its header and folder.
  static void installLocation(const std::string& name, const std::string& displayName) {
    // The name is used for both header and folder so that an opened location reports the folder's
    // name; the display name is what analytics receives.
    LocationBuilder().name(name).displayName(displayName).listing("Smith", "Ann").build(
        ContactsDBController::getFilePath(name));
  }
  // Just the folder the registry looks for.
  static void installFolder(const std::string& name) { fs::create_directories(ContactsDBController::getFilePath(name)); }

  // Serialises any JSON as a property list, so tests can also save values that are not a list of
  // names.
  static void saveOrder(const nlohmann::json& names) {
    writeOrderFile(*PropertyList::serialize(names));
  }
  // ASSERT in a void helper ends only the helper, not the test, so a failed write shows up in the
  // expectations that follow.
  static void writeOrderFile(const std::string& bytes) {
    ASSERT_TRUE(FileLocations::writeAtomically(ContactsDBController::getListOrderFilePath(), bytes));
  }
};

TEST_F(ContactsDBControllerTest, OrderOfInstalledLocations) {
  struct Case {
    const char* name;
    std::optional<nlohmann::json> saved;
    Names installed;
    Names expected;
  };
  // Saved names keep their saved positions, and installed names missing from the save follow in
  // byte-wise name order, so "C" sorts before "a". A name saved twice takes its later slot: a,b,a
  // gives b,a, then c.
  const Case cases[] = {
      {"no saved order: case-sensitive name order", std::nullopt, {"b", "a", "C"}, {"C", "a", "b"}},
      {"saved order first, unknown names last", nlohmann::json{"x", "y"}, {"y", "z", "x"}, {"x", "y", "z"}},
      {"new names among themselves by name", nlohmann::json{"m"}, {"z", "m", "a"}, {"m", "a", "z"}},
      {"a name saved twice takes its last place", nlohmann::json{"a", "b", "a"}, {"a", "b", "c"}, {"b", "a", "c"}},
      {"saved names no longer installed have no effect", nlohmann::json{"gone", "q", "p"}, {"p", "q"}, {"q", "p"}},
      {"not a list of names: name order", nlohmann::json{{"a", 1}}, {"b", "a"}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    // Both folders and the order file are cleared, because each case brings its own installed set
    // and saved order.
    fs::remove_all(ContactsDBController::getListsDirectoryPath());
    fs::remove(ContactsDBController::getListOrderFilePath());
    for (const auto& name : c.installed) installFolder(name);
    if (c.saved) saveOrder(*c.saved);
    EXPECT_EQ(fresh()->dbList(), c.expected) << c.name;
  }
}

TEST_F(ContactsDBControllerTest, CorruptOrderFileIsLoggedAndIgnored) {
  installFolder("b");
  installFolder("a");
  // The XML is cut off mid-tag, so parsing fails and the names fall back to plain name order.
  writeOrderFile("<?xml version=\"1.0\"?><plist><array><string>b</str");
  EXPECT_EQ(fresh()->dbList(), (Names{"a", "b"}));
  EXPECT_TRUE(logged("Ignoring the saved order of locations"));
}

// An order file that is too deep, too large or no regular file at all is
// handled like a corrupt one: logged, and no saved order.
TEST_F(ContactsDBControllerTest, OrderFileThatCannotBeAListIsIgnored) {
  installFolder("b");
  installFolder("a");
  const fs::path file = ContactsDBController::getListOrderFilePath();
  // 5000 nested arrays around one string, which must be refused rather than read down to the inner
  // name.
  std::string deep = "<plist>";
  for (int i = 0; i < 5000; ++i) deep += "<array>";
  deep += "<string>b</string>";
  for (int i = 0; i < 5000; ++i) deep += "</array>";
  deep += "</plist>";
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"thousands of nested arrays", [&] { writeOrderFile(deep); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a huge sparse file", [&] {
         // Extends an empty file to 2^33 bytes, 8 GiB, without writing any data.
         std::ofstream(file).close();
         fs::resize_file(file, uint64_t{1} << 33);
       }},
      {"a folder", [&] { fs::create_directories(file); }},
  };
  for (const auto& [what, make] : cases) {
    // remove_all clears whatever the previous case left, be it file, FIFO or folder.
    fs::remove_all(file);
    make();
    EXPECT_EQ(fresh()->dbList(), (Names{"a", "b"})) << what;
    EXPECT_TRUE(logged("Ignoring the saved order of locations")) << what;
  }
}

// A home where the registry's folders cannot be made is logged, not thrown.
TEST_F(ContactsDBControllerTest, HomeWhereFoldersCannotBeMadeIsLogged) {
  fs::remove_all(FileLocations::documents());
  // A symlink to itself at the documents path makes resolving it loop, so no folder below it can
  // be made.
  fs::create_symlink(FileLocations::documents(), FileLocations::documents());  // a loop
  std::shared_ptr<ContactsDBController> registry;
  // Construction must survive this, and the list stays empty since nothing can be scanned.
  EXPECT_NO_THROW(registry = fresh());
  ASSERT_TRUE(registry);
  EXPECT_TRUE(registry->dbList().empty());
  // These getters create their folder when asked, and they still return without throwing.
  EXPECT_NO_THROW(ContactsDBController::getGlobalPrefsPath());
  EXPECT_NO_THROW(ContactsDBController::getTrackingDirectoryPath());
  EXPECT_NO_THROW(ContactsDBController::getSmartBannerDatabasesDefaultDirectoryPath());
  EXPECT_TRUE(logged("Cannot create folder"));
}

TEST_F(ContactsDBControllerTest, OnlyFoldersWithADataFolderAreLocations) {
  // Only "real" has a data subfolder. An empty folder, a plain file and a folder whose "data" is a
  // file are all skipped.
  installFolder("real");
  fs::create_directories(ContactsDBController::getListsDirectoryPath() / "empty");
  std::ofstream(ContactsDBController::getListsDirectoryPath() / "plain");
  fs::create_directories(ContactsDBController::getListsDirectoryPath() / "filedata");
  std::ofstream(ContactsDBController::getListsDirectoryPath() / "filedata" / "data");
  EXPECT_EQ(fresh()->dbList(), (Names{"real"}));
}

TEST_F(ContactsDBControllerTest, RemembersTheLastOpenedLocation) {
  installFolder("a");
  installFolder("b");
  // The remembered name is looked up in the current list: "b" is at index 1 in name order, while
  // an unknown name falls back to index 0.
  UserDefaults::standard().setString("LastOpenedDb", "b");
  EXPECT_EQ(fresh()->getLastOpenedDatabaseIndex(), 1);
  UserDefaults::standard().setString("LastOpenedDb", "deleted");
  EXPECT_EQ(fresh()->getLastOpenedDatabaseIndex(), 0);
}

TEST_F(ContactsDBControllerTest, OpensTheCurrentLocation) {
  installLocation("alpha", "Alpha Town");
  installLocation("beta", "Beta Town");
  auto registry = fresh();
  // getCount is 0 before any open and 1 after one, which the delete tests use to tell whether a
  // location is open.
  EXPECT_EQ(registry->getCount(), 0);
  // nullopt means success, and failures come back as message strings.
  ASSERT_EQ(registry->openDatabase(1), std::nullopt);
  ASSERT_NE(registry->getDB(), nullptr);
  EXPECT_EQ(registry->getDB()->getDatabaseName(), "beta");
  EXPECT_EQ(registry->getLastOpenedDatabaseIndex(), 1);
  EXPECT_EQ(registry->getCount(), 1);
  // Opening stores the name under LastOpenedDb, sets the analytics "Database" property to the
  // display name and sends the ad client a filter for the location, not forced.
  EXPECT_EQ(UserDefaults::standard().stringForKey("LastOpenedDb"), "beta");
  EXPECT_EQ(AnalyticsClient::shared().userProperty("Database"), "Beta Town");
  const auto& filters = test::RecordingAdClient::shared()->filters;
  ASSERT_FALSE(filters.empty());
  EXPECT_EQ(filters.back().category, "beta");
  EXPECT_FALSE(filters.back().force);

  EXPECT_EQ(registry->openDatabaseName("alpha"), std::nullopt);
  EXPECT_EQ(registry->getDB()->getDatabaseName(), "alpha");
  // A name not in the list is refused with this message, and alpha stays open.
  EXPECT_EQ(registry->openDatabaseName("gamma"), "Invalid Database Name!");
}

TEST_F(ContactsDBControllerTest, GetDBOpensTheRememberedLocation) {
  installLocation("alpha", "Alpha Town");
  installLocation("beta", "Beta Town");
  // With nothing open yet, getDB opens the remembered location rather than index 0.
  UserDefaults::standard().setString("LastOpenedDb", "beta");
  auto db = fresh()->getDB();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->getDatabaseName(), "beta");
}

TEST_F(ContactsDBControllerTest, FailedOpeningsKeepTheCurrentLocation) {
  installLocation("alpha", "Alpha Town");
  installFolder("broken");  // a data folder without files
  auto registry = fresh();
  ASSERT_EQ(registry->openDatabase(0), std::nullopt);
  const auto current = registry->getDB();

  // Indices 2 and -1 lie outside a list of two. Index 1 is the broken folder: it fails to open,
  // records error code 1001 with the crash reporter and leaves alpha current.
  EXPECT_EQ(registry->openDatabase(2), "Invalid Database Index");
  EXPECT_EQ(registry->openDatabase(-1), "Invalid Database Index");
  EXPECT_EQ(registry->openDatabase(1), "Failed to open database at index 1");
  EXPECT_EQ(registry->getDB(), current);
  EXPECT_EQ(registry->getLastOpenedDatabaseIndex(), 0);
  const auto errors = CrashReporter::shared().recordedErrors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().code, 1001);
}

TEST_F(ContactsDBControllerTest, PrivateCopiesAreTheCallersOwn) {
  installLocation("alpha", "Alpha Town");
  installLocation("beta", "Beta Town");
  auto registry = fresh();
  ASSERT_EQ(registry->openDatabase(0), std::nullopt);
  // openDatabaseDirect opens a separate instance that the caller keeps, without touching the
  // registry's current location or its index.
  OpenedDatabase copy = ContactsDBController::openDatabaseDirect(*registry, 1);
  ASSERT_NE(copy.db, nullptr);
  EXPECT_EQ(copy.db->getDatabaseName(), "beta");
  EXPECT_NE(copy.db, registry->getDB());
  EXPECT_EQ(registry->getDB()->getDatabaseName(), "alpha");
  EXPECT_EQ(registry->getLastOpenedDatabaseIndex(), 0);
  EXPECT_EQ(ContactsDBController::openDatabaseDirect(*registry, 2).errorMessage, "Invalid Database Index");
}

TEST_F(ContactsDBControllerTest, DeletingTheOnlyLocationIsRefused) {
  installLocation("alpha", "Alpha Town");
  auto registry = fresh();
  ASSERT_EQ(registry->openDatabase(0), std::nullopt);
  // Index 1 is out of range with one location, and index 0 is refused as the last one, so the
  // folder stays and the changed flag stays clear.
  EXPECT_EQ(registry->deleteDatabase(1), "Invalid Database Index!");
  EXPECT_EQ(registry->deleteDatabase(0), "Cannot delete last database!");
  EXPECT_NE(registry->getCount(), 0) << "the current location stays open";
  EXPECT_TRUE(fs::exists(ContactsDBController::getFilePath("alpha")));
  EXPECT_FALSE(registry->isListChanged());
}

TEST_F(ContactsDBControllerTest, DeletingRemovesTheFolderAndLeavesNoCurrentLocation) {
  installLocation("alpha", "Alpha Town");
  installLocation("beta", "Beta Town");
  // A prefs folder inside beta shows that deleting removes the whole location folder, not just its
  // data.
  fs::create_directories(ContactsDBController::getPrefsPath("beta"));
  auto registry = fresh();
  ASSERT_EQ(registry->openDatabase(1), std::nullopt);
  EXPECT_EQ(registry->deleteDatabase(1), std::nullopt);
  EXPECT_EQ(registry->dbList(), (Names{"alpha"}));
  EXPECT_FALSE(fs::exists(ContactsDBController::getListsDirectoryPath() / "beta"));
  EXPECT_TRUE(fs::exists(ContactsDBController::getFilePath("alpha")));
  // Deleting the open location closes it: getCount drops to 0, the index resets to 0 and the list
  // is marked changed for the next save.
  EXPECT_EQ(registry->getCount(), 0);
  EXPECT_EQ(registry->getLastOpenedDatabaseIndex(), 0);
  EXPECT_TRUE(registry->isListChanged());
  EXPECT_EQ(UserDefaults::standard().stringForKey("LastOpenedDb"), "beta") << "deleting leaves the memory";
}

TEST_F(ContactsDBControllerTest, FolderRemovalTakesOnlyPlainNamesInsideTheDatabasesFolder) {
  installFolder("keep");
  const fs::path outside = root() / "outside";
  fs::create_directories(outside);
  fs::create_symlink(outside, ContactsDBController::getListsDirectoryPath() / "link");
  // Empty and dot names, parent steps, nested paths and absolute paths are all refused, so only a
  // single name directly inside the databases folder can be removed.
  for (const char* name : {"", ".", "..", "../keep", "keep/data", "/tmp"}) {
    EXPECT_FALSE(ContactsDBController::removeLocationFolder(name)) << name;
  }
  EXPECT_TRUE(fs::exists(ContactsDBController::getFilePath("keep")));
  EXPECT_TRUE(ContactsDBController::removeLocationFolder("link"));
  EXPECT_TRUE(fs::exists(outside)) << "a link is removed, not followed";
  EXPECT_TRUE(ContactsDBController::removeLocationFolder("keep"));
  EXPECT_FALSE(fs::exists(ContactsDBController::getListsDirectoryPath() / "keep"));
}

TEST_F(ContactsDBControllerTest, MovingLocations) {
  struct Case {
    int64_t current, from, to;
    Names order;
    int64_t currentAfter;
  };
  // Each case moves one entry: the location at `from` is taken out and inserted at `to`, and the
  // current index follows its location. With current c at 2, moving a from 0 to 2 gives b,c,a and
  // leaves c at 1.
  const Case cases[] = {
      {1, 1, 0, {"b", "a", "c"}, 0},   // the current location moves up
      {1, 0, 1, {"b", "a", "c"}, 0},   // its neighbour moves onto its place
      {2, 0, 2, {"b", "c", "a"}, 1},   // a move, not a swap: the current one is passed over
      {0, 2, 0, {"c", "a", "b"}, 1},
      {1, 2, 2, {"a", "b", "c"}, 1},   // in place
      {1, 3, 0, {"a", "b", "c"}, 1},   // outside the list: nothing moves
  };
  for (const char* name : {"a", "b", "c"}) installLocation(name, name);
  for (const Case& c : cases) {
    auto registry = fresh();
    ASSERT_EQ(registry->openDatabase(c.current), std::nullopt);
    registry->exchangeDatabaseAtIndex(c.from, c.to);
    EXPECT_EQ(registry->dbList(), c.order) << c.from << "->" << c.to;
    EXPECT_EQ(registry->getLastOpenedDatabaseIndex(), c.currentAfter) << c.from << "->" << c.to;
    // Only the out-of-range move leaves the flag clear, and even a move onto its own place marks
    // the list changed.
    EXPECT_EQ(registry->isListChanged(), c.from != 3);
  }
}

TEST_F(ContactsDBControllerTest, OldListAliases) {
  struct Case {
    std::optional<std::string> name;
    std::string folder;
  };
  const Case cases[] = {
      {std::nullopt, ""},
      {"Brenmoor General", "brenmoor-medical"},
      {"4Coves", "4coves-lindale"},
      {"4 Coves East", "4coves-lindale"},
      {"OSTERBY", "ostervale"},
      {"Riverton", "riverton"},
      {"ÉLAN", "élan"},
  };
  // No name gives the lists folder itself. Several spellings map to one folder, while other names
  // map to their lowercased form, including non-ASCII letters.
  const fs::path lists = FileLocations::documents() / "data/lists";
  for (const Case& c : cases) {
    const fs::path expected = c.folder.empty() ? lists : lists / c.folder;
    EXPECT_EQ(ContactsDBController::getOldListsDirectoryPath(c.name), expected) << c.folder;
  }
  // A name that climbs out of the folder yields an empty path.
  EXPECT_EQ(ContactsDBController::getOldListsDirectoryPath("a/../.."), fs::path());
}

TEST_F(ContactsDBControllerTest, FolderLayout) {
  const fs::path data = FileLocations::documents() / "data";
  EXPECT_EQ(ContactsDBController::getDataDirectoryPath(), data);
  // Asking for the data path creates the folder and excludes it from backup; the tracking folder
  // is excluded as well.
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_TRUE(FileLocations::isExcludedFromBackup(data));
  EXPECT_EQ(ContactsDBController::getTrackingDirectoryPath(), FileLocations::documents() / "tracking");
  EXPECT_TRUE(FileLocations::isExcludedFromBackup(FileLocations::documents() / "tracking"));

  struct Case {
    fs::path (*path)();
    fs::path expected;
    bool created;
  };
  // `created` shows which getters make their folder as a side effect. The prefs, install, temp and
  // banner folders are made, while the other paths are only computed.
  const Case cases[] = {
      {[] { return ContactsDBController::getListsDirectoryPath(); }, data / "databases", false},
      {[] { return ContactsDBController::getFilePath("town"); }, data / "databases/town/data", false},
      {[] { return ContactsDBController::getPrefsPath("town"); }, data / "databases/town/prefs", true},
      {&ContactsDBController::getGlobalPrefsPath, data / "prefs", true},
      {&ContactsDBController::getInstallDirectoryPath, data / "install", true},
      {&ContactsDBController::getTempDirectoryPath, data / "temp", true},
      {&ContactsDBController::getImageDirectoryPath, data / "images", false},
      {&ContactsDBController::getSmartBannerDatabasesDefaultDirectoryPath,
       data / "SmartBannerDatabasesDefaultJSONFiles/3000", true},
      {&ContactsDBController::getSmartBannerDatabasesDefaultFilePath,
       data / "SmartBannerDatabasesDefaultJSONFiles/3000/databaseBanners", false},
      {&ContactsDBController::getListOrderFilePath, data / "prefs/DBControllerDbList.dat", false},
  };
  for (const Case& c : cases) {
    const fs::path path = c.path();
    EXPECT_EQ(path, c.expected);
    EXPECT_EQ(fs::is_directory(path), c.created) << path;
  }
  // A name with a parent step gives an empty path, as in the alias lookup.
  EXPECT_EQ(ContactsDBController::getFilePath("../town"), fs::path());
  // Marking a missing item fails, while an existing folder is marked and the mark reads back.
  EXPECT_FALSE(ContactsDBController::addSkipBackupAttributeToItemAtPath(data / "missing"));
  EXPECT_TRUE(ContactsDBController::addSkipBackupAttributeToItemAtPath(data / "prefs"));
  EXPECT_TRUE(FileLocations::isExcludedFromBackup(data / "prefs"));
}

TEST_F(ContactsDBControllerTest, SplashScreensShownOncePerRun) {
  auto registry = fresh();
  EXPECT_FALSE(registry->checkIfDbSplashScreenShown("alpha"));
  // Marking the same name twice is harmless, and the mark belongs to that name alone.
  registry->setDbSplashScreenShown("alpha");
  registry->setDbSplashScreenShown("alpha");
  EXPECT_TRUE(registry->checkIfDbSplashScreenShown("alpha"));
  EXPECT_FALSE(registry->checkIfDbSplashScreenShown("beta"));
}

TEST_F(ContactsDBControllerTest, TheControllerIsOneInstanceUntilReset) {
  installFolder("alpha");
  auto first = ContactsDBController::getController();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ContactsDBController::getController(), first);
  EXPECT_EQ(first->getAdClient(), AdClient::sharedAdClient());
  // install(nullptr) drops the shared instance, so the next getController builds a new one.
  ContactsDBController::install(nullptr);
  EXPECT_NE(ContactsDBController::getController(), first);
}

}  // namespace
}  // namespace kestrova
