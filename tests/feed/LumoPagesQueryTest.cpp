/*
 * Drives LumoPagesController through the test kit's stored header and section files, checking how
 * a section is narrowed to a location and the present second, then filtered by range and choice
 * filters, searched by word prefix, split by viewed state and sorted, and how reads, walks over
 * the sections of a type and view records behave. SetUp stores a header of six sections and the
 * sample Dining file and makes one controller; the `sample` and `custom` helpers make a section
 * current and call settleParsing, because parses run on the parse queue and the lists arrive only
 * after it drains. A narrowing rebuilds the location list and resets the selection, search, viewed
 * filter and sort, so tests narrow first and filter afterwards. Results are read back through the
 * active list, whose order carries the sort.
 */
#include "ads/TrackerDatabase.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesSectionCache.h"
#include "platform/foundation/ParseQueue.h"
#include "testkit/LumoPagesFeedTest.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

namespace kestrova {
namespace {

using test::LumoPagesHeaderBuilder;
using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;

// Item date windows are written relative to this second; tests that move the clock set it back to
// kNow at the end of each case, so the next case has the same present.
constexpr int64_t kNow = 1'700'000'000;  // the fake clock's start

// One controller per test, replaced in every SetUp. Tests that need a second, independent
// controller, or a fresh one per case, get it from makeController.
class LumoPagesQueryTest : public test::LumoPagesFeedTest {
 protected:
  // The base SetUp has to run first: it provides the stores, the fake clock and the delegate that
  // storeHeader, storeSection and makeController use.
  void SetUp() override {
    LumoPagesFeedTest::SetUp();
    // magazine, classifieds and notifications give sections of type 1, 2 and 3; IndexedAccess
    // reads Cars back as type 2, and the walks below query types 2 and 3. Only Dining gets a
    // stored file here. Custom, Cars, Homes, Inbox and Alerts have none until a test stores one,
    // and ALateReadOfTheSectionBeforeIsDropped depends on Cars staying without one.
    storeHeader(LumoPagesHeaderBuilder()
                    .magazine("Dining", "https://feed.example.test/dining")
                    .magazine("Custom", "https://feed.example.test/custom")
                    .classifieds("Cars", "https://feed.example.test/cars")
                    .classifieds("Homes", "https://feed.example.test/homes")
                    .notifications("Inbox", "https://feed.example.test/inbox")
                    .notifications("Alerts", "https://feed.example.test/alerts"));
    storeSection("Dining", LumoPagesSectionBuilder::sample("Dining"));
    // The controller is made after the header is stored, so its section list already holds all six
    // names.
    controller_ = makeController();
  }

  // The sample section, current and narrowed to `location`.
  LumoPagesController& sample(const std::optional<std::string>& location = std::nullopt) {
    // setSection only queues a parse. Asking again for the section that is already current returns
    // false and reads nothing, so repeated calls in a loop reuse the file that was read once.
    controller_->setSection("Dining");
    // Drains the parse queue so the master list and filters are in place before the narrowing runs
    // over them.
    settleParsing();
    // Narrowing runs after the read because it also resets any selection, search, viewed filter
    // and sort left by an earlier case.
    controller_->filterLumoPagesForLocation(location);
    return *controller_;
  }

  // `section` stored as "Custom", made current and read.
  LumoPagesController& custom(const LumoPagesSectionBuilder& section) {
    // Storing replaces the Custom file on disk; nothing is read until the section change below.
    storeSection("Custom", section.text());
    // Switching to Dining first makes the next setSection("Custom") a real change. Without it, a
    // second call to `custom` in the same test would find Custom current and skip reading the new
    // file.
    controller_->setSection("Dining");
    controller_->setSection("Custom");
    // Drains the parse so the Custom lists are in place when the helper returns.
    settleParsing();
    return *controller_;
  }

  static LumoPagesSectionBuilder customSection() { return LumoPagesSectionBuilder("Custom"); }

  // The ids of the active list, in order.
  std::vector<int32_t> activeIds() const {
    // getLumoPagesCount is int64_t, so the index matches its type. Ids come back in active-list
    // order, so sorts and filters both show in the result.
    std::vector<int32_t> ids;
    for (int64_t i = 0; i < controller_->getLumoPagesCount(); ++i) {
      ids.push_back(controller_->getLumoPagesInfoAtIndex(i)->lumoPagesId);
    }
    return ids;
  }

