/*
 * Checks how a typed search classifies its text, orders its hits and builds result rows. Free
 * helpers make BuiltListing values, and the fixture writes them into two locations, alpha and
 * beta, before it makes and installs a fresh ContactsDBController. Each TEST_F then runs a
 * SearchOperation on the test thread through main() and reads its rows either by fullName or field
 * by field. A second fixture empties the record group files of a generated location and checks
 * that the failing reads keep the log short. Both TearDowns uninstall the controller and the ad
 * client factory so that no test sees state left by another.
 */
#include "engine/SearchOperation.h"

#include "engine/AdClient.h"
#include "engine/ContactsDBController.h"
#include "engine/SearchResultsInfo.h"
#include "platform/foundation/Log.h"
#include "testkit/LocationBuilder.h"
#include "testkit/PlatformTest.h"
#include "testkit/RecordingAdClient.h"

#include <algorithm>
#include <filesystem>

namespace kestrova {
namespace {

using test::BuiltListing;
using test::LocationBuilder;
using Names = std::vector<std::string>;

// Every phone becomes an entry labelled Home with an empty third field and a false flag. A number
// of 0 is still pushed, so the phone list keeps its position.
BuiltListing listing(std::string last, std::string first, std::vector<uint64_t> phones = {}) {
  BuiltListing l;
  l.lastName = std::move(last);
  l.firstName = std::move(first);
  for (uint64_t number : phones) l.phones.push_back({number, "Home", "", false});
  return l;
}

// A business gets no first name and category 2. Its last name stays empty unless one is given, as
// for Quayle Law.
BuiltListing business(std::string name, std::string last = {}) {
  BuiltListing l = listing(std::move(last), {});
  l.companyName = std::move(name);
  l.category = 2;
  return l;
}

// Has a first name and a spouse but no last name, so the name line has no leading part.
BuiltListing firstNamesOnly() {
  BuiltListing l = listing({}, "Robert");
  l.spouseName = "Jennifer";
  return l;
}

// Has a first name and a company but no last name.
BuiltListing firstNameAndCompany() {
  BuiltListing l = business("Olsen Glass");
  l.firstName = "Olga";
  return l;
}

// Has a last name and a spouse but no first name, so the spouse does not show.
BuiltListing spouseWithoutFirstName() {
  BuiltListing l = listing("Quincy", {});
  l.spouseName = "Rose";
  return l;
}

// Type 1 comes from any text holding a letter, a space or a non-ASCII digit. Texts made only of
// ASCII digits, parentheses and dashes get 2 or 3 as listed. As NameAndPhoneRules shows, type 2
// searches phones only and type 3 searches names and phones.
TEST(SearchOperationTypeTest, ClassifiesTypedTexts) {
  const std::pair<const char*, int32_t> cases[] = {
      {"smith", 1},      {"555-1234", 2},  {"55512", 3},     {"2125551234", 2}, {"212555", 2},
      {"(212)", 2},      {"(21", 3},       {"212-", 2},      {"21-2", 3},       {"555 12", 1},
      {"12a", 1},        {"()-", 3},       {"", 3},          {"-555", 3},       {"jo ", 1},
      {"\xd9\xa1\xd9\xa2\xd9\xa3", 1},  // Arabic-Indic digits are not [0-9]
  };
  // The text is streamed into the failure message, so a failing case names itself.
  for (const auto& [text, type] : cases) EXPECT_EQ(SearchOperation::typeOfSearchString(text), type) << text;
}

TEST(SearchResultsInfoTest, HigherRankFirstThenLowerIndex) {
  struct Case {
    int64_t indexA;
    int32_t rankA;
    int64_t indexB;
    int32_t rankB;
    int expected;
  };
  // sortRecords gives -1 when A sorts first. Take {5,2} against {1,1}: rank 2 beats rank 1, so -1
  // even though index 5 is larger. For {1,3} against {2,3} the ranks tie, the lower index 1 wins,
  // and the result is -1. An identical key gives 0.
  const Case cases[] = {{5, 2, 1, 1, -1}, {1, 1, 5, 2, 1}, {1, 3, 2, 3, -1}, {2, 3, 1, 3, 1}, {4, 3, 4, 3, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SearchResultsInfo(c.indexA, c.rankA).sortRecords(SearchResultsInfo(c.indexB, c.rankB)), c.expected)
        << c.indexA << "/" << c.rankA;
  }
  std::vector<SearchResultsInfo> keys = {{7, 0}, {3, 1}, {9, 2}, {1, 0}, {4, 2}, {3, 1}};
  // std::sort uses the same ordering through operator<. The two keys {9,2} and {4,2} come out as 4
  // then 9, and the duplicate {3,1} stays twice.
  std::sort(keys.begin(), keys.end());
  std::vector<std::pair<int64_t, int32_t>> order;
  for (const auto& k : keys) order.emplace_back(k.recordIndex(), k.sortRank());
  EXPECT_EQ(order, (std::vector<std::pair<int64_t, int32_t>>{{4, 2}, {9, 2}, {3, 1}, {3, 1}, {1, 0}, {7, 0}}));
}

// alpha gets ten listings and beta gets one, Smithers, so a search over locations 0 to 1 can find
// hits in both.
class SearchOperationTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    test::RecordingAdClient::install();
    BuiltListing smith = listing("Smith", "John", {12125551234});
    smith.spouseName = "Mary";
    smith.companyName = "Acme";
    // ResultRowsCarryTheListingAndItsLocation expects this listing's row to have both bold and
    // italic set, and its listingDbId to come back as 4711.
    smith.displayStyle = 3;
    smith.listingDbId = 4711;
    BuiltListing jones = listing("Jones", "Al", {13125550000});
    jones.companyName = "Smithfield";
    // The zero first phone sets up the "5555123" case: the digits appear only in Brown's second
    // phone.
    BuiltListing secondPhoneOnly = listing("Brown", "Ann", {0, 15555512399});
    LocationBuilder()
        .name("alpha")
        .displayName("Alpha Town")
        .listing(smith)
        .listing(jones)
        .listing(secondPhoneOnly)
        .listing(business("Acme Pizza"))
        .listing(business("55512 Club"))
        .listing(business("Harbor Insurance"))
        .listing(business("Quayle Law", "Quayle"))
        .listing(spouseWithoutFirstName())
        .listing(firstNamesOnly())
        .listing(firstNameAndCompany())
        .build(ContactsDBController::getFilePath("alpha"));
    LocationBuilder()
        .name("beta")
        .displayName("Beta Village")
        .listing(listing("Smithers", "Jo", {14155559999}))
        .build(ContactsDBController::getFilePath("beta"));
    // The controller is made only after both locations are written, and the assertion checks that
    // it found both.
    registry_ = std::make_shared<ContactsDBController>();
    ContactsDBController::install(registry_);
    ASSERT_EQ(registry_->getNumberDatabases(), 2);
  }
  void TearDown() override {
    // The controller is cleared before the platform's teardown, which reverses SetUp.
    ContactsDBController::install(nullptr);
    AdClient::installFactory(nullptr);
    PlatformTest::TearDown();
  }

