/*
 * Tests ListingDB, which opens a location folder of numbered .dat files and joins them into
 * listings, indexes, phone data, links, statistics and ad banners. Each test writes a folder with
 * LocationBuilder under the fixture's root and opens it through build. threeListings gives a
 * family, a business and a bare name, and the builder stores them sorted, so the order they were
 * added in and their record numbers differ. The tests cover record decoding, required and optional
 * files, version limits, lazily loaded indexes, and error reporting through CrashReporter and the
 * log. They also check the banner filters sent to the recorded ad client.
 */
#include "engine/ListingDB.h"

#include "engine/LocationFileError.h"
#include "platform/foundation/CrashReporter.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/NumberArrayWriter.h"
#include "testkit/RecordingAdClientTest.h"
#include "testkit/StringArrayWriter.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace kestrova {
namespace {

using test::BuiltListing;
using test::LocationBuilder;
using test::LocationFileWriter;

class ListingDBTest : public test::RecordingAdClientTest {
 protected:
  // Folder under the fixture root whose last part matches the location name testtown.
  std::filesystem::path folder() const { return root() / "Documents/data/databases/testtown"; }

  // Writes the builder's files into folder() and opens it. Files already in the folder stay there,
  // so tests that need a file absent remove the folder first.
  std::unique_ptr<ListingDB> build(const LocationBuilder& builder, Error* error = nullptr) {
    builder.build(folder());
    return ListingDB::open(folder(), error);
  }

  // Three listings: a family, a business and a bare name.
  static LocationBuilder threeListings() {
    BuiltListing doe;
    doe.listingDbId = 501;
    doe.category = 1;
    doe.displayStyle = 1;
    doe.lastName = "Doe";
    doe.firstName = "John";
    doe.title = "Mr";
    doe.spouseTitle = "Mrs";
    doe.showTitle = 3;
    doe.suffix = "Jr";
    doe.spouseName = "Jane";
    doe.maidenName = "Smith";
    doe.houseNumber = "12";
    doe.streetName = "Main St";
    doe.apartment = "5B";
    doe.buildingName = "Tower";
    doe.neighborhood = "Downtown";
    doe.city = "Springfield";
    doe.state = "IL";
    doe.zip = "62701";
    // Each phone is a number, a type text, an extension and a flag that later reads back as the
    // WhatsApp indicator.
    doe.phones = {{12125550123ull, "Home", "42", true}, {13125550199ull, "Mobile", "", false}};
    doe.email = "john@example.com";
    doe.webSite = "www.doe.example";
    doe.memoText = "Evenings only";
    doe.yellowPagesCategories = {2, 5};
    // links()[0] reads back as 2 and linkTypes()[0] as 1.
    doe.links = {{2, 1}};

    BuiltListing acme;
    acme.listingDbId = 502;
    acme.category = 2;
    acme.companyName = "Acme Café";
    acme.houseNumber = "1";
    acme.streetName = "Broadway";
    acme.city = "Riverton";
    acme.state = "WY";
    acme.zip = "82501";
    // Acme's own country takes precedence over the location's US.
    acme.countryCode = "CA";
    acme.phones = {{14155550100ull, "Office", "", false}};

    BuiltListing zed;
    zed.listingDbId = 503;
    zed.lastName = "Zed";
    zed.firstName = "Zoë";
    return LocationBuilder().name("testtown").displayName("Test Town").country("US", "United States", 1)
        .listing(doe).listing(acme).listing(zed);
  }
};

TEST_F(ListingDBTest, OpensABuiltLocationWithEveryText) {
  LocationBuilder builder = threeListings();
  auto db = build(builder);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->getDatabaseName(), "testtown");
  EXPECT_EQ(db->getDatabaseDisplayName(), "Test Town");
  EXPECT_EQ(db->getDatabaseCountryCode(), "US");
  EXPECT_EQ(db->getDatabaseCountryDialingCode(), 1);
  EXPECT_EQ(db->getDatabaseVersionString(), "100");
  EXPECT_EQ(db->getMaxRecords(), 3);
  EXPECT_EQ(db->getSmartReplaceLevel(), -1);
  EXPECT_TRUE(db->getYellowPageSupportFlag());
  EXPECT_NE(db->getYellowPagesCategoryReader(), nullptr);
  EXPECT_EQ(db->getWarningText(), "Listings are provided as they are.");

