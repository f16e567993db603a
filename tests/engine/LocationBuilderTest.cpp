/*
 * Checks that LocationBuilder's generated locations are the same for the same seed and keep
 * listing ids positive, distinct across seeds and below ListingDbIdToDbIndex::kEndOfIds. It also
 * checks that, read back through ListingDB, they carry the expected categories, filters,
 * statistics, phones, last-name spread and sort orders. Most tests build into root(), open the
 * result with ListingDB::open, and compare it with builder.listings(). recordOf maps each
 * listing's place in the order it was added to its record number.
 */
#include "testkit/LocationBuilder.h"

#include "engine/ListingDB.h"
#include "engine/FilterInfo.h"
#include "engine/FilterReader.h"
#include "engine/ListingDbIdToDbIndex.h"
#include "engine/StatsReader.h"
#include "engine/YellowPagesCategoryReader.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/PlatformTest.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace kestrova {
namespace {

using test::LocationBuilder;

class LocationBuilderTest : public test::PlatformTest {
 protected:
  // Maps each file name directly inside folder to its bytes, without descending into subfolders;
  // any differing name or byte makes two maps unequal.
  static std::map<std::string, std::string> filesOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      FileLocations::readFile(entry.path(), files[entry.path().filename().string()]);
    }
    return files;
  }
};

TEST_F(LocationBuilderTest, GeneratedLocationIsTheSameForTheSameSeed) {
  LocationBuilder::generated(300, 5).build(root() / "a");
  LocationBuilder::generated(300, 5).build(root() / "b");
  LocationBuilder::generated(300, 6).build(root() / "c");
  // The same count and seed must give identical files, while seed 6 must give different ones.
  EXPECT_EQ(filesOf(root() / "a"), filesOf(root() / "b"));
  EXPECT_NE(filesOf(root() / "a"), filesOf(root() / "c"));
}

// Listing ids are server-wide: a favourite or a recent keeps only the id, so
// two generated locations must not share one, and every id must fit the
// listing-id index (below its end marker) and stay positive.
TEST_F(LocationBuilderTest, GeneratedLocationsOfDifferentSeedsShareNoListingId) {
  std::map<int32_t, uint32_t> seedOfId;
  // Seeds 1 to 3 and the highest range, kGeneratedIdRanges - 1, get 300 listings each; emplace
  // reports false when another seed already took an id.
  for (uint32_t seed : {1u, 2u, 3u, LocationBuilder::kGeneratedIdRanges - 1}) {
    const auto builder = LocationBuilder::generated(300, seed);
    for (const auto& listing : builder.listings()) {
      const auto [it, fresh] = seedOfId.emplace(listing.listingDbId, seed);
      EXPECT_TRUE(fresh) << "id " << listing.listingDbId << " of seed " << seed << " is seed " << it->second << "'s";
      EXPECT_GT(listing.listingDbId, 0);
    }
  }
  // Every seed's range, up to the largest location, lies above the one before.
  int64_t previousLast = 0;
  for (uint32_t seed = 0; seed < LocationBuilder::kGeneratedIdRanges; ++seed) {
    const int64_t first = LocationBuilder::firstGeneratedListingId(seed);
    // The last id a seed can reach assumes its ids lie 3 apart, up to kMaxGeneratedListings
    // listings.
    const int64_t last = first + 3 * (int64_t{LocationBuilder::kMaxGeneratedListings} - 1);
    EXPECT_GT(first, previousLast) << seed;
    // Staying strictly below kEndOfIds keeps every generated id in the listing-id index.
    EXPECT_LT(last, int64_t{ListingDbIdToDbIndex::kEndOfIds}) << seed;
    previousLast = last;
  }
}

// Each kind of business is listed under its own category: no plumber under "Pizza".
TEST_F(LocationBuilderTest, GeneratedBusinessesAreListedUnderTheirKindsCategory) {
  const std::map<std::string, std::string> categoryOfKind = {
      {"Pizza", "Pizza"},          {"Plumbing", "Plumbers"},     {"Law Office", "Lawyers"},
      {"Dental Care", "Dentists"}, {"Sushi Bar", "Sushi"},       {"Hardware", "Hardware Stores"},
      {"Bakery", "Bakeries"},      {"Auto Repair", "Auto Repair"}, {"Insurance", "Insurance Agents"},
      {"Florist", "Florists"}};
  // Matches a company whose name ends in a space followed by a kind; an empty string means no kind
  // matched.
  const auto kindOf = [&](const std::string& company) {
    for (const auto& [kind, category] : categoryOfKind) {
      if (company.size() > kind.size() && company.ends_with(" " + kind)) return kind;
    }
    return std::string();
  };
  LocationBuilder::generated(1000, 4).build(root() / "loc");
  auto db = ListingDB::open(root() / "loc");
  ASSERT_NE(db, nullptr);
  const YellowPagesCategoryReader* categories = db->getYellowPagesCategoryReader();
  ASSERT_NE(categories, nullptr);
  std::set<std::string> kindsListed;
  for (uint32_t row = 0; row < categories->getCount(); ++row) {
    const auto category = categories->getCategory(row);
    // Rows without a category, or with category index 0, are skipped.
    if (!category || category->getCategoryIndex() == 0) continue;
    // Each record listed under this category index must name a known kind and belong to that
    // kind's category.
    for (int64_t record : db->getFilteredYellowPages(category->getCategoryIndex())) {
      auto listing = db->getActualRecord(record);
      ASSERT_TRUE(listing);
      const std::string kind = kindOf(listing->companyName());
      ASSERT_FALSE(kind.empty()) << listing->companyName() << " under " << category->getText();
      EXPECT_EQ(category->getText(), categoryOfKind.at(kind)) << listing->companyName();
      kindsListed.insert(kind);
    }
  }
  // All ten kinds must show up under some category.
  EXPECT_EQ(kindsListed.size(), categoryOfKind.size());
}