  // first and last both default to 0, so by default only alpha is searched. main() finishes the
  // whole search before it returns, so the rows are complete when they are read here.
  std::vector<SearchResultData> search(const std::string& text, int64_t first = 0, int64_t last = 0) {
    SearchOperation operation(text, first, last, 1, registry_);
    operation.main();
    return operation.searchResults();
  }
  static Names fullNames(const std::vector<SearchResultData>& results) {
    Names names;
    for (const auto& r : results) names.push_back(r.fullName);
    return names;
  }

  std::shared_ptr<ContactsDBController> registry_;
};

TEST_F(SearchOperationTest, NameAndPhoneRules) {
  struct Case {
    const char* text;
    Names expected;  // in record order: the companies without last name, Brown, Jones, Smith
  };
  // Take "smith jo": Jones matches because "smith" starts Smithfield and "jo" starts Jones, and
  // Smith matches by Smith and John. With "55512", the digits occur in Smith's first phone
  // 12125551234 and in the name "55512 Club". For "pizza acme", every word must match, and Smith
  // has Acme but no Pizza.
  const Case cases[] = {
      {"smith jo", {"Jones, Al - Smithfield", "Smith, John & Mary - Acme"}},  // words may match different fields
      {"SMITH", {"Jones, Al - Smithfield", "Smith, John & Mary - Acme"}},
      {"acme", {"Acme Pizza", "Smith, John & Mary - Acme"}},
      {"pizza acme", {"Acme Pizza"}},
      {"555-1234", {"Smith, John & Mary - Acme"}},  // type 2: phone only
      {"2125551234", {"Smith, John & Mary - Acme"}},
      {"55512", {"55512 Club", "Smith, John & Mary - Acme"}},  // type 3: names and phones
      {"5555123", {}},   // only Brown's phone 1 has it, and her phone 0 is missing
      {"jo ", {}},       // an empty word matches no name
      {"", {}},
      {"-()", {}},
      {"mary", {"Smith, John & Mary - Acme"}},
      {"ohn", {}},       // words match at their start only
  };
  for (const Case& c : cases) EXPECT_EQ(fullNames(search(c.text)), c.expected) << c.text;
}

