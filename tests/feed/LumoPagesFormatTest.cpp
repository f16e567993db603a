/*
 * Checks how section and header JSON text is read into section files, items, filters and header
 * sections. Each section test builds a document with the test builders, turns it into text and
 * parses it as the section named "Dining". The helpers below then pull out the item copies or
 * filter names to compare. The cases cover coercing loose values to 32-bit integers, splitting an
 * item into one copy per location entry with overrides, links, image URL templates, filter order
 * and tagging, version and shape checks, header section order and bounds, null cleaning and the
 * nesting limit. Failures come back through an optional out string, and most cases compare only
 * its prefix.
 */
#include "feed/LumoPagesHeaderFile.h"
#include "feed/LumoPagesJSONValue.h"
#include "feed/LumoPagesSectionFile.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"
#include "testkit/NestedJson.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrova {
namespace {

using nlohmann::json;
using test::LumoPagesHeaderBuilder;
using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;
using test::NestedJson;

// The values that out-of-range numbers saturate to in IntegerCoercion, in place of wrapping or
// failing.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Parses the builder's text as the section named "Dining"; when failure is given it receives the
// message the parser reports.
std::optional<LumoPagesSectionFile> read(const LumoPagesSectionBuilder& section, std::string* failure = nullptr) {
  return LumoPagesSectionFile::parse(section.text(), "Dining", failure);
}

// The copies of one item object in a section named "Dining".
std::vector<LumoPagesInfoPtr> copiesOf(const LumoPagesItemBuilder& item) {
  // A single item in an otherwise plain "Dining" section, so every copy comes from that one item
  // object.
  auto file = read(LumoPagesSectionBuilder("Dining").item(item));
  EXPECT_TRUE(file);
  // On a failed parse this returns an empty list after the expectation records the failure, so
  // callers can go on without dereferencing an empty optional.
  return file ? file->items : std::vector<LumoPagesInfoPtr>{};
}

LumoPagesInfoPtr onlyCopyOf(const LumoPagesItemBuilder& item) {
  auto copies = copiesOf(item);
  EXPECT_EQ(copies.size(), 1u);
  // A default-built info stands in when no copy came back, so the caller's field checks fail
  // visibly instead of dereferencing a missing element.
  return copies.empty() ? std::make_shared<LumoPagesInfo>() : copies.front();
}

// Reduces filters to their names so that order can be compared as a plain list of strings.
std::vector<std::string> names(const std::vector<LumoPagesFilterPtr>& filters) {
  std::vector<std::string> result;
  for (const auto& filter : filters) result.push_back(filter->name);
  return result;
}

// Each value is used both as the item id and as "messageTime", so both fields must go through the
// same coercion. Numbers are truncated toward zero (12.9 reads 12, -12.9 reads -12), booleans read
// 1 or 0, and text is read from its leading sign and digits after spaces ("  42abc" reads 42,
// "4.9" reads 4). Text with no digits reads 0. Anything past the int32 range saturates:
// "2147483648", one above the maximum, reads kMax, and -5000000000 reads kMin.
TEST(LumoPagesFormatTest, IntegerCoercion) {
  struct Case {
    json value;
    int32_t expected;
  };
  const Case cases[] = {
      {42, 42},
      {-12.9, -12},
      {12.9, 12},
      {true, 1},
      {false, 0},
      {nullptr, 0},  // null is the empty text, which reads 0
      {"", 0},
      {"  42abc", 42},
      {"+7", 7},
      {"-0012", -12},
      {"abc", 0},
      {"4.9", 4},
      {"99999999999", kMax},
      {"-99999999999", kMin},
      {"2147483648", kMax},
      {1e20, kMax},
      {-1e20, kMin},
      {json(uint64_t{18446744073709551615u}), kMax},
      {int64_t{-5000000000}, kMin},
  };
  for (const auto& c : cases) {
    // The item builder's argument sets the id; "at" adds the single location entry that produces
    // the one copy.
    const auto info = onlyCopyOf(LumoPagesItemBuilder(c.value).set("messageTime", c.value).at("L1"));
    EXPECT_EQ(info->lumoPagesId, c.expected) << c.value.dump();
    EXPECT_EQ(info->notificationMessageTime, c.expected) << c.value.dump();
  }
}

// An absent member and an explicit null differ. When absent, defaultOrder is 2147483646 and
// premiumLevel is 1. A null reads as the empty text, so both become 0. Text ids such as "17" are
// read as numbers.
TEST(LumoPagesFormatTest, ItemDefaultsAndNulls) {
  const auto plain = onlyCopyOf(LumoPagesItemBuilder(1).at("L1"));
  EXPECT_EQ(plain->defaultOrder, 2147483646);
  EXPECT_EQ(plain->premiumLevel, 1);
  EXPECT_EQ(plain->startDate, 0);
  EXPECT_EQ(plain->endDate, 0);
  EXPECT_TRUE(plain->imageNames.empty());
  EXPECT_TRUE(plain->title.empty());

  const auto nulls = onlyCopyOf(LumoPagesItemBuilder(1)
                                    .set("premiumLevel", nullptr)
                                    .set("defaultOrder", nullptr)
                                    .set("title", nullptr)
                                    .set("messageId", "17")
                                    .at("L1"));
  EXPECT_EQ(nulls->premiumLevel, 0);
  EXPECT_EQ(nulls->defaultOrder, 0);
  EXPECT_EQ(nulls->title, "");
  EXPECT_EQ(nulls->notificationMessageId, 17);
}

// A location entry without a location yields no copy, so three entries give two copies here. Each
// copy is its own object and still carries the item's id. An item with no "locations" member gives
// no copies at all.
TEST(LumoPagesFormatTest, OneCopyPerLocationEntry) {
  const auto copies = copiesOf(LumoPagesItemBuilder(9)
                                   .title("Shared")
                                   .at("LAAA")
                                   .at("L00000000")
                                   .entry({{"title", "no location"}}));
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0]->location, "LAAA");
  EXPECT_EQ(copies[1]->location, "L00000000");
  EXPECT_NE(copies[0], copies[1]);
  EXPECT_EQ(copies[1]->lumoPagesId, 9);

  EXPECT_TRUE(copiesOf(LumoPagesItemBuilder(9).remove("locations")).empty());
}

