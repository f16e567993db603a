/*
 * Tests DatabasePackageUnwrapper and ZipExtractor. A package written by DatabasePackageWriter
 * holds stray chunks, an info chunk naming the location and a data chunk. Unwrapping checks the
 * installation version and name, writes the data xored with the key as "alpha.lis_", extracts it
 * into "alpha.lis" and checks that the result opens as a location. It then moves the result into
 * the install folder and removes the matching older-layout folder. A failure comes back as a
 * message, and the tests check both its text and what is left on disk; the ZipExtractor tests
 * check entry and byte limits, encrypted entries, links, and archives whose end record counts
 * 0xFFFF entries.
 */
#include "install/DatabasePackageUnwrapper.h"

#include "InstallTest.h"
#include "install/ZipExtractor.h"
#include "platform/foundation/Log.h"

#include <fmt/core.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::DatabasePackageWriter;
using Chunk = DatabasePackageWriter::Chunk;
using Entry = DatabasePackageWriter::Entry;

// Makes every move fail, so the test reaches the path where the extracted location cannot be put
// in place.
class FailingMoveUnwrapper : public DatabasePackageUnwrapper {
 public:
  using DatabasePackageUnwrapper::DatabasePackageUnwrapper;

 protected:
  bool moveItem(const fs::path&, const fs::path&) override { return false; }
};

class DatabasePackageUnwrapperTest : public test::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    // Every unwrap here works inside this folder, so an empty folder afterwards shows the
    // extraction was cleaned up.
    work_ = ContactsDBController::getTempDirectoryPath() / "work";
    fs::create_directories(work_);
    install_ = ContactsDBController::getInstallDirectoryPath();
  }

  fs::path packagePath() const { return work_ / "alpha.pkg"; }

  // Writes the package as "alpha.pkg" in the work folder and unwraps it for `requested`.
  std::optional<std::string> unwrap(const DatabasePackageWriter& writer, const std::string& requested = "alpha",
                                    const std::optional<std::string>& displayName = std::nullopt,
                                    ZipExtractionLimits limits = ZipExtractionLimits()) {
    writer.write(packagePath());
    return DatabasePackageUnwrapper(work_, install_, limits).unwrap(packagePath(), "alpha.pkg", requested,
                                                                   displayName, true);
  }
  DatabasePackageWriter alphaPackage() const { return packageOf(location("alpha"), "alpha"); }
  // Full paths as strings, so two listings compare as sets whatever the iteration order.
  static std::set<std::string> pathsUnder(const fs::path& folder) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) paths.insert(entry.path().string());
    return paths;
  }
  // The one message each structurally broken package gets, whatever its defect.
  std::string readError() const {
    return "Error reading file at " + packagePath().string() + ", unable to update database";
  }

  fs::path work_;
  fs::path install_;
};

TEST_F(DatabasePackageUnwrapperTest, LeavesTheLocationInTheInstallFolder) {
  // The stray chunks are one before the info chunk, plus a 3000-byte one and an empty tag-0 one
  // between info and data; all must be skipped.
  const std::optional<std::string> message =
      unwrap(alphaPackage()
                 .chunkBeforeInfo({0x12345678, "skipped before"})
                 .chunkBetween({0xFFFEFD03, std::string(3000, 'x')})
                 .chunkBetween({0, ""}));
  ASSERT_EQ(message, std::nullopt);
  // On success the package, the xored archive and the extracted folder are all gone from the work
  // folder.
  EXPECT_FALSE(fs::exists(packagePath()));
  EXPECT_FALSE(fs::exists(work_ / "alpha.lis_"));
  EXPECT_FALSE(fs::exists(work_ / "alpha.lis"));
  for (const auto& file : fs::directory_iterator(root() / "built" / "alpha")) {
    EXPECT_EQ(readFile(install_ / "alpha" / file.path().filename()), readFile(file.path())) << file.path();
  }

  // A fresh registry finds one waiting database, installs it and opens it with the two records the
  // test location holds.
  auto registry = fresh();
  EXPECT_EQ(registry->installDatabases(false), 1);
  ASSERT_EQ(registry->openDatabaseName("alpha"), std::nullopt);
  EXPECT_EQ(registry->getDB()->getNumRecords(), 2);
}

