/*
 * Tests the address formatter's per-country layouts. Each case builds a record from eight address
 * fields and compares both the whole address and its street part against the exact expected text.
 * That text includes the stray blanks, commas and newlines the layouts leave when fields are
 * empty. Further cases pin how newline pairs collapse, how leading separators are dropped, and
 * which city, state and zip captions each country gets.
 */
#include "detail/AddressFormatter.h"

#include "engine/RecordClass.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

struct Address {
  std::string country, house, street, apartment, building, city, state, zip;
};

// Only the address fields are set; every other field of the record keeps its default.
RecordClass recordOf(const Address& a) {
  RecordClass r;
  r.setCountryCode(a.country);
  r.setHouseNumber(a.house);
  r.setStreetName(a.street);
  r.setApartment(a.apartment);
  r.setBuildingName(a.building);
  r.setCity(a.city);
  r.setState(a.state);
  r.setZip(a.zip);
  return r;
}

TEST(AddressFormatterTest, CountryTable) {
  struct Case {
    const char* name;
    Address address;
    std::string whole;
    std::string street;
  };
  // Expected texts keep every trailing blank and newline, so any change to the separators a layout
  // adds or drops shows up here.
  const std::vector<Case> cases = {
      {"other country keeps the blank before an empty apartment", {"US", "12", "Main St", "", "", "Springfield", "IL", "62701"},
       "12 Main St \nSpringfield, IL 62701", "12 Main St "},
      {"empty city leaves the comma at the line start", {"US", "12", "Main St", "", "", "", "IL", "62701"},
       "12 Main St \n, IL 62701", "12 Main St "},
      {"po box in any case puts the street first", {"US", "45", "PO BOX", "", "", "", "", ""}, "PO BOX 45 \n, ",
       "PO BOX 45 "},
      {"IL with an apartment", {"IL", "3", "Herzl", "7", "Migdal", "Haifa", "North", "31000"},
       "3 Herzl #7\n7 Migdal\nHaifa 31000\nNorth", "3 Herzl #7\n7 Migdal"},
      {"IL without apartment or building", {"IL", "3", "Herzl", "", "", "Haifa", "", "31000"},
       "3 Herzl\nHaifa 31000\n", "3 Herzl\n"},
      {"GB drops the leading newline of an empty building line", {"GB", "10", "High St", "", "", "Oxford", "Oxon", "OX1"},
       "10 High St\nOxford\nOxon\nOX1", "10 High St"},
      {"CA", {"CA", "1", "Rue A", "", "", "Montreal", "QC", "H2X"}, "1 Rue A\nMontreal QC H2X", "1 Rue A"},
      {"BE", {"BE", "5", "Grote Markt", "2", "", "", "Brussel", "1000"}, "2\nGrote Markt 5\n1000 Brussel", "2\nGrote Markt 5"},
      {"AU", {"AU", "9", "George St", "4", "", "Sydney", "NSW", "2000"}, "4 9 George St\nSydney NSW 2000", "4 9 George St"},
      {"every field empty", {"GB", "", "", "", "", "", "", ""}, "", ""},
      {"every field empty elsewhere", {"US", "", "", "", "", "", "", ""}, "", ""},
      {"GB with a zip alone", {"GB", "", "", "", "", "", "", "Z1"}, "Z1", ""},
  };
  for (const auto& c : cases) {
    const RecordClass r = recordOf(c.address);
    // In each case the street part is a leading piece of the whole address, ending where the city
    // line would begin.
    EXPECT_EQ(AddressFormatter::getFormattedAddress(r, AddressFormatter::kWholeAddress), c.whole) << c.name;
    EXPECT_EQ(AddressFormatter::getFormattedAddress(r, AddressFormatter::kStreetPart), c.street) << c.name;
  }
}

TEST(AddressFormatterTest, NewlinePairsAndBlankPairsCollapseOncePerPass) {
  // GB with only a state: "\n \n\n%S\n" -> pairs of newlines collapse once, leading break dropped.
  RecordClass r = recordOf({"GB", "", "", "", "", "", "Oxon", ""});
  // The final newline stays because it has no partner to collapse with.
  EXPECT_EQ(AddressFormatter::getFormattedAddress(r, AddressFormatter::kWholeAddress), "Oxon\n");
  RecordClass be = recordOf({"BE", "", "", "", "", "", "Gent", ""});
  // With only a town, BE shows the town with no separator before or after it.
  EXPECT_EQ(AddressFormatter::getFormattedAddress(be, AddressFormatter::kWholeAddress), "Gent");
}

// "Shorter than two characters" is read while leading separators are
// dropped: a lone separator gives no address, a one-character field stays.
TEST(AddressFormatterTest, AOneCharacterFieldIsKept) {
  struct Case {
    Address address;
    std::string whole;
  };
  const std::vector<Case> cases = {
      {{"GB", "", "", "", "", "", "", "7"}, "7"},          // "\n \n\n\n7" loses its leading separators
      {{"BE", "", "", "", "", "", "X", ""}, "X"},          // "\n\n \n X": the town alone
      {{"CA", "1", "", "", "", "", "", ""}, "1 \n "},      // "1 " then the empty locality's blanks, the pair collapsed
      {{"GB", " ", "", "", "", "", "", ""}, ""},           // only separators: nothing to show
  };
  for (const auto& c : cases) {
    // The message prints the country and the expected text, so a failing case can be told apart
    // from the other three.
    EXPECT_EQ(AddressFormatter::getFormattedAddress(recordOf(c.address), AddressFormatter::kWholeAddress), c.whole)
        << c.address.country << " " << c.whole;
  }
}

TEST(AddressFormatterTest, Captions) {
  using V = std::vector<std::string>;
  EXPECT_EQ(AddressFormatter::getCityStateZipDescsForCountry("GB"), (V{"Locality", "Post Town", "Post Code"}));
  EXPECT_EQ(AddressFormatter::getCityStateZipDescsForCountry("CA"), (V{"City", "Province", "Postal Code"}));
  // BE has no caption for the first field; its cases above put the town in the state field.
  EXPECT_EQ(AddressFormatter::getCityStateZipDescsForCountry("BE"), (V{"", "Town/City", "Post Code"}));
  EXPECT_EQ(AddressFormatter::getCityStateZipDescsForCountry("AU"), (V{"Town/City", "Territory", "Post Code"}));
  EXPECT_EQ(AddressFormatter::getCityStateZipDescsForCountry("US"), (V{"City", "State", "Zip"}));
  // An empty country code gets the same captions as US.
  EXPECT_EQ(AddressFormatter::getCityStateZipDescsForCountry(""), (V{"City", "State", "Zip"}));
}

}  // namespace
}  // namespace kestrova
