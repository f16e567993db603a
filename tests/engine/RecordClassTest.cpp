/*
 * Checks how RecordClass turns its fields into text: display names built from a name type, title
 * mode, maiden flag, last-first flag and name part; street and building address lines; and phone
 * strings. Phone strings are compared against libphonenumber's own output for the device carrier
 * country set through Device. Also checks that clear empties every field and that stripPhoneNumber
 * keeps only digits.
 */
#include "engine/RecordClass.h"

#include "platform/foundation/Device.h"
#include "testkit/PlatformTest.h"

#include <phonenumbers/phonenumberutil.h>

namespace kestrova {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

class RecordClassTest : public test::PlatformTest {};

RecordClass doeFamily() {
  RecordClass r;
  r.setFirstName("John");
  r.setTitle("Mr");
  r.setLastName("Doe");
  r.setSuffix("Jr");
  r.setSpouseName("Jane");
  r.setSpouseTitle("Mrs");
  r.setMaidenName("Smith");
  return r;
}

TEST_F(RecordClassTest, DisplayNames) {
  struct Case {
    const char* label;
    RecordClass record;
    int32_t type, titleMode;
    bool maiden, lastFirst;
    int32_t part;
    std::string expected;
  };
  RecordClass companyOnly;
  companyOnly.setCompanyName("Acme");
  RecordClass johnAcme;
  johnAcme.setFirstName("John");
  johnAcme.setLastName("Doe");
  johnAcme.setTitle("Mr");
  johnAcme.setCompanyName("Acme");
  RecordClass listedSpouseTitle = doeFamily();
  listedSpouseTitle.setShowTitle(2);
  RecordClass spouseOnly;
  spouseOnly.setSpouseName("Jane");
  spouseOnly.setLastName("Doe");
  RecordClass suffixOnly;
  suffixOnly.setSuffix("Jr");
  suffixOnly.setFirstName("John");
  // Type 3 with last-first leads with "Doe, Jr," and joins both people with "&"; type 4 puts the
  // spouse first, and part 1 or 2 returns only the last name or only the titled given name. Title
  // mode 0 drops titles, while mode 2 with showTitle 2 keeps only the spouse's title. Type 6 gives
  // "John Doe - Acme", type 5 gives the company alone, and an empty record gives an empty string.
  const Case cases[] = {
      {"type 3 last first", doeFamily(), 3, 1, true, true, 0, "Doe, Jr, Mr John & Mrs Jane (Smith)"},
      {"type 4", doeFamily(), 4, 1, true, false, 0, "Mrs Jane (Smith) & Mr John Doe, Jr"},
      {"type 1 given part", doeFamily(), 1, 1, true, false, 2, "Mr John"},
      {"type 1 last part", doeFamily(), 1, 1, true, false, 1, "Doe, Jr"},
      {"type 2 without maiden", doeFamily(), 2, 1, false, false, 0, "Mrs Jane Doe, Jr"},
      {"company only, full name", companyOnly, 6, 1, true, false, 0, "Acme"},
      {"full name, no titles", johnAcme, 6, 0, true, false, 0, "John Doe - Acme"},
      {"company type", johnAcme, 5, 1, true, true, 0, "Acme"},
      {"listed titles: spouse only", listedSpouseTitle, 3, 2, false, false, 0, "John & Mrs Jane Doe, Jr"},
      {"spouse without person", spouseOnly, 3, 1, true, false, 0, "Jane Doe"},
      {"suffix without last name", suffixOnly, 1, 1, true, true, 0, "Jr, John"},
      {"empty listing", RecordClass(), 6, 1, true, true, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.record.getListingDisplayName(c.type, c.titleMode, c.maiden, c.lastFirst, c.part), c.expected)
        << c.label;
  }
}

TEST_F(RecordClassTest, AddressLines) {
  struct Case {
    const char* house;
    const char* street;
    const char* building;
    const char* apartment;
    const char* neighborhood;
    bool withNeighborhood;
    const char* streetLine;
    const char* buildingLine;
  };
  // A street containing "PO Box" in any case takes the house number after it; otherwise the number
  // comes first, and an empty number leaves a leading space. Without a building, the apartment
  // follows the street, and without a house number it is dropped. With a building, the apartment
  // moves to the building line. The neighborhood is added in parentheses only when requested.
  const Case cases[] = {
      {"12", "PO Box", "", "", "", false, "PO Box 12", ""},
      {"12", "po BOX", "", "", "", false, "po BOX 12", ""},
      {"12", "Main St", "", "", "", false, "12 Main St", ""},
      {"", "Main St", "", "", "", false, " Main St", ""},
      {"12", "", "", "", "", false, "12", ""},
      {"12", "Main St", "Tower", "5B", "", false, "12 Main St", "5B Tower"},
      {"12", "Main St", "", "5B", "Downtown", true, "12 Main St 5B (Downtown)", ""},
      {"12", "Main St", "", "5B", "Downtown", false, "12 Main St 5B", ""},
      {"", "Main St", "", "5B", "", false, " Main St", ""},
      {"", "", "Tower", "", "", false, "", "Tower"},
  };
  for (const Case& c : cases) {
    RecordClass r;
    r.setHouseNumber(c.house);
    r.setStreetName(c.street);
    r.setBuildingName(c.building);
    r.setApartment(c.apartment);
    r.setNeighborhood(c.neighborhood);
    EXPECT_EQ(r.getAddressStreetLine(c.withNeighborhood), c.streetLine) << c.street << "/" << c.apartment;
    EXPECT_EQ(r.getAddressBuildingLine(), c.buildingLine) << c.building;
  }
}

// What libphonenumber itself makes of the digits.
std::string libraryFormat(const std::string& text, const std::string& region, PhoneNumberUtil::PhoneNumberFormat format,
                          const std::string& extension = "") {
  // The reference formatting parses the text against the given region, adds the extension when one
  // is given and formats the number with the library directly.
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  PhoneNumber number;
  EXPECT_EQ(util.Parse(text, region, &number), PhoneNumberUtil::NO_PARSING_ERROR) << text;
  if (!extension.empty()) number.set_extension(extension);
  std::string out;
  util.Format(number, format, &out);
  return out;
}

TEST_F(RecordClassTest, PhoneFormattingFollowsTheCarrierCountry) {
  struct Case {
    const char* carrier;
    uint64_t number;
    PhoneNumberUtil::PhoneNumberFormat format;
  };
  // A US location with dialing code 1: numbers carry the 1 in front.
  const Case cases[] = {
      {"US", 12125550123ull, PhoneNumberUtil::NATIONAL},       // same country as the carrier
      {"DE", 12125550123ull, PhoneNumberUtil::INTERNATIONAL},  // another country
      {"ZZ", 12125550123ull, PhoneNumberUtil::NATIONAL},       // unknown carrier: the location's country
  };
  // The device carrier country is set before each case; a carrier matching the location's country,
  // or an unknown one such as ZZ, gives NATIONAL, and any other gives INTERNATIONAL.
  for (const Case& c : cases) {
    DeviceInfo device;
    device.carrierCountryCode = c.carrier;
    Device::set(device);
    RecordClass r;
    r.setCountryCode("US");
    r.setDatabaseCountryCode("US");
    r.setDatabaseCountryDialingCode(1);
    // The number already carries dialing code 1, and slot 0's extension "42" appears only when the
    // second argument is true.
    r.phoneNumbers()[0] = c.number;
    r.phoneExtensions() = {"42", ""};
    EXPECT_EQ(r.getFormattedPhoneString(0, false), libraryFormat("+" + std::to_string(c.number), "US", c.format))
        << c.carrier;
    EXPECT_EQ(r.getFormattedPhoneString(0, true),
              libraryFormat("+" + std::to_string(c.number), "US", c.format, "42"))
        << c.carrier;
  }
}

TEST_F(RecordClassTest, LocationWithoutDialingCodeFormatsNationally) {
  DeviceInfo device;
  device.carrierCountryCode = "DE";
  Device::set(device);
  RecordClass r;
  // No dialing code is set, so the number is read in the location's own region GB and comes out
  // national even with a DE carrier.
  r.setCountryCode("GB");
  r.phoneNumbers()[1] = 2079460000ull;
  EXPECT_EQ(r.getFormattedPhoneString(1, false), libraryFormat("2079460000", "GB", PhoneNumberUtil::NATIONAL));
}

TEST_F(RecordClassTest, AbsentOrUnparsablePhones) {
  RecordClass r;
  // A zero phone slot counts as absent: formatting gives nullopt and the plain string is empty.
  EXPECT_EQ(r.getFormattedPhoneString(0, true), std::nullopt);
  EXPECT_EQ(r.getPhoneString(0), "");
  r.phoneNumbers()[0] = 5550123;
  EXPECT_EQ(r.getPhoneString(0), "5550123");
  EXPECT_EQ(r.getPhoneString(2), "");
  // No region to parse a national number against.
  EXPECT_EQ(r.getFormattedPhoneString(0, false), std::nullopt);
}

TEST_F(RecordClassTest, ClearEmptiesEverything) {
  RecordClass r = doeFamily();
  r.setRecordId(9);
  r.phoneNumbers()[0] = 1;
  r.phoneTypes().push_back("Home");
  r.links()[3] = 4;
  r.yellowPagesCategories()[15] = 2;
  // After clear, the scalars, the fixed phone, link and Yellow Pages arrays and the phone type
  // list are all empty or zero.
  r.clear();
  EXPECT_EQ(r.recordId(), 0);
  EXPECT_EQ(r.firstName(), "");
  EXPECT_EQ(r.phoneNumbers()[0], 0u);
  EXPECT_TRUE(r.phoneTypes().empty());
  EXPECT_EQ(r.links()[3], 0);
  EXPECT_EQ(r.yellowPagesCategories()[15], 0);
}

TEST_F(RecordClassTest, StripPhoneNumberKeepsDigits) {
  // Every non-digit, including "+", spaces, brackets, dashes and letters, is removed.
  EXPECT_EQ(RecordClass::stripPhoneNumber("+1 (212) 555-0123 ext"), "12125550123");
  EXPECT_EQ(RecordClass::stripPhoneNumber(""), "");
}

}  // namespace
}  // namespace kestrova