  // The business sorts first (no last name), then Doe, then Zed.
  ASSERT_EQ(builder.recordOf(0), 1u);
  auto doe = db->getActualRecord(1);
  ASSERT_TRUE(doe);
  EXPECT_EQ(doe->recordId(), 1);
  EXPECT_EQ(doe->listingDbId(), 501);
  EXPECT_EQ(doe->category(), 1);
  EXPECT_EQ(doe->displayStyle(), 1);
  EXPECT_EQ(doe->getListingDisplayName(6, 2, true, true, 0), "Doe, Jr, Mr John & Mrs Jane (Smith)");
  EXPECT_EQ(doe->getAddressBuildingLine(), "5B Tower");
  EXPECT_EQ(doe->getAddressStreetLine(true), "12 Main St (Downtown)");
  EXPECT_EQ(doe->city(), "Springfield");
  EXPECT_EQ(doe->state(), "IL");
  EXPECT_EQ(doe->zip(), "62701");
  EXPECT_EQ(doe->countryCode(), "US") << "an address without a country takes the location's";
  EXPECT_EQ(doe->databaseCountryCode(), "US");
  EXPECT_EQ(doe->databaseCountryDialingCode(), 1);
  EXPECT_EQ(doe->phoneNumbers()[0], 12125550123ull);
  EXPECT_EQ(doe->phoneNumbers()[1], 13125550199ull);
  EXPECT_EQ(doe->phoneTypes(), (std::vector<std::string>{"Home", "Mobile"}));
  EXPECT_EQ(doe->phoneExtensions(), (std::vector<std::string>{"42", ""}));
  EXPECT_EQ(doe->email(), "john@example.com");
  EXPECT_EQ(doe->webSite(), "www.doe.example");
  EXPECT_EQ(doe->memoText(), "Evenings only");
  EXPECT_EQ(doe->yellowPagesCategories()[0], 2);
  EXPECT_EQ(doe->yellowPagesCategories()[1], 5);
  EXPECT_EQ(doe->links()[0], 2);
  EXPECT_EQ(doe->linkTypes()[0], 1);
  EXPECT_EQ(db->getLinkType(1), "Related Listing");
  EXPECT_EQ(db->getLinkClassCode(2), 1);
  EXPECT_TRUE(db->getPhoneWhatsAppIndicator(*doe, 0));
  EXPECT_FALSE(db->getPhoneWhatsAppIndicator(*doe, 1));

  auto acme = db->getActualRecord(0);
  ASSERT_TRUE(acme);
  EXPECT_EQ(acme->companyName(), "Acme Café");
  EXPECT_EQ(acme->countryCode(), "CA");
  // A second phone slot is returned even though Acme has one phone, and its type is empty.
  EXPECT_EQ(acme->phoneTypes(), (std::vector<std::string>{"Office", ""}));
  EXPECT_EQ(acme->category(), 2);

  auto zed = db->getActualRecord(2);
  ASSERT_TRUE(zed);
  EXPECT_EQ(zed->firstName(), "Zoë");
  // A listing with no phone reads 0 in its first slot.
  EXPECT_EQ(zed->phoneNumbers()[0], 0u);
  EXPECT_EQ(zed->title(), "");

  RecordPacked raw;
  // getActualRawRecord fills the given RecordPacked in place and reports success, and the raw
  // getters read texts straight from it.
  ASSERT_TRUE(db->getActualRawRecord(1, raw));
  EXPECT_EQ(db->getLastNameRaw(raw), "Doe");
  EXPECT_EQ(db->getMaidenName(raw), "Smith");
  ASSERT_TRUE(db->getActualRawRecord(2, raw));
  EXPECT_EQ(db->getFirstNameRaw(raw), "Zo\xEB") << "raw texts are the stored code page bytes";
  // Reading every text of the three listings must not have recorded any error.
  EXPECT_TRUE(CrashReporter::shared().recordedErrors().empty());
}

