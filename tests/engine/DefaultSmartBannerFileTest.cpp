/*
 * Tests that DefaultSmartBannerFile::create gathers the banners of every location it can open into
 * one JSON file of adverts, then tells the shared recording ad client the file's path. The fixture
 * installs locations under the test root and records their names in order. It hands create a
 * callback that opens the location at a given index, so the order of names_ is the order adverts
 * appear in. Each test reads the file back with written() and compares its DATA object, or the
 * recorded options, with pathOption().
 */
#include "engine/DefaultSmartBannerFile.h"

#include "engine/ListingDB.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RecordingAdClientTest.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/PlatformTest.h"
#include "testkit/RecordingAdClient.h"
#include "testkit/TableFileWriter.h"

#include <nlohmann/json.hpp>

namespace kestrova {
// Named after the file: a unity build compiles it together with other tests.
namespace default_smart_banner_file_test {

using test::BannerRow;
using test::BuiltListing;
using test::LocationBuilder;
using json = nlohmann::json;

BuiltListing listing(int32_t listingDbId, std::string lastName) {
  BuiltListing l;
  l.listingDbId = listingDbId;
  l.lastName = std::move(lastName);
  l.firstName = "Ann";
  return l;
}

// The record number picks a listing within the location: 0 is the first listing installed, 1 the
// second. The fixed values reappear in the advert as DISPLAY_WEIGHT 3, PREMIUM_LEVEL 1 and
// six-digit uppercase hex colours; for example, textColorTwo 5 becomes "000005".
BannerRow banner(uint32_t id, uint32_t recordNumber) {
  BannerRow row;
  row.id = id;
  row.dbId = recordNumber;
  row.showValue = 3;
  row.showHomeScreen = 1;
  row.lineOne = "Call us";
  row.lineTwo = "Open late";
  row.backColor = 0x0000FF;
  row.textColorOne = 0xFFCC00;
  row.textColorTwo = 0x5;
  return row;
}

class DefaultSmartBannerFileTest : public test::RecordingAdClientTest {
 protected:

  std::filesystem::path folderOf(const std::string& name) const {
    return root() / "Documents/data/databases" / name / "data";
  }
  // The position in names_ is the index that create's callback later opens, so install order
  // decides advert order.
  void install(const std::string& name, LocationBuilder builder) {
    builder.name(name).build(folderOf(name));
    names_.push_back(name);
  }
  // A location named `name` whose two listings (ids 501 and 502) carry the given banners.
  void installWithBanners(const std::string& name, const std::vector<BannerRow>& banners) {
    LocationBuilder builder;
    builder.listing(listing(501, "Adams")).listing(listing(502, "Baker"));
    for (const BannerRow& row : banners) builder.banner(row);
    install(name, builder);
  }

  DefaultSmartBannerFile file() const {
    return DefaultSmartBannerFile(root() / "Documents/data/SmartBannerDatabasesDefaultJSONFiles/3000/databaseBanners");
  }
  void create(bool forceCreate, bool forceInform) {
    // The callback receives an index in the range from 0 to names_.size(). A name with no built
    // folder cannot be opened, and create skips it.
    const DefaultSmartBannerFile::OpenLocation open = [this](int64_t i) -> std::shared_ptr<ListingDB> {
      return ListingDB::open(folderOf(names_[static_cast<size_t>(i)]));
    };
    file().create(forceCreate, forceInform, static_cast<int64_t>(names_.size()), open, adClient().get());
  }
  json written() const {
    std::string bytes;
    // A missing file gives null, and a file that is not JSON gives a discarded value because parse
    // runs with exceptions off. Neither is an object, which the flags test relies on to tell an
    // old file from a rewritten one.
    if (!FileLocations::readFile(file().path(), bytes)) return nullptr;
    return json::parse(bytes, nullptr, false);
  }
  std::shared_ptr<test::RecordingAdClient> adClient() const { return test::RecordingAdClient::shared(); }
  json pathOption() const { return {{"databaseBannersFilePath", file().path().string()}}; }

