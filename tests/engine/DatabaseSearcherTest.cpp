/*
 * Checks DatabaseSearcher over locations built with LocationBuilder and opened as a ListingDB.
 * Word search returns view positions of listings where every typed word starts some word of the
 * name or address fields. Jump lookup finds the position sharing the longest prefix in the current
 * sort order, with sort keys padding lone street digits and keeping only phone digits. Further
 * cases cover last-name ranges, initial-plus-name ("Treo") lookups and stepping over visible
 * records. Helpers build listings, turn positions back into names, and size the result buffer to
 * the view before truncating it to the returned count.
 */
#include "engine/DatabaseSearcher.h"

#include "engine/AdClient.h"
#include "engine/ListingDB.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/NumberArrayWriter.h"
#include "testkit/RecordingAdClientTest.h"
#include "testkit/RecordingAdClient.h"

#include <algorithm>
#include <set>

namespace kestrova {
namespace {

using test::BuiltListing;
using test::LocationBuilder;
using Names = std::vector<std::string>;

// Empty strings stand for fields the listing lacks.
BuiltListing person(std::string last, std::string first, std::string house = {}, std::string street = {}) {
  BuiltListing l;
  l.lastName = std::move(last);
  l.firstName = std::move(first);
  l.houseNumber = std::move(house);
  l.streetName = std::move(street);
  return l;
}

// A company has no person names, only a company name and its address.
BuiltListing company(std::string name, std::string house, std::string street) {
  BuiltListing l = person({}, {}, std::move(house), std::move(street));
  l.companyName = std::move(name);
  l.category = 2;
  return l;
}

class DatabaseSearcherTest : public test::RecordingAdClientTest {
 protected:

  std::shared_ptr<ListingDB> open(const LocationBuilder& builder) { return openBuilt(builder); }

  // The six listings of the word-search cases.
  static LocationBuilder town() {
    return LocationBuilder()
        .listing(person("Smith", "John", "12", "Main St"))
        .listing(person("Jones", "Mary", "4", "Smart Rd"))
        .listing(person("Johnson", "Sam", "7", "Oak Ave"))
        .listing(person("Smith", "Bob", "9", "Oak Ave"))
        .listing(person("Brown", "Joe", "3", "Elm St"))
        .listing(company("Smithfield Farms", "1", "Farm Rd"));
  }

  // "Last First" (or the company) of the listings at view positions, in order.
  static Names namesAt(const ListingDB& db, std::span<const int64_t> positions) {
    // "?" marks a position that returns no record, so a bad position shows up in the compared
    // names instead of being dropped.
    Names names;
    for (int64_t p : positions) {
      const auto listing = db.getRecord(p);
      if (!listing) {
        names.push_back("?");
        continue;
      }
      // Listings with no last name, the companies, are named by their company name.
      names.push_back(listing->lastName().empty() ? listing->companyName()
                                                  : listing->lastName() + " " + listing->firstName());
    }
    return names;
  }