// Each member an entry gives replaces the item's value for that copy only; members it leaves out
// are kept from the item.
TEST(LumoPagesFormatTest, LocationEntriesOverrideTheItem) {
  const auto copies = copiesOf(LumoPagesItemBuilder(1)
                                   .title("Item title")
                                   .info("Item info")
                                   .images({"item.jpg"})
                                   .tags({5})
                                   .dates(100, 200)
                                   .at("LOWN", {{"title", "Own title"},
                                                {"images", {"own1", "own2"}},
                                                {"tags", {{{"id", 6}}}},
                                                {"dateEnd", "300"},
                                                {"id", 2}})
                                   .at("LNULL", {{"title", nullptr}})
                                   .at("LPLAIN"));
  // For "LOWN", "dateEnd" given as the text "300" replaces only the end date, so the start stays
  // 100 from the item's dates. Its "id" of 2 replaces the item's id 1, and "info" is taken
  // unchanged from the item.
  ASSERT_EQ(copies.size(), 3u);
  const auto& own = *copies[0];
  EXPECT_EQ(own.title, "Own title");
  EXPECT_EQ(own.imageNames, (std::vector<std::string>{"own1", "own2"}));
  EXPECT_EQ(own.filterTags, std::vector<int32_t>{6});
  EXPECT_EQ(own.startDate, 100);
  EXPECT_EQ(own.endDate, 300);
  EXPECT_EQ(own.lumoPagesId, 2);
  EXPECT_EQ(own.info, "Item info");
  EXPECT_EQ(copies[1]->title, "");  // a null replaces the item's value with the empty text
  EXPECT_EQ(copies[2]->title, "Item title");
  EXPECT_EQ(copies[2]->imageNames, std::vector<std::string>{"item.jpg"});
  EXPECT_EQ(copies[2]->filterTags, std::vector<int32_t>{5});
}

