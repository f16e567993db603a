#include "testkit/LocationBuilder.h"

#include "engine/ListingDB.h"
#include "engine/YellowPagesCategoryReader.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/PlatformTest.h"

#include <algorithm>
#include <map>
#include <set>

namespace kestrova {
namespace {

using test::LocationBuilder;

class LocationBuilderTest : public test::PlatformTest {
 protected:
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
  EXPECT_EQ(filesOf(root() / "a"), filesOf(root() / "b"));
  EXPECT_NE(filesOf(root() / "a"), filesOf(root() / "c"));
}

TEST_F(LocationBuilderTest, GeneratedListingsReadBackWithUniquePhones) {
  const auto builder = LocationBuilder::generated(2000, 11).recordsPerGroup(256);
  builder.build(root() / "loc");
  auto db = ListingDB::open(root() / "loc");
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->getMaxRecords(), 2000);
  std::set<uint64_t> phones;
  size_t phoneCount = 0;
  for (size_t added = 0; added < builder.listings().size(); ++added) {
    const auto& expected = builder.listings()[added];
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
      if (index == 0) break;
      const int32_t code = reader->getCategoryCodeFromIndex(index);
      const auto [level1, level2, level3] = YellowPagesCategoryReader::decompressCode(code);
      EXPECT_TRUE(code >= 0 && level2 != 0 && (level3 != 0 || reader->getChildrenList(code).empty()))
          << listing->companyName() << " under " << index;
      EXPECT_FALSE(reader->getCategoryNameFromIndex(index, YellowPagesCategoryReader::kBothNames).empty());
      ++filed;
    }
  }
  EXPECT_GT(filed, 10u);
}

// A common prefix must find tens of thousands in a large location, as in a
// real town: the first names of the spread cover several percent each.
TEST_F(LocationBuilderTest, GeneratedLastNamesBunchLikeATownsNames) {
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
  std::sort(byCount.rbegin(), byCount.rend());
  ASSERT_GT(people, 10000u);
  EXPECT_EQ(byCount[0].second, "Smith");
  const auto share = [&](size_t rank) { return static_cast<double>(byCount[rank].first) / static_cast<double>(people); };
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
    std::string key = db->getStringManager()->toLowerString(db->getLastNameRaw(raw));
    EXPECT_LE(previous, key) << n;
    previous = key;
  }
  // Sort order 2 lists records by their first phone.
  const auto byPhone = db->getPhoneIndex();
  ASSERT_EQ(byPhone.size(), 500u);
  uint64_t last = 0;
  for (uint32_t record : byPhone) {
    ASSERT_TRUE(db->getActualRawRecord(record, raw));
    const uint64_t phone = db->readPhoneNumber(raw, 0);
    EXPECT_LE(last, phone);
    last = phone;
  }
}

}  // namespace
}  // namespace kestrova