  enum Kind { kAll, kNames, kAddresses };
  static std::vector<int64_t> search(const std::shared_ptr<ListingDB>& db, const std::string& text, Kind kind,
                                     bool smartReplace = false) {
    // The buffer holds one slot per listing in the view, prefilled with -1. The searcher writes at
    // most that many.
    std::vector<int64_t> results(static_cast<size_t>(db->getNumRecords()), -1);
    DatabaseSearcher searcher(db);
    const int32_t n = kind == kAll     ? searcher.seekMatchingNamesAndAddresses(text, smartReplace, results)
                      : kind == kNames ? searcher.seekMatchingNames(text, smartReplace, results)
                                       : searcher.seekMatchingAddresses(text, results);
    // Only the first n slots were written, so the rest are cut off.
    results.resize(static_cast<size_t>(n));
    return results;
  }
  static Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(DatabaseSearcherTest, WordSearchFindsListingsWhoseWordsStartWithEveryTypedWord) {
  auto db = open(town());
  ASSERT_NE(db, nullptr);
  struct Case {
    const char* text;
    Kind kind;
    Names expected;  // in view order, which is last-name order
  };
  // "jo sm" finds Jones Mary (Jones, Smart Rd) and Smith John (John, Smith), but not Johnson Sam,
  // none of whose words starts with "sm". Blank text matches all six in view order. "oak" matches
  // nothing as a name because it only occurs in street names. Runs of spaces separate words the
  // same as one space does.
  const Case cases[] = {
      {"jo sm", kAll, {"Jones Mary", "Smith John"}},  // Johnson Sam: no word starts 'sm'
      {"jo  sm", kAll, {"Jones Mary", "Smith John"}},
      {"jo sa", kAll, {"Johnson Sam"}},
      {"SMITH", kAll, {"Smithfield Farms", "Smith Bob", "Smith John"}},
      {"smith bob oak 9", kAll, {"Smith Bob"}},
      {"smith bob oak 9 zzz", kAll, {"Smith Bob"}},  // a fifth word is ignored
      {"   ", kAll, {"Smithfield Farms", "Brown Joe", "Johnson Sam", "Jones Mary", "Smith Bob", "Smith John"}},
      {"oak", kNames, {}},
      {"oak", kAddresses, {"Johnson Sam", "Smith Bob"}},
      {"sm", kAddresses, {"Jones Mary"}},
      {"farms", kNames, {"Smithfield Farms"}},
      {"12 main", kAddresses, {"Smith John"}},
      {"smithx", kAll, {}},
      {"q", kAll, {}},
  };
  for (const Case& c : cases) {
    const auto positions = search(db, c.text, c.kind);
    // Positions come back ascending, which is view order.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << c.text;
    EXPECT_EQ(namesAt(*db, positions), c.expected) << c.text << " kind " << c.kind;
  }
}

// The word search over a generated location agrees with reading every
// listing's words, for single and several words, names and addresses.
TEST_F(DatabaseSearcherTest, WordSearchAgreesWithReadingEveryListing) {
  auto db = open(LocationBuilder::generated(3000, 5));
  ASSERT_NE(db, nullptr);
  const StringManager& strings = *db->getStringManager();
  // The location's four name fields (last, first, spouse, company) or four address fields (house,
  // street, apartment, building) are split on spaces, and each word is lowercased through the
  // location's string manager.
  const auto wordsOf = [&](const RecordPacked& r, bool names) {
    const std::string fields[] = {
        names ? db->getLastNameRaw(r) : db->getHouseNumberRaw(r), names ? db->getFirstNameRaw(r) : db->getStreetNameRaw(r),
        names ? db->getSpouseNameRaw(r) : db->getApartmentNameRaw(r),
        names ? db->getCompanyNameRaw(r) : db->getBuildingNameRaw(r)};
    std::vector<std::string> words;
    for (const std::string& field : fields) {
      size_t start = 0;
      while ((start = field.find_first_not_of(" ", start)) != std::string::npos) {
        // find returns npos for the last word, and min clamps that to the field's end.
        const size_t end = std::min(field.find(' ', start), field.size());
        words.push_back(strings.toLowerString(field.substr(start, end - start)));
        start = end;
      }
    }
    return words;
  };
  const std::pair<const char*, Kind> queries[] = {{"j", kAll},      {"jo sm", kAll},    {"m s", kAll},
                                                   {"st ma", kAll},  {"ma", kAddresses}, {"e j", kNames},
                                                   {"1 st", kAll},   {"j m d a", kAll},  {"smith j", kNames}};
  for (const auto& [text, kind] : queries) {
    std::vector<int64_t> expected;
    // Record numbers are compared straight against the search's positions, which requires the
    // default view order to match record order.
    for (int64_t n = 0; n < db->getMaxRecords(); ++n) {
      const auto record = db->getActualRawRecord(n);
      ASSERT_TRUE(record.has_value());
      std::vector<std::string> words;
      if (kind != kAddresses) words = wordsOf(*record, true);
      if (kind != kNames)
        for (auto& w : wordsOf(*record, false)) words.push_back(std::move(w));
      bool all = true;
      const std::string typed = text;
      for (size_t start = 0; all && (start = typed.find_first_not_of(' ', start)) != std::string::npos;) {
        const size_t end = std::min(typed.find(' ', start), typed.size());
        const std::string word = typed.substr(start, end - start);
        // rfind(word, 0) == 0 tests that word is a prefix of w. The queries are already lowercase,
        // so no case folding is needed here.
        all = std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.rfind(word, 0) == 0; });
        start = end;
      }
      if (all) expected.push_back(n);
    }
    // Each query must match at least one listing, so the equality below is not just two empty
    // lists.
    EXPECT_GT(expected.size(), 0u) << text;
    EXPECT_EQ(search(db, text, kind), expected) << text;
  }
}

TEST_F(DatabaseSearcherTest, FilteredViewGivesOnlyItsPositionsInViewOrder) {
  auto db = open(town());
  const auto everywhere = search(db, "sm", kAll);
  std::set<int64_t> matchedRecords(everywhere.begin(), everywhere.end());  // order 0, no filter: positions are records
  bool narrowed = false;
  // Filter values are tried until the view narrows to between one and five of the six listings.
  for (int32_t filter = 0; filter < 4 && !narrowed; ++filter) {
    db->setSortFilterOrder(2, filter, 0);
    narrowed = db->getNumRecords() > 0 && db->getNumRecords() < 6;
  }
  ASSERT_TRUE(narrowed);
  std::vector<int64_t> expected;
  for (int64_t p = 0; p < db->getNumRecords(); ++p)
    if (matchedRecords.count(db->getActualRecordNum(p))) expected.push_back(p);
  EXPECT_EQ(search(db, "sm", kAll), expected);
}

TEST_F(DatabaseSearcherTest, WordSearchWritesNoMoreThanTheListHolds) {
  auto db = open(town());
  std::vector<int64_t> two(2, -1);
  // Empty text matches all six, but only two slots exist, so the count is 2 and the slots hold
  // positions 0 and 1.
  EXPECT_EQ(DatabaseSearcher(db).seekMatchingNamesAndAddresses("", false, two), 2);
  EXPECT_EQ(two, (std::vector<int64_t>{0, 1}));
}

TEST_F(DatabaseSearcherTest, IndexEntriesBeyondTheRecordCountAreSkipped) {
  // The header claims 4 records; the indexes name all 6.
  auto db = open(town().recordCount(4));
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->getMaxRecords(), 4);
  EXPECT_EQ(namesAt(*db, search(db, "smith", kAll)), Names{"Smithfield Farms"});
  // Probes that meet such entries read no word, so results may be incomplete,
  // but they only ever name listings of the location.
  for (const char* text : {"jo", "s", "m", ""}) {
    for (int64_t position : search(db, text, kAll)) EXPECT_LT(position, 4) << text;
  }
}