// "links2" maps each kind to a list of objects with "data" and an optional "type". "links" maps
// each kind to a single value. Here the item's "web" link is ignored because the item also has
// "links2", and an entry's own link members replace only the kinds they name.
TEST(LumoPagesFormatTest, LinksInBothFormsAndPerKindOverrides) {
  const auto copies = copiesOf(LumoPagesItemBuilder(1)
                                   .link2("phone", "5550101", "Office")
                                   .link2("phone", 5550102)
                                   .link2("quillary", "1234")
                                   .link("web", "https://single.example.test")  // hidden by "links2"
                                   .at("LWEB", {{"links2", LumoPagesItemBuilder::links2("web", "https://w.test", "Site")}})
                                   .at("LPHONE", {{"links", {{"phone", "5559999"}}}})
                                   .at("LEMPTY", {{"links2", {{"phone", json::array()}}}}));
  // Copy order follows the entry order: "LWEB", "LPHONE", then "LEMPTY". The "LEMPTY" entry's
  // empty phone list counts as giving no phone link.
  ASSERT_EQ(copies.size(), 3u);
  const auto& web = *copies[0];
  // A link without a "type" is typed "Default", and the numeric data 5550102 is stored as its
  // text.
  EXPECT_EQ(web.phoneLinks, (std::vector<std::string>{"5550101", "5550102"}));
  EXPECT_EQ(web.phoneLinkTypes, (std::vector<std::string>{"Office", "Default"}));
  EXPECT_EQ(web.websiteLinks, std::vector<std::string>{"https://w.test"});
  EXPECT_EQ(web.websiteLinkTypes, std::vector<std::string>{"Site"});
  EXPECT_EQ(web.quillaryLinks, std::vector<std::string>{"1234"});
  const auto& phone = *copies[1];
  EXPECT_EQ(phone.phoneLinks, std::vector<std::string>{"5559999"});
  EXPECT_EQ(phone.phoneLinkTypes, std::vector<std::string>{"Default"});
  // "LPHONE" gives only a phone link, so its web links come from the item, and the item had none
  // because its "links" form was hidden by "links2".
  EXPECT_TRUE(phone.websiteLinks.empty());
  // An entry that gives no link of a kind keeps the item's links of that kind.
  EXPECT_EQ(copies[2]->phoneLinks.size(), 2u);

  // The single-value "links" form also covers the email, coordinate and address kinds; a number
  // such as 12.25 is stored as the text "12.25" with the type "Default".
  const auto single = onlyCopyOf(LumoPagesItemBuilder(2)
                                     .link("email", "a@b.test")
                                     .link("coordinate", "1.5,2.5")
                                     .link("address", 12.25)
                                     .at("L1"));
  EXPECT_EQ(single->emailLinks, std::vector<std::string>{"a@b.test"});
  EXPECT_EQ(single->coordinatesLinks, std::vector<std::string>{"1.5,2.5"});
  EXPECT_EQ(single->addressLinks, std::vector<std::string>{"12.25"});
  EXPECT_EQ(single->addressLinkTypes, std::vector<std::string>{"Default"});

  // A present "links2", even an empty one, hides "links"; a link object
  // without "data" is skipped.
  const auto empty = onlyCopyOf(LumoPagesItemBuilder(3)
                                    .set("links2", json::object())
                                    .link("web", "https://hidden.test")
                                    .at("L1"));
  EXPECT_TRUE(empty->websiteLinks.empty());
  const auto noData = onlyCopyOf(LumoPagesItemBuilder(4).set("links2", {{"sms", {{{"type", "Cell"}}}}}).at("L1"));
  EXPECT_TRUE(noData->smsLinks.empty());
}

