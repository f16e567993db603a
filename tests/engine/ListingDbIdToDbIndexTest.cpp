/*
 * Tests ListingDbIdToDbIndex, which writes one file mapping listing ids to the installed locations
 * holding them, and the look-ups that read it. The fixture installs built locations under
 * Documents/data/databases and keeps their names in names_ in install order. That order gives each
 * location's slot and the database index stored in its entries. build passes
 * createListingIdToDatabaseIndex an opener from slot index to ListingDB::open. The helpers write
 * and parse the layout byte by byte: N, the slot width 12, N slots, a count T, then pairs of
 * listing id and database index.
 */
#include "engine/ListingDbIdToDbIndex.h"

#include "engine/ListingDB.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/NumberArrayWriter.h"
#include "testkit/RecordingAdClientTest.h"
#include "testkit/RecordingAdClient.h"

#include <utility>

namespace kestrova {
namespace {

using test::BuiltListing;
using test::LocationBuilder;
using Entries = std::vector<std::pair<uint32_t, uint32_t>>;
using Names = std::vector<std::string>;

// Writes v as four bytes, low byte first: 0x0102 gives 02 01 00 00.
std::string u32(uint32_t v) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(v >> shift & 0xFF));
  return out;
}

uint32_t u32At(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  // Reads from the highest byte down, so the byte at offset ends up least significant, mirroring
  // u32.
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(bytes[offset + k]);
  return v;
}

// An index file written byte by byte: slots of 12 bytes, then T and the entries.
std::string indexFile(const Names& slots, uint32_t claimedCount, const Entries& entries) {
  // The header is the slot count followed by the fixed slot width 12.
  std::string bytes = u32(static_cast<uint32_t>(slots.size())) + u32(12);
  for (std::string slot : slots) {
    // Each slot is padded with NUL bytes to 12, or cut to 12 when longer.
    slot.resize(12, '\0');
    bytes += slot;
  }
  bytes += u32(claimedCount);
  // Entries are written in the order given and are not sorted, so a test can write any sequence.
  for (const auto& [id, database] : entries) bytes += u32(id) + u32(database);
  return bytes;
}

class ListingDbIdToDbIndexTest : public test::RecordingAdClientTest {
 protected:

  std::filesystem::path folderOf(const std::string& name) const {
    return root() / "Documents/data/databases" / name / "data";
  }

  // Installs a location whose listings carry the given listing ids.
  void install(const std::string& name, const std::vector<int32_t>& ids) {
    LocationBuilder builder;
    builder.name(name);
    for (size_t i = 0; i < ids.size(); ++i) {
      BuiltListing listing;
      listing.listingDbId = ids[i];
      listing.lastName = "Name" + std::to_string(1000 + i);
      listing.firstName = "Ann";
      builder.listing(listing);
    }
    builder.build(folderOf(name));
    names_.push_back(name);
  }

  // The opener captures this, so the fixture must outlive the callback; an index past names_ is
  // not guarded here.
  ListingDbIdToDbIndex::OpenLocation opener() const {
    return [this](int64_t i) { return ListingDB::open(folderOf(names_[static_cast<size_t>(i)])); };
  }
  // force defaults to true, so a plain build() always rewrites the file.
  bool build(bool force = true) { return index().createListingIdToDatabaseIndex(force, names_, opener()); }
  std::optional<Names> lookup(int32_t id) const { return index().getDatabasesForListingId(id, names_); }

  std::string fileBytes() const {
    std::string bytes;
    EXPECT_TRUE(FileLocations::readFile(index().getListingDbIndexPath(), bytes));
    return bytes;
  }
  void writeFile(const std::string& bytes) const {
    test::LocationFileWriter::writeRaw(index().getListingDbIndexPath(), bytes);
  }
  // The (listing id, database index) entries of the file, as many as T says.
  Entries entries() const {
    const std::string bytes = fileBytes();
    const uint32_t n = u32At(bytes, 0);
    // T sits after the 8 header bytes and 12 bytes per slot; with 3 slots that is 8 + 36 = 44.
    const size_t countOffset = 8 + 12 * size_t{n};
    Entries result;
    // Entry e starts 4 bytes after T and takes 8 bytes: its id comes first, then its database
    // index.
    for (uint32_t e = 0; e < u32At(bytes, countOffset); ++e)
      result.emplace_back(u32At(bytes, countOffset + 4 + 8 * e), u32At(bytes, countOffset + 8 + 8 * e));
    return result;
  }