TEST_F(DatabaseSearcherTest, CancelledWordSearchReturnsNothing) {
  auto db = open(town());
  std::vector<int64_t> results(6, -1);
  int polls = 0;
  // Cancelled at the test before the word, and at the one before the collection pass.
  for (int cancelAt : {1, 2}) {
    polls = 0;
    const int32_t n = DatabaseSearcher(db).seekMatchingNamesAndAddresses(
        "s", false, results, [&] { return ++polls >= cancelAt; });
    EXPECT_EQ(n, 0) << cancelAt;
    EXPECT_EQ(polls, cancelAt);
  }
}

TEST_F(DatabaseSearcherTest, SmartReplaceMatchesVariantSpellingsOnlyWhenAsked) {
  // The rule lets "ph" and "f" match each other when smart replace is asked for.
  auto db = open(LocationBuilder()
                     .smartReplaceRule("ph", "f")
                     .listing(person("Stephens", "Ann"))
                     .listing(person("Stefanik", "Bo"))
                     .listing(person("Smith", "Cy")));
  ASSERT_NE(db, nullptr);
  ASSERT_NE(db->getSmartReplace(), nullptr);
  struct Case {
    const char* text;
    bool smartReplace;
    Names expected;
  };
  const Case cases[] = {
      {"stef", false, {"Stefanik Bo"}},
      {"stef", true, {"Stefanik Bo", "Stephens Ann"}},
      {"steph", true, {"Stefanik Bo", "Stephens Ann"}},
      {"steph", false, {"Stephens Ann"}},
      {"sm", true, {"Smith Cy"}},
  };
  for (const Case& c : cases) {
    // The names are sorted before comparing because the matched positions follow view order, not
    // the order listed in the cases.
    EXPECT_EQ(sorted(namesAt(*db, search(db, c.text, kAll, c.smartReplace))), c.expected) << c.text;
    EXPECT_EQ(sorted(namesAt(*db, search(db, c.text, kNames, c.smartReplace))), c.expected) << c.text;
  }
}