// The name line: last name, the first name and spouse after it, then the
// company; a missing part leaves no separator, so a business without a
// person reads as its company alone.
TEST_F(SearchOperationTest, NameLineJoinsPersonAndCompany) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"harbor", "Harbor Insurance"},
      {"smith john", "Smith, John & Mary - Acme"},
      {"jones", "Jones, Al - Smithfield"},
      {"quayle", "Quayle - Quayle Law"},
      {"quincy", "Quincy"},  // a spouse shows only beside a first name
      {"robert", "Robert & Jennifer"},  // no separator before a missing last name
      {"olga", "Olga - Olsen Glass"},
      {"smithers", "Smithers, Jo"},
  };
  // Each text picks out exactly one listing across both locations, so exactly one row is expected.
  for (const Case& c : cases) EXPECT_EQ(fullNames(search(c.text, 0, 1)), Names{c.expected}) << c.text;
}

TEST_F(SearchOperationTest, ResultRowsCarryTheListingAndItsLocation) {
  const auto results = search("smith", 0, 1);
  ASSERT_EQ(results.size(), 3u);
  // This is index 1 because alpha's rows come first in record order, Jones before Smith, and
  // beta's Smithers comes last.
  const SearchResultData& smith = results[1];
  EXPECT_EQ(smith.fullName, "Smith, John & Mary - Acme");
  EXPECT_EQ(smith.listingDbId, 4711);
  EXPECT_EQ(smith.dbIndex, 0);
  EXPECT_TRUE(smith.boldIndicator);
  EXPECT_TRUE(smith.italicIndicator);
  EXPECT_EQ(smith.databaseName, "Alpha Town");
  // The location is opened directly so the row can be compared with the stored listing it points
  // to.
  auto db = ContactsDBController::openDatabaseDirect(*registry_, 0).db;
  ASSERT_NE(db, nullptr);
  const auto listing = db->getActualRecord(smith.recordIndex);
  ASSERT_TRUE(listing.has_value());
  EXPECT_EQ(listing->lastName(), "Smith");
  // value_or("?") makes a missing phone fail the comparison instead of passing as an empty string.
  EXPECT_EQ(smith.phoneNumber, listing->getFormattedPhoneString(0, false).value_or("?"));
  EXPECT_FALSE(smith.phoneNumber.empty());

  const SearchResultData& smithers = results[2];
  EXPECT_EQ(smithers.fullName, "Smithers, Jo");
  EXPECT_EQ(smithers.dbIndex, 1);
  EXPECT_EQ(smithers.databaseName, "Beta Village");
  EXPECT_FALSE(smithers.boldIndicator);
}