TEST_F(DatabasePackageUnwrapperTest, AnIncompleteLocationIsRefusedAndNothingIsInstalled) {
  // A download already waiting must come through a refused one untouched.
  fs::create_directories(install_ / "alpha");
  std::ofstream(install_ / "alpha" / "waiting.dat") << "a download already waiting";
  // The message names the location and what is missing, never a path of
  // this run's extraction.
  struct Case {
    const char* missing;  // or cut short, when `damaged`
    const char* why;
    std::string problem;
    bool damaged = false;
  };
  // A missing record index reads as zero entries, so the problem shows as a record count mismatch
  // rather than a missing file.
  const Case cases[] = {
      {"0100.dat", "the header", "its header file 0100.dat is missing"},
      {"0700.dat", "the filter table, which every opening needs", "its filter table file 0700.dat is missing"},
      {"0800.dat", "the sort table, which every opening needs", "its sort table file 0800.dat is missing"},
      {"0200.dat", "the record index",
       "it does not open as a location: Record count 2 does not fit the record index of 0 entries!"},
      {"0201.dat", "the record group the index names", "its record group file 0201.dat is missing"},
      {"0800.dat", "a damaged sort table", "it does not open as a location: Truncated 0800.dat file", true},
  };
  for (const auto& c : cases) {
    const fs::path built = root() / "built" / "alpha";
    fs::remove_all(built);
    location("alpha").build(built);
    if (c.damaged) {
      // Cut to 8 bytes instead of removed, so the file is present but fails to open.
      fs::resize_file(built / c.missing, 8);
    } else {
      ASSERT_TRUE(fs::remove(built / c.missing)) << c.why;
    }
    DatabasePackageWriter writer("alpha");
    writer.filesOf(built);

    const std::optional<std::string> message = unwrap(writer);
    ASSERT_TRUE(message.has_value()) << c.why;
    EXPECT_EQ(*message, "The downloaded alpha database is incomplete and was not installed: " + c.problem) << c.why;
    // An empty work folder means both the extraction and the package were removed on refusal.
    EXPECT_TRUE(fs::is_empty(work_)) << c.why << ": the extraction is cleaned up";
    const std::set<std::string> waiting = {(install_ / "alpha").string(), (install_ / "alpha" / "waiting.dat").string()};
    EXPECT_EQ(pathsUnder(install_), waiting) << c.why << ": nothing installed, nothing waiting replaced";
  }
}

TEST_F(DatabasePackageUnwrapperTest, ChunkLayoutsAndKeys) {
  struct Case {
    const char* name;
    std::function<void(DatabasePackageWriter&)> shape;
  };
  // Each layout must still put the same 5000-byte file in place, so chunk order, the key and how
  // entries are stored do not change the result.
  const Case cases[] = {
      {"info then data", [](DatabasePackageWriter&) {}},
      {"key 0 leaves the archive as it is", [](DatabasePackageWriter& w) { w.key(0); }},
      {"key 0xFF", [](DatabasePackageWriter& w) { w.key(0xFF); }},
      {"stored entries", [](DatabasePackageWriter& w) { w.entry({"0101.dat", "header", Entry::Kind::File, true}); }},
      {"a longer info body", [](DatabasePackageWriter& w) { w.infoBody(w.defaultInfoBody() + "trailing"); }},
      {"several stray chunks",
       [](DatabasePackageWriter& w) {
         // A chunk tagged as data but placed before the info chunk is skipped like any stray
         // chunk.
         w.chunkBeforeInfo({1, "a"}).chunkBeforeInfo({DatabasePackageWriter::kDataTag, "data before info is skipped"});
         w.chunkBetween({2, "b"});
       }},
  };
  for (const auto& c : cases) {
    DatabasePackageWriter writer = alphaPackage();
    writer.file("0102.dat", std::string(5000, 'q'));
    c.shape(writer);
    EXPECT_EQ(unwrap(writer), std::nullopt) << c.name;
    EXPECT_EQ(readFile(install_ / "alpha" / "0102.dat"), std::string(5000, 'q')) << c.name;
  }
}