// A generated location's filters keep what their kinds name: Commercial the
// businesses (each with its Yellow Pages category), Residential the people;
// only unregistered people are in neither. Both are Voru Dodev categories too. The statistics count each filter's listings under its code.
TEST_F(LocationBuilderTest, GeneratedFiltersKeepWhatTheirKindsName) {
  LocationBuilder::generated(600, 4).build(root() / "loc");
  auto db = ListingDB::open(root() / "loc");
  ASSERT_NE(db, nullptr);
  const struct Case {
    int32_t nameId;  // the kind, which names the filter on screen
    std::string name;
    int32_t category;
    int32_t inVoruDodev;
    bool businesses;
  } cases[] = {{1, "Commercial", 1, 1, true}, {3, "Residential", 3, 1, false}};
  const FilterReader& filters = db->getFilterReader();
  // Exactly the two filters in cases exist, read by position i.
  ASSERT_EQ(filters.getCount(), static_cast<int>(std::size(cases)));
  const auto statistics = db->getStatistics();
  ASSERT_NE(statistics, nullptr);
  int64_t kept = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const FilterInfo* filter = filters.getDataP(static_cast<int>(i));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->nameId(), c.nameId);
    EXPECT_EQ(filter->defaultNameText(), c.name);
    EXPECT_EQ(filter->getCategoryCode(0), c.category);
    EXPECT_EQ(filter->showInBluePages(), c.inVoruDodev);
    // setFilter narrows getNumRecords and getRecord to listings of that category, and the
    // statistics must count the same number.
    db->setFilter(c.category);
    EXPECT_GT(db->getNumRecords(), 100);
    EXPECT_EQ(statistics->getTotalFilters(c.category), db->getNumRecords());
    kept += db->getNumRecords();
    for (int64_t position = 0; position < db->getNumRecords(); ++position) {
      const auto listing = db->getRecord(position);
      ASSERT_TRUE(listing);
      EXPECT_EQ(listing->category(), c.category);
      // Businesses have a company name, no last name and a first Yellow Pages category; people
      // have the reverse.
      EXPECT_EQ(!listing->companyName().empty(), c.businesses) << listing->listingDbId();
      EXPECT_EQ(listing->lastName().empty(), c.businesses) << listing->listingDbId();
      EXPECT_EQ(listing->yellowPagesCategories()[0] != 0, c.businesses) << listing->listingDbId();
    }
  }
  db->setFilter(static_cast<int32_t>(test::BuiltListing::kUnregistered));
  // The counts of the two filters and of the unregistered filter add up to every record.
  EXPECT_EQ(kept + db->getNumRecords(), db->getMaxRecords());
  for (int64_t position = 0; position < db->getNumRecords(); ++position) {
    const auto record = db->getRecord(position);
    ASSERT_TRUE(record) << position;
    EXPECT_FALSE(record->lastName().empty());
  }
}

TEST_F(LocationBuilderTest, GeneratedListingsReadBackWithUniquePhones) {
  // 2000 listings at 256 records per group spread the records over several group files.
  const auto builder = LocationBuilder::generated(2000, 11).recordsPerGroup(256);
  builder.build(root() / "loc");
  auto db = ListingDB::open(root() / "loc");
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->getMaxRecords(), 2000);
  std::set<uint64_t> phones;
  size_t phoneCount = 0;
  for (size_t added = 0; added < builder.listings().size(); ++added) {
    const auto& expected = builder.listings()[added];
    // recordOf is needed because the stored record order differs from the order in which listings
    // were added.
    auto listing = db->getActualRecord(builder.recordOf(added));
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->listingDbId(), expected.listingDbId);
    EXPECT_EQ(listing->lastName(), expected.lastName);
    EXPECT_EQ(listing->companyName(), expected.companyName);
    EXPECT_EQ(listing->streetName(), expected.streetName);
    EXPECT_EQ(listing->city(), expected.city);
    for (size_t p = 0; p < expected.phones.size(); ++p) {
      EXPECT_EQ(listing->phoneNumbers()[p], expected.phones[p].number);
      EXPECT_EQ(listing->phoneTypes()[p], expected.phones[p].type);
      EXPECT_EQ(db->getPhoneWhatsAppIndicator(*listing, static_cast<int>(p)), expected.phones[p].whatsApp);
      EXPECT_TRUE(listing->getFormattedPhoneString(static_cast<int>(p), false));
      phones.insert(expected.phones[p].number);
      ++phoneCount;
    }
  }
  // The set is as large as the number of phones checked, so no number repeats, either within one
  // listing or across listings.
  EXPECT_EQ(phones.size(), phoneCount);
}

