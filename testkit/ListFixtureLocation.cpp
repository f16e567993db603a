/*
 * Builds the list screen's fixture location. Two local helpers fill a BuiltListing with fixed
 * address fields and one home phone. builder() then adds the country, a Smart Replace rule, the
 * Yellow Pages tree, the listings and the sort tabs.
 */
#include "testkit/ListFixtureLocation.h"

#include <utility>
#include <vector>

namespace kestrova::test {
namespace {

// Every person has house number 10 in Springfield, IL 62701 and category 3, so only the names,
// phone and street tell them apart.
BuiltListing person(int32_t id, std::string last, std::string first, uint64_t phone, std::string street) {
  BuiltListing l;
  l.listingDbId = id;
  l.lastName = std::move(last);
  l.firstName = std::move(first);
  l.houseNumber = "10";
  l.streetName = std::move(street);
  l.city = "Springfield";
  l.state = "IL";
  l.zip = "62701";
  l.countryCode = "US";
  l.category = 3;
  l.phones.push_back({phone, "Home", "", false});
  return l;
}

// A business is a nameless person on Market St with category 1, a company name and the Yellow
// Pages category indices it belongs to.
BuiltListing business(int32_t id, std::string company, uint64_t phone, std::vector<uint32_t> categories) {
  BuiltListing l = person(id, "", "", phone, "Market St");
  l.companyName = std::move(company);
  l.category = 1;
  l.yellowPagesCategories = std::move(categories);
  return l;
}

}  // namespace

LocationBuilder ListFixtureLocation::builder() {
  LocationBuilder b;
  b.displayName(kDisplayName).country("US", "United States", 1);
  b.smartReplaceRule("ph", "f");  // Smart Replace on, which the ranking of results needs
  // Going by the tree in the header, each entry gives the index, three levels and the label: (4,
  // 1, 2, 1) is Emergency Electric, the first child of Electricians (1, 2, 0) under Home Services
  // (1, 0, 0).
  b.yellowPagesCategory(1, 1, 0, 0, "Home Services")
      .yellowPagesCategory(2, 1, 1, 0, "Plumbers")
      .yellowPagesCategory(3, 1, 2, 0, "Electricians")
      .yellowPagesCategory(4, 1, 2, 1, "Emergency Electric")
      .yellowPagesCategory(5, 1, 2, 2, "Wiring")
      .yellowPagesCategory(6, 2, 0, 0, "Restaurants")
      .yellowPagesCategory(7, 2, 1, 0, "Pizza")
      .yellowPagesCategory(8, 2, 2, 0, "Asian Food")
      .yellowPagesCategory(9, 2, 2, 1, "Sushi")
      .yellowPagesCategory(10, 2, 2, 2, "Plum Garden Cuisine")
      .yellowPagesCategory(11, 3, 0, 0, "Legal")
      .yellowPagesCategory(12, 3, 1, 0, "Lawyers")
      .yellowPagesCategory(13, 3, 1, 1, "Family Law");
  // Listings are added in the order of the Listing enum, matching the rule that ids are 5000 plus
  // the order added.
  b.listing(person(kJonesSmitty, "Jones", "Smitty", 12125550101, "Oak Ave"));
  b.listing(person(kSmithJohn, "Smith", "John", 12125550102, "Oak Ave"));
  b.listing(person(kBrownJoe, "Brown", "Joe", 12125550103, "Smart St"));
  BuiltListing adams = person(kAdamsSmokey, "Adams", "Smokey", 12125550104, "Elm St");
  // Adams and De Jong are persons that also carry a company name, so a search can match them
  // through either field.
  adams.companyName = "Johnny's Deli";
  b.listing(adams);
  b.listing(person(kVanJoslin, "Van Joslin", "Mary", 12125550105, "Smith Rd"));
  BuiltListing deJong = person(kDeJong, "De Jong", "Al", 12125550106, "Elm St");
  deJong.companyName = "The Smoke House";
  b.listing(deJong);
  // 11200000001 begins with 1 12, the phone the phone order needs.
  b.listing(person(kJordanPeter, "Jordan", "Peter", 11200000001, "Pine St"));
  b.listing(business(kAcmePlumbing, "Acme Plumbing", 13125550001, {2}));
  b.listing(business(kSmithPipes, "Smith Pipes", 13125550002, {2}));
  // Golden Plum lists its two Asian Food leaves out of index order, 10 before 9.
  b.listing(business(kGoldenPlum, "Golden Plum", 13125550003, {10, 9}));
  b.listing(business(kSparkyElectric, "Sparky Electric", 13125550004, {4}));
  BuiltListing smithers = person(kSmithersUnregistered, "Smithers", "Wayne", 12175550199, "Hill Rd");
  // Smithers alone has category 14, unlike the 3 of the other persons and the 1 of businesses.
  smithers.category = 14;
  b.listing(smithers);
  b.listing(business(kPizzaPalace, "Pizza Palace", 13125550005, {7}));
  b.listing(business(kLawFamily, "Family Law Group", 13125550006, {13}));
  b.listing(person(kEarlyBird, "Bird", "Early", 11100000001, "Dawn Rd"));
  b.sortTab(0, 0, 0, "Name").sortTab(2, 2, 2, "Phone").sortTab(3, 3, 3, "Street").sortTab(4, 4, 4, "Company");
  return b;
}

}  // namespace kestrova::test