// Only templates whose format is 1 are kept, whether the format is written as a number or as text,
// and they stay in document order. The same list is copied to the file, to each item and to each
// filter.
TEST(LumoPagesFormatTest, TemplatesKeepOnlyFormatOne) {
  auto section = LumoPagesSectionBuilder("Dining")
                     .imageUrl(2, "https://two/[FILENAME]")
                     .imageUrl(1, "https://one/[FILENAME]")
                     .imageUrl("1", "https://text-one/[FILENAME]")
                     .set("filters", json::array({{{"id", 1}, {"name", "F"}}}))
                     .item(LumoPagesItemBuilder(1).at("L1"));
  auto file = read(section);
  ASSERT_TRUE(file);
  const std::vector<std::string> expected = {"https://one/[FILENAME]", "https://text-one/[FILENAME]"};
  EXPECT_EQ(file->URLStrings, expected);
  EXPECT_EQ(file->items.at(0)->URLStrings, expected);
  EXPECT_EQ(file->filters.at(0)->URLStrings, expected);
}

// Filters sort by "order" and then by name, and the children of a filter sort the same way. The
// names compare case-sensitively, so among the children with order 1, "B" sorts before "a". The
// child "b" comes last because its order is 2. At the top level, "First" (order 0) leads, then
// "Alpha" before "Zeta", both order 1.
TEST(LumoPagesFormatTest, FiltersSortByOrderThenName) {
  auto file = read(LumoPagesSectionBuilder("Dining")
                       .filter(1, "Zeta", "choice", 1, {{11, "b", 2}, {12, "a", 1}, {13, "B", 1}})
                       .filter(2, "Alpha", "choice", 1, {})
                       .filter(3, "First", "choice", 0, {}));
  ASSERT_TRUE(file);
  EXPECT_EQ(names(file->filters), (std::vector<std::string>{"First", "Alpha", "Zeta"}));
  EXPECT_EQ(names(file->filters[2]->filterChildren), (std::vector<std::string>{"B", "a", "b"}));
}

// The positional arguments of rangeFilter set the id, name, order, children, step and decimal
// precision. rawFilter passes the filter object as written, so the text id "200" is coerced to
// 200.
TEST(LumoPagesFormatTest, FilterFields) {
  auto file = read(LumoPagesSectionBuilder("Dining")
                       .rangeFilter(100, "Price", 1, {{101, "5", 1}}, 2.5, 1)
                       .rawFilter({{"id", "200"}, {"name", "Colour"}, {"order", 2}, {"icon", "c"}, {"range", {{"precision", 3}}}}));
  ASSERT_TRUE(file);
  const auto& price = *file->filters.at(0);
  EXPECT_EQ(price.filterId, 100);
  EXPECT_TRUE(price.isRange());
  EXPECT_EQ(price.rangeStep, 2.5f);
  EXPECT_EQ(price.rangeDecimalPrecision, 1);
  ASSERT_EQ(price.filterChildren.size(), 1u);
  EXPECT_EQ(price.filterChildren[0]->filterId, 101);
  EXPECT_TRUE(price.filterChildren[0]->URLStrings.empty());
  const auto& colour = *file->filters.at(1);
  EXPECT_EQ(colour.filterId, 200);
  EXPECT_EQ(colour.iconName, "c");
  // A "range" object that has a "precision" but no "step" does not make the filter a range one,
  // yet its precision is still read.
  EXPECT_FALSE(colour.isRange());
  EXPECT_EQ(colour.rangeStep, 1);  // "range" without "step" keeps the step
  EXPECT_EQ(colour.rangeDecimalPrecision, 3);
}