TEST_F(ListingDBTest, RecordNumbersFromMaxRecordsOnGiveNothing) {
  auto db = build(threeListings());
  ASSERT_NE(db, nullptr);
  RecordClass listing;
  // Valid record numbers are 0 to getMaxRecords()-1, here 0..2, so 3 and -1 give nothing.
  EXPECT_FALSE(db->getActualRecord(3, listing));
  EXPECT_FALSE(db->getActualRecord(-1));
  EXPECT_FALSE(db->getActualRawRecord(3));
}

TEST_F(ListingDBTest, StructureVersionOtherThanOneIsRejected) {
  struct Case {
    int32_t version;
    const char* message;
  };
  // Only version 1 opens. Version 0 gives the database-update text with the display name, and
  // version 2 the application-update text, both with code 1003.
  const Case cases[] = {
      {0, "Incorrect Database Version!\nPlease update your Test Town database.\n(Version: 0, Minimum Version: 1)"},
      {2, "Incorrect Application Version!\nPlease update your Quillary Application.\n(Version: 2, Maximum Version: 1)"},
  };
  for (const Case& c : cases) {
    Error error;
    EXPECT_EQ(build(threeListings().structVersion(c.version), &error), nullptr);
    EXPECT_EQ(error.code, 1003);
    EXPECT_EQ(error.message, c.message);
  }
  EXPECT_EQ(test::RecordingAdClient::shared()->startCount, 1) << "the rejected openings never took the ad client";
}

TEST_F(ListingDBTest, MissingRequiredFilesFailTheOpening) {
  // Each pass starts from an empty folder, so a file kept from the last build cannot hide the
  // dropped one. Files are named by their type in hex plus 00.dat, so 0x07 is 0700.dat.
  for (uint8_t type : {0x01, 0x07, 0x08}) {
    std::filesystem::remove_all(folder());
    Error error;
    EXPECT_EQ(build(threeListings().without(type), &error), nullptr) << int(type);
    EXPECT_EQ(error.code, 1001) << int(type);
  }
  // A folder that does not exist opens to null even when no Error is passed.
  EXPECT_EQ(ListingDB::open(root() / "nowhere"), nullptr);
}

TEST_F(ListingDBTest, RecordCountBeyondTheRecordIndexIsAFormatViolation) {
  Error error;
  // A record count of 4 with only three index entries is refused; 2 is accepted and becomes
  // getMaxRecords.
  EXPECT_EQ(build(threeListings().recordCount(4), &error), nullptr);
  EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
  std::filesystem::remove_all(folder());
  auto db = build(threeListings().recordCount(2));
  ASSERT_NE(db, nullptr) << "fewer records than index entries is fine";
  EXPECT_EQ(db->getMaxRecords(), 2);
}

TEST_F(ListingDBTest, MissingOptionalFilesLeaveTheirFieldsEmpty) {
  // Drops seven optional files and the display name. The database still opens, and the affected
  // getters give empty text, -1 or std::nullopt.
  auto db = build(threeListings().without(0x03).without(0x09).without(0x0A).without(0x44).without(0x36)
                      .without(0x62).without(0x52).displayName(""));
  ASSERT_NE(db, nullptr);
  // An empty display name reads as Unknown here, unlike getDatabaseInfo, which falls back to the
  // database name.
  EXPECT_EQ(db->getDatabaseDisplayName(), "Unknown");
  EXPECT_EQ(db->getYellowPagesCategoryReader(), nullptr);
  EXPECT_EQ(db->getWarningText(), "");
  EXPECT_EQ(db->getLinkType(1), std::nullopt);
  EXPECT_EQ(db->getLinkOrder(1), -1);
  EXPECT_EQ(db->getLinkDisplayIndicator(1), -1);
  EXPECT_EQ(db->getLinkClassCode(1), -1);
  auto doe = db->getActualRecord(1);
  ASSERT_TRUE(doe);
  EXPECT_EQ(doe->lastName(), "Doe");
  EXPECT_EQ(doe->title(), "");
  EXPECT_EQ(doe->spouseTitle(), "");
  EXPECT_EQ(doe->showTitle(), 0);
  EXPECT_EQ(doe->suffix(), "");
  EXPECT_EQ(doe->city(), "");
  // The country code still comes from the location's US.
  EXPECT_EQ(doe->countryCode(), "US");
  EXPECT_TRUE(db->getPhoneWhatsAppIndicators().empty()) << "a missing list is empty";
  EXPECT_FALSE(db->getPhoneWhatsAppIndicator(*doe, 0));
}

