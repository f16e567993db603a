#pragma once

#include "browse/BluePagesDetailViewController.h"
#include "browse/BluePagesViewController.h"
#include "engine/RecordClass.h"
#include "testkit/BrowseScreenTest.h"
#include "testkit/Eventually.h"
#include "testkit/RecordingShellServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrova::test {

// A location for the Voru Dodev screens, "harbor" ("harbor town"). Its
// filters, in table order: Residential (category 3, White Pages only), Shuls
// (4), Mosdos (5) and Restaurants (6), the last three marked for the Voru
// Dodev. The Restaurants hold the listings the ranking cases need; a Smith
// Joel in the Mosdos tells whether the view is narrowed to the category.
// Listing ids are 7000 + the order added. It has a Smart Replace table.
struct VoruDodevLocation {
  enum Listing : int32_t {
    kCornerCafe = 7000,  // company only: the first of the category view
    kAdlerSam,           // company "The Cottage": matches "co" only inside a word
    kBloomRuth,          // on Court St
    kCohenDov,           // in Old Town
    kCooperLea,          // no phone
    kSmithJohn,
    kJonesAl,            // on Smith St
    kBrownJoe,           // company Smithy Tools
    kNoStreet,           // "Zeller Max": a phone, no address
    kSmithJoel,          // Mosdos
    kBethShul,           // Shuls
  };
  static constexpr int32_t kShuls = 4;
  static constexpr int32_t kMosdos = 5;
  static constexpr int32_t kRestaurants = 6;

  static BuiltListing listing(int32_t category, std::string last, std::string first, std::string company,
                              std::string street, uint64_t phone) {
    BuiltListing l;
    l.category = static_cast<uint32_t>(category);
    l.lastName = std::move(last);
    l.firstName = std::move(first);
    l.companyName = std::move(company);
    if (!street.empty()) {
      l.houseNumber = "12";
      l.streetName = std::move(street);
      l.city = "Springfield";
      l.state = "IL";
      l.zip = "62701";
      l.countryCode = "US";
    }
    if (phone != 0) l.phones.push_back({phone, "Office", "", false});
    return l;
  }

  static LocationBuilder builder() {
    LocationBuilder b;
    b.displayName("harbor town").country("US", "United States", 1).smartReplaceRule("ph", "f");
    b.filter(3, 3, "Residential", true, false)
        .filter(kShuls, 4, "Shuls", true, true)
        .filter(kMosdos, 2, "Mosdos", true, true)
        .filter(kRestaurants, 6, "Restaurants", false, true);
    const auto add = [&b](BuiltListing l) {
      l.listingDbId = 7000 + static_cast<int32_t>(b.listings().size());
      b.listing(std::move(l));
    };
    add(listing(kRestaurants, "", "", "Corner Cafe", "Main St", 13125550100));
    add(listing(kRestaurants, "Adler", "Sam", "The Cottage", "Elm St", 13125550101));
    add(listing(kRestaurants, "Bloom", "Ruth", "", "Court St", 13125550102));
    BuiltListing cohen = listing(kRestaurants, "Cohen", "Dov", "", "Oak Ave", 13125550103);
    cohen.neighborhood = "Old Town";
    add(cohen);
    add(listing(kRestaurants, "Cooper", "Lea", "", "Pine St", 0));
    add(listing(kRestaurants, "Smith", "John", "", "Oak Ave", 13125550105));
    add(listing(kRestaurants, "Jones", "Al", "", "Smith St", 13125550106));
    add(listing(kRestaurants, "Brown", "Joe", "Smithy Tools", "Hill Rd", 13125550107));
    add(listing(kRestaurants, "Zeller", "Max", "", "", 13125550108));
    add(listing(kMosdos, "Smith", "Joel", "", "Oak Ave", 13125550109));
    add(listing(kShuls, "", "", "Beth Shul", "Shore Rd", 13125550110));
    return b;
  }
};

// Fixture for the Voru Dodev screens over the location above (and, on
// request, a second one): helpers to open the categories screen and a
// category, type into its search and let the search finish, and read the rows.
class VoruDodevScreenTest : public BrowseScreenTest {
 protected:
  void SetUp() override {
    BrowseScreenTest::SetUp();
    install(VoruDodevLocation::builder(), "harbor");
  }

  // Pushes the categories screen over a home stand-in and lets it appear.
  std::shared_ptr<BluePagesViewController> openCategories() {
    categories = BluePagesViewController::make();
    stack = showPushed(categories);
    return categories;
  }
  // Opens the categories screen and taps the category row: the listings screen on top.
  std::shared_ptr<BluePagesDetailViewController> openCategory(int row) {
    if (!categories) openCategories();
    categories->bluePagesTableView()->tapRow({0, row});
    drain();
    listings = std::dynamic_pointer_cast<BluePagesDetailViewController>(stack->topViewController());
    return listings;
  }
  // Types one character at a time and lets the last search finish.
  void type(const std::string& text) {
    listings->bluePagesSearchBar()->insertText(text);
    settle();
  }
  // Waits in real time, without running the main loop, for the last search.
  void waitForSearch() {
    auto operation = listings->allFieldSearchOperation();
    if (operation && !eventually([&operation] { return operation->isFinished(); })) {
      ADD_FAILURE() << "the search did not finish";
    }
  }
  void settle() {
    waitForSearch();
    drain();
  }

  // The listing ids of the rows, in order (-1 for a row that shows nothing).
  std::vector<int32_t> rowIds() const {
    std::vector<int32_t> ids;
    const int rows = listings->bluePagesDetailTableView()->numberOfRows(0);
    for (int row = 0; row < rows; ++row) {
      const auto position = listings->positionForRow(row);
      const auto record = position ? listings->currentDb()->getRecord(*position) : std::nullopt;
      ids.push_back(record ? record->listingDbId() : -1);
    }
    return ids;
  }
  size_t detailScreensMade() { return services().madeOf("DetailViewController").size(); }
  int32_t currentListingId() const {
    const auto& db = listings->currentDb();
    const auto record = db->getRecord(db->getCurrentRecordNumber());
    return record ? record->listingDbId() : -1;
  }

  std::shared_ptr<BluePagesViewController> categories;
  std::shared_ptr<BluePagesDetailViewController> listings;
  std::shared_ptr<NavigationController> stack;
};

}  // namespace kestrova::test