// The item is tagged with filters from the sample section. Each tag that matches a top-level
// filter, or a child of one, lists that parent, and children of the same parent are gathered into
// one entry. A tag such as 999 that matches nothing adds no entry, so five tags give three
// parents.
TEST(LumoPagesFormatTest, TaggedFiltersListAParentTaggedWithItsChildTwice) {
  auto file = read(LumoPagesSectionBuilder::sample("Dining").item(
      LumoPagesItemBuilder(50).tags({202, 200, 201, 999, 101}).at("L1")));
  ASSERT_TRUE(file);
  const auto& info = *file->items.back();
  // Price (101), then Colour for its own tag, then Colour with Red and Blue in filter order.
  EXPECT_EQ(names(info.taggedParentLumoPagesFilters), (std::vector<std::string>{"Price", "Colour", "Colour"}));
  ASSERT_EQ(info.taggedChildLumoPagesFilters.size(), 3u);
  EXPECT_EQ(names(info.taggedChildLumoPagesFilters[0]), std::vector<std::string>{"5"});
  EXPECT_TRUE(info.taggedChildLumoPagesFilters[1].empty());
  EXPECT_EQ(names(info.taggedChildLumoPagesFilters[2]), (std::vector<std::string>{"Red", "Blue"}));
  // The two Colour entries are one and the same filter object, which shows that a parent tagged
  // both itself and through its children appears twice.
  EXPECT_EQ(info.taggedParentLumoPagesFilters[1], info.taggedParentLumoPagesFilters[2]);
  EXPECT_EQ(info.taggedParentLumoPagesFilters[0], file->filters[0]);  // the very filter object
}

// The sample section is read back in full: its eTag, its filter order, and one copy per location
// entry in document order, including a copy whose entry blanks the title.
TEST(LumoPagesFormatTest, SampleSectionReadsAsWritten) {
  auto file = read(LumoPagesSectionBuilder::sample("Dining"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->eTag, "Dining-1");
  EXPECT_EQ(names(file->filters), (std::vector<std::string>{"Price", "Colour"}));
  std::vector<std::string> titles;
  for (const auto& info : file->items) titles.push_back(info->location + " " + info->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"L00000000 Best Pizza in town", "LSPRING Chairs (used)",
                                              "L00000000 Chairs everywhere", "LSPRING ", "LOTHER Blue paint",
                                              "L00000000 Expired sale", "L00000000 Future fair"}));
  EXPECT_EQ(file->items[3]->premiumLevel, 0);
  EXPECT_EQ(file->items[3]->quillaryLinks, std::vector<std::string>{"4321"});
  // Image URLs are built from the file's format-1 template with the requested width and height and
  // the item's image name filled in.
  EXPECT_EQ(file->items[0]->getImageURLStringForImageNum(1, 640, 480), "https://img.example.test/640x480/pizza2.jpg");
}

// Accepted versions run from 1100 to 1199 inclusive, whether given as text ("1150") or with a
// fraction (1150.7). A null or missing version is rejected as unsupported. A top-level array is
// reported as the wrong format, while a scalar, an empty text or broken JSON gets the
// serialization message.
TEST(LumoPagesFormatTest, VersionsAndDocumentShape) {
  struct Case {
    std::string text;
    bool accepted;
    std::string logged;
  };
  const auto section = [](json version) { return LumoPagesSectionBuilder("Dining").version(std::move(version)).text(); };
  const Case cases[] = {
      {section(1100), true, ""},
      {section(1199), true, ""},
      {section("1150"), true, ""},
      {section(1150.7), true, ""},
      {section(1099), false, "Unsupported version of Lumo Pages JSON file!"},
      {section(1200), false, "Unsupported version of Lumo Pages JSON file!"},
      {section(nullptr), false, "Unsupported version of Lumo Pages JSON file!"},
      {R"({"other": 1})", false, "Unsupported version of Lumo Pages JSON file!"},
      {R"([{"data": {"version": 1150}}])", false, "Cannot read Lumo Pages data from JSON file, incorrect format!"},
      {"5", false, "Error attempting to read Lumo Pages data from JSON file using JSON serialization, "},
      {"\"text\"", false, "Error attempting to read Lumo Pages data from JSON file using JSON serialization, "},
      {"{\"data\": ", false, "Error attempting to read Lumo Pages data from JSON file using JSON serialization, "},
      {"", false, "Error attempting to read Lumo Pages data from JSON file using JSON serialization, "},
  };
  for (const auto& c : cases) {
    std::string failure;
    EXPECT_EQ(LumoPagesSectionFile::parse(c.text, "Dining", &failure).has_value(), c.accepted) << c.text;
    // Only the expected prefix is compared, because the serialization message goes on with the
    // JSON library's own detail.
    EXPECT_EQ(failure.substr(0, c.logged.size()), c.logged) << c.text;
    if (!c.logged.empty()) {
      EXPECT_FALSE(failure.empty());
    }
  }
}