TEST_F(DatabaseSearcherTest, WordSearchWithoutNamesIndexLogsAndFindsNoNames) {
  // Dropping file type 0x19, written below as the names index, makes name search log and find
  // nothing. Address words still match.
  auto db = open(town().without(0x19));
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(search(db, "smith", kNames).empty());
  EXPECT_TRUE(logged("Error when searching: error reading names index"));
  EXPECT_EQ(namesAt(*db, search(db, "oak", kAll)), (Names{"Johnson Sam", "Smith Bob"}));
}

TEST_F(DatabaseSearcherTest, OutOfOrderNamesIndexLogsAndEndsThatSearch) {
  const auto folder = root() / "loc";
  LocationBuilder()
      .listing(person("Adams", "A"))
      .listing(person("Smith", "B"))
      .listing(person("Smith", "C"))
      .listing(person("Zed", "D"))
      .listing(person("Zz", "E"))
      .build(folder);
  // Last-name words of records 0, 3, 1, 2, 4: 'zed' stands before the 'smith' run.
  const std::vector<uint32_t> entries = {0 << 8, 3 << 8, 1 << 8, 2 << 8, 4 << 8};
  test::LocationFileWriter().fileType(0x19).write(
      test::LocationFileWriter::path(folder, 0x19),
      test::NumberArrayWriter().widths({test::NumberArrayWriter::widthFor(entries)}).values(entries).body());
  std::shared_ptr<ListingDB> db = ListingDB::open(folder);
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(search(db, "smith", kNames).empty());
  // The search for smith meets Zed where it expects a word not above smith, logs, and gives up. A
  // search for a word before that point, adams, still succeeds.
  EXPECT_TRUE(logged("Error when searching:  String smith should be < than name Zed"));
  EXPECT_EQ(namesAt(*db, search(db, "adams", kNames)), Names{"Adams A"});  // other words still work
}

TEST_F(DatabaseSearcherTest, IndexWordsOfEntries) {
  auto db = open(LocationBuilder().listing(person("Van der Berg", "Anna Lena", "22", "Lake View Dr")));
  DatabaseSearcher searcher(db);
  // A name index entry is record << 8 | field << 4 | word. Field 0 word 2 of "Van der Berg" is
  // "Berg", and field 1 word 1 of "Anna Lena" is "Lena".
  EXPECT_EQ(searcher.getNameFromAllIndex(0 << 8 | 0 << 4 | 2), "Berg");
  EXPECT_EQ(searcher.getNameFromAllIndex(0 << 8 | 1 << 4 | 1), "Lena");
  EXPECT_EQ(searcher.getNameFromAllIndex(0 << 8 | 5 << 4 | 0), "");  // no such field
  EXPECT_EQ(searcher.getNameFromAllIndex(7 << 8), "");               // no such record
  // Address entries use field << 3 with word in the low bits: field 1 word 1 of "Lake View Dr" is
  // "View". The 0x20 bit gives no text.
  EXPECT_EQ(searcher.getAddressFromAllIndex(0 << 8 | 1 << 3 | 1), "View");
  EXPECT_EQ(searcher.getAddressFromAllIndex(0 << 8 | 0x20 | 1 << 3 | 1), "");  // marked as no text
}

