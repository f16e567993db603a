/*
 * Builds the two test locations and reads table rows back as text. SetUp installs the north and
 * south builders over the base fixture, openRegistry indexes listing ids over what is installed,
 * and rowTexts flattens each visible cell's labels into one line.
 */
#include "testkit/ListingIdsScreenTest.h"

#include "platform/ui/Label.h"

#include <algorithm>

namespace kestrova::test {
namespace {

// Every listing made here is category 3 with one "Home" phone numbered 12125550000 plus its id, so
// each id gets its own number: id 7001 gives 12125557001.
BuiltListing person(int32_t id, std::string last, std::string first) {
  BuiltListing listing;
  listing.listingDbId = id;
  listing.lastName = std::move(last);
  listing.firstName = std::move(first);
  listing.category = 3;
  listing.phones = {{static_cast<uint64_t>(12125550000ULL + id), "Home", "", false}};
  return listing;
}

// Starts from a nameless person so the phone rule is shared, then switches to category 1 with only
// a company name.
BuiltListing company(int32_t id, std::string name) {
  BuiltListing listing = person(id, "", "");
  listing.companyName = std::move(name);
  listing.category = 1;
  return listing;
}

void collectLabels(View& view, std::vector<std::pair<Rect, std::string>>& out) {
  // A hidden view hides its whole subtree. A label is treated as a leaf, and one with empty text
  // adds nothing.
  if (view.isHidden()) return;
  if (auto* label = dynamic_cast<Label*>(&view)) {
    if (!label->text().empty()) out.emplace_back(label->frameInWindow(), label->text());
    return;
  }
  for (const auto& child : view.subviews()) collectLabels(*child, out);
}

}  // namespace

void ListingIdsScreenTest::SetUp() {
  // The base fixture must be set up before anything is installed into it.
  BrowseScreenTest::SetUp();
  install(northBuilder(), kNorth);
  install(southBuilder(), kSouth);
}

LocationBuilder ListingIdsScreenTest::northBuilder() {
  BuiltListing brown = person(kBrownCarl, "Brown", "Carl");
  brown.displayStyle = 3;
  return LocationBuilder()
      .displayName("North Bay")
      .listing(person(kZimmerAnna, "Zimmer", "Anna"))
      .listing(person(kAdamsBea, "adams", "bea"))
      .listing(company(kHarborPizza, "Harbor Pizza"))
      .listing(person(kNoName, "", ""))
      .listing(person(kSmithJohnNorth, "Smith", "John"))
      .listing(brown);
}

LocationBuilder ListingIdsScreenTest::southBuilder() {
  return LocationBuilder()
      .displayName("South Hill")
      .listing(person(kSmithJane, "Smith", "Jane"))
      .listing(company(kHarborLaw, "Harbor Law"))
      .listing(person(kYoungZed, "Young", "Zed"))
      .listing(person(kSmithJohnSouth, "Smith", "John"));
}

std::shared_ptr<ContactsDBController> ListingIdsScreenTest::openRegistry(const std::string& current) {
  auto opened = registry();
  // The index is rebuilt before the current location is chosen.
  opened->createListingIdToDatabaseIndex(true);
  opened->openDatabaseName(current);
  return opened;
}

std::vector<std::string> ListingIdsScreenTest::rowTexts(TableView& table) {
  std::vector<std::string> rows;
  for (const auto& cell : table.visibleCells()) {
    std::vector<std::pair<Rect, std::string>> labels;
    collectLabels(*cell, labels);
    // The sort is stable, so labels with the same left edge keep their view-tree order. Labels "A"
    // at x 10 and "B" at x 0 give "B | A".
    std::stable_sort(labels.begin(), labels.end(),
                     [](const auto& a, const auto& b) { return a.first.minX() < b.first.minX(); });
    std::string text;
    for (const auto& [frame, label] : labels) text += (text.empty() ? "" : " | ") + label;
    rows.push_back(text);
  }
  return rows;
}

}  // namespace kestrova::test