// A file that names another section, names none, or has a null name is rejected. The failure is
// cleared to the empty text, which shows that nothing was logged.
TEST(LumoPagesFormatTest, ASectionFileMustNameItsSection) {
  std::string failure = "unchanged";
  EXPECT_FALSE(LumoPagesSectionFile::parse(LumoPagesSectionBuilder("Other").text(), "Dining", &failure));
  EXPECT_EQ(failure, "");  // not logged
  EXPECT_FALSE(LumoPagesSectionFile::parse(
      LumoPagesSectionBuilder("Dining").set("sectionName", nullptr).text(), "Dining"));
  EXPECT_FALSE(LumoPagesSectionFile::parse(R"({"data":{"version":1150}})", "Dining"));
  EXPECT_TRUE(LumoPagesSectionFile::parse(LumoPagesSectionBuilder("Dining").text(), "Dining"));
}

// Each case puts one member of the wrong JSON kind into a document that is otherwise valid. The
// whole file is rejected, not just that item, and the message names the member. Most cases start
// from the full sample section.
TEST(LumoPagesFormatTest, AMemberOfTheWrongKindRejectsTheWholeFile) {
  const auto item = [](const std::string& key, json value) {
    return LumoPagesSectionBuilder::sample("Dining").item(LumoPagesItemBuilder(1).set(key, std::move(value)).at("L1"));
  };
  struct Case {
    const char* name;
    LumoPagesSectionBuilder section;
  };
  const Case cases[] = {
      {"items as text", LumoPagesSectionBuilder("Dining").set("items", "none")},
      {"images as null", item("images", nullptr)},
      {"an image that is a number", item("images", {1})},
      {"id as a list", item("id", {1})},
      {"title as a number", item("title", 5)},
      {"locations as an object",
       LumoPagesSectionBuilder("Dining").item(LumoPagesItemBuilder(1).at("L1").set("locations", json::object()))},
      {"a tag that is a number", item("tags", {7})},
      {"links2 as a list", item("links2", json::array())},
      {"link data as an object", item("links2", {{"web", {{{"data", json::object()}}}}})},
      {"eTag as a number", LumoPagesSectionBuilder("Dining").set("eTag", 5)},
      {"sectionName as an object", LumoPagesSectionBuilder("Dining").set("sectionName", json::object())},
      {"filters as an object", LumoPagesSectionBuilder("Dining").set("filters", json::object())},
      {"range as a number", LumoPagesSectionBuilder("Dining").rawFilter({{"id", 1}, {"range", 3}})},
      {"a child that is text", LumoPagesSectionBuilder("Dining").rawFilter({{"id", 1}, {"children", {"x"}}})},
      {"imageUrl entry as text", LumoPagesSectionBuilder("Dining").set("imageUrl", {"x"})},
  };
  for (const auto& c : cases) {
    std::string failure;
    EXPECT_FALSE(LumoPagesSectionFile::parse(c.section.text(), "Dining", &failure)) << c.name;
    EXPECT_NE(failure.find("The member"), std::string::npos) << c.name << ": " << failure;
  }
  std::string failure;
  // A "data" member that is not an object is reported under its own name.
  EXPECT_FALSE(LumoPagesSectionFile::parse(R"({"data": []})", "Dining", &failure));
  EXPECT_NE(failure.find("\"data\""), std::string::npos) << failure;
}