TEST_F(DatabaseSearcherTest, JumpLookUpInTheNameOrder) {
  auto db = open(LocationBuilder()
                     .listing(person("Smart", "A"))
                     .listing(person("Smith", "B"))
                     .listing(person("Smith", "C"))
                     .listing(person("Snow", "D")));
  DatabaseSearcher searcher(db);
  struct Case {
    const char* text;
    bool found;
    int64_t position;
    bool complete;
  };
  // lookupString lands on the first position sharing the longest prefix with the text. complete
  // says whether the whole text was shared. "smz" shares "sm" with both Smart and Smith and lands
  // on Smart at 0, while "a" sorts first but shares nothing, so it is not found.
  const Case cases[] = {
      {"smi", true, 1, true},    // 3 shared characters beat the 2 of Smart
      {"SMITH", true, 1, true},  // the first of equals
      {"smz", true, 0, false},   // the first of the run sharing 2
      {"sn", true, 3, true},
      {"snz", true, 3, false},
      {"sa", true, 0, false},    // position 0 sharing 1
      {"q", false, -1, false},
      {"a", false, -1, false},   // before everything, nothing shared
      {"", false, -1, true},
  };
  for (const Case& c : cases) {
    int64_t position = -1;
    // complete starts out opposite to the expected value, so the check proves the call writes it.
    bool complete = !c.complete;
    EXPECT_EQ(searcher.lookupString(c.text, &position, &complete), c.found) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
    EXPECT_EQ(complete, c.complete) << c.text;
  }
}

TEST_F(DatabaseSearcherTest, JumpLookUpInThePhoneAndStreetOrders) {
  auto withPhone = [](std::string last, uint64_t number, std::string street) {
    BuiltListing l = person(std::move(last), "X", "1", std::move(street));
    l.phones.push_back({number, "Home", "", false});
    return l;
  };
  auto db = open(LocationBuilder()
                     .listing(withPhone("A", 12125550001, "2 Ave"))
                     .listing(withPhone("B", 13035550002, "5 Ave"))
                     .listing(withPhone("C", 14155550003, "E 5 St"))
                     .listing(withPhone("D", 14155550004, "Elm St")));
  DatabaseSearcher searcher(db);
  struct Case {
    int32_t order;
    const char* text;
    const char* expected;  // last name at the landing position
    bool complete;
  };
  // Order 2 compares phone digits only, and order 3 compares the sortable street. "1304" shares
  // "130" with B's number but only "1" with C's, so it lands on B with complete false.
  const Case cases[] = {
      {2, "1-303", "B", true},      // only the digits count
      {2, "(1303) 555", "B", true},
      {2, "1304", "B", false},      // 3 shared digits beat the 2 of C
      {2, "14155550004", "D", true},
      {3, "5 Ave", "B", true},      // stored '5 Ave' sorts as '05 Ave'
      {3, "E 5 St", "C", true},     // and 'E 5 St' as 'E 05 St'
      {3, "e 5 st", "C", true},
      {3, "el", "D", true},
  };
  for (const Case& c : cases) {
    db->setSortOrder(c.order);
    int64_t position = -1;
    bool complete = false;
    ASSERT_TRUE(searcher.lookupString(c.text, &position, &complete)) << c.text;
    const auto found = db->getRecord(position);
    ASSERT_TRUE(found) << c.text;
    EXPECT_EQ(found->lastName(), c.expected) << c.text;
    EXPECT_EQ(complete, c.complete) << c.text;
  }
}

