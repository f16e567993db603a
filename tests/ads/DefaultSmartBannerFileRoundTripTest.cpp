// The engine writes the default smart-banner file itself; the ad client must
// read back every advert it wrote.
#include "ads/AdClientAdvertBanner.h"
#include "ads/AdClientBannerController.h"
#include "ads/SmartBannerFile.h"
#include "engine/DefaultSmartBannerFile.h"
#include "engine/ListingDB.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RecordingAdClientTest.h"
#include "testkit/PlatformTest.h"
#include "testkit/RecordingAdClient.h"

namespace kestrova {
namespace {

using test::BannerRow;
using test::BuiltListing;
using test::LocationBuilder;

// Fixture for the round trip. It builds one location folder per name under the test root, has the
// engine write the default banner file from them, and keeps the banner and popup controllers that
// SmartBannerFile::load fills.
class DefaultSmartBannerFileRoundTripTest : public test::RecordingAdClientTest {
 protected:

  // Writes the default file from two locations with one banner each.
  std::filesystem::path writeDefaultFile() {
    // Each tuple is a location name, a listing id and a banner id. The names are pushed to names_
    // in this order, so the opener given to create can turn an index back into a folder.
    for (const auto& [name, listingId, bannerId] :
         std::vector<std::tuple<std::string, int32_t, uint32_t>>{{"alpha", 501, 11}, {"bravo", 777, 12}}) {
      BuiltListing listing;
      listing.listingDbId = listingId;
      listing.lastName = "Adams";
      BannerRow banner;
      banner.id = bannerId;
      banner.dbId = 0;
      // showValue 2 is expected back as displayWeight 2. That weight is why the banner controller
      // ends up listing each advert twice.
      banner.showValue = 2;
      banner.lineOne = "Line one";
      banner.lineTwo = "Line two";
      // Colours come back as six-digit upper-case hex text: 0x499DBD as "499DBD", and 0xFF
      // zero-padded to "0000FF". The second line's colour is never set on the row and is read back
      // as "000000".
      banner.backColor = 0x499DBD;
      banner.textColorOne = 0xFF;
      LocationBuilder().name(name).listing(listing).banner(banner).build(folderOf(name));
      names_.push_back(name);
    }
    const DefaultSmartBannerFile file(root() /
                                      "Documents/data/SmartBannerDatabasesDefaultJSONFiles/3000/databaseBanners");
    // create reaches each location's database through this lambda, which indexes names_. Both
    // names must therefore be pushed before create runs.
    file.create(
        true, false, 2, [this](int64_t i) { return std::shared_ptr<ListingDB>(ListingDB::open(folderOf(names_[i]))); },
        nullptr);
    return file.path();
  }
  std::filesystem::path folderOf(const std::string& name) const {
    return root() / "Documents/data/databases" / name / "data";
  }

  std::vector<std::string> names_;
  // The two controllers are told apart by the tags 'b' and 'p'. Their lambdas answer 0 for any id.
  AdClientBannerController banners_{'b', [](uint32_t) { return 0u; }};
  AdClientBannerController popups_{'p', [](uint32_t) { return 0u; }};
};

TEST_F(DefaultSmartBannerFileRoundTripTest, AdClientReadsEveryAdvertTheEngineWrote) {
  const auto defaultFile = writeDefaultFile();
  // Nothing exists at the live path, so load can only take its adverts from the default file just
  // written.
  ASSERT_EQ(SmartBannerFile::load(root() / "no-live-file", defaultFile, banners_, popups_),
            SmartBannerFile::Outcome::Loaded);

  const auto& adverts = banners_.getUniqueAdClientAdverts();
  ASSERT_EQ(adverts.size(), 2u);
  struct Expected {
    int32_t advertId, listingId;
    std::string category, link;
  };
  const std::vector<Expected> expected = {{11, 501, "alpha", "quillary://details?id=501"},
                                          {12, 777, "bravo", "quillary://details?id=777"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    // Adverts come back in the order they were written: alpha's banner 11, then bravo's banner 12.
    // The cast checks that each one is a banner advert.
    const auto* advert = dynamic_cast<const AdClientAdvertBanner*>(adverts[i].get());
    ASSERT_NE(advert, nullptr);
    EXPECT_EQ(advert->advertId, expected[i].advertId);
    EXPECT_EQ(advert->listingId, expected[i].listingId);
    EXPECT_EQ(advert->link, expected[i].link);
    EXPECT_EQ(advert->categories, std::vector<std::string>{expected[i].category});
    EXPECT_EQ(advert->displayWeight, 2);
    EXPECT_EQ(advert->type, "BANNER");
    EXPECT_EQ(advert->imageNames, (std::map<std::string, std::string>{
                                      {"R_0320_0050", "banner" + std::to_string(expected[i].advertId) + ".png"}}));
    EXPECT_EQ(advert->baseURL, "https://www.kestrova.invalid:8811/adclient/banners/files/");
    EXPECT_EQ(advert->lineOneText, "Line one");
    EXPECT_EQ(advert->backgroundColor, "499DBD");
    EXPECT_EQ(advert->lineOneColor, "0000FF");
    EXPECT_EQ(advert->lineTwoColor, "000000");
  }
  // Each of the two unique adverts is listed as many times as its weight: 2 adverts × weight 2 = 4
  // entries.
  EXPECT_EQ(banners_.getAdClientAdverts().size(), 4u);  // weight 2 each
  EXPECT_TRUE(popups_.getUniqueAdClientAdverts().empty());

  // Only advert 12 carries the category "bravo". After the filter, every current advert must be
  // that one.
  banners_.filterAdvertsToCategory("bravo", true);
  ASSERT_FALSE(banners_.getCurrentAdClientAdverts().empty());
  for (const auto& advert : banners_.getCurrentAdClientAdverts()) EXPECT_EQ(advert->advertId, 12);
}

}  // namespace
}  // namespace kestrova