  Names names_;
  // A new ListingDbIdToDbIndex is made on every call over the same path, so no state carries
  // between look-ups.
  ListingDbIdToDbIndex index() const {
    return ListingDbIdToDbIndex(root() / "Documents/data/prefs/ListingIdDbIndex.dat");
  }
};

TEST_F(ListingDbIdToDbIndexTest, NoLocationGivesTheTwelveByteFile) {
  ASSERT_TRUE(build());
  // With no location the file holds N = 0, width 12 and T = 0, which is 12 bytes in all.
  EXPECT_EQ(fileBytes(), u32(0) + u32(12) + u32(0));
  EXPECT_EQ(lookup(1000), std::nullopt);
  EXPECT_TRUE(FileLocations::isExcludedFromBackup(index().getListingDbIndexPath()));
}

TEST_F(ListingDbIdToDbIndexTest, MergesEveryLocationInListingIdOrder) {
  install("alpha", {30, 10, 20});
  install("bravo", {25, 15});
  install("charlie", {40, 20});
  ASSERT_TRUE(build());

  const std::string bytes = fileBytes();
  EXPECT_EQ(u32At(bytes, 0), 3u);
  EXPECT_EQ(bytes.substr(8, 12), std::string("alpha\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(bytes.substr(32, 12), std::string("charlie\0\0\0\0\0", 12));
  // Entries are sorted by listing id; the two entries for 20, alpha's (0) and charlie's (2), sit
  // next to each other.
  EXPECT_EQ(entries(), (Entries{{10, 0}, {15, 1}, {20, 0}, {20, 2}, {25, 1}, {30, 0}, {40, 2}}));
  // 8 header bytes, 36 slot bytes, 4 for T and 56 for seven entries come to 104.
  EXPECT_EQ(bytes.size(), 8 + 3 * 12 + 4 + 7 * 8u);
}

TEST_F(ListingDbIdToDbIndexTest, LooksUpEveryLocationHoldingAnId) {
  install("alpha", {30, 10, 20});
  install("bravo", {25, 15});
  install("charlie", {40, 20});
  ASSERT_TRUE(build());

  // Ids found in no location, including 0 and a negative one, give nullopt rather than an empty
  // list.
  const std::vector<std::pair<int32_t, std::optional<Names>>> cases = {
      {10, Names{"alpha"}}, {15, Names{"bravo"}},   {20, Names{"charlie", "alpha"}},
      {25, Names{"bravo"}}, {40, Names{"charlie"}}, {11, std::nullopt},
      {0, std::nullopt},    {-5, std::nullopt},     {41, std::nullopt}};
  // The entry the search hits first comes first: for 20 that is charlie's.
  for (const auto& [id, expected] : cases) EXPECT_EQ(lookup(id), expected) << id;
}

TEST_F(ListingDbIdToDbIndexTest, PrefersTheGivenLocationWhenItHoldsTheListing) {
  install("alpha", {20});
  install("bravo", {20, 30});
  ASSERT_TRUE(build());

  struct Case {
    int32_t id;
    std::optional<std::string> preferred;
    std::optional<std::string> expected;
  };
  // A preferred location that holds the id wins; an unknown name such as zulu or no preference
  // falls back to the first hit; 30 exists only in bravo, and 31 nowhere.
  const std::vector<Case> cases = {{20, "alpha", "alpha"},      {20, "bravo", "bravo"}, {20, "zulu", "bravo"},
                                   {20, std::nullopt, "bravo"}, {30, "alpha", "bravo"}, {31, "alpha", std::nullopt}};
  // Without a preference the entry the search hits first wins: bravo's.
  for (const Case& c : cases) EXPECT_EQ(index().getDatabaseForListingId(c.id, c.preferred, names_), c.expected) << c.id;
}

TEST_F(ListingDbIdToDbIndexTest, CutsNamesToElevenBytesByWholeCharacters) {
  // A slot keeps at most 11 bytes and never splits a UTF-8 character: ten a's plus the two-byte é
  // make 12, so é is dropped and ten bytes remain.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"short", "short"},
      {"elevenbytes", "elevenbytes"},
      {"twelve-bytes", "twelve-byte"},
      {"aaaaaaaaa\xc3\xa9", "aaaaaaaaa\xc3\xa9"},        // 11 bytes
      {"aaaaaaaaaa\xc3\xa9", "aaaaaaaaaa"},              // 12 bytes: the two-byte letter goes whole
      {"aaaaaaaa\xe2\x82\xac", "aaaaaaaa\xe2\x82\xac"},  // 11 bytes
      {"aaaaaaaaa\xe2\x82\xac", "aaaaaaaaa"},            // 12 bytes: the euro sign goes whole
  };
  for (const auto& [name, slot] : cases) EXPECT_EQ(ListingDbIdToDbIndex::slotName(name), slot) << name;
}

TEST_F(ListingDbIdToDbIndexTest, CutNameResolvesToTheInstalledName) {
  install("springfield-east", {7});
  install("springfield-west", {7, 8});
  ASSERT_TRUE(build());

  // Both names cut to the same 11 bytes, springfield, followed by a NUL.
  EXPECT_EQ(fileBytes().substr(8, 12), std::string("springfield\0", 12));
  // The two slots store identical text, so the text alone cannot tell them apart, yet each answer
  // names its own installed location.
  EXPECT_EQ(lookup(7), (Names{"springfield-west", "springfield-east"}));
  EXPECT_EQ(lookup(8), Names{"springfield-west"});
  // A cut name no installed location begins with stays as stored.
  EXPECT_EQ(index().getDatabasesForListingId(8, Names{"other"}), Names{"springfield"});
}

// A cut inside a multi-byte character leaves fewer than 11 bytes in the slot;
// the look-up still gives back the installed name.
TEST_F(ListingDbIdToDbIndexTest, NameCutInsideAMultiByteCharacterResolves) {
  struct Case {
    std::string name, slot;
  };
  const Case cases[] = {
      {"Trois-Rivi\xC3\xA8res", "Trois-Rivi"},     // 12th byte inside a 2-byte letter
      {"aaaaaaaaa\xE2\x82\xAC-x", "aaaaaaaaa"},     // inside a 3-byte sign
      {"aaaaaaaa\xF0\x9F\x93\x9E-x", "aaaaaaaa"},  // inside a 4-byte character
  };
  int32_t id = 100;
  // The three cases get ids 101 to 103 in order, and the plain aaaaaaaa location below gets 104.
  for (const Case& c : cases) install(c.name, {++id});
  // Its stored slot is the same eight bytes as the third case's cut slot, yet each still resolves
  // to its own name.
  install("aaaaaaaa", {++id});  // an installed name equal to a cut stays itself
  ASSERT_TRUE(build());
  const std::string bytes = fileBytes();
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Slot i begins at 8 + 12 * i and holds the cut text padded with NUL bytes.
    EXPECT_EQ(bytes.substr(8 + 12 * i, 12), cases[i].slot + std::string(12 - cases[i].slot.size(), '\0'));
    EXPECT_EQ(lookup(101 + static_cast<int32_t>(i)), Names{cases[i].name}) << cases[i].slot;
  }
  EXPECT_EQ(lookup(104), Names{"aaaaaaaa"});
}