// A typed street of a lone digit is made sortable like a stored one: the
// byte after the digit is the end of the text, which is not a digit.
TEST_F(DatabaseSearcherTest, StreetJumpOfALoneDigit) {
  auto db = open(LocationBuilder()
                     .listing(person("A", "X", "1", "4 Ave"))
                     .listing(person("B", "X", "1", "5 Ave"))
                     .listing(person("C", "X", "1", "50 St"))
                     .listing(person("D", "X", "1", "E 5 St"))
                     .listing(person("E", "X", "1", "E 50 St")));
  // Sort order 3 is the street order, as in the other street cases.
  db->setSortOrder(3);
  DatabaseSearcher searcher(db);
  const std::pair<const char*, const char*> cases[] = {
      {"5", "B"}, {"E 5", "D"}, {"e 5", "D"}, {"50", "C"}, {"E 50", "E"}, {"4", "A"}};
  for (const auto& [text, expected] : cases) {
    int64_t position = -1;
    bool complete = false;
    // "E 5" becomes "E 05" and so lands on "E 5 St" (D), not "E 50 St" (E). A lone "5" lands on "5
    // Ave" (B), not "50 St" (C).
    ASSERT_TRUE(searcher.lookupString(text, &position, &complete)) << text;
    const auto found = db->getRecord(position);
    ASSERT_TRUE(found) << text;
    EXPECT_EQ(found->lastName(), expected) << text;
    EXPECT_TRUE(complete) << text;
  }
}

// The street order of the test kit's locations and the searcher's keys agree,
// lone digits included.
TEST_F(DatabaseSearcherTest, StreetOrderFollowsTheSortableStreet) {
  auto db = open(LocationBuilder()
                     .listing(person("A", "X", "1", "5 Ave"))
                     .listing(person("B", "X", "1", "5"))
                     .listing(person("C", "X", "1", "4 Ave"))
                     .listing(person("D", "X", "1", "E 5"))
                     .listing(person("E", "X", "1", "E 05 Rd")));
  db->setSortOrder(3);
  DatabaseSearcher searcher(db);
  Names order;
  std::vector<std::string> keys;
  for (int64_t p = 0; p < db->getNumRecords(); ++p) {
    const auto record = db->getRecord(p);
    ASSERT_TRUE(record) << p;
    order.push_back(record->lastName());
    int which = 1;
    // findKey gives the key for the position's raw record in order 3, or "?" if there is none.
    keys.push_back(searcher.findKey(*db->getActualRawRecord(db->getActualRecordNum(p)), 3, &which).value_or("?"));
  }
  // With padding, "4 Ave", "5", "5 Ave" become "04 Ave", "05", "05 Ave". The view follows that key
  // order: C, B, A, then the E streets.
  EXPECT_EQ(order, (Names{"C", "B", "A", "D", "E"}));
  EXPECT_EQ(keys, (Names{"04 Ave", "05", "05 Ave", "E 05", "E 05 Rd"}));
}

// The phone key is absent by the phone header offset, not by the number.
TEST_F(DatabaseSearcherTest, PhoneKeyIsAbsentByItsHeaderOffset) {
  BuiltListing listing = person("A", "X");
  listing.phones.push_back({12125550001, "Home", "", false});
  auto db = open(LocationBuilder().listing(listing));
  DatabaseSearcher searcher(db);
  auto record = db->getActualRawRecord(0);
  ASSERT_TRUE(record);
  // A non-zero header offset means the phone is present.
  ASSERT_NE(record->getPhoneHeaderOffset(0), 0u);
  int which = 1;
  EXPECT_EQ(searcher.findKey(*record, 2, &which), "12125550001");

  // Even with the number read as 0, the phone still gives the key "0" and which becomes 2.
  record->setPhoneFooter(0, 0);  // a present phone whose number reads 0
  which = 1;
  EXPECT_EQ(searcher.findKey(*record, 2, &which), "0");
  EXPECT_EQ(which, 2);

  // With the header offset cleared, no key is made whatever the footer holds, and which comes back
  // as 5.
  record->setPhoneHeaderOffset(0, 0);  // absent, though its footer makes a number
  record->setPhoneFooter(0, 0x1234);
  which = 1;
  EXPECT_EQ(searcher.findKey(*record, 2, &which), std::nullopt);
  EXPECT_EQ(which, 5);
}