// Sections are listed by kind: magazine (type 1), then classified (type 2), then notifications
// (type 3), whatever order the header writes them in. Within a kind they keep document order. A
// section without a "name" has none, shown here as "(none)".
TEST(LumoPagesFormatTest, HeaderSectionsInKindOrder) {
  const auto header = LumoPagesHeaderBuilder()
                          .notifications("Inbox", "https://n.test/inbox")
                          .classifieds("Cars", "https://c.test/cars")
                          .magazine("Dining", "https://m.test/dining")
                          .classifieds("Homes", "https://c.test/homes")
                          .section("magazineSections", {{"url", "https://m.test/nameless"}});
  auto file = LumoPagesHeaderFile::parse(header.text());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->eTag, "header-1");
  std::vector<std::string> read;
  for (const auto& section : file->sections) {
    read.push_back(section->sectionName.value_or("(none)") + " " + std::to_string(section->sectionType) + " " +
                   section->sectionURLString);
  }
  EXPECT_EQ(read, (std::vector<std::string>{"Dining 1 https://m.test/dining", "(none) 1 https://m.test/nameless",
                                            "Cars 2 https://c.test/cars", "Homes 2 https://c.test/homes",
                                            "Inbox 3 https://n.test/inbox"}));
}

// A header names at most a bound of sections of each type: the ones past it
// are counted and left out, and an overlong list of one type takes nothing
// from the others.
TEST(LumoPagesFormatTest, AHeaderNamesAtMostTheBoundOfSectionsOfAType) {
  // The header has one magazine section, bound + 1000 classified ones and one notification
  // section. The first bound classified sections fill indices 1 to bound, so sections[bound] is
  // "Extra" followed by bound - 1. The 1000 past the bound are counted, and the first of them is
  // named. The notification section after them is still read.
  const size_t bound = LumoPagesHeaderFile::kMaxSectionsPerType;
  LumoPagesHeaderBuilder header;
  header.magazine("Dining", "https://m.test/dining");
  for (size_t i = 0; i < bound + 1000; ++i) {
    header.classifieds("Extra" + std::to_string(i), "https://c.test/" + std::to_string(i));
  }
  header.notifications("Inbox", "https://n.test/inbox");
  const auto file = LumoPagesHeaderFile::parse(header.text());
  ASSERT_TRUE(file);
  ASSERT_EQ(file->sections.size(), bound + 2);
  EXPECT_EQ(file->sections.front()->sectionName, "Dining");
  EXPECT_EQ(file->sections[bound]->sectionName, "Extra" + std::to_string(bound - 1));
  EXPECT_EQ(file->sections.back()->sectionName, "Inbox");
  EXPECT_EQ(file->skippedSections, 1000u);
  EXPECT_EQ(file->firstSkippedSection, "Extra" + std::to_string(bound));

  // A header within the bound reports no skipped sections.
  const auto within = LumoPagesHeaderFile::parse(LumoPagesHeaderBuilder().classifieds("Cars", "https://c.test").text());
  ASSERT_TRUE(within);
  EXPECT_EQ(within->skippedSections, 0u);
}

