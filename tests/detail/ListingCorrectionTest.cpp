/*
 * Tests ListingCorrection, the form for correcting a listing or adding a new one. correctionOf
 * starts a correction whose typed fields equal the old fields taken from a listing, so each case
 * changes only what it names. check decides whether there is anything to send and whether the
 * required fields are present. listingKey and requestFields show what a request carries.
 */
#include "detail/ListingCorrection.h"

#include "engine/RecordClass.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrova {
namespace {

using Check = ListingCorrection::Check;

// A listing with every name and address part set, used as the old values.
RecordClass harborListing() {
  RecordClass r;
  r.setListingDbId(4711);
  r.setLastName("Harbor");
  r.setFirstName("Hal");
  r.setSpouseName("Hanna");
  r.setCompanyName("Harbor Insurance");
  r.setHouseNumber("2519");
  r.setStreetName("Highland Ave");
  r.setApartment("Suite 4");
  r.setCity("Greenville");
  r.setState("SC");
  r.setZip("29601");
  r.setNeighborhood("Uptown");
  r.setCountryCode("US");
  return r;
}

// given and chosen name the same location, and typed starts as a copy of old, so an untouched
// correction has no changes.
ListingCorrection correctionOf(const RecordClass& listing) {
  ListingCorrection c;
  c.type = ListingCorrection::kCorrection;
  c.recordNumber = 17;
  c.listingId = listing.listingDbId();
  c.given = {"demo", "Demo Town", "20240301", "US"};
  c.chosen = c.given;
  c.old = ListingCorrection::fieldsOf(&listing);
  c.typed = c.old;
  return c;
}

// fieldsOf joins house number, street and apartment with single spaces and formats each phone as
// (area) prefix-line, adding " ext. " and the extension when there is one. A listing with no
// address parts gives an empty address, one without phones gives empty phone texts, and nullptr
// gives default fields.
TEST(ListingCorrectionTest, TheFieldsAreFilledFromTheListingsValuesAndFormattedPhones) {
  RecordClass listing = harborListing();
  listing.phoneNumbers() = {2122089501, 8642345678};
  listing.phoneExtensions() = {"12", ""};
  const auto fields = ListingCorrection::fieldsOf(&listing);
  EXPECT_EQ(fields, (ListingCorrection::ListingFields{"Harbor", "Hal", "Hanna", "Harbor Insurance",
                                                      "2519 Highland Ave Suite 4", "Greenville", "SC", "29601",
                                                      "Uptown", "(212) 208-9501 ext. 12", "(864) 234-5678"}));

  RecordClass bare;
  bare.setLastName("Solo");
  const auto noPhones = ListingCorrection::fieldsOf(&bare);
  EXPECT_EQ(noPhones.phone, "");
  EXPECT_EQ(noPhones.phone2, "");
  EXPECT_EQ(noPhones.address, "");
  EXPECT_EQ(ListingCorrection::fieldsOf(nullptr), ListingCorrection::ListingFields{});
}

// Submitter details alone count as nothing to send. A comment, another chosen location or a
// changed field each make the correction ready. A last name is required, and so is either a phone
// or an address.
TEST(ListingCorrectionTest, ChecksBeforeSending) {
  const RecordClass listing = harborListing();
  struct Case {
    const char* what;
    std::function<void(ListingCorrection&)> change;
    Check expected;
  };
  const Case cases[] = {
      {"unchanged", [](ListingCorrection&) {}, Check::NothingToSend},
      {"only the submitter", [](ListingCorrection& c) { c.submitter = {"Ann", "555", "ann@example.com"}; },
       Check::NothingToSend},
      {"only a comment", [](ListingCorrection& c) { c.comment = "Moved last spring"; }, Check::Ready},
      {"only another location",
       [](ListingCorrection& c) { c.chosen = {"hill", "Hillcrest", "3", "US"}; }, Check::Ready},
      {"a new phone", [](ListingCorrection& c) { c.typed.phone = "(212) 555-0199"; }, Check::Ready},
      {"no last name", [](ListingCorrection& c) { c.typed.lastName.clear(); }, Check::RequiredFieldMissing},
      {"address, no phone", [](ListingCorrection& c) { c.typed.phone.clear(); }, Check::Ready},
      {"neither phone nor address",
       [](ListingCorrection& c) {
         c.typed.phone.clear();
         c.typed.address.clear();
       },
       Check::RequiredFieldMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListingCorrection correction = correctionOf(listing);
    // Old and typed get the same phone, so the phone only counts as a change in the cases that set
    // it.
    correction.typed.phone = "(212) 208-9501";
    correction.old.phone = correction.typed.phone;
    c.change(correction);
    EXPECT_EQ(correction.check(), c.expected);
  }

  // An addition has no listing. Empty, it is nothing to send; then a phone alone lacks the last
  // name, and with both it is ready.
  ListingCorrection addition;
  addition.given = {"demo", "Demo Town", "20240301", "US"};
  addition.chosen = addition.given;
  EXPECT_EQ(addition.check(), Check::NothingToSend);
  addition.typed.phone = "555-0100";
  EXPECT_EQ(addition.check(), Check::RequiredFieldMissing);  // a phone but no last name
  addition.typed.lastName = "Newman";
  EXPECT_EQ(addition.check(), Check::Ready);
}

// The key joins the given location's name, its third part, the record number and the listing id
// with |. Changing the chosen location does not alter it, and an addition uses -1 and 0 for record
// number and id.
TEST(ListingCorrectionTest, TheKeyNamesTheGivenLocationRecordNumberAndListingId) {
  ListingCorrection correction = correctionOf(harborListing());
  correction.chosen = {"hill", "Hillcrest", "3", "US"};
  EXPECT_EQ(correction.listingKey(), "demo|20240301|17|4711");

  ListingCorrection addition;
  addition.given = {"demo", "Demo Town", "20240301", "US"};
  EXPECT_EQ(addition.listingKey(), "demo|20240301|-1|0");
  const FormFields fields = addition.requestFields();
  // Looks up a request field by key and returns (missing) when the key is absent.
  const auto value = [&fields](const std::string& key) {
    for (const auto& [k, v] : fields) {
      if (k == key) return v;
    }
    return std::string("(missing)");
  };
  // Unlike fieldsOf, which gives an empty text, the request sends the address as its empty parts
  // joined by spaces.
  EXPECT_EQ(value("address"), "   ");  // every part empty
  EXPECT_EQ(value("address_old"), "   ");
  EXPECT_EQ(value("listingID"), "demo|20240301|-1|0");
  EXPECT_EQ(value("neighborhood_old"), "(missing)");  // the old neighbourhood is not sent
}

}  // namespace
}  // namespace kestrova