// A generated business is filed only where the Yellow Pages can list it and
// the detail screen can name it: under a level-2 category without children,
// or a level-3 one.
TEST_F(LocationBuilderTest, GeneratedBusinessesAreFiledUnderCategoriesThatListThem) {
  const auto builder = LocationBuilder::generated(400, 1);
  builder.build(root() / "loc");
  auto db = ListingDB::open(root() / "loc");
  ASSERT_NE(db, nullptr);
  const YellowPagesCategoryReader* reader = db->getYellowPagesCategoryReader();
  ASSERT_NE(reader, nullptr);
  size_t filed = 0;
  for (size_t added = 0; added < builder.listings().size(); ++added) {
    auto listing = db->getActualRecord(builder.recordOf(added));
    ASSERT_TRUE(listing);
    for (const int32_t index : listing->yellowPagesCategories()) {
      // A listing's category list ends at the first 0.
      if (index == 0) break;
      const int32_t code = reader->getCategoryCodeFromIndex(index);
      const auto [level1, level2, level3] = YellowPagesCategoryReader::decompressCode(code);
      // The code must reach at least level 2, and a level-2 code is accepted only when it has no
      // children.
      EXPECT_TRUE(code >= 0 && level2 != 0 && (level3 != 0 || reader->getChildrenList(code).empty()))
          << listing->companyName() << " under " << index;
      EXPECT_FALSE(reader->getCategoryNameFromIndex(index, YellowPagesCategoryReader::kBothNames).empty());
      ++filed;
    }
  }
  // More than ten filings are required so that the loop checks real entries rather than none.
  EXPECT_GT(filed, 10u);
}

// A common prefix must find tens of thousands in a large location, as in a
// real town: the first names of the spread cover several percent each.
TEST_F(LocationBuilderTest, GeneratedLastNamesBunchLikeATownsNames) {
  // Only the builder's listings are counted here; nothing is written to disk.
  const auto builder = LocationBuilder::generated(20000, 3);
  std::map<std::string, size_t> lastNames;
  size_t people = 0;
  for (const auto& listing : builder.listings()) {
    if (listing.lastName.empty()) continue;
    ++lastNames[listing.lastName];
    ++people;
  }
  std::vector<std::pair<size_t, std::string>> byCount;
  for (const auto& [name, count] : lastNames) byCount.emplace_back(count, name);
  // Reverse iterators sort from the most common name down; ties fall to the name that sorts later.
  std::sort(byCount.rbegin(), byCount.rend());
  ASSERT_GT(people, 10000u);
  EXPECT_EQ(byCount[0].second, "Smith");
  const auto share = [&](size_t rank) { return static_cast<double>(byCount[rank].first) / static_cast<double>(people); };
  // The most common name must cover between 3.5% and 6% of the people.
  EXPECT_GT(share(0), 0.035);
  EXPECT_LT(share(0), 0.06);
  EXPECT_GT(share(4), 0.012);     // a few names of several percent each
  EXPECT_GT(lastNames.size(), 1500u);  // and a long tail of rare ones
  EXPECT_LT(share(999), 0.0005);
}

TEST_F(LocationBuilderTest, RecordsFollowLastNameOrderAndSortFilesTheirKeys) {
  const auto builder = LocationBuilder::generated(500, 2);
  builder.build(root() / "loc");
  auto db = ListingDB::open(root() / "loc");
  ASSERT_NE(db, nullptr);
  RecordPacked raw;
  std::string previous;
  for (int32_t n = 0; n < db->getMaxRecords(); ++n) {
    ASSERT_TRUE(db->getActualRawRecord(n, raw));
    // Last names are compared in lower case; previous starts empty, so the first record always
    // passes.
    std::string key = db->getStringManager()->toLowerString(db->getLastNameRaw(raw));
    EXPECT_LE(previous, key) << n;
    previous = key;
  }
  // Sort order 2 lists records by their first phone.
  const auto byPhone = db->getPhoneIndex();
  // The phone index holds one entry for each of the 500 records.
  ASSERT_EQ(byPhone.size(), 500u);
  uint64_t last = 0;
  for (uint32_t record : byPhone) {
    ASSERT_TRUE(db->getActualRawRecord(record, raw));
    // The first phone of each record in index order must be no smaller than the one before.
    const uint64_t phone = db->readPhoneNumber(raw, 0);
    EXPECT_LE(last, phone);
    last = phone;
  }
}

}  // namespace
}  // namespace kestrova