TEST_F(DatabaseSearcherTest, SortKeys) {
  auto db = open(LocationBuilder().listing(person("", "Ann", "1", "5 Ave")).listing(person("Lee", "", "2", "")));
  DatabaseSearcher searcher(db);
  const auto noLast = db->getActualRawRecord(0);
  const auto lee = db->getActualRawRecord(1);
  ASSERT_TRUE(noLast && lee);
  int which = 1;
  // With no last name, the order-0 key is the first name, and which comes back as 3.
  EXPECT_EQ(searcher.findKey(*noLast, 0, &which), "Ann");  // keyed by the first name
  EXPECT_EQ(which, 3);
  which = 1;
  EXPECT_EQ(searcher.findKey(*noLast, 3, &which), "05 Ave");
  which = 2;
  // Started at 2, Lee's record gives no order-0 key and which comes back as 5.
  EXPECT_EQ(searcher.findKey(*lee, 0, &which), std::nullopt);
  EXPECT_EQ(which, 5);
  which = 1;
  EXPECT_EQ(searcher.findKey(*lee, 4, &which), std::nullopt);

  // A lone single digit is padded with a leading 0 at the start ("5 Ave" to "05 Ave") or after "E
  // " ("E 5 St" to "E 05 St"). "55 Ave", "0 Ave", "E 50" and "W 5 St" are left as they are.
  const std::pair<const char*, const char*> streets[] = {
      {"5 Ave", "05 Ave"}, {"E 5 St", "E 05 St"}, {"55 Ave", "55 Ave"}, {"0 Ave", "0 Ave"},
      {"E 55 St", "E 55 St"}, {"5", "05"}, {"E 5", "E 05"}, {"E 50", "E 50"}, {"E ", "E "},
      {"", ""}, {"W 5 St", "W 5 St"}};
  for (const auto& [in, out] : streets) EXPECT_EQ(DatabaseSearcher::fixStreetNameForSorting(in), out) << in;
  // Only digits are kept: "(212) 555-01 x2" becomes "212555012".
  EXPECT_EQ(DatabaseSearcher::fixPhoneNumberForSorting("(212) 555-01 x2"), "212555012");
  // The count of leading characters shared regardless of case: "SMIth" and "smart" share "sm",
  // which is 2.
  EXPECT_EQ(searcher.strCmpMatches("SMIth", "smart"), 2);
}

class DatabaseSearcherInitialTest : public DatabaseSearcherTest {
 protected:
  void SetUp() override {
    DatabaseSearcherTest::SetUp();
    // In last-name order, positions 0 to 5 hold Jsmithers, Kelly, Smith Bob, Smith John, Smithson,
    // Snow.
    db_ = open(LocationBuilder()
                   .listing(person("Jsmithers", "Al"))
                   .listing(person("Kelly", "Jo"))
                   .listing(person("Smith", "Bob"))
                   .listing(person("Smith", "John"))
                   .listing(person("Smithson", "Jane"))
                   .listing(person("Snow", "Jim")));
  }
  std::shared_ptr<ListingDB> db_;
};

TEST_F(DatabaseSearcherInitialTest, LastNameRanges) {
  DatabaseSearcher searcher(db_);
  struct Case {
    const char* text;
    int64_t first, last;  // -1: no range
  };
  // Each range spans the first and last positions whose last name starts with the text: "smith"
  // covers Smith, Smith and Smithson at 2 to 4. "smx" and "sz" give no range.
  const Case cases[] = {{"smith", 2, 4}, {"s", 2, 5}, {"smithson", 4, 4}, {"j", 0, 0},
                        {"x", -1, -1},   {"smx", -1, -1}, {"sz", -1, -1}};
  for (const Case& c : cases) {
    const auto range = searcher.findLastNameRange(c.text);
    EXPECT_EQ(range ? range->first : -1, c.first) << c.text;
    EXPECT_EQ(range ? range->last : -1, c.last) << c.text;
  }
}