TEST_F(DatabasePackageUnwrapperTest, MalformedPackagesAreRefusedWithTheirMessage) {
  // 16 bytes, 70000 filler bytes and the closing zero make 70017 bytes, past the 64 KiB limit.
  const std::string bigInfo = std::string(16, '\x01') + std::string(70000, 'n') + '\0';
  struct Case {
    const char* name;
    std::function<void(DatabasePackageWriter&)> shape;
    std::string message;
  };
  // A refused package keeps its file and installs nothing. Only a wrong installation version and
  // another location's name get their own messages. Lengths that are negative or run past the end,
  // an empty or oversized info body, a name without its zero byte and a body too short for the
  // name all get the generic read error.
  const Case cases[] = {
      {"installation version 2", [](DatabasePackageWriter& w) { w.installationVersion(2); },
       "alpha.pkg file has incorrect installation version (2)"},
      {"no info chunk", [](DatabasePackageWriter& w) { w.withoutInfoChunk(); }, readError()},
      {"no data chunk", [](DatabasePackageWriter& w) { w.withoutDataChunk(); }, readError()},
      {"negative stray length", [](DatabasePackageWriter& w) { w.chunkBeforeInfo({7, "abc", -5}); }, readError()},
      {"stray length past the end", [](DatabasePackageWriter& w) { w.chunkBetween({7, "abc", 0x7FFFFFF0}); },
       readError()},
      {"info length past the end",
       [](DatabasePackageWriter& w) { w.infoBody(w.defaultInfoBody(), 0x7FFFFFF0).withoutDataChunk(); }, readError()},
      {"negative info length", [](DatabasePackageWriter& w) { w.infoBody(w.defaultInfoBody(), -1); }, readError()},
      {"empty info body", [](DatabasePackageWriter& w) { w.infoBody(""); }, readError()},
      {"info body over 64 KiB", [&](DatabasePackageWriter& w) { w.infoBody(bigInfo); }, readError()},
      {"name without its zero byte",
       [](DatabasePackageWriter& w) {
         // Dropping the last byte removes the zero that ends the name.
         std::string body = w.defaultInfoBody();
         body.pop_back();
         w.infoBody(body);
       },
       readError()},
      {"info body shorter than the name's offset",
       [](DatabasePackageWriter& w) { w.infoBody(std::string("\x01\x00\x5A\x00", 4)); }, readError()},
      {"another location's package", [](DatabasePackageWriter& w) { w.name("bravo"); },
       "alpha.pkg file does not hold the database alpha"},
  };
  for (const auto& c : cases) {
    DatabasePackageWriter writer("alpha");
    writer.file("0101.dat", "header");
    c.shape(writer);
    EXPECT_EQ(unwrap(writer), c.message) << c.name;
    EXPECT_TRUE(fs::exists(packagePath())) << c.name << ": the package stays";
    EXPECT_FALSE(fs::exists(install_ / "alpha")) << c.name;
  }
  fs::remove(packagePath());
  // With the package gone, opening it is the failure, and the message names the full path.
  EXPECT_EQ(DatabasePackageUnwrapper(work_, install_).unwrap(packagePath(), "alpha.pkg", "alpha", std::nullopt, true),
            "Cannot open " + packagePath().string() + " file for reading");
}

TEST_F(DatabasePackageUnwrapperTest, TheArchiveIsTheDataXoredWithTheKey) {
  // The data is garbage, so the zip cannot be opened. The archive written before that must still
  // equal the garbage exactly, because xoring with the same key undoes the writer's xor.
  const std::string openError = "Error unzipping/opening file at " + (work_ / "alpha.lis_").string();
  // Sizes on both sides of 1024, one large and one empty.
  for (const size_t size : {size_t{1024}, size_t{1025}, size_t{200000}, size_t{0}}) {
    std::string garbage(size, '\0');
    for (size_t i = 0; i < size; ++i) garbage[i] = static_cast<char>(i * 7 + 3);
    EXPECT_EQ(unwrap(DatabasePackageWriter("alpha").key(0xA5).archiveBytes(garbage)), openError) << size;
    EXPECT_EQ(readFile(work_ / "alpha.lis_"), garbage) << size;
    // Unlike the refusals above, the package is deleted once its archive has been written, even
    // though extraction then fails.
    EXPECT_FALSE(fs::exists(packagePath())) << "the package goes once its archive is written";
  }
}