  std::vector<int32_t> sortedActiveIds() const {
    // Used where items come from several sections or reads, so the test compares membership and
    // ignores order.
    auto sorted = activeIds();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

  static std::vector<int32_t> ids(const std::vector<LumoPagesInfoPtr>& infos) {
    std::vector<int32_t> result;
    for (const auto& info : infos) result.push_back(info->lumoPagesId);
    return result;
  }

  // Searches only two levels, each parent and its direct children, and returns the first filter
  // whose name matches exactly.
  LumoPagesFilterPtr filterNamed(const std::string& name) const {
    for (const auto& parent : controller_->getMasterFilters()) {
      if (parent->name == name) return parent;
      for (const auto& child : parent->filterChildren) {
        if (child->name == name) return child;
      }
    }
    // A missing name records a failure but still returns a new empty filter, so the test continues
    // without dereferencing null. That filter is not in the controller's tree.
    ADD_FAILURE() << "no filter " << name;
    return std::make_shared<LumoPagesFilter>();
  }

  std::shared_ptr<LumoPagesController> controller_;
};

// Each case narrows the same controller, so every narrowing has to start from the whole master
// list, not from the previous case's result.
TEST_F(LumoPagesQueryTest, NarrowingToALocation) {
  struct Case {
    std::optional<std::string> location;
    std::vector<std::string> copies;  // "id title" in the default order
  };
  // Each id appears at most once per narrowing, and the title shows which location copy was kept.
  // "3 " is item 3 with an empty title. Item 4 is dropped at LSPRING and LNOWHERE, item 3 at
  // LOTHER and LNOWHERE.
  const Case cases[] = {
      {std::nullopt, {"2 Chairs (used)", "1 Best Pizza in town", "4 Blue paint", "3 "}},
      {"L00000000", {"2 Chairs (used)", "1 Best Pizza in town", "4 Blue paint", "3 "}},
      {"LSPRING", {"2 Chairs (used)", "1 Best Pizza in town", "3 "}},
      // The copy at every location comes first in the file for item 2 here.
      {"LOTHER", {"2 Chairs everywhere", "1 Best Pizza in town", "4 Blue paint"}},
      {"LNOWHERE", {"2 Chairs everywhere", "1 Best Pizza in town"}},
  };
  for (const auto& c : cases) {
    auto& controller = sample(c.location);
    std::vector<std::string> copies;
    for (int64_t i = 0; i < controller.getLumoPagesCount(); ++i) {
      const auto info = controller.getLumoPagesInfoAtIndex(i);
      copies.push_back(std::to_string(info->lumoPagesId) + " " + info->title);
    }
    EXPECT_EQ(copies, c.copies) << c.location.value_or("(none)");
    // The location is echoed exactly as passed, including nullopt for no location.
    EXPECT_EQ(controller.getCurrentLocation(), c.location);
  }
}

// Item 7 has two location copies. Narrowed to LA, one item is listed, with the first copy's title.
TEST_F(LumoPagesQueryTest, OnlyTheFirstCopyOfAnIdIsKeptAndCounted) {
  auto& controller = custom(customSection()
                                .filter(1, "Kind", "choice", 1, {{11, "Here", 1}, {12, "Everywhere", 2}})
                                .item(LumoPagesItemBuilder(7)
                                          .title("First")
                                          .at("LA", {{"tags", {{{"id", 11}}}}})
                                          .at("L00000000", {{"tags", {{{"id", 12}}}}, {"title", "Second"}})));
  // Narrowing after the read chooses which copy stands for item 7.
  controller.filterLumoPagesForLocation("LA");
  ASSERT_EQ(controller.getLumoPagesCount(), 1);
  EXPECT_EQ(controller.getLumoPagesInfoAtIndex(0)->title, "First");
  // Only the tags of the kept copy count: "Here" counts 1, and the other copy's "Everywhere"
  // counts 0.
  EXPECT_EQ(controller.getFilterLumoPagesCountForFilter(*filterNamed("Here")), 1);
  EXPECT_EQ(controller.getFilterLumoPagesCountForFilter(*filterNamed("Everywhere")), 0);
}

// Dates are (start, end). Worked at kNow: item 1 starts kNow and item 2 ends kNow, and both pass,
// so both bounds are inclusive. Item 3 ended kNow-1 and item 4 starts kNow+1, so both are out.
// Item 5 has 0 for both bounds and passes. Item 7 starts after it ends and never passes.
TEST_F(LumoPagesQueryTest, TheDateWindowIsInclusive) {
  auto& controller = custom(customSection()
                                .item(LumoPagesItemBuilder(1).dates(kNow, 0).at("L1"))
                                .item(LumoPagesItemBuilder(2).dates(0, kNow).at("L1"))
                                .item(LumoPagesItemBuilder(3).dates(0, kNow - 1).at("L1"))
                                .item(LumoPagesItemBuilder(4).dates(kNow + 1, 0).at("L1"))
                                .item(LumoPagesItemBuilder(5).dates(0, 0).at("L1"))
                                .item(LumoPagesItemBuilder(6).dates(kNow - 10, kNow + 10).at("L1"))
                                .item(LumoPagesItemBuilder(7).dates(kNow + 10, kNow - 10).at("L1")));
  // Custom has no location narrowing here, so every location's items are tested against the
  // window.
  EXPECT_EQ(ids(controller.getLocationLumoPagesInfoList()), (std::vector<int32_t>{1, 2, 5, 6}));

  // A fraction of a second does not move the present second.
  clock().set(static_cast<double>(kNow) + 0.999);
  // Moving the clock alone does not change the lists; the window is applied again only when the
  // controller narrows again. At kNow+0.999 the present second is still kNow.
  controller.filterLumoPagesForLocation(std::nullopt);
  EXPECT_EQ(ids(controller.getLocationLumoPagesInfoList()), (std::vector<int32_t>{1, 2, 5, 6}));
  // One whole second later, item 2, which ended at kNow, leaves, and item 4, which starts at
  // kNow+1, enters.
  clock().set(static_cast<double>(kNow) + 1);
  controller.filterLumoPagesForLocation(std::nullopt);
  EXPECT_EQ(ids(controller.getLocationLumoPagesInfoList()), (std::vector<int32_t>{1, 4, 5, 6}));
}

TEST_F(LumoPagesQueryTest, TheFilterTreeInUse) {
  auto& controller = sample();
  // Returns the filters in use as parents plus one child list per parent; children[i] belongs to
  // parents[i], so the two sizes must match.
  auto [parents, children] = controller.getLumoPagesFilters();
  ASSERT_EQ(parents.size(), 2u);
  ASSERT_EQ(children.size(), parents.size());
  EXPECT_EQ(parents[0]->name, "Price");
  EXPECT_EQ(children[0].size(), 3u);
  // A range parent's min and max come from the values of the children in use, 5 to 25 for Price,
  // and its selected range starts at that full range.
  EXPECT_EQ(parents[0]->minValue, 5);
  EXPECT_EQ(parents[0]->maxValue, 25);
  EXPECT_EQ(parents[0]->selectedMinValue, 5);
  EXPECT_EQ(parents[0]->selectedMaxValue, 25);
  ASSERT_EQ(children[1].size(), 2u);
  EXPECT_EQ(children[1][0]->name, "Red");

  // Items 1 and 2 remain, so Price loses the child that only item 3 used and its max drops from 25
  // to 15. Colour keeps only Red, and Blue counts 0.
  controller.filterLumoPagesForLocation("LNOWHERE");  // items 1 (price 5) and 2 (price 15, red)
  std::tie(parents, children) = controller.getLumoPagesFilters();
  ASSERT_EQ(parents.size(), 2u);
  ASSERT_EQ(children.size(), parents.size());
  EXPECT_EQ(children[0].size(), 2u);
  EXPECT_EQ(parents[0]->maxValue, 15);
  EXPECT_EQ(children[1].size(), 1u);
  EXPECT_EQ(controller.getFilterLumoPagesCountForFilter(*filterNamed("Blue")), 0);

  // A parent tagged by itself is in use without children; an unused one is left out.
  auto& tagged = custom(customSection()
                            .filter(1, "Alone", "choice", 1, {{11, "Unused", 1}})
                            .filter(2, "Unused parent", "choice", 2, {{21, "Unused child", 1}})
                            .rangeFilter(3, "Score", 3, {{31, "-1", 1}, {32, "5", 2}}, 1, 0)
                            .item(LumoPagesItemBuilder(1).tags({1, 31, 32}).at("L00000000")));
  // The item is tagged with parent 1 itself and with Score's children 31 and 32, so "Alone" is in
  // use with no children and "Unused parent" is left out.
  std::tie(parents, children) = tagged.getLumoPagesFilters();
  ASSERT_EQ(parents.size(), 2u);
  ASSERT_EQ(children.size(), parents.size());
  EXPECT_EQ(parents[0]->name, "Alone");
  EXPECT_TRUE(children[0].empty());
  // Alone has no valued children in use and reports minValue -1.
  EXPECT_EQ(parents[0]->minValue, -1);
  // A child whose value is -1 counts as a value.
  EXPECT_EQ(parents[1]->minValue, -1);
  EXPECT_EQ(parents[1]->maxValue, 5);
  // A parent that is not in use is still found by filterNamed through getMasterFilters, and it
  // also reads minValue -1.
  EXPECT_EQ(filterNamed("Unused parent")->minValue, -1);
}

TEST_F(LumoPagesQueryTest, RangeFilters) {
  auto& controller = sample();
  const auto price = filterNamed("Price");
  // price is the controller's own filter object; writing its selected bounds is how a range is
  // chosen, and filterLumoPagesToFilters reads them from it.
  price->selectedMinValue = 10;
  price->selectedMaxValue = 20;
  controller.filterLumoPagesToFilters({price});
  EXPECT_EQ(activeIds(), std::vector<int32_t>{2});  // tagged 15

  // An item tagged 25 passes when that child is selected too.
  controller.filterLumoPagesToFilters({price, filterNamed("25")});
  // Item 2 passes the range 10..20 and item 3, tagged 25, passes through the selected child. The
  // result keeps default order.
  EXPECT_EQ(activeIds(), (std::vector<int32_t>{2, 3}));

  // The bounds are inclusive.
  price->selectedMinValue = 5;
  // With 5..15, items 1 (price 5) and 2 (price 15) pass at the two bounds. Item 2 comes first
  // because that is the default order.
  price->selectedMaxValue = 15;
  controller.filterLumoPagesToFilters({price});
  EXPECT_EQ(activeIds(), (std::vector<int32_t>{2, 1}));

  // A new narrowing resets the selection and the range.
  controller.filterLumoPagesForLocation(std::nullopt);
  // The narrowing wrote the full range back into the same price object that the test still holds.
  EXPECT_TRUE(controller.getCurrentFilters().empty());
  EXPECT_EQ(price->selectedMinValue, 5);
  EXPECT_EQ(price->selectedMaxValue, 25);
  EXPECT_EQ(controller.getLumoPagesCount(), 4);
}

TEST_F(LumoPagesQueryTest, ChoiceFilters) {
  auto& controller = custom(customSection()
                                .filter(200, "Colour", "choice", 1, {{201, "Red", 1}, {202, "Blue", 2}})
                                .filter(300, "Size", "choice", 2, {{301, "Small", 1}})
                                .item(LumoPagesItemBuilder(1).title("a parent").tags({200}).at("L1"))
                                .item(LumoPagesItemBuilder(2).title("b blue").tags({202, 301}).at("L1"))
                                .item(LumoPagesItemBuilder(3).title("c red").tags({201}).at("L1"))
                                .item(LumoPagesItemBuilder(4).title("d none").at("L1")));
  struct Case {
    std::vector<std::string> selected;
    std::vector<int32_t> passing;
  };
  // Choosing a parent passes items tagged with the parent itself. Children chosen in one group
  // pass an item tagged with any of them, and separate groups must all pass. Worked:
  // {"Colour","Blue"} passes item 1 (tagged 200) and item 2 (tagged 202). {"Red","Small"} needs
  // item 3 to carry 301, which it does not, so the result is empty. Item 4 has no tags and passes
  // only with no selection.
  const Case cases[] = {
      {{}, {1, 2, 3, 4}},
      {{"Colour", "Blue"}, {1, 2}},
      {{"Blue"}, {2}},
      {{"Red", "Blue"}, {2, 3}},
      {{"Colour"}, {1}},
      {{"Blue", "Small"}, {2}},  // groups must all pass
      {{"Red", "Small"}, {}},
  };
  for (const auto& c : cases) {
    std::vector<LumoPagesFilterPtr> selection;
    for (const auto& name : c.selected) selection.push_back(filterNamed(name));
    controller.filterLumoPagesToFilters(selection);
    EXPECT_EQ(activeIds(), c.passing) << ::testing::PrintToString(c.selected);
    // Every filter just passed in counts as selected until the next selection or narrowing.
    for (const auto& filter : selection) EXPECT_TRUE(controller.checkIfFilterIsSelected(filter));
  }
  // Selection is by identity: an equal copy is not selected.
  EXPECT_FALSE(controller.checkIfFilterIsSelected(std::make_shared<LumoPagesFilter>(*filterNamed("Small"))));
}

TEST_F(LumoPagesQueryTest, SearchingTheSample) {
  auto& controller = sample();
  struct Case {
    std::string typed;
    std::vector<int32_t> found;
  };
  // Each typed string is matched as one word prefix, case-insensitively, after trimming, against
  // the title, then the text, then the tag descriptions and values. An inner space, as in "best
  // pizza", matches nothing. Punctuation stays part of a word, so "(used" matches and "used" does
  // not.
  const Case cases[] = {
      {"piz", {1}},
      {"za", {}},
      {"best pizza", {}},
      {"  PIZ  ", {1}},
      {"\tpiz", {1}},
      {"wood", {1}},          // the text, when the title does not match
      {"fired", {}},          // "Wood-fired," is one word
      {"brass", {3}},         // "Brass," begins with it
      {"used", {}},           // "(used)" does not
      {"(used", {2}},
      {"red", {2}},           // the tag description
      {"colour", {2, 4}},
      {"15", {2}},
      {"   ", {2, 1, 4, 3}},  // only spaces: every item, through the filtered list
  };
  for (const auto& c : cases) {
    // Each search replaces the previous one; searches do not narrow each other.
    controller.filterLumoPagesToMatchString(c.typed);
    EXPECT_EQ(activeIds(), c.found) << "\"" << c.typed << "\"";
    // The string is stored as typed, untrimmed.
    EXPECT_EQ(controller.getCurrentSearchString(), c.typed);
  }
  controller.filterLumoPagesToMatchString("");
  // An empty search brings back all four items. The active list then holds the location list's own
  // objects, not copies.
  EXPECT_EQ(controller.getLumoPagesCount(), 4);
  // The active list is the location list again: its objects, not a copy.
  EXPECT_EQ(controller.getLumoPagesInfoAtIndex(0), controller.getLocationLumoPagesInfoList()[0]);
}

TEST_F(LumoPagesQueryTest, WordPrefixMatching) {
  struct Case {
    std::string typed;
    std::optional<std::string> text;
    bool matches;
  };
  // Words are split on whitespace, including the newline and the no-break space cases shown. An
  // apostrophe does not split a word, so "école" is not a prefix of a word in "L'école". An empty
  // typed string, a nullopt text, or a typed string with an inner space matches nothing.
  const Case cases[] = {
      {"piz", "Best Pizza in town", true},
      {"town", "Best Pizza\nin town", true},
      {"town", "in\xC2\xA0town", true},  // a no-break space splits words
      {"\xC3\xA9" "co", "\xC3\x89" "cole du village", true},  // é matches É
      {"\xC3\x89" "CO", "\xC3\xA9" "cole", true},
      {"\xC3\xA9" "co", "L'\xC3\xA9" "cole", false},
      {"i", "\xC4\xB0stanbul", true},  // İ lower-cases to i and a combining dot
      {"stra\xC3\x9F" "e", "STRASSE", false},
      {"piz", std::nullopt, false},
      {"", "anything", false},
      {"a b", "a b", false},
      {"caf\xC3\xA9", "Caf\xC3\xA9s\xE2\x80\x83open", true},
      {"abc", "\xFF\xFE" "abc", false},  // malformed bytes stay part of the word
  };
  for (const auto& c : cases) {
    // searchStringMatches is static and needs no controller or section.
    EXPECT_EQ(LumoPagesController::searchStringMatches(c.typed, c.text), c.matches)
        << c.typed << " in " << c.text.value_or("(none)");
  }
  // checkIfStringMatchesLumoPagesInfo treats a whitespace-only or nullopt typed string as matching
  // any item, while searchStringMatches returns false for an empty string. "open" matches through
  // the item's text field, since the title is empty.
  LumoPagesInfo info;
  info.info = "Opening hours";
  EXPECT_TRUE(controller_->checkIfStringMatchesLumoPagesInfo("open", info));
  EXPECT_TRUE(controller_->checkIfStringMatchesLumoPagesInfo(" \t", info));
  EXPECT_TRUE(controller_->checkIfStringMatchesLumoPagesInfo(std::nullopt, info));
  EXPECT_FALSE(controller_->checkIfStringMatchesLumoPagesInfo("hours open", info));
}

TEST_F(LumoPagesQueryTest, ViewedFilter) {
  auto& controller = sample();
  // Viewed filter 2 keeps viewed items and 1 keeps items not viewed; 0, shown after a narrowing in
  // SelectionLastsUntilTheNextNarrowing, keeps all of them. With no views recorded, 2 gives
  // nothing and 1 gives all four.
  controller.filterLumoPagesToViewed(2);
  EXPECT_EQ(controller.getLumoPagesCount(), 0);
  controller.filterLumoPagesToViewed(1);
  EXPECT_EQ(activeIds(), (std::vector<int32_t>{2, 1, 4, 3}));

  const auto section = controller.getCurrentLumoPagesSectionInfo();
  // The date stored is 0 for item 1 and -1 for item 4, and both still count as viewed, so a row's
  // presence decides, not its date.
  ASSERT_TRUE(controller.getLumoPagesDatabase().insertListingIntoLumoPagesDatabase(1, 0, section.get()));
  ASSERT_TRUE(controller.getLumoPagesDatabase().insertListingIntoLumoPagesDatabase(4, -1, section.get()));
  // A stored id whose low 32 bits are 2 does not make item 2 viewed.
  sqlite3* db = nullptr;
  // Writes straight into the usage table, bypassing the database class. 4294967298 is 2^32 + 2, so
  // its low 32 bits equal item 2's id.
  ASSERT_EQ(sqlite3_open(controller.getLumoPagesDatabase().lumoPagesDatabasePath().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "INSERT INTO LUMOPAGES_USAGE (LISTING_ID, VIEWED_DATE) VALUES (4294967298, 5)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // The filter is applied again to pick up the new rows: items 2 and 3 are not viewed, and items 1
  // and 4 are.
  controller.filterLumoPagesToViewed(1);
  EXPECT_EQ(activeIds(), (std::vector<int32_t>{2, 3}));
  controller.filterLumoPagesToViewed(2);
  EXPECT_EQ(activeIds(), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(controller.getCurrentViewedFilter(), 2);

  // Search, viewed state and filters combine.
  controller.filterLumoPagesToMatchString("blue");
  // "blue" applies within the viewed items 1 and 4 and leaves item 4.
  EXPECT_EQ(activeIds(), std::vector<int32_t>{4});
  // Red tags item 2 only, which is not viewed, so the result is empty; the search and viewed
  // filter survive the change of filters.
  controller.filterLumoPagesToFilters({filterNamed("Red")});
  EXPECT_TRUE(activeIds().empty());
  EXPECT_EQ(controller.getCurrentSearchString(), "blue");
  EXPECT_EQ(controller.getCurrentViewedFilter(), 2);
}

TEST_F(LumoPagesQueryTest, Sorting) {
  auto& controller = custom(customSection()
                                .item(LumoPagesItemBuilder(1).title("b").dates(300, 0).set("defaultOrder", 2).at("L1"))
                                .item(LumoPagesItemBuilder(2).title("a").dates(100, 0).set("defaultOrder", 3).at("L1"))
                                .item(LumoPagesItemBuilder(3).title("c").dates(200, 0).at("L1"))
                                .item(LumoPagesItemBuilder(4).title("z").set("premiumLevel", 2).at("L1")));
  // Item 4 has premiumLevel 2 and comes first in every order. The rest, by type: 0 is defaultOrder
  // (1 has 2, 2 has 3, 3 has none); 1 is start date newest first (300, 200, 100 gives 1, 3, 2); 2
  // is oldest first; 3 is title A to Z (a, b, c gives 2, 1, 3); 4 is title Z to A. Type 7 falls
  // back to 0.
  const std::pair<int32_t, std::vector<int32_t>> cases[] = {
      {0, {4, 1, 2, 3}}, {1, {4, 1, 3, 2}}, {2, {4, 2, 3, 1}},
      {3, {4, 2, 1, 3}}, {4, {4, 3, 1, 2}}, {7, {4, 1, 2, 3}},
  };
  // Only spaces keeps every item but makes the active list a filtered one, so the test checks that
  // sorting reorders both the filtered list and the location list.
  controller.filterLumoPagesToMatchString(" ");  // the filtered list is sorted too
  for (const auto& [type, order] : cases) {
    controller.sortLumoPagesBySortType(type);
    EXPECT_EQ(activeIds(), order) << type;
    EXPECT_EQ(ids(controller.getLocationLumoPagesInfoList()), order) << type;
    // An unknown type is stored as 0, not as given.
    EXPECT_EQ(controller.getCurrentSortType(), type == 7 ? 0 : type);
  }
  // Filtering keeps the sort order.
  controller.sortLumoPagesBySortType(4);
  controller.filterLumoPagesToMatchString("");
  controller.filterLumoPagesToViewed(1);
  EXPECT_EQ(activeIds(), (std::vector<int32_t>{4, 3, 1, 2}));
}

TEST_F(LumoPagesQueryTest, IndexedAccess) {
  auto& controller = sample();
  // An index outside 0..count-1 gives nullptr, on either side.
  EXPECT_EQ(controller.getLumoPagesInfoAtIndex(-1), nullptr);
  EXPECT_EQ(controller.getLumoPagesInfoAtIndex(4), nullptr);
  const auto third = controller.getLumoPagesInfoAtIndex(2);
  // Lookup is by pointer identity: an equal copy and nullptr both give -1.
  EXPECT_EQ(controller.getIndexForLumoPagesInfo(third), 2);
  EXPECT_EQ(controller.getIndexForLumoPagesInfo(std::make_shared<LumoPagesInfo>(*third)), -1);
  EXPECT_EQ(controller.getIndexForLumoPagesInfo(nullptr), -1);
  controller.filterLumoPagesToMatchString("blue");
  // The index is within the active list: after "blue" matches only item 4, the item that was at 2
  // is at 0.
  EXPECT_EQ(controller.getIndexForLumoPagesInfo(third), 0);
  // The location list's first item, item 2, is not in the searched active list, so it has no index
  // there.
  EXPECT_EQ(controller.getIndexForLumoPagesInfo(controller.getLocationLumoPagesInfoList()[0]), -1);

  EXPECT_EQ(controller.getCurrentLumoPagesSectionInfo()->sectionName, "Dining");
  // Section lookup is by exact name; "cars" does not find "Cars".
  EXPECT_EQ(controller.getLumoPagesSectionInfoForSection("Cars")->sectionType, 2);
  EXPECT_EQ(controller.getLumoPagesSectionInfoForSection("cars"), nullptr);
  // The header's six sections are all listed, whether or not a file is stored for them.
  EXPECT_EQ(controller.getLumoPagesSections().size(), 6u);
}

TEST_F(LumoPagesQueryTest, TagDescriptions) {
  auto& controller = sample();
  // Index 2 in default order is item 4, which is tagged with the parent Colour itself and with its
  // child Blue.
  const auto blue = controller.getLumoPagesInfoAtIndex(2);
  ASSERT_EQ(blue->lumoPagesId, 4);
  // A parent tag alone prints its name, and children print as "Parent: child". Entries are joined
  // by ", ", or by a newline when the flag is true.
  EXPECT_EQ(LumoPagesController::getDescForFilterTags(*blue, false), "Colour, Colour: Blue");
  EXPECT_EQ(LumoPagesController::getDescForFilterTags(*blue, true), "Colour\nColour: Blue");

  const auto filter = [](const std::string& name) {
    auto made = std::make_shared<LumoPagesFilter>();
    made->name = name;
    return made;
  };
  LumoPagesInfo info;
  info.taggedParentLumoPagesFilters = {filter("Size"), filter("Colour")};
  info.taggedChildLumoPagesFilters = {{filter("Large"), filter("Small")}, {filter("Red")}};
  // Children of one parent are joined by ", " after "Parent: "; the flag changes only the
  // separator between parents.
  EXPECT_EQ(LumoPagesController::getDescForFilterTags(info, false), "Size: Large, Small, Colour: Red");
  EXPECT_EQ(LumoPagesController::getDescForFilterTags(info, true), "Size: Large, Small\nColour: Red");
  using Texts = std::array<std::string, 2>;
  // Returns the parent label and the joined children for one index. The label has a trailing colon
  // only when that parent has children.
  EXPECT_EQ(LumoPagesController::getParentAndChildrenDescForTaggedFilters(info, 0), (Texts{"Size:", "Large, Small"}));
  info.taggedChildLumoPagesFilters[1].clear();
  EXPECT_EQ(LumoPagesController::getParentAndChildrenDescForTaggedFilters(info, 1), (Texts{"Colour", ""}));
  // Index 2 is past the two parents and -1 is before them; both give two empty strings.
  EXPECT_EQ(LumoPagesController::getParentAndChildrenDescForTaggedFilters(info, 2), (Texts{"", ""}));
  EXPECT_EQ(LumoPagesController::getParentAndChildrenDescForTaggedFilters(info, -1), (Texts{"", ""}));
}

TEST_F(LumoPagesQueryTest, NewItemsAcrossTheSectionsOfAType) {
  // Cars holds items at L00000000, LSPRING and LOTHER.
  storeSection("Cars", LumoPagesSectionBuilder("Cars")
                   .item(LumoPagesItemBuilder(1).at("L00000000"))
                   .item(LumoPagesItemBuilder(2).at("L00000000"))
                   .item(LumoPagesItemBuilder(3).at("LSPRING"))
                   .item(LumoPagesItemBuilder(9).at("LOTHER")));
  // Homes repeats ids 2 and 3 from Cars; item 5 ended at kNow-1.
  storeSection("Homes", LumoPagesSectionBuilder("Homes")
                   .item(LumoPagesItemBuilder(2).at("LSPRING"))
                   .item(LumoPagesItemBuilder(3).at("LSPRING"))
                   .item(LumoPagesItemBuilder(4).at("L00000000"))
                   .item(LumoPagesItemBuilder(5).dates(0, kNow - 1).at("L00000000")));
  // The three views below are recorded under section types: classifieds views on items 1 and 3,
  // and a magazine view on item 4.
  const LumoPagesSectionInfo classifieds("any", "", 2);
  const LumoPagesSectionInfo magazine("any", "", 1);
  controller_->getLumoPagesDatabase().insertListingIntoLumoPagesDatabase(1, 10, &classifieds);
  controller_->getLumoPagesDatabase().insertListingIntoLumoPagesDatabase(3, 10, &classifieds);
  controller_->getLumoPagesDatabase().insertListingIntoLumoPagesDatabase(4, 10, &magazine);
  // Making Dining current first means that every read the walk causes is for another section.
  controller_->setSection("Dining");
  settleParsing();
  delegate().events.clear();

  // Files not read yet count once they are: each is read off the main
  // thread and reported, and the count asked again. The last classifieds
  // section is current at once; its lists come with its read, after the others.
  EXPECT_EQ(controller_->checkForNewLumoPages("LSPRING", 2), 0);
  // The last classifieds section, Homes, becomes current at once, before any of its files are
  // read.
  EXPECT_EQ(controller_->getCurrentSectionName(), "Homes");
  EXPECT_TRUE(delegate().events.empty());
  settleParsing();
  // Homes is reported twice: once for the walk and once as the current section.
  EXPECT_EQ(delegate().events, (std::vector<std::string>{"read:Cars", "read:Homes", "read:Homes"}));
  // Homes narrowed to LSPRING keeps items 2, 3 and 4; item 5 has ended.
  EXPECT_EQ(sortedActiveIds(), (std::vector<int32_t>{2, 3, 4}));
  delegate().events.clear();

  // Cars: 2 is new; Homes: 2 and 4 are new (a magazine view does not count).
  // Homes is current already: nothing is read again, and what the user chose there is reset.
  controller_->filterLumoPagesToMatchString("nothing matches this");
  // Worked: Cars at LSPRING has 1, 2 and 3, and 1 and 3 were viewed as classifieds, so 1 is new.
  // Homes has 2, 3 and 4, and only 3 was viewed as classifieds, so 2 are new. The total is 3. Item
  // 9 at LOTHER is outside the location.
  EXPECT_EQ(controller_->checkForNewLumoPages("LSPRING", 2), 3);
  EXPECT_EQ(delegate().events, (std::vector<std::string>{"read:Cars", "read:Homes"}));
  EXPECT_EQ(controller_->getCurrentSectionName(), "Homes");
  EXPECT_EQ(controller_->getCurrentLocation(), "LSPRING");
  // The search typed above is cleared, because the walk narrowed the current section again.
  EXPECT_EQ(controller_->getCurrentSearchString(), std::nullopt);
  EXPECT_EQ(sortedActiveIds(), (std::vector<int32_t>{2, 3, 4}));

  // Cars: 2 and 9; Homes: 2 and 4.
  delegate().events.clear();
  // With no location: Cars adds item 9, giving 2 and 9; Homes gives 2 and 4, for 4 in all.
  EXPECT_EQ(controller_->checkForNewLumoPages(std::nullopt, 2), 4);
  EXPECT_EQ(delegate().events, (std::vector<std::string>{"read:Cars", "read:Homes"}));
  EXPECT_EQ(controller_->getReadsInProgress(), 0);

  // No section of the type: the current section stays, narrowed to the location.
  EXPECT_EQ(controller_->checkForNewLumoPages("LSPRING", 4), 0);
  // Type 4 has no sections, so the walk changes nothing but the narrowing of the current section.
  EXPECT_EQ(controller_->getCurrentSectionName(), "Homes");
  EXPECT_EQ(controller_->getCurrentLocation(), "LSPRING");
  EXPECT_EQ(sortedActiveIds(), (std::vector<int32_t>{2, 3, 4}));
}

TEST_F(LumoPagesQueryTest, ItemsActiveNowAcrossTheSectionsOfAType) {
  storeSection("Inbox", LumoPagesSectionBuilder("Inbox")
                   .item(LumoPagesItemBuilder(10).dates(kNow - 5, kNow + 5).at("L00000000"))
                   .item(LumoPagesItemBuilder(11).dates(0, kNow - 5).at("L00000000"))
                   .item(LumoPagesItemBuilder(13).at("LOTHER")));
  storeSection("Alerts", LumoPagesSectionBuilder("Alerts")
                   .item(LumoPagesItemBuilder(12).at("LSPRING"))
                   .item(LumoPagesItemBuilder(10).at("L00000000")));
  // The first call finds no file read yet, queues the reads and returns empty.
  EXPECT_TRUE(controller_->getLumoPagesInfoListForDate(0, "LSPRING", 3).empty());  // read off the main thread first
  settleParsing();
  // Inbox at LSPRING gives item 10, active from kNow-5 to kNow+5. Item 11 has ended and item 13 is
  // at LOTHER. Alerts gives 12 and 10. Item 10 is listed once per section, in section then file
  // order.
  EXPECT_EQ(ids(controller_->getLumoPagesInfoListForDate(0, "LSPRING", 3)), (std::vector<int32_t>{10, 12, 10}));
  // The last notifications section is left current, narrowed to the location.
  EXPECT_EQ(controller_->getCurrentSectionName(), "Alerts");
  settleParsing();
  // The current section's own read has to drain before its narrowed list shows.
  EXPECT_EQ(sortedActiveIds(), (std::vector<int32_t>{10, 12}));
  EXPECT_EQ(controller_->getCurrentLocation(), "LSPRING");
  // A type with no sections gives an empty list and leaves the current section as it was.
  EXPECT_TRUE(controller_->getLumoPagesInfoListForDate(0, "LSPRING", 9).empty());
  EXPECT_EQ(controller_->getCurrentSectionName(), "Alerts");
}

// The items active now are the read section's own, not copies: a notice
// whose text is megabytes long is not copied each time the home screen
// looks for the one that is due.
TEST_F(LumoPagesQueryTest, ItemsActiveNowAreSharedWithTheReadSection) {
  // The item's text is 1 MiB, so a copy would be costly; the assertions compare pointers.
  storeSection("Inbox", LumoPagesSectionBuilder("Inbox")
                            .item(LumoPagesItemBuilder(10).info(std::string(1 << 20, 'x')).at("L00000000")));
  // The first call only queues the read of Inbox.
  controller_->getLumoPagesInfoListForDate(0, "LSPRING", 3);
  settleParsing();
  const auto active = controller_->getLumoPagesInfoListForDate(0, "LSPRING", 3);
  ASSERT_EQ(active.size(), 1u);
  const auto parsed = LumoPagesSectionCache::shared().parsedStored(
      "Inbox", *LumoPagesController::getLumoPagesJSONFilePath("Inbox"));
  ASSERT_TRUE(parsed && parsed->file);
  ASSERT_EQ(parsed->file->items.size(), 1u);
  // The same pointer as the cache's parsed item shows that the list returned is not a copy.
  EXPECT_EQ(active[0], parsed->file->items[0]);
  // Asking again returns the same pointers, so the answer is not rebuilt with new objects.
  EXPECT_EQ(controller_->getLumoPagesInfoListForDate(0, "LSPRING", 3), active);
}

// A walk over the sections of a type, asked again at every read it causes
// (as the home screen does), reads each section once and ends with every
// section counted, whether the section cache holds them all (exactly as many
// as it holds, or fewer once the list's current section takes a place in it)
// or not; what each section gave is kept while its file, the location, the
// viewed items and the time hold.
TEST_F(LumoPagesQueryTest, AWalkReadsEachSectionOnceWhateverTheCacheHolds) {
  // The section counts are the cache's capacity and four more than it, so both a full cache and an
  // overflowing one are walked.
  const int capacity = static_cast<int>(LumoPagesSectionCache::kCapacity);
  const struct Case {
    int32_t type;
    int sections;
    bool currentSection;
    const char* what;
  } cases[] = {
      {2, capacity, false, "new classifieds counted, as many sections as the cache holds"},
      {3, capacity, false, "notices active now listed, as many sections as the cache holds"},
      {3, capacity, true, "notices active now listed, as many sections as the cache holds, beside the list's own"},
      {2, capacity + 4, false, "new classifieds counted, more sections than the cache holds"},
      {3, capacity + 4, false, "notices active now listed, more sections than the cache holds"},
      {3, capacity + 4, true, "notices active now listed, more sections than the cache holds, beside the list's own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptying the cache makes each case start with nothing parsed.
    LumoPagesSectionCache::shared().clear();
    // Worked: with 4 sections, ids are 40000, 40001, 40100, 40101, and so on. They cannot collide
    // with another case's ids, so views recorded in earlier cases do not count here.
    const int32_t firstId = 10000 * c.sections;  // items of their own: a view recorded before counts for none
    LumoPagesHeaderBuilder header;
    header.magazine("Dining", "https://feed.example.test/dining");
    for (int i = 0; i < c.sections; ++i) {
      const std::string name = "Walked" + std::to_string(i);
      if (c.type == 2) header.classifieds(name, "https://feed.example.test/" + name);
      if (c.type == 3) header.notifications(name, "https://feed.example.test/" + name);
      storeSection(name, LumoPagesSectionBuilder(name)
                             .item(LumoPagesItemBuilder(firstId + 100 * i).at("LSPRING"))
                             .item(LumoPagesItemBuilder(firstId + 100 * i + 1).dates(0, kNow + 60).at("L00000000")));
    }
    storeHeader(header);
    auto controller = makeController();
    // Putting Dining in the cache as a list's section leaves one place fewer for the walked
    // sections.
    if (c.currentSection) {
      controller->setSection("Dining");  // read into the cache as a list's section is
      settleParsing();
    }
    size_t found = 0;
    int walks = 0;
    int reads = 0;
    // Reports that arrive during a walk belong to that walk's own calls and must not start a
    // nested walk.
    bool walking = false;  // the reports of a walk's own sections start no walk
    const auto walk = [&] {
      walking = true;
      ++walks;
      found = c.type == 2 ? static_cast<size_t>(controller->checkForNewLumoPages("LSPRING", 2))
                          : controller->getLumoPagesInfoListForDate(0, "LSPRING", 3).size();
      walking = false;
    };
    // Bounded: a walk that reads again what it read before would go on for ever.
    const int enough = 4 * c.sections;
    // Each report that arrives outside a walk counts as one read and starts a new walk, as the
    // home screen does. The cap `enough` stops a walk that keeps reading the same sections again.
    delegate().onFileRead = [&](const std::optional<std::string>&) {
      if (walking) return;
      ++reads;  // a section read for the walk is in
      if (walks < enough) walk();
    };
    // Returns true when the walks stopped on their own before reaching the cap.
    const auto walkToTheEnd = [&] {
      walks = 0;
      reads = 0;
      walk();
      settleParsing();
      return walks < enough;
    };
    EXPECT_TRUE(walkToTheEnd()) << "the walk goes on reading";
    // One read per section, plus one more for the last section, which is made current and read as
    // the list's section.
    EXPECT_EQ(reads, c.sections + 1);  // and the last section's, made current
    // Each section gives one item at LSPRING and one at L00000000, both active.
    EXPECT_EQ(found, 2u * c.sections);

    // Asked again: nothing read, the same answer.
    walk();
    // A second walk over sections that were already read queues no parse.
    EXPECT_EQ(ParseQueue::shared().operationCount(), 0u);
    EXPECT_EQ(found, 2u * c.sections);
    // Once the second items end, they are no longer there; a view recorded counts at once.
    clock().set(kNow + 61);
    // At kNow+61 each second item has ended. The walk has to test the time again even though no
    // file changed, leaving one item per section.
    EXPECT_TRUE(walkToTheEnd());
    EXPECT_EQ(found, 1u * c.sections);
    if (c.type == 2) {
      const LumoPagesSectionInfo classifieds("any", "", 2);
      // A classifieds view of the first section's first item removes one from the count at once.
      controller->getLumoPagesDatabase().insertListingIntoLumoPagesDatabase(firstId, 10, &classifieds);
      EXPECT_TRUE(walkToTheEnd());
      EXPECT_EQ(found, 1u * c.sections - 1);
    }
    // Clears the hook and the clock so the next case starts clean.
    delegate().onFileRead = nullptr;
    clock().set(kNow);
  }
}

// A walk asked again only once the reads it caused are all in (as the home
// screen asks, to walk once for many reports) finds what each read gave,
// though the section cache has let most of them go: it reads nothing again.
TEST_F(LumoPagesQueryTest, AWalkAfterItsReadsAreInReadsNothingAgain) {
  // Twelve more sections than the cache holds, so most parsed files are evicted before the second
  // walk.
  const int sections = static_cast<int>(LumoPagesSectionCache::kCapacity) + 12;
  for (const int32_t type : {2, 3}) {
    SCOPED_TRACE(type == 2 ? "new classifieds counted" : "notices active now listed");
    LumoPagesSectionCache::shared().clear();
    LumoPagesHeaderBuilder header;
    for (int i = 0; i < sections; ++i) {
      const std::string name = "Later" + std::to_string(type) + "-" + std::to_string(i);
      if (type == 2) header.classifieds(name, "https://feed.example.test/" + name);
      if (type == 3) header.notifications(name, "https://feed.example.test/" + name);
      // Ids 50000*type+i keep the two types' items apart.
      storeSection(name, LumoPagesSectionBuilder(name).item(LumoPagesItemBuilder(50000 * type + i).at("LSPRING")));
    }
    storeHeader(header);
    auto controller = makeController();
    const auto walk = [&] {
      return type == 2 ? static_cast<size_t>(controller->checkForNewLumoPages("LSPRING", 2))
                       : controller->getLumoPagesInfoListForDate(0, "LSPRING", 3).size();
    };
    EXPECT_EQ(walk(), 0u);
    // The first walk queues one read per section.
    EXPECT_EQ(controller->getWalkReadsInProgress(), sections);
    settleParsing();
    EXPECT_EQ(controller->getWalkReadsInProgress(), 0);
    // After all reads are in, the walk finds one item per section without reading again, although
    // the cache has let most of the sections go.
    EXPECT_EQ(walk(), static_cast<size_t>(sections));
    EXPECT_EQ(controller->getWalkReadsInProgress(), 0) << "sections read again";
    EXPECT_EQ(ParseQueue::shared().operationCount(), 0u);
  }
}

TEST_F(LumoPagesQueryTest, ItemsLinkedToADirectoryListing) {
  auto& controller = custom(customSection()
                                .item(LumoPagesItemBuilder(1).link2("quillary", "4321").at("LA"))
                                .item(LumoPagesItemBuilder(2).link2("quillary", "12abc").link2("quillary", 4321).at("LB"))
                                .item(LumoPagesItemBuilder(3).link2("quillary", "abc").at("LC"))
                                .item(LumoPagesItemBuilder(4).link2("quillary", "-4321").at("LD"))
                                .item(LumoPagesItemBuilder(5).link("quillary", " 4321").at("LE")));
  // Narrowing to no location makes all five items, at their different locations, eligible.
  controller.filterLumoPagesForLocation(std::nullopt);
  // Item 1's link "4321" and item 5's link " 4321", with a leading space, both match 4321. Item
  // 2's second link is the number 4321, and its first link "12abc" yields 12.
  EXPECT_EQ(ids(controller.getLumoPagesInfoListForQuillaryListingDbId(4321)), (std::vector<int32_t>{1, 2, 5}));
  EXPECT_EQ(ids(controller.getLumoPagesInfoListForQuillaryListingDbId(12)), std::vector<int32_t>{2});
  // "abc" has no leading digits and matches id 0.
  EXPECT_EQ(ids(controller.getLumoPagesInfoListForQuillaryListingDbId(0)), std::vector<int32_t>{3});
  // "-4321" matches nothing when asked for -4321.
  EXPECT_TRUE(controller.getLumoPagesInfoListForQuillaryListingDbId(-4321).empty());
}

TEST_F(LumoPagesQueryTest, SelectionLastsUntilTheNextNarrowing) {
  auto& controller = sample();
  controller.sortLumoPagesBySortType(3);
  // A single call sets filters, search and viewed state together: Red, then "ch", then not viewed
  // leaves item 2, whose title starts with "Chairs".
  controller.filterLumoPagesToFilters({filterNamed("Red")}, "ch", 1);
  EXPECT_EQ(activeIds(), std::vector<int32_t>{2});
  // Replaces the stored selection without filtering again, so the active list still reflects Red.
  controller.updateCurrentFiltersTo({filterNamed("Blue")});  // does not filter again
  EXPECT_EQ(activeIds(), std::vector<int32_t>{2});
  EXPECT_TRUE(controller.checkIfFilterIsSelected(filterNamed("Blue")));

  // The read ends with a narrowing, which clears the filters, search and viewed state and sets the
  // sort type back to 0 from 3.
  controller.readLumoPagesJSONFile();  // ends with a narrowing
  settleParsing();
  EXPECT_TRUE(controller.getCurrentFilters().empty());
  EXPECT_EQ(controller.getCurrentSearchString(), std::nullopt);
  EXPECT_EQ(controller.getCurrentViewedFilter(), 0);
  EXPECT_EQ(controller.getCurrentSortType(), 0);
  EXPECT_EQ(controller.getLumoPagesCount(), 4);
}

TEST_F(LumoPagesQueryTest, AReadTakesAFileWholeOrNotAtAll) {
  auto& controller = sample("LSPRING");
  const auto before = controller.getMasterLumoPagesInfoList();
  // The stored tag is the one of the last file taken; each rejected file below must leave it
  // unchanged.
  ASSERT_EQ(storedSectionTag("Dining"), "Dining-1");
  struct Case {
    const char* name;
    std::string text;
    const char* logged;
  };
  // Each file is rejected as a whole: the read is still reported, the master list keeps the same
  // objects, LSPRING still shows 3 items and the tag stays "Dining-1". A file for another section
  // is rejected without a log line.
  const Case cases[] = {
      {"not JSON", "{\"data\": {", "Error attempting to read Lumo Pages data from JSON file using JSON serialization"},
      {"a list", "[]", "Cannot read Lumo Pages data from JSON file, incorrect format!"},
      {"unsupported version", LumoPagesSectionBuilder("Dining").eTag("v").version(1200).text(),
       "Unsupported version of Lumo Pages JSON file!"},
      {"another section", LumoPagesSectionBuilder("Cars").eTag("other").text(), nullptr},
      {"a member of the wrong kind", LumoPagesSectionBuilder::sample("Dining").eTag("kind").set("items", "x").text(),
       "The member \"items\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storeSection("Dining", c.text);
    delegate().events.clear();
    controller.readLumoPagesJSONFile();
    settleParsing();
    EXPECT_EQ(delegate().events, std::vector<std::string>{"read:Dining"});
    // Vector equality compares the shared pointers, so the old objects are the ones kept.
    EXPECT_EQ(controller.getMasterLumoPagesInfoList(), before);
    EXPECT_EQ(controller.getLumoPagesCount(), 3);
    EXPECT_EQ(storedSectionTag("Dining"), "Dining-1");
    if (c.logged) {
      EXPECT_TRUE(logged(c.logged));
    }
  }
  // With no file at all the read also keeps the lists it has.
  std::filesystem::remove(*LumoPagesController::getLumoPagesJSONFilePath("Dining"));
  controller.readLumoPagesJSONFile();
  settleParsing();
  EXPECT_EQ(controller.getMasterLumoPagesInfoList(), before);

  // A valid file with a new tag replaces the master list and stores its tag.
  storeSection("Dining", LumoPagesSectionBuilder("Dining").eTag("Dining-2").item(LumoPagesItemBuilder(8).at("L1")).text());
  controller.readLumoPagesJSONFile();
  settleParsing();
  EXPECT_EQ(ids(controller.getMasterLumoPagesInfoList()), std::vector<int32_t>{8});
  EXPECT_EQ(controller.getLumoPagesCount(), 0);  // still narrowed to LSPRING
  EXPECT_EQ(storedSectionTag("Dining"), "Dining-2");
}

// A read narrows the file to the location while it is off the main thread;
// an item that ends, or a location chosen, before the read is back is taken
// into account all the same.
TEST_F(LumoPagesQueryTest, AReadIsNarrowedToTheLocationAndTimeItIsTakenAt) {
  storeSection("Custom", customSection()
                             .item(LumoPagesItemBuilder(1).at("LSPRING").dates(0, kNow + 1))
                             .item(LumoPagesItemBuilder(2).at("LSPRING"))
                             .item(LumoPagesItemBuilder(3).at("LOTHER")));
  struct Case {
    const char* name;
    double secondsMeanwhile;
    std::optional<std::string> locationMeanwhile;
    std::vector<int32_t> active;
  };
  // The read is queued under LSPRING at kNow; the clock or the location then changes before the
  // parse drains, and the result must follow the state at drain time.
  const Case cases[] = {
      {"nothing changes", 0, "LSPRING", {1, 2}},
      {"an item ends", 2, "LSPRING", {2}},
      {"another location", 0, "LOTHER", {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = makeController();
    // The location is chosen before the section, so the read starts already narrowed.
    controller->filterLumoPagesForLocation("LSPRING");
    controller->setSection("Custom");
    // In the second case, two seconds carry the clock past item 1's end of kNow+1.
    clock().advance(c.secondsMeanwhile);
    controller->filterLumoPagesForLocation(c.locationMeanwhile);
    settleParsing();
    // The location list reflects the location and second in force when the read came back, not
    // when it was queued.
    EXPECT_EQ(ids(controller->getLocationLumoPagesInfoList()), c.active);
    controller->filterLumoPagesForLocation("LSPRING");
    // Narrowing back to LSPRING gives 2 items, or 1 once item 1 has ended.
    EXPECT_EQ(controller->getLumoPagesCount(), c.secondsMeanwhile > 0 ? 1 : 2);
    clock().set(kNow);
  }
}

TEST_F(LumoPagesQueryTest, ChangingTheSectionReadsItAndReportsWhenRead) {
  // Creating with a section names it current but does not read it.
  auto controller = LumoPagesController::createWithSection("Dining");
  controller->setDelegate(delegatePointer());
  EXPECT_EQ(controller->getCurrentSectionName(), "Dining");
  EXPECT_TRUE(controller->getMasterLumoPagesInfoList().empty());  // nothing read yet
  EXPECT_TRUE(delegate().events.empty());

  // Asking for the current section returns false and reports nothing.
  EXPECT_FALSE(controller->setSection("Dining"));
  EXPECT_TRUE(delegate().events.empty());
  // The read is only queued, so nothing is reported until the queue drains.
  controller->readLumoPagesJSONFile();
  EXPECT_TRUE(delegate().events.empty());  // parsed off the main thread
  EXPECT_EQ(controller->getReadsInProgress(), 1);
  settleParsing();
  EXPECT_EQ(delegate().events, std::vector<std::string>{"read:Dining"});
  EXPECT_EQ(controller->getLumoPagesCount(), 4);
  EXPECT_EQ(controller->getReadsInProgress(), 0);

  // An unknown section empties the lists and reads nothing, but is reported.
  EXPECT_TRUE(controller->setSection("Unknown"));
  // An unknown section is reported at once, with no parse, and its lists are empty.
  EXPECT_EQ(delegate().events.back(), "read:Unknown");
  EXPECT_TRUE(controller->getMasterLumoPagesInfoList().empty());
  EXPECT_TRUE(controller->getMasterFilters().empty());

  // A delegate may change the section from inside the report.
  delegate().onFileRead = [&](const std::optional<std::string>& name) {
    // Changing the section from inside the report starts a read of Cars, which is reported after
    // Dining's report returns.
    if (name == "Dining") controller->setSection("Cars");
  };
  EXPECT_TRUE(controller->setSection("Dining"));
  settleParsing();
  // Cars has no stored file and is still reported.
  EXPECT_EQ(delegate().events.back(), "read:Cars");
  EXPECT_EQ(controller->getCurrentSectionName(), "Cars");
  delegate().onFileRead = nullptr;

  auto fresh = makeController();
  delegate().events.clear();
  fresh->readLumoPagesJSONFile();
  // A controller with no section reports at once, with no name.
  EXPECT_EQ(delegate().events, std::vector<std::string>{"read:(none)"});
}

// A read still on the parse queue when the section changes belongs to the old
// section: its items are not shown as the new section's, nor its tag stored as
// the new section's tag.
TEST_F(LumoPagesQueryTest, ALateReadOfTheSectionBeforeIsDropped) {
  const struct Case {
    const char* next;
    const char* what;
  } cases[] = {
      {"Cars", "a section of the header with no stored file"},
      {"Unlisted", "a section the header does not name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto controller = makeController();
    delegate().events.clear();
    // Dining's read is still queued when the section changes.
    controller->setSection("Dining");
    controller->setSection(c.next);  // before Dining's read is back
    settleParsing();
    EXPECT_EQ(controller->getCurrentSectionName(), c.next);
    EXPECT_TRUE(controller->getMasterLumoPagesInfoList().empty());
    EXPECT_EQ(controller->getLumoPagesCount(), 0);
    EXPECT_TRUE(controller->getMasterFilters().empty());
    EXPECT_FALSE(storedSectionTag(c.next)) << *storedSectionTag(c.next);
    // The dropped read stored no tag for Dining either.
    EXPECT_FALSE(storedSectionTag("Dining"));  // Dining was never taken
    // Only the new section is reported; Dining's late read is never reported.
    EXPECT_EQ(delegate().events, std::vector<std::string>{std::string("read:") + c.next});
  }
}

TEST_F(LumoPagesQueryTest, ControllersNeverShareObjects) {
  auto& first = sample();
  auto second = makeController();
  second->setSection("Dining");
  settleParsing();
  // Narrowing only the second controller shows whether the first one's objects change as well.
  second->filterLumoPagesForLocation("LNOWHERE");
  ASSERT_EQ(first.getMasterFilters().size(), second->getMasterFilters().size());
  EXPECT_NE(first.getMasterFilters()[0], second->getMasterFilters()[0]);
  EXPECT_NE(first.getMasterLumoPagesInfoList()[0], second->getMasterLumoPagesInfoList()[0]);
  // Each narrowing writes the ranges of its own filters only.
  EXPECT_EQ(first.getMasterFilters()[0]->maxValue, 25);
  EXPECT_EQ(second->getMasterFilters()[0]->maxValue, 15);
  // Tagged filters point into the controller's own tree.
  const auto& item = *second->getMasterLumoPagesInfoList()[0];
  ASSERT_FALSE(item.taggedParentLumoPagesFilters.empty());
  // An item's tagged filters are the same objects as the controller's own tree, so ranges written
  // by a narrowing show through them.
  EXPECT_EQ(item.taggedParentLumoPagesFilters[0], second->getMasterFilters()[0]);
  EXPECT_EQ(item.taggedChildLumoPagesFilters[0][0], second->getMasterFilters()[0]->filterChildren[0]);

  // A file changed in place, to the same length, is read anew.
  auto changed = LumoPagesSectionBuilder::sample("Dining").text();
  // Replacing four characters with four keeps the file's length, so the read below has to notice a
  // change that does not affect the size.
  const auto at = changed.find("Best Pizza");
  ASSERT_NE(at, std::string::npos);
  changed.replace(at, 4, "Good");
  storeSection("Dining", changed);
  first.readLumoPagesJSONFile();
  settleParsing();
  EXPECT_EQ(first.getMasterLumoPagesInfoList()[0]->title, "Good Pizza in town");
}

TEST_F(LumoPagesQueryTest, AViewIsRecordedInBothStores) {
  // A tracker is installed for this test only and removed at the end, so other tests run without
  // one.
  TrackerDatabase::install(TrackerDatabase::create());
  // The fractional clock shows each store's precision.
  clock().set(1'700'000'000.1234567);
  auto& controller = sample();
  const auto pizza = controller.getLumoPagesInfoAtIndex(1);
  ASSERT_EQ(pizza->lumoPagesId, 1);
  controller.recordViewOfLumoPagesInfo(*pizza, "display");

  const auto section = controller.getCurrentLumoPagesSectionInfo();
  // The usage database keeps the seconds rounded to six decimal places.
  EXPECT_DOUBLE_EQ(controller.getLumoPagesDatabase().getDateLumoPageListingViewed(1, section.get()),
                   1'700'000'000.123457);
  const auto xml = TrackerDatabase::sharedTracker()->convertLumoPagesTrackerDataToXML().value("xmlString", "");
  // The tracker's XML records the view in whole seconds, with the action string passed in.
  EXPECT_NE(xml.find("<lumopages_id>1</lumopages_id><time>1700000000</time><action>display</action>"),
            std::string::npos)
      << xml;
  // Dining is a magazine section, so nothing goes to the classifieds tracker.
  EXPECT_EQ(TrackerDatabase::sharedTracker()->convertClassifiedsTrackerDataToXML().value("xmlString", ""), "");

  // Without a current section nothing is recorded.
  auto idle = makeController();
  // An idle controller has no current section and records nothing.
  idle->recordViewOfLumoPagesInfo(*pizza, "view");
  // The tracker still holds the single row from the pizza view.
  EXPECT_EQ(TrackerDatabase::sharedTracker()->convertLumoPagesTrackerDataToXML()["rowsToDelete"].size(), 1u);
  TrackerDatabase::install(nullptr);
}

}  // namespace
}  // namespace kestrova