  std::vector<std::string> names_;
};

TEST_F(DefaultSmartBannerFileTest, WritesEveryBannerAsAnAdvertOfItsLocation) {
  installWithBanners("alpha", {banner(31, 1)});
  create(true, false);

  const json document = written();
  ASSERT_TRUE(document.is_object());
  const json& data = document["DATA"];
  // VERSION matches the 3000 folder in the file's path.
  EXPECT_EQ(data["VERSION"], "3000");
  EXPECT_EQ(data["BASE_URL"], "https://www.kestrova.invalid:8811/adclient/banners/files/");
  EXPECT_EQ(data["QUILLARY_URL"], "https://www.kestrova.invalid/listing");
  // Banner 31 has record number 1, so it belongs to the second listing, id 502. With no image
  // table, it gets a single 320 by 50 image named after its banner id.
  const json expected = {
      {"ID", 31},
      {"TYPE", "BANNER"},
      {"LINK", "quillary://details?id=502"},
      {"QUILLARY_LISTING_ID", 502},
      {"DISPLAY_WEIGHT", 3},
      {"PREMIUM_LEVEL", 1},
      {"CATEGORIES", {"alpha"}},
      {"TEXT",
       {{"LineOneText", "Call us"},
        {"LineTwoText", "Open late"},
        {"LineOneColor", "FFCC00"},
        {"LineTwoColor", "000005"},
        {"BackgroundColor", "0000FF"}}},
      {"IMAGES", {{"R_0320_0050", "banner31.png"}}},
  };
  EXPECT_EQ(data["BANNERAD"], json::array({expected}));
  EXPECT_EQ(adClient()->options, std::vector<json>{pathOption()});
}

TEST_F(DefaultSmartBannerFileTest, LocationWithoutBannerTablesAddsNothing) {
  // alpha is built without the 0x54 table, so it adds no adverts. bravo's banners for records 0
  // and 1 map to listings 501 and 502.
  install("alpha", LocationBuilder().listing(listing(501, "Adams")).without(0x54));
  installWithBanners("bravo", {banner(7, 0), banner(8, 1)});
  names_.push_back("missing");  // cannot be opened
  create(true, false);

  const json adverts = written()["DATA"]["BANNERAD"];
  ASSERT_EQ(adverts.size(), 2u);
  for (const json& advert : adverts) EXPECT_EQ(advert["CATEGORIES"], json::array({"bravo"}));
  EXPECT_EQ(adverts[0]["QUILLARY_LISTING_ID"], 501);
  EXPECT_EQ(adverts[1]["QUILLARY_LISTING_ID"], 502);
}

TEST_F(DefaultSmartBannerFileTest, BannerWithoutAReadableListingIsLeftOut) {
  // With only two listings, only record numbers 0 and 1 are valid. 0xFFFFFFFF and 2 are dropped
  // and logged, leaving banner 2.
  installWithBanners("alpha", {banner(1, 0xFFFFFFFF), banner(2, 0), banner(3, 2)});
  create(true, false);
  const json adverts = written()["DATA"]["BANNERAD"];
  ASSERT_EQ(adverts.size(), 1u);
  EXPECT_EQ(adverts[0]["ID"], 2);
  EXPECT_TRUE(logged("Invalid listing id"));
}

TEST_F(DefaultSmartBannerFileTest, OnlyPlainImageNamesEnterTheFile) {
  installWithBanners("alpha", {banner(1, 0), banner(2, 1)});
  test::TableFileWriter images;
  images.column(0x0101, 2).column(0x0301, 2).column(0x0302, 2).column(0x0601, 32);
  // Rows give banner id, width, height and file name. Names with a ".." or a folder part are
  // refused, so banner 1 keeps only its 480 by 50 image, keyed R_0480_0050. Banner 2 ends with no
  // images at all, not the default one.
  images.row({uint64_t{1}, uint64_t{320}, uint64_t{50}, "../../../etc/passwd"});
  images.row({uint64_t{1}, uint64_t{480}, uint64_t{50}, "wide1.png"});
  images.row({uint64_t{2}, uint64_t{320}, uint64_t{50}, "sub/dir.png"});
  test::LocationFileWriter().fileType(0x56).write(folderOf("alpha") / "5600.dat", images.body());
  create(true, false);

  const json adverts = written()["DATA"]["BANNERAD"];
  ASSERT_EQ(adverts.size(), 2u);
  EXPECT_EQ(adverts[0]["IMAGES"], (json{{"R_0480_0050", "wide1.png"}}));
  EXPECT_EQ(adverts[1]["IMAGES"], json::object());
}

TEST_F(DefaultSmartBannerFileTest, FlagsDecideWhetherToWriteAndWhetherToTell) {
  struct Case {
    bool filePresent, forceCreate, forceInform;
    bool rewritten, told;
  };
  // Fields are: file present, forceCreate, forceInform, expected rewrite, expected notice. An
  // absent file is always written and announced. A present file is rewritten only with
  // forceCreate; without it, the client is told only when forceInform is set.
  const std::vector<Case> cases = {
      {false, false, false, true, true}, {false, false, true, true, true}, {true, false, false, false, false},
      {true, false, true, false, true},  {true, true, false, true, true},  {true, true, true, true, true},
  };
  installWithBanners("alpha", {banner(1, 0)});
  for (const Case& c : cases) {
    // The recording client and the file persist across iterations, so both are reset for each
    // case.
    adClient()->options.clear();
    std::filesystem::remove(file().path());
    // "old" is not JSON, so written() counts as rewritten only when create replaced it.
    if (c.filePresent) test::LocationFileWriter::writeRaw(file().path(), "old");
    create(c.forceCreate, c.forceInform);
    EXPECT_EQ(written().is_object(), c.rewritten) << c.filePresent << c.forceCreate << c.forceInform;
    EXPECT_EQ(adClient()->options, c.told ? std::vector<json>{pathOption()} : std::vector<json>{})
        << c.filePresent << c.forceCreate << c.forceInform;
  }
}

TEST_F(DefaultSmartBannerFileTest, NoLocationWritesNothingAndTellsNobody) {
  // With zero locations, even both forcing flags produce no file and no notice.
  create(true, true);
  EXPECT_FALSE(std::filesystem::exists(file().path()));
  EXPECT_TRUE(adClient()->options.empty());
}

TEST_F(DefaultSmartBannerFileTest, SimulatorUsesTheTestHostForImages) {
  DeviceInfo simulator;
  simulator.model = "iPhone Simulator";
  // The simulator model switches BASE_URL to the test host. A location with no banners still gets
  // a file, with an empty BANNERAD array.
  Device::set(simulator);
  installWithBanners("alpha", {});
  create(true, false);
  EXPECT_EQ(written()["DATA"]["BASE_URL"], "https://test.kestrova.invalid:8811/adclient/banners/files/");
  EXPECT_EQ(written()["DATA"]["BANNERAD"], json::array());
}

TEST_F(DefaultSmartBannerFileTest, FailedWriteIsLoggedKeepsTheOldFileAndTellsNobody) {
  installWithBanners("alpha", {banner(1, 0)});
  // A folder in the file's place: the new file cannot be renamed over it.
  test::LocationFileWriter::writeRaw(file().path() / "kept", "old");
  create(true, false);
  // The failure is logged, the folder in the way is left as it was, and the client is not told of
  // a file that was never written.
  EXPECT_TRUE(logged("Error creating JSON data"));
  EXPECT_TRUE(std::filesystem::exists(file().path() / "kept"));
  EXPECT_TRUE(adClient()->options.empty());
}

}  // namespace default_smart_banner_file_test
}  // namespace kestrova