// Headers accept the same version range as sections, in the same number or text forms, and the
// eTag may be absent. Shape errors name the member at fault, including a list entry that is not an
// object and a "name" that is not text.
TEST(LumoPagesFormatTest, HeaderVersionsAndShapes) {
  struct Case {
    std::string text;
    bool accepted;
    std::string logged;
  };
  const Case cases[] = {
      {LumoPagesHeaderBuilder().text(), true, ""},
      {LumoPagesHeaderBuilder().version("1150").eTag(std::nullopt).text(), true, ""},
      {LumoPagesHeaderBuilder().version(1099).text(), false, "Unsupported version of Lumo Pages JSON header file!"},
      {LumoPagesHeaderBuilder().version(1200).text(), false, "Unsupported version of Lumo Pages JSON header file!"},
      {"[]", false, "Cannot read Lumo Pages header data from JSON file, incorrect format!"},
      {"true", false, "Error attempting to read Lumo Pages header data from JSON file using JSON serialization, "},
      {"not json", false, "Error attempting to read Lumo Pages header data from JSON file using JSON serialization, "},
      {LumoPagesHeaderBuilder().set("magazineSections", "x").text(), false, "The member \"magazineSections\""},
      {LumoPagesHeaderBuilder().section("classifiedSections", "x").text(), false, "The member"},
      {LumoPagesHeaderBuilder().section("classifiedSections", {{"name", 3}}).text(), false, "The member \"name\""},
      {LumoPagesHeaderBuilder().set("eTag", json::array()).text(), false, "The member \"eTag\""},
  };
  for (const auto& c : cases) {
    std::string failure;
    EXPECT_EQ(LumoPagesHeaderFile::parse(c.text, &failure).has_value(), c.accepted) << c.text;
    EXPECT_EQ(failure.substr(0, c.logged.size()), c.logged) << c.text;
  }
  // A header with no section lists is accepted with no sections, and its eTag is still read.
  auto noLists = LumoPagesHeaderFile::parse(LumoPagesHeaderBuilder().eTag("only-tag").text());
  ASSERT_TRUE(noLists);
  EXPECT_TRUE(noLists->sections.empty());
  EXPECT_EQ(noLists->eTag, "only-tag");
}

// Null members of objects become the empty text, at any depth of objects and in objects that are
// list elements. Null list elements are left as they are, and lists inside lists are not entered.
TEST(LumoPagesFormatTest, NullCleaning) {
  const json original = {
      {"a", nullptr},
      {"object", {{"b", nullptr}, {"deeper", {{"c", nullptr}}}}},
      {"list", {nullptr, {{"d", nullptr}}, json::array({json{{"e", nullptr}}}), 1}},
      {"kept", 0},
  };
  const json cleaned = LumoPagesJSONValue::checkJSONDictForNulls(original);
  const json expected = {
      {"a", ""},
      {"object", {{"b", ""}, {"deeper", {{"c", ""}}}}},
      // Null elements stay, and lists inside lists are not entered.
      {"list", {nullptr, {{"d", ""}}, json::array({json{{"e", nullptr}}}), 1}},
      {"kept", 0},
  };
  EXPECT_EQ(cleaned, expected);
  // The cleaning returns a new value and leaves its argument unchanged.
  EXPECT_TRUE(original["a"].is_null());
  // A null document comes back as null.
  EXPECT_EQ(LumoPagesJSONValue::checkJSONDictForNulls(nullptr), nullptr);
}

// Nesting deeper than the bound is malformed, in sections and headers alike;
// the same documents at the bound are read.
TEST(LumoPagesFormatTest, NestingDeeperThanTheBoundIsMalformed) {
  // withNestedMember adds a member nested past the 512-level limit unless a depth is given. Deeper
  // text is reported as a serialization failure with that exact message, and a header nested
  // 200'000 levels deep is also reported as a failure. Nesting of exactly 512 levels is still
  // read.
  const json section = LumoPagesSectionBuilder("Dining").document();
  const json header = LumoPagesHeaderBuilder().document();
  std::string failure;
  EXPECT_FALSE(LumoPagesSectionFile::parse(NestedJson::withNestedMember(section), "Dining", &failure));
  EXPECT_EQ(failure, "Error attempting to read Lumo Pages data from JSON file using JSON serialization, "
                     "the JSON text nests deeper than 512 levels");
  EXPECT_FALSE(LumoPagesHeaderFile::parse(NestedJson::withNestedMember(header, 200'000), &failure));
  EXPECT_NE(failure.find("deeper than 512 levels"), std::string::npos) << failure;

  EXPECT_TRUE(LumoPagesSectionFile::parse(NestedJson::withNestedMember(section, 512), "Dining", &failure)) << failure;
  EXPECT_TRUE(LumoPagesHeaderFile::parse(NestedJson::withNestedMember(header, 512), &failure)) << failure;
}

}  // namespace
}  // namespace kestrova