TEST_F(DatabasePackageUnwrapperTest, HostileArchivesWriteNothingOutsideTheirFolder) {
  const fs::path outside = root() / "outside";
  fs::create_directories(outside);
  const std::string extractError = "Error unzipping file to " + (work_ / "alpha.lis").string();
  // With 8 entries and 1 MiB as the limits, nine entries or an 8 MiB entry of zeros go over.
  ZipExtractionLimits small;
  small.maxEntries = 8;
  small.maxTotalBytes = 1 << 20;
  struct Case {
    const char* name;
    std::vector<Entry> entries;
  };
  const std::string bomb(8 << 20, '\0');
  std::vector<Entry> many;
  for (int i = 0; i < 9; ++i) many.push_back({"file" + std::to_string(i), "x"});
  // Every case must fail with the extraction message and write nothing into outside. Folder
  // entries, nested files and a link are refused along with path escapes.
  const Case cases[] = {
      {"parent traversal", {{"0101.dat", "ok"}, {"../../../outside/evil.dat", "evil"}}},
      {"dot-dot", {{"..", "evil"}}},
      {"absolute path", {{(outside / "evil.dat").string(), "evil"}}},
      {"backslashes", {{"..\\..\\outside\\evil.dat", "evil"}}},
      {"folder entry", {{"sub/", "", Entry::Kind::Folder}}},
      {"nested file", {{"sub/evil.dat", "evil"}}},
      {"link", {{"0101.dat", (outside / "target").string(), Entry::Kind::Link}}},
      {"too many entries", many},
      {"zip bomb", {{"0101.dat", bomb}}},
  };
  for (const auto& c : cases) {
    DatabasePackageWriter writer("alpha");
    for (const auto& entry : c.entries) writer.entry(entry);
    writer.write(packagePath());
    const auto before = pathsUnderRoot(work_);
    EXPECT_EQ(unwrap(writer, "alpha", "Town alpha", small), extractError) << c.name;
    EXPECT_EQ(pathsUnderRoot(work_), before) << c.name;
    EXPECT_TRUE(fs::is_empty(outside)) << c.name;
  }
}

TEST_F(DatabasePackageUnwrapperTest, ReplacesADownloadAlreadyWaiting) {
  // The stale file stands for an earlier download still waiting; the new unwrap replaces the whole
  // folder, not just matching files.
  fs::create_directories(install_ / "alpha");
  std::ofstream(install_ / "alpha" / "stale.dat") << "old";
  ASSERT_EQ(unwrap(alphaPackage().file("0102.dat", "new")), std::nullopt);
  EXPECT_FALSE(fs::exists(install_ / "alpha" / "stale.dat"));
  EXPECT_EQ(readFile(install_ / "alpha" / "0102.dat"), "new");
}

TEST_F(DatabasePackageUnwrapperTest, RemovesTheOlderLayoutOnceInstalled) {
  const fs::path lists = ContactsDBController::getOldListsDirectoryPath();
  const auto package = [this] { return alphaPackage(); };

  // Two older-layout folders: installing under the display name "Brenmoor Springs" must remove
  // brenmoor-medical and keep ostervale.
  fs::create_directories(lists / "brenmoor-medical");
  fs::create_directories(lists / "ostervale");
  ASSERT_EQ(unwrap(package(), "alpha", "Brenmoor Springs"), std::nullopt);
  EXPECT_FALSE(fs::exists(lists / "brenmoor-medical"));
  EXPECT_TRUE(fs::exists(lists / "ostervale")) << "another copy keeps the older-layout folder";

  // Once ostervale is removed too, only hidden entries remain, and the whole older-layout folder
  // is expected to go.
  std::ofstream(lists / ".DS_Store") << "x";
  fs::create_directories(lists / ".hidden");
  ASSERT_EQ(unwrap(package(), "alpha", "Ostervale"), std::nullopt);
  EXPECT_FALSE(fs::exists(lists)) << "only hidden entries were left";
}

TEST_F(DatabasePackageUnwrapperTest, AFailedMoveKeepsTheOlderLayoutCopy) {
  // The older-layout copy is removed only after a successful move, so a failed move leaves it as
  // the remaining copy.
  const fs::path copy = ContactsDBController::getOldListsDirectoryPath("Town alpha");
  fs::create_directories(copy);
  alphaPackage().write(packagePath());
  const auto message = FailingMoveUnwrapper(work_, install_).unwrap(packagePath(), "alpha.pkg", "alpha", "Town alpha", true);
  EXPECT_EQ(message, "Error moving the database to " + (install_ / "alpha").string());
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(install_ / "alpha"));
}