TEST_F(SearchOperationTest, RangeOfLocations) {
  // The range is inclusive at both ends: 1 to 1 searches beta alone, and 0 to 0 searches alpha
  // alone, which has no Smithers.
  EXPECT_EQ(fullNames(search("smithers", 1, 1)), Names{"Smithers, Jo"});
  EXPECT_EQ(fullNames(search("smithers", 0, 0)), Names{});
  EXPECT_TRUE(search("smith", 1, 0).empty());  // backwards: nothing searched
  // Only two locations exist, so 0 to 5 gives the same three rows as 0 to 1.
  EXPECT_EQ(search("smith", 0, 5).size(), 3u);  // indexes past the end are skipped
}

// A reader following the results takes a run of rows, clipped to what is there.
TEST_F(SearchOperationTest, RowsAreCopiedByRange) {
  SearchOperation operation("smith", 0, 1, 1, registry_);
  operation.main();
  const auto all = fullNames(operation.searchResults());
  ASSERT_EQ(all.size(), 3u);
  // The second argument acts as a count. (1,10) is clipped to rows 1 and 2, a start at the row
  // count gives nothing, and a count of 0 gives nothing.
  EXPECT_EQ(fullNames(operation.searchResults(1, 1)), Names{all[1]});
  EXPECT_EQ(fullNames(operation.searchResults(1, 10)), (Names{all[1], all[2]}));
  EXPECT_TRUE(operation.searchResults(3, 1).empty());
  EXPECT_TRUE(operation.searchResults(0, 0).empty());
}

// A location whose record group files a sync tool left empty: every listing
// fails each time it is read, and each failure is reported, yet the log
// takes a few lines per group file, however many listings there are.
class SearchOverEmptiedGroupsTest : public test::PlatformTest {
 protected:
  // With 500 records per group, the 3000 listings spread over six group files.
  static constexpr size_t kListings = 3000;

  void SetUp() override {
    PlatformTest::SetUp();
    test::RecordingAdClient::install();
    const auto folder = ContactsDBController::getFilePath("big");
    LocationBuilder::generated(kListings, 5).name("big").displayName("Big Town").recordsPerGroup(500).build(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      // Every eight-character name that starts with 02, except 0200.dat, is emptied and
      // remembered. The test expects one such file per 500 listings.
      if (name.size() == 8 && name.starts_with("02") && name != "0200.dat") {
        // The files are emptied before the controller is made, so the location opens with empty
        // group files.
        std::filesystem::resize_file(entry.path(), 0);
        groups.push_back(name);
      }
    }
    registry_ = std::make_shared<ContactsDBController>();
    ContactsDBController::install(registry_);
  }
  void TearDown() override {
    ContactsDBController::install(nullptr);
    AdClient::installFactory(nullptr);
    PlatformTest::TearDown();
  }

  std::vector<std::string> groups;
  std::shared_ptr<ContactsDBController> registry_;
};

TEST_F(SearchOverEmptiedGroupsTest, TheLogTakesAFewLinesPerGroupFile) {
  ASSERT_EQ(groups.size(), kListings / 500);
  // "a" is searched over location 0 only, and every record read fails.
  SearchOperation operation("a", 0, 0, 1, registry_);
  operation.main();
  EXPECT_EQ(operation.resultCount(), 0u);
  // The log is flushed so that logLines sees every line the search wrote.
  Log::flush();

  const auto lines = logLines();
  // For the six group files this allows at most 30 lines, while at least 3000 failures are counted
  // below.
  EXPECT_LE(lines.size(), 5 * groups.size()) << lines.size() << " lines";
  for (const auto& group : groups) EXPECT_TRUE(logged(group)) << group;
  // Every read of a listing failed and was reported: once, or in a count.
  EXPECT_GE(timesLogged("Invalid record offset or group!"), kListings);
}

}  // namespace
}  // namespace kestrova