TEST_F(ListingDBTest, MissingStringArrayIsReportedOnce) {
  // With 2300.dat missing, first names read empty while the other texts still load.
  auto db = build(threeListings().without(0x23));
  ASSERT_NE(db, nullptr);
  for (int i = 0; i < 5; ++i) {
    auto doe = db->getActualRecord(1);
    ASSERT_TRUE(doe);
    EXPECT_EQ(doe->firstName(), "");
    EXPECT_EQ(doe->lastName(), "Doe");
  }
  // Five reads record only one error, so a missing array is not reported on every access.
  const auto errors = CrashReporter::shared().recordedErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, 1001);
}

// Files are opened through the location folder's pinned handle, but error
// texts, log lines and crash records name the folder itself.
TEST_F(ListingDBTest, MessagesNameTheLocationsFolderNotItsHandle) {
  const auto named = [&](const char* file) { return (folder() / file).string(); };
  Error error;
  EXPECT_EQ(build(threeListings().without(0x07), &error), nullptr);
  EXPECT_EQ(error.message, "Cannot open " + named("0700.dat") + " file for reading");

  std::filesystem::remove_all(folder());
  // 1900.dat is absent, so getAllNamesIndex logs the open error. 2300.dat is then cut to three
  // bytes after opening, so the first-name read finds it truncated.
  auto db = build(threeListings().without(0x19));
  ASSERT_NE(db, nullptr);
  std::ofstream(folder() / "2300.dat", std::ios::binary | std::ios::trunc) << "cut";
  const auto record = db->getActualRecord(1);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->firstName(), "");
  EXPECT_TRUE(db->getAllNamesIndex().empty());
  const auto errors = CrashReporter::shared().recordedErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "Truncated " + named("2300.dat") + " file");
  EXPECT_TRUE(logged("Truncated " + named("2300.dat") + " file"));
  EXPECT_TRUE(logged("Cannot open " + named("1900.dat") + " file for reading"));
  // No log line may show the descriptor path the files are opened through.
  for (const auto& line : logLines()) EXPECT_EQ(line.find("/proc/self/fd"), std::string::npos) << line;
}

TEST_F(ListingDBTest, PhoneNumberJoinsHeaderEntryAndFooter) {
  auto db = build(threeListings());
  ASSERT_NE(db, nullptr);
  // Replace the phone header and phone types: entry 1 is 0x1047 (type slot 7).
  LocationFileWriter().fileType(0x31).write(folder() / "3100.dat",
                                            test::NumberArrayWriter().values({0, 0x1047}).body());
  test::StringArrayWriter types;
  types.offsetMultiply(16).maxStringLength(16);
  // Eight type strings, so that index 7 holds Seventh.
  for (const char* t : {"", "a", "b", "c", "d", "e", "f", "Seventh"}) types.add(t);
  LocationFileWriter().fileType(0x33).write(folder() / "3300.dat", types.body());
  // Reopened so the replaced phone header and type files are read.
  db = ListingDB::open(folder());
  ASSERT_NE(db, nullptr);

  struct Case {
    uint32_t headerOffset, footer;
    uint64_t number;
    const char* type;
  };
  // 65 << 14 | 0x2005 = 1064960 + 8197 = 1073157, and 65 is 0x1047 with its low six bits (7)
  // dropped. A zero footer still yields the type; a header offset past the array yields neither.
  const Case cases[] = {
      {1, 0x2005, uint64_t{65} << 14 | 0x2005, "Seventh"},
      {1, 0, 0, "Seventh"},  // footer 0: no phone
      {2, 0x2005, 0, ""},    // beyond the phone header array: no phone
  };
  for (const Case& c : cases) {
    RecordPacked r;
    // Only phone slot 1 is set; the rest of the RecordPacked keeps its defaults.
    r.setPhoneHeaderOffset(1, c.headerOffset);
    r.setPhoneFooter(1, c.footer);
    EXPECT_EQ(db->readPhoneNumber(r, 1), c.number) << c.headerOffset << "/" << c.footer;
    EXPECT_EQ(db->getPhoneType(r, 1), c.type);
  }
}