TEST_F(DatabaseSearcherInitialTest, InitialLookUpVisitsBothRunsAndSkipsTheGap) {
  DatabaseSearcher searcher(db_);
  std::vector<int64_t> forward;
  // "JSmith" matches either a last name starting "jsmith" (Jsmithers) or the initial J with a last
  // name starting "smith" (Smith John, Smithson Jane). Kelly and Smith Bob fall in between and are
  // passed over.
  for (int64_t q = -1; searcher.seekTreoMatchRecord("JSmith", &q, 1, 1);) forward.push_back(q);
  EXPECT_EQ(namesAt(*db_, forward), (Names{"Jsmithers Al", "Smith John", "Smithson Jane"}));

  std::vector<int64_t> backward;
  // The backward walk starts at 6, one past the last position, and visits the same matches in
  // reverse.
  for (int64_t q = 6; searcher.seekTreoMatchRecord("jsmith", &q, 1, -1);) backward.push_back(q);
  EXPECT_EQ(namesAt(*db_, backward), (Names{"Smithson Jane", "Smith John", "Jsmithers Al"}));

  int64_t q = -1;
  // An offset of 2 from -1 lands on the second match. An offset of 0 leaves q on the match it
  // already holds.
  ASSERT_TRUE(searcher.seekTreoMatchRecord("jsmith", &q, 2, 1));  // two matches on
  EXPECT_EQ(namesAt(*db_, std::vector<int64_t>{q}), Names{"Smith John"});
  ASSERT_TRUE(searcher.seekTreoMatchRecord("jsmith", &q, 0, 1));  // stays on a match
  EXPECT_EQ(namesAt(*db_, std::vector<int64_t>{q}), Names{"Smith John"});
  q = 0;
  // With no match the call fails and q keeps its value.
  EXPECT_FALSE(searcher.seekTreoMatchRecord("qq", &q, 1, 1));
  EXPECT_EQ(q, 0);

  EXPECT_TRUE(searcher.recordMatchesTreoLookup(3, "jsmith"));
  EXPECT_FALSE(searcher.recordMatchesTreoLookup(2, "jsmith"));  // Bob
  EXPECT_TRUE(searcher.recordMatchesTreoLookup(2, "smi"));
  // "smi" matches Bob through his last name, but empty text matches no record.
  EXPECT_FALSE(searcher.recordMatchesTreoLookup(2, ""));
}

TEST_F(DatabaseSearcherInitialTest, SeekVisibleRecord) {
  DatabaseSearcher searcher(db_);
  struct Case {
    int64_t start, offset;
    int direction;
    int32_t result;
    int64_t end;
  };
  // Positions run from 0 to 5. Success returns 0, stepping past either end returns 533 and leaves
  // the position where it was, and a start at 6 or beyond returns 514 unchanged. A start of -3
  // lands on 0, -1 plus 6 lands on 5, and 8 back by 1 lands on 4.
  const Case cases[] = {
      {0, 1, 1, 0, 1},   {4, 1, 1, 0, 5},     {5, 1, 1, 533, 5},  {6, 1, 1, 514, 6},   {9, 0, 1, 514, 9},
      {-3, 1, 1, 0, 0},  {-1, 6, 1, 0, 5},    {8, 1, -1, 0, 4},   {0, 1, -1, 533, 0},  {3, 3, -1, 0, 0},
      {2, 0, 1, 0, 2},   {-2, 1, -1, 533, -2},
  };
  for (const Case& c : cases) {
    int64_t position = c.start;
    EXPECT_EQ(searcher.seekVisibleRecord(&position, c.offset, c.direction), c.result) << c.start << "/" << c.offset;
    EXPECT_EQ(position, c.end) << c.start << "/" << c.offset;
  }
}

}  // namespace
}  // namespace kestrova