TEST_F(ListingDbIdToDbIndexTest, LeavesOutIdsBeyondTheLastAndCountsOnlyWrittenEntries) {
  // Only 5 and 0x7FFFFFE are expected in the file; ids from 0x7FFFFFF up are dropped, and T counts
  // just the two entries written.
  install("alpha", {5, 0x7FFFFFE, 0x7FFFFFF, 0x7FFFFFFF});
  ASSERT_TRUE(build());
  EXPECT_EQ(entries(), (Entries{{5, 0}, {0x7FFFFFE, 0}}));
  EXPECT_EQ(lookup(0x7FFFFFF), std::nullopt);
  EXPECT_EQ(lookup(0x7FFFFFE), Names{"alpha"});
}

TEST_F(ListingDbIdToDbIndexTest, LocationThatCannotBeOpenedKeepsItsSlotAndAddsNoEntries) {
  install("alpha", {3});
  // broken has a slot at index 1 but no files, so the opener fails for it.
  names_.push_back("broken");  // no files at all
  install("charlie", {1});
  ASSERT_TRUE(build());
  // The second slot starts at 8 + 12 = 20.
  EXPECT_EQ(fileBytes().substr(20, 12), std::string("broken\0\0\0\0\0\0", 12));
  // charlie keeps database index 2 even though broken added nothing.
  EXPECT_EQ(entries(), (Entries{{1, 2}, {3, 0}}));
}

