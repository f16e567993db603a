/*
 * Checks how advert objects built with SmartBannerFileBuilder are read. SmartBannerFields turns
 * loosely typed JSON values into integers, texts and lists. AdClientAdvert and its banner and
 * pop-up kinds fill their fields from an object. The advert's own rules for active time, category
 * and image path are checked against small tables of cases.
 */
#include "ads/AdClientAdvert.h"
#include "ads/AdClientAdvertBanner.h"
#include "ads/AdClientAdvertPopup.h"
#include "ads/SmartBannerFields.h"
#include "testkit/SmartBannerFileBuilder.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrova {
namespace {

using nlohmann::json;
using test::SmartBannerFileBuilder;

TEST(SmartBannerFieldsTest, IntegersReadFromNumbersAndTexts) {
  struct Case {
    json value;
    int32_t expected;
  };
  const int32_t max = std::numeric_limits<int32_t>::max();
  const int32_t min = std::numeric_limits<int32_t>::min();
  // Texts are read like a parse of leading digits: blanks and a sign are allowed and reading stops
  // at the first other character, so "12abc" gives 12 and "3.9" gives 3. Doubles drop their
  // fraction toward zero, anything outside int32 clamps to its limit, booleans read as 1 and 0,
  // and every other shape gives 0.
  const Case cases[] = {
      {42, 42},
      {-7, -7},
      {"3000", 3000},
      {"  -12", -12},
      {"+5", 5},
      {"12abc", 12},
      {"3.9", 3},
      {3.9, 3},
      {-3.9, -3},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {true, 1},
      {false, 0},
      {nullptr, 0},
      {json::array({1}), 0},
      {json::object(), 0},
      {5000000000LL, max},
      {-5000000000LL, min},
      {18446744073709551615ULL, max},
      {"99999999999999999999999", max},
      {"-2147483648", min},
      {"-2147483649", min},
      {1e300, max},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SmartBannerFields::integer(c.value), c.expected) << c.value.dump();
  }
}