TEST(ZipExtractorTest, StopsABombAtTheLimitWhateverTheArchiveClaims) {
  // A per-process folder under the system temp directory, emptied first so leftovers of an earlier
  // run cannot interfere.
  const fs::path folder = fs::temp_directory_path() / ("kestrova-zip-test-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "out");
  // A 6 MiB entry against a 1 MiB limit: the extractor must stop by what it has written, so a
  // partial file may remain but never more than the limit.
  const std::string archive = DatabasePackageWriter::makeArchive({{"a.dat", std::string(6 << 20, 'z')}});
  std::ofstream(folder / "bomb.zip", std::ios::binary) << archive;
  ZipExtractionLimits limits;
  limits.maxTotalBytes = 1 << 20;
  ZipExtractor extractor(limits);
  EXPECT_EQ(extractor.extract(folder / "bomb.zip", folder / "out"), ZipExtractor::Result::Refused);
  EXPECT_LE(extractor.bytesWritten(), limits.maxTotalBytes);
  EXPECT_LE(fs::file_size(folder / "out" / "a.dat"), limits.maxTotalBytes);

  // A link already in the folder is never followed.
  fs::remove(folder / "out" / "a.dat");
  std::ofstream(folder / "target") << "keep";
  // A link stands in place of a.dat and points outside the folder; extracting over it is refused,
  // and the target keeps its text.
  fs::create_symlink(folder / "target", folder / "out" / "a.dat");
  std::ofstream(folder / "small.zip", std::ios::binary) << DatabasePackageWriter::makeArchive({{"a.dat", "new"}});
  EXPECT_EQ(ZipExtractor().extract(folder / "small.zip", folder / "out"), ZipExtractor::Result::Refused);
  std::ifstream kept(folder / "target");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
  fs::remove_all(folder);
}

// Runs the extractor without the install fixture, capturing log lines through a sink that TearDown
// swaps back.
class ZipExtractorFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kestrova-zip-folder-test-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "out");
    previousSink_ = Log::setSink([this](LogLevel, const std::string& line) { log_.push_back(line); });
  }
  void TearDown() override {
    Log::setSink(previousSink_);
    fs::remove_all(folder_);
  }
  bool logged(const std::string& fragment) const {
    return std::any_of(log_.begin(), log_.end(),
                       [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
  }
  void emptyOut() {
    fs::remove_all(folder_ / "out");
    fs::create_directories(folder_ / "out");
    log_.clear();
  }

  // Each call overwrites archive.zip and extracts into out, so emptyOut is needed between calls
  // that count files.
  ZipExtractor::Result extract(const std::vector<Entry>& entries, ZipExtractionLimits limits = {}) {
    std::ofstream(folder_ / "archive.zip", std::ios::binary) << DatabasePackageWriter::makeArchive(entries);
    return ZipExtractor(limits).extract(folder_ / "archive.zip", folder_ / "out");
  }
  size_t filesWritten() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder_ / "out"), fs::directory_iterator()));
  }
  // Entries named as a location's files are, "0000.dat" upwards.
  static std::vector<Entry> locationFiles(size_t count) {
    std::vector<Entry> entries;
    for (size_t i = 0; i < count; ++i) entries.push_back({fmt::format("{:04X}.dat", i), "", Entry::Kind::File, true});
    return entries;
  }

  fs::path folder_;
  Log::Sink previousSink_;
  std::vector<std::string> log_;
};

TEST_F(ZipExtractorFolderTest, AnEncryptedEntryIsRefusedBeforeAnythingIsWritten) {
  // The plain entry comes first, yet nothing is written, because the password-protected second
  // entry is refused before extraction starts.
  const std::vector<Entry> entries = {{"0100.dat", "plain"}, {"0200.dat", "secret", Entry::Kind::File, false, "pw"}};
  EXPECT_EQ(extract(entries), ZipExtractor::Result::Refused);
  EXPECT_EQ(filesWritten(), 0u);
}

