/*
 * Tests a key-value preferences store kept in a property-list file or only in memory, together
 * with the property-list coder under it. Values that are set reach the file on a later run-loop
 * turn, with one write per turn. They also reach it when the store is released, when it is
 * synchronized, and after a loop reset drops a queued save; tests call drain() to let the loop do
 * that write. Readers coerce between stored types, and an unreadable file starts the store empty
 * and logs "unreadable". Temporary files left by an interrupted save are cleared at the next
 * start, unless a FolderWriteLock is held on the folder.
 */
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/FolderWriteLock.h"
#include "testkit/FinishesWithin.h"
#include "testkit/PlatformTest.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kestrova {
namespace {

class UserDefaultsTest : public test::PlatformTest {};

TEST_F(UserDefaultsTest, PersistsEveryTypeAndTellsAbsentFromZero) {
  const auto file = root() / "prefs" / "kestrova.plist";
  {
    // The block ends this store before the reread, so it is the save on release that puts these
    // values on disk.
    auto defaults = UserDefaults::persistent(file);
    defaults->setBool("Off", false);
    defaults->setInteger("Count", 0);
    defaults->setInteger("Negative", -7);
    defaults->setDouble("Ratio", 2.5);
    defaults->setString("Name", "Smith & \"Sons\" <x>");
    defaults->setDate("When", 1'600'000'000.25);
    defaults->setData("Blob", {0, 1, 255});
    defaults->setObject("List", nlohmann::json::array({1, "two"}));
    defaults->setObject("Dict", nlohmann::json{{"a", true}});
    defaults->setString("Gone", "x");
    defaults->remove("Gone");
  }
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The file gets owner read and write only, with no group or other bits.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto reread = UserDefaults::persistent(file);
  // contains tells a stored false or zero apart from a missing key, for which boolForKey and
  // integerForKey also give false and 0.
  EXPECT_TRUE(reread->contains("Off"));
  EXPECT_FALSE(reread->boolForKey("Off"));
  EXPECT_TRUE(reread->contains("Count"));
  EXPECT_EQ(reread->integerForKey("Count"), 0);
  EXPECT_FALSE(reread->contains("Missing"));
  EXPECT_FALSE(reread->contains("Gone"));
  EXPECT_EQ(reread->integerForKey("Negative"), -7);
  EXPECT_DOUBLE_EQ(reread->doubleForKey("Ratio"), 2.5);
  EXPECT_EQ(reread->stringForKey("Name"), "Smith & \"Sons\" <x>");
  ASSERT_TRUE(reread->dateForKey("When"));
  EXPECT_NEAR(*reread->dateForKey("When"), 1'600'000'000.25, 1e-5);
  EXPECT_EQ(reread->dataForKey("Blob"), (std::vector<uint8_t>{0, 1, 255}));
  EXPECT_EQ(*reread->arrayForKey("List"), nlohmann::json::array({1, "two"}));
  EXPECT_EQ(*reread->dictionaryForKey("Dict"), (nlohmann::json{{"a", true}}));
  // A key of another type gives no dictionary: the date stored under When is not converted.
  EXPECT_FALSE(reread->dictionaryForKey("When"));
}

TEST_F(UserDefaultsTest, ReadsWithThePhonesCoercions) {
  auto defaults = UserDefaults::inMemory();
  defaults->setString("Digits", "12abc");
  defaults->setString("Word", "abc");
  defaults->setDouble("Real", 3.9);
  defaults->setBool("Yes", true);
  defaults->setInteger("Number", 42);
  struct Case {
    const char* key;
    int64_t integer;
    bool boolean;
    std::optional<std::string> text;
  };
  // Each row gives what the three readers return for one key. Leading digits read as a number
  // ("12abc" gives 12 and true), and a double is cut down (3.9 gives 3). A bool has no string
  // form, and an absent key gives 0, false and nullopt.
  const Case cases[] = {
      {"Digits", 12, true, "12abc"}, {"Word", 0, false, "abc"}, {"Real", 3, true, "3.9"},
      {"Yes", 1, true, std::nullopt}, {"Number", 42, true, "42"}, {"Absent", 0, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(defaults->integerForKey(c.key), c.integer);
    EXPECT_EQ(defaults->boolForKey(c.key), c.boolean);
    EXPECT_EQ(defaults->stringForKey(c.key), c.text);
  }
}

TEST_F(UserDefaultsTest, CorruptFileStartsEmptyAndIsLogged) {
  const auto file = root() / "bad.plist";
  // The document is cut off inside a key, so it cannot be parsed.
  std::ofstream(file) << "<plist><dict><key>x";
  auto defaults = UserDefaults::persistent(file);
  EXPECT_FALSE(defaults->contains("x"));
  EXPECT_TRUE(logged("unreadable"));
  defaults->setInteger("x", 1);
  // The value is saved only once the loop runs, and that save replaces the corrupt file, so a
  // fresh store reads 1.
  drain();
  EXPECT_EQ(UserDefaults::persistent(file)->integerForKey("x"), 1);
}

// A loop that sets a value per item writes the file once, when the run loop's
// turn is over, not once per value.
TEST_F(UserDefaultsTest, ValuesSetInOneTurnAreWrittenOnceTheTurnIsOver) {
  const auto file = root() / "prefs" / "kestrova.plist";
  auto defaults = UserDefaults::persistent(file);
  // Setting every value inside one posted task keeps them all in one loop turn, so the file must
  // not exist until the task returns.
  loop().post([&] {
    for (int i = 0; i < 1000; ++i) defaults->setInteger("Key" + std::to_string(i), i);
    EXPECT_FALSE(std::filesystem::exists(file)) << "written while the values were still being set";
  });
  drain();
  const auto reread = UserDefaults::persistent(file);
  EXPECT_EQ(reread->integerForKey("Key0"), 0);
  EXPECT_EQ(reread->integerForKey("Key999"), 999);

  // The next change waits for its own turn too.
  defaults->remove("Key0");
  // Before drain the file still holds Key0, because the removal waits for the next turn.
  EXPECT_TRUE(UserDefaults::persistent(file)->contains("Key0"));
  drain();
  EXPECT_FALSE(UserDefaults::persistent(file)->contains("Key0"));
}

// What is set is on disk at the end, written or not by the run loop: when the
// store is let go of, when it is synchronized, and after a loop reset dropped
// the save it had queued.
TEST_F(UserDefaultsTest, NothingSetIsLost) {
  const auto file = root() / "kestrova.plist";
  {
    auto defaults = UserDefaults::persistent(file);
    defaults->setString("LetGo", "yes");
  }
  EXPECT_EQ(UserDefaults::persistent(file)->stringForKey("LetGo"), "yes");

  auto defaults = UserDefaults::persistent(file);
  defaults->setString("Synchronized", "yes");
  ASSERT_TRUE(defaults->synchronize());
  EXPECT_EQ(UserDefaults::persistent(file)->stringForKey("Synchronized"), "yes");

  defaults->setString("Dropped", "yes");
  // The reset drops the save queued for Dropped. The next set queues a new save, and that save
  // still carries Dropped because the whole store is written, not only the latest change.
  loop().reset();  // the queued save goes with it
  defaults->setString("Queued again", "yes");
  drain();
  const auto reread = UserDefaults::persistent(file);
  EXPECT_EQ(reread->stringForKey("Dropped"), "yes");
  EXPECT_EQ(reread->stringForKey("Queued again"), "yes");
}

// A save cut short (the process ended between the temporary file and its
// rename) leaves its temporary file beside the store's: the next start
// removes it, and nothing else there; but not while a save (of another
// process of the same home) holds the folder, which a later start clears.
TEST_F(UserDefaultsTest, TheTemporaryFileOfASaveCutShortGoesAtTheNextStart) {
  const auto folder = root() / "Library" / "Preferences";
  const auto file = folder / "kestrova.plist";
  {
    auto defaults = UserDefaults::persistent(file);
    defaults->setString("Kept", "yes");
    ASSERT_TRUE(defaults->synchronize());
  }
  // The leftover is named as the store with a leading dot and a six-character suffix. Each path in
  // others differs from it in one way: suffix length, a non-alphanumeric character, no dot,
  // another store name or another folder. All of those must survive.
  const auto leftover = folder / ".kestrova.plist.Ab12Cd";
  const std::vector<std::filesystem::path> others = {
      folder / ".kestrova.plist.Ab12C", folder / ".kestrova.plist.Ab12Cd7", folder / ".kestrova.plist.Ab-2Cd",
      folder / "kestrova.plist.Ab12Cd", folder / ".other.plist.Ab12Cd", root() / ".kestrova.plist.Ab12Cd"};
  for (const auto& path : others) ASSERT_TRUE(FileLocations::writeAtomically(path, "other"));
  // A folder that matches the pattern is not a leftover file and must stay.
  std::filesystem::create_directory(folder / ".kestrova.plist.Folder");
  ASSERT_TRUE(FileLocations::writeAtomically(leftover, "half a sav"));
  {
    // Holding the folder's write lock stands for a save under way; the clearing has to skip the
    // leftover rather than wait for the lock.
    const FolderWriteLock saving(folder, FolderWriteLock::Use::Writing);
    ASSERT_TRUE(saving.held());
    // A clearing that waited for the folder would wait here for ever.
    ASSERT_TRUE(finishesWithin([file] { FileLocations::removeUnfinishedWrites(file); })) << "the start waits for the save";
    EXPECT_EQ(UserDefaults::persistent(file)->stringForKey("Kept"), "yes");
    EXPECT_TRUE(std::filesystem::exists(leftover)) << "taken from a save under way";
  }
  // With the lock released, opening the store again runs the clearing and removes the leftover.
  EXPECT_EQ(UserDefaults::persistent(file)->stringForKey("Kept"), "yes");
  EXPECT_FALSE(std::filesystem::exists(leftover));
  for (const auto& path : others) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::is_directory(folder / ".kestrova.plist.Folder"));
}

TEST_F(UserDefaultsTest, DefaultsThatCannotBeAListStartEmpty) {
  const auto deep = root() / "deep.plist";
  std::string text = "<plist><dict><key>x</key>";
  // 100,000 nested arrays make a document the store must refuse, so it starts empty and logs the
  // file as unreadable.
  for (int i = 0; i < 100'000; ++i) text += "<array>";
  for (int i = 0; i < 100'000; ++i) text += "</array>";
  std::ofstream(deep) << text << "</dict></plist>";
  const auto fifo = root() / "fifo.plist";
  // A FIFO in place of the file must be treated as unreadable as well.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& file : {deep, fifo}) {
    EXPECT_FALSE(UserDefaults::persistent(file)->contains("x")) << file;
  }
  const auto lines = logLines();
  // Each of the two files logs exactly one "unreadable" line.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("unreadable") != std::string::npos; }),
            2);
}

TEST_F(UserDefaultsTest, PropertyListRejectsGarbageAndKeepsBinaryRoundTrip) {
  Error error;
  EXPECT_FALSE(PropertyList::parse("not a plist", &error));
  // A failed parse fills in the error with code 3840, and the next line shows a null error pointer
  // is accepted too.
  EXPECT_EQ(error.code, 3840);
  EXPECT_FALSE(PropertyList::parse("", nullptr));

  const nlohmann::json value = {{"when", PropertyList::makeDate(978307200.0 + 86400)},
                                {"items", {1, 2.5, "x", false}},
                                {"bytes", nlohmann::json::binary({9, 8})}};
  for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
    auto bytes = PropertyList::serialize(value, format);
    ASSERT_TRUE(bytes);
    // The XML and binary forms must both parse back to the same JSON, dates and binary data
    // included.
    EXPECT_EQ(PropertyList::parse(*bytes), value);
  }
  auto xml = PropertyList::serialize(value, PropertyList::Format::Xml);
  // In XML a date is written as an ISO 8601 timestamp in UTC.
  EXPECT_NE(xml->find("<date>2001-01-02T00:00:00Z</date>"), std::string::npos);
  // A null has no property-list form, so serializing the value fails.
  EXPECT_FALSE(PropertyList::serialize(nlohmann::json{{"null", nullptr}}));
}

}  // namespace
}  // namespace kestrova