TEST_F(ListingDBTest, BinarySearchComparesUnsigned) {
  // Sorted as unsigned. A signed comparison would place 0x80000000 and 0xFFFFFFFF before 1 and
  // break the search.
  const std::vector<uint32_t> list = {1, 5, 9, 0x80000000u, 0xFFFFFFFFu};
  struct Case {
    int64_t start, end;
    uint32_t term;
    int64_t expected;
  };
  // end is inclusive (index 4 is found) and start past end gives -1. A term outside start..end is
  // not found, and an end of 99 past the list still finds index 0.
  const Case cases[] = {{0, 4, 9, 2},  {0, 4, 0xFFFFFFFFu, 4}, {0, 4, 0x80000000u, 3}, {0, 4, 6, -1},
                        {3, 2, 9, -1}, {0, 1, 9, -1},          {0, 99, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ListingDB::binarySearch(list, c.start, c.end, c.term), c.expected) << c.term;
  }
}

TEST_F(ListingDBTest, IndexesLoadOnFirstUseAndRetryWhenMissing) {
  auto db = build(threeListings().without(0x19));
  ASSERT_NE(db, nullptr);
  // Indexes are built on first call: three listing ids, 257 last-name entries, and three phone
  // entries (two for Doe, one for Acme). No smart replace data exists.
  EXPECT_EQ(db->getListingDbIdIndex().size(), 3u);
  EXPECT_EQ(db->getListingDbIdIndex()[0], 1u) << "listing 501 is record 1";
  EXPECT_EQ(db->getLastNameIndex().size(), 257u);
  EXPECT_EQ(db->getPhoneIndex().size(), 3u);
  EXPECT_TRUE(db->getSmartReplaceIndex().empty());
  EXPECT_EQ(db->getSmartReplace(), nullptr);
  EXPECT_TRUE(db->getAllNamesIndex().empty());
  // A failed load is not kept, so once the index file exists the next call loads it.
  threeListings().build(folder());  // the missing index appears
  EXPECT_FALSE(db->getAllNamesIndex().empty());
}

TEST_F(ListingDBTest, DatabaseInfoReadsTheHeaderAlone) {
  // Needs no opened database; a missing folder gives empty JSON.
  EXPECT_TRUE(ListingDB::getDatabaseInfo(root() / "nowhere").empty());
  threeListings().displayName("", "Lokal").version(7, 2023).build(folder());
  const auto info = ListingDB::getDatabaseInfo(folder());
  // The English display name is empty, so the database name is reported instead.
  EXPECT_EQ(info["DisplayNameEnglish"], "testtown");
  EXPECT_EQ(info["DisplayNameLocal"], "Lokal");
  EXPECT_EQ(info["VersionCode"], 7);
  EXPECT_EQ(info["VersionYear"], 2023);
  EXPECT_EQ(info["WhitePagesSupported"], true);
}

TEST_F(ListingDBTest, BannersNarrowToTheDatabaseName) {
  auto db = build(threeListings());
  ASSERT_NE(db, nullptr);
  // The database uses the process-wide ad client, which the fixture records.
  ASSERT_EQ(db->getAdClient(), AdClient::sharedAdClient());
  db->refreshBanners();
  auto client = test::RecordingAdClient::shared();
  // refreshBanners sets two filters; the first narrows to the database name without forcing.
  ASSERT_EQ(client->filters.size(), 2u);
  EXPECT_EQ(client->filters[0].category, "testtown");
  EXPECT_FALSE(client->filters[0].force);
}

TEST_F(ListingDBTest, StatisticsAndFileSize) {
  auto db = build(threeListings());
  ASSERT_NE(db, nullptr);
  auto stats = db->getStatistics();
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->getTotalRecords(), 3);
  uint64_t expected = 0;
  // getFileSize must equal the sum of every file directly in the location folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder())) expected += entry.file_size();
  EXPECT_EQ(db->getFileSize(), expected);
}

}  // namespace
}  // namespace kestrova