// 65,535 entries is the most a zip without zip64 records holds; its count
// then reads as 0xFFFF, and the list still ends where it ends.
TEST_F(ZipExtractorFolderTest, TakesAsManyEntriesAsALocationCanHaveFiles) {
  EXPECT_EQ(extract(locationFiles(1100)), ZipExtractor::Result::Extracted);
  EXPECT_EQ(filesWritten(), 1100u);
  EXPECT_TRUE(fs::exists(folder_ / "out" / "044B.dat"));

  emptyOut();
  EXPECT_EQ(extract(locationFiles(0xFFFF)), ZipExtractor::Result::Extracted)
      << (log_.empty() ? "" : log_.front());
  EXPECT_EQ(filesWritten(), 0xFFFFu);
  EXPECT_TRUE(fs::exists(folder_ / "out" / "FFFE.dat"));

  emptyOut();
  // One entry more than the location names allow is refused, and the log says more than 65536
  // entries.
  std::vector<Entry> tooMany = locationFiles(ZipExtractionLimits::kLocationFileNames);
  tooMany.push_back({"extra.dat", ""});
  EXPECT_EQ(extract(tooMany), ZipExtractor::Result::Refused);
  EXPECT_EQ(filesWritten(), 0u);
  EXPECT_TRUE(logged("Refusing the archive: more than 65536 entries")) << "the refusal says why";
}

// The archive with its end record's counts set to 0xFFFF, as an archive
// of 65,535 entries or more records them, and with the signature of its
// central header `broken` (counted from 1) overwritten.
std::string uncountedWithBrokenHeader(std::string zip, size_t broken) {
  // Little-endian readers over the archive bytes, as zip stores its integers.
  const auto byte = [&](size_t at) { return static_cast<size_t>(static_cast<uint8_t>(zip.at(at))); };
  const auto u16 = [&](size_t at) { return byte(at) | byte(at + 1) << 8; };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  constexpr size_t kEndRecordSize = 22;  // the archive has no comment
  // The end of central directory record, whose signature is checked next.
  const size_t end = zip.size() - kEndRecordSize;
  EXPECT_EQ(u32(end), 0x06054b50u);
  // Offsets 8 and 10 hold the entry counts on this disk and in total.
  for (const size_t count : {end + 8, end + 10}) zip.replace(count, 2, "\xFF\xFF");
  // Offset 16 holds where the central directory starts. Each header is 46 bytes plus the name,
  // extra and comment lengths at offsets 28, 30 and 32, so skipping broken minus one headers lands
  // on the one to break.
  size_t header = u32(end + 16);
  for (size_t n = 1; n < broken; ++n) header += 46 + u16(header + 28) + u16(header + 30) + u16(header + 32);
  EXPECT_EQ(u32(header), 0x02014b50u);
  // Overwriting the signature makes that header unreadable without changing any length.
  zip.replace(header, 4, "XXXX");
  return zip;
}

// With a count of 0xFFFF the list ends only where a header cannot be read,
// and only past the 65,535th entry: a broken header before that is damage.
// The archive is refused, not extracted as the entries before it.
TEST_F(ZipExtractorFolderTest, AnUncountedArchiveWithABrokenHeaderIsRefused) {
  // 150 entries with header 100 broken: because 100 is well under 65,535, the break counts as
  // damage, not as the end of the list.
  std::ofstream(folder_ / "archive.zip", std::ios::binary)
      << uncountedWithBrokenHeader(DatabasePackageWriter::makeArchive(locationFiles(150)), 100);
  EXPECT_EQ(ZipExtractor().extract(folder_ / "archive.zip", folder_ / "out"), ZipExtractor::Result::Refused);
  EXPECT_EQ(filesWritten(), 0u);
  EXPECT_TRUE(logged("the header of entry 100 cannot be read")) << (log_.empty() ? "" : log_.front());
}

TEST(ZipExtractorTest, TheLimitFollowsTheArchiveSize) {
  const ZipExtractionLimits limits;
  // With no size the limit is 64 MiB, and at 2 MiB it is 100 times the size, 200 MiB. At 50 MiB,
  // 100 times would be 5000 MiB, so it is held at 1 GiB, and the largest size also gives 1 GiB
  // without wrapping.
  EXPECT_EQ(limits.totalBytesFor(0), uint64_t{64} << 20);
  EXPECT_EQ(limits.totalBytesFor(uint64_t{2} << 20), uint64_t{200} << 20);
  EXPECT_EQ(limits.totalBytesFor(uint64_t{50} << 20), uint64_t{1} << 30);
  EXPECT_EQ(limits.totalBytesFor(UINT64_MAX), uint64_t{1} << 30);
}

}  // namespace
}  // namespace kestrova