TEST_F(ListingDbIdToDbIndexTest, RecordThatCannotBeReadIsLeftOut) {
  install("alpha", {10, 20, 30});
  // The location's own listing-id order names a record past its end, and a
  // negative one; neither may enter the index (as 0 they would unsort it).
  test::LocationFileWriter().fileType(0x1D).write(folderOf("alpha") / "1D00.dat",
                                                  test::NumberArrayWriter().values({0, 1, 2, 99, 0xFFFFFFF0}).body());
  ASSERT_TRUE(build());
  const Entries written = entries();
  // Only the three readable records enter the index, and none of them as id 0.
  ASSERT_EQ(written.size(), 3u);
  for (const auto& [id, database] : written) EXPECT_NE(id, 0u);
}

TEST_F(ListingDbIdToDbIndexTest, BuildsOnlyWhenMissingUnlessForced) {
  install("alpha", {10});
  // The file is missing at first, so a non-forced build writes it.
  ASSERT_TRUE(build(false));
  install("bravo", {20});
  // A non-forced build returns false once the file exists and leaves it unchanged, so bravo's id
  // 20 stays unknown.
  EXPECT_FALSE(build(false));
  EXPECT_EQ(lookup(20), std::nullopt);
  EXPECT_TRUE(build(true));
  EXPECT_EQ(lookup(20), Names{"bravo"});
}

TEST_F(ListingDbIdToDbIndexTest, DamagedFilesAnswerNone) {
  const Names slots = {"alpha", "bravo"};
  // Two slots and three entries make 8 + 24 + 4 + 24 = 60 bytes.
  const std::string whole = indexFile(slots, 3, {{10, 0}, {20, 1}, {30, 0}});
  // Each case cuts or distorts the file at a different point: inside the header, inside the slots,
  // two bytes into T, with no entries, with a count or slot width that cannot hold, with an index
  // past the slots, or with an entry missing its database index. Every case must make the look-up
  // of 20 give nullopt.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"seven bytes", whole.substr(0, 7)},
      {"cut inside the slots", whole.substr(0, 20)},
      {"cut before T", whole.substr(0, 8 + 24 + 2)},
      {"no entries", indexFile(slots, 0, {})},
      {"negative T", indexFile(slots, 0x80000000, {{20, 0}})},
      {"huge N", u32(0xFFFFFFFF) + u32(12) + u32(1) + u32(20) + u32(0)},
      {"zero slot width", u32(1) + u32(0) + u32(1) + u32(20) + u32(0)},
      {"database index past the slots", indexFile(slots, 1, {{20, 7}})},
      {"T past the end, id cut off", indexFile(slots, 3, {{10, 0}}) + u32(20)},
  };
  for (const auto& [what, bytes] : cases) {
    writeFile(bytes);
    EXPECT_EQ(index().getDatabasesForListingId(20, slots), std::nullopt) << what;
  }
}

TEST_F(ListingDbIdToDbIndexTest, SearchSpansOnlyTheEntriesTheFileHolds) {
  // T claims far more entries than the file holds; every real entry is still found.
  const Names slots = {"alpha", "bravo"};
  // T says 1000, but only four entries follow, so the look-up must stay within the bytes that are
  // actually there.
  writeFile(indexFile(slots, 1000, {{10, 0}, {20, 1}, {30, 0}, {40, 1}}));
  for (const auto& [id, name] :
       std::vector<std::pair<int32_t, std::string>>{{10, "alpha"}, {20, "bravo"}, {30, "alpha"}, {40, "bravo"}})
    EXPECT_EQ(index().getDatabasesForListingId(id, slots), Names{name}) << id;
  EXPECT_EQ(index().getDatabasesForListingId(50, slots), std::nullopt);
}

TEST_F(ListingDbIdToDbIndexTest, MissingFileIsLoggedAndAnswersNone) {
  EXPECT_EQ(lookup(1), std::nullopt);
  EXPECT_TRUE(logged("Cannot open"));
  EXPECT_EQ(index().getDatabaseForListingId(1, "alpha", names_), std::nullopt);
}

TEST_F(ListingDbIdToDbIndexTest, FailedWriteIsLoggedAndReportsNothingWritten) {
  install("alpha", {10});
  // A folder stands where the file belongs, so the new file cannot be renamed into place.
  test::LocationFileWriter::writeRaw(index().getListingDbIndexPath() / "occupied", "x");
  EXPECT_FALSE(build());
  EXPECT_TRUE(logged("Cannot write the listing-id index"));
  // With a folder at the path there is no index to read, so id 10 is not found.
  EXPECT_EQ(lookup(10), std::nullopt);
}

}  // namespace
}  // namespace kestrova