TEST(SmartBannerFieldsTest, AccessorsAnswerEmptyOnWrongShapes) {
  // The list mixes texts with a number and a null, and texts keeps only the two texts.
  json object = {{"name", "x"}, {"number", 3}, {"list", {"a", 1, "b", nullptr}}};
  EXPECT_EQ(SmartBannerFields::text(object, "name"), "x");
  EXPECT_EQ(SmartBannerFields::text(object, "number"), "");
  EXPECT_EQ(SmartBannerFields::text(object, "missing"), "");
  EXPECT_FALSE(SmartBannerFields::hasText(object, "number"));
  EXPECT_EQ(SmartBannerFields::texts(object, "list"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SmartBannerFields::texts(object, "name").empty());
  // Not an object at all.
  EXPECT_EQ(SmartBannerFields::integer(json::array({1, 2}), "number"), 0);
  EXPECT_TRUE(SmartBannerFields::member(json("text"), "name").is_null());
}

TEST(AdClientAdvertTest, ReadsEveryAttributeOfAnAdvertObject) {
  // Numbers given as text, including " 4711" with a leading blank, are read the same as numbers.
  json object = SmartBannerFileBuilder::advert("17", "POPUP")
                    .listing(" 4711")
                    .weight("3")
                    .set("PREMIUM_LEVEL", 1)
                    .start(1700000000)
                    .expires("1700086400")
                    .set("LINK", "https://example.test/offer")
                    .categories({"Springfield", "All"})
                    .image("R_0320_0050", "a320.png")
                    .image("R_0480_0050", "a480.png")
                    .baseURL("https://ignored.test/")
                    .json();
  object["IMAGES"]["R_0100_0100"] = 12;  // not a file name: left out
  object["QUILLARY_URL"] = "https://ignored.test/listing";

  // A pop-up reads the same base attributes as any other advert.
  AdClientAdvertPopup advert;
  advert.setValuesFromDict(object);
  EXPECT_EQ(advert.advertId, 17);
  EXPECT_EQ(advert.type, "POPUP");
  EXPECT_EQ(advert.link, "https://example.test/offer");
  EXPECT_EQ(advert.listingId, 4711);
  EXPECT_EQ(advert.displayWeight, 3);
  EXPECT_EQ(advert.premiumLevel, 1);
  EXPECT_EQ(advert.startTime, 1700000000);
  EXPECT_EQ(advert.endTime, 1700086400);
  EXPECT_EQ(advert.categories, (std::vector<std::string>{"Springfield", "All"}));
  EXPECT_EQ(advert.imageNames,
            (std::map<std::string, std::string>{{"R_0320_0050", "a320.png"}, {"R_0480_0050", "a480.png"}}));
  // The two addresses are the loader's to set, never the object's.
  EXPECT_EQ(advert.baseURL, "");
  EXPECT_EQ(advert.quillaryURL, "");
}

TEST(AdClientAdvertTest, MissingKeysReadAsZeroAndEmpty) {
  AdClientAdvert advert;
  // An IMAGES value that is not an object, and a CATEGORIES value that is a single text rather
  // than a list, both give empty collections.
  advert.setValuesFromDict(json{{"TYPE", "BANNER"}, {"IMAGES", "not an object"}, {"CATEGORIES", "All"}});
  EXPECT_EQ(advert.advertId, 0);
  EXPECT_EQ(advert.displayWeight, 0);
  EXPECT_EQ(advert.startTime, 0);
  EXPECT_EQ(advert.endTime, 0);
  EXPECT_EQ(advert.link, "");
  EXPECT_TRUE(advert.imageNames.empty());
  EXPECT_TRUE(advert.categories.empty());
}

TEST(AdClientAdvertTest, BannerReadsItsTextBanner) {
  AdClientAdvertBanner banner;
  // The two line colours are not passed, so the builder's default "0xFFFFFF" comes through for
  // both.
  banner.setValuesFromDict(SmartBannerFileBuilder::advert(1).text("Joe's Diner", "Open late", "499DBD").json());
  EXPECT_EQ(banner.advertId, 1);
  EXPECT_EQ(banner.lineOneText, "Joe's Diner");
  EXPECT_EQ(banner.lineTwoText, "Open late");
  EXPECT_EQ(banner.backgroundColor, "499DBD");
  EXPECT_EQ(banner.lineOneColor, "0xFFFFFF");
  EXPECT_EQ(banner.lineTwoColor, "0xFFFFFF");

  AdClientAdvertBanner plain;
  json object = SmartBannerFileBuilder::advert(2).json();
  plain.setValuesFromDict(object);
  EXPECT_EQ(plain.lineOneText, "");
  // A TEXT value of another shape leaves the text and colour fields empty, even on a banner that
  // is read a second time.
  object["TEXT"] = json::array({"LineOneText"});
  plain.setValuesFromDict(object);
  EXPECT_EQ(plain.lineOneText, "");
  EXPECT_EQ(plain.backgroundColor, "");
}

TEST(AdClientAdvertTest, LifeIncludesItsFirstAndLastSecond) {
  struct Case {
    int32_t start;
    int32_t end;
    int64_t now;
    bool active;
  };
  // Zero means no limit, and both limits are inclusive: an advert that starts or expires at the
  // current second is active.
  const Case cases[] = {
      {0, 0, 1000, true},      // no limits
      {1000, 0, 1000, true},   // starts at this second
      {1001, 0, 1000, false},  // starts one second later
      {0, 1000, 1000, true},   // expires at this second
      {0, 999, 1000, false},   // expired one second ago
      {900, 1100, 1000, true},
  };
  for (const Case& c : cases) {
    AdClientAdvert advert;
    advert.startTime = c.start;
    advert.endTime = c.end;
    EXPECT_EQ(advert.isActiveAt(c.now), c.active) << c.start << ".." << c.end << " at " << c.now;
  }
}

TEST(AdClientAdvertTest, CategoryMatchesItsNameOrAll) {
  AdClientAdvert advert;
  // An advert with no categories matches no name, while "All" matches every name.
  EXPECT_FALSE(advert.matchesCategory("None"));
  advert.categories = {"Springfield"};
  EXPECT_TRUE(advert.matchesCategory("Springfield"));
  EXPECT_FALSE(advert.matchesCategory("Shelbyville"));
  advert.categories = {"All"};
  EXPECT_TRUE(advert.matchesCategory("None"));
}

TEST(AdClientAdvertTest, ImagePathOnlyForOnePlainComponent) {
  const std::filesystem::path folder = "/data/images";
  EXPECT_EQ(AdClientAdvert::imagePath(folder, "banner.png"), folder / "banner.png");
  // Each rejected name is either empty, a dot entry, or contains a separator or a root, whether
  // '/' or '\\'.
  for (const char* name : {"", ".", "..", "../secret", "a/b.png", "/etc/passwd", "a\\b"}) {
    EXPECT_FALSE(AdClientAdvert::imagePath(folder, name).has_value()) << name;
  }
}

}  // namespace
}  // namespace kestrova
