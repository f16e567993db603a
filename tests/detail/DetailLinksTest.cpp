#include "detail/DetailViewController.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"
#include "testkit/RecordingShellServices.h"

#include "browse/ListViewController.h"
#include "detail/DetailRowList.h"
#include "detail/ListingCodeDetailViewData.h"
#include "detail/ListingDbIdsDetailViewData.h"
#include "engine/RecordClass.h"
#include "feed/LumoPagesInfo.h"
#include "feed/LumoPagesSectionCache.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "testkit/DetailScreenTest.h"
#include "testkit/ListingRecordServer.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "testkit/PresentedAlerts.h"

#include <future>

namespace kestrova {
namespace {

using R = DetailRowList;
using Names = std::vector<std::string>;

class DetailLinksTest : public test::DetailScreenTest {
 protected:
  // Listings are stored in last-name order: record numbers follow it.
  void install(test::LocationBuilder builder) { registry_ = installAndOpen("alpha", std::move(builder)); }
  bool tapRow(DetailViewController& screen, int row) {
    screen.detailsTableView()->scrollToRow({0, row}, TableView::ScrollPosition::Top, false);
    const bool tapped = screen.detailsTableView()->tapRow({0, row});
    drain();
    return tapped;
  }
  std::shared_ptr<DetailViewController> topDetail() {
    return std::dynamic_pointer_cast<DetailViewController>(frontStack()->topViewController());
  }

  // Ten listings "A0".."A9" (records 0-9) and a linker "Z" (record 10) whose
  // slots name them under link types of several orders and classes.
  static test::LocationBuilder linkedLocation(std::vector<std::pair<uint32_t, uint32_t>> links) {
    test::LocationBuilder builder;
    builder.linkType(1, "Zeta", 2, 1, 1)
        .linkType(2, "Alpha", 1, 1, 1)
        .linkType(3, "Beta", 1, 1, 1)
        .linkType(4, "Alpha", 1, 4, 1)  // same order and text as 2: its group goes after
        .linkType(5, "Hidden", 0, 1, -1)
        .linkType(6, "Related", 1, 1, 0)
        .linkType(7, "", 0, 1, 1);  // a first group without a heading
    for (int i = 0; i < 10; ++i) {
      auto l = listing(600 + i, "A" + std::to_string(i), "");
      if (i == 4) l.companyName = "Four Co";
      builder.listing(l);
    }
    auto linker = listing(700, "Z", "Zed");
    linker.links = std::move(links);
    builder.listing(linker);
    return builder;
  }

  // A Yellow Pages tree with a category of two levels and one of one.
  static test::LocationBuilder categoryLocation() {
    test::LocationBuilder builder;
    builder.yellowPagesCategory(1, 1, 0, 0, "Food")
        .yellowPagesCategory(2, 1, 1, 0, "Pizza")
        .yellowPagesCategory(3, 1, 1, 1, "Deep Dish");
    auto l = listing(800, "Luigi", "");
    l.yellowPagesCategories = {3, 2};
    builder.listing(l);
    return builder;
  }

  // Nothing handed to the parse queue after this runs until the gate opens.
  static std::promise<void> holdParsing() {
    std::promise<void> gate;
    ParseQueue::shared().addOperation([held = gate.get_future().share()](const Operation&) { held.wait(); });
    return gate;
  }
  static std::vector<int32_t> feedItemIds(const DetailViewController& screen) {
    std::vector<int32_t> ids;
    for (const auto& item : screen.lumoPagesLinksInfo()) ids.push_back(item->lumoPagesId);
    return ids;
  }
  static test::LumoPagesHeaderBuilder townFeed() {
    return test::LumoPagesHeaderBuilder()
        .magazine("Town Mag", "https://feed.example.test/mag.json")
        .classifieds("Ads", "https://feed.example.test/ads.json");
  }
  static test::LumoPagesSectionBuilder sectionLinkingTo(const std::string& name, int32_t itemId, int32_t listingId) {
    return test::LumoPagesSectionBuilder(name).item(
        test::LumoPagesItemBuilder(itemId).title("Item " + std::to_string(itemId)).link2("quillary", listingId).at("L00000000"));
  }

  std::shared_ptr<ContactsDBController> registry_;
};

TEST_F(DetailLinksTest, GroupsFollowOrderThenTextAndKeepSlotOrderWithin) {
  install(linkedLocation({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 2}, {6, 5}, {7, 6}, {8, 1}, {9, 7}}));
  auto screen = showListing(700);
  const auto& similar = screen->similarBusinesses();
  EXPECT_EQ(similar.typeDescs, (Names{"", "Alpha", "", "Alpha", "Beta", "Zeta", ""}));
  EXPECT_EQ(similar.names, (Names{"A9", "A2", "A5", "Four Co", "A3", "A1", "A8"}));  // type 4 names the company
  EXPECT_EQ(similar.listingDbIds, (std::vector<int32_t>{609, 602, 605, 604, 603, 601, 608}));
  EXPECT_EQ(screen->links().names, Names{"A7"});  // class 0; class -1 is shown by neither
  EXPECT_EQ(screen->links().typeDescs, Names{"Related"});
  const auto& codes = screen->tableDataCodes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), R::kSimilarBusiness), 7);
  EXPECT_EQ(screen->rows().linkRowStart, static_cast<int64_t>(codes.size()) - 1);
}

// Each link type says how the linked listing is named: the person, the
// spouse with the maiden name, both, the company, or (any other style) both
// and then the company.
TEST_F(DetailLinksTest, ALinkedListingIsNamedAsItsLinkTypeSays) {
  test::LocationBuilder builder;
  for (int32_t type = 1; type <= 5; ++type) {
    builder.linkType(static_cast<uint32_t>(type), "T" + std::to_string(type), type, type == 5 ? 7 : type, 1);
  }
  builder.listing(listing(900, "Able", ""));
  auto stone = listing(901, "Stone", "Amy");
  stone.title = "Dr.";
  stone.spouseTitle = "Mr.";
  stone.spouseName = "Ben";
  stone.maidenName = "Gray";
  stone.companyName = "Stone Co";
  builder.listing(stone);
  auto linker = listing(902, "Zz", "");
  linker.links = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}};  // record 1 (Stone) under each type
  builder.listing(linker);
  install(builder);
  EXPECT_EQ(showListing(902)->similarBusinesses().names,
            (Names{"Dr. Amy Stone", "Mr. Ben (Gray) Stone", "Dr. Amy & Mr. Ben (Gray) Stone", "Stone Co",
                   "Dr. Amy & Mr. Ben (Gray) Stone - Stone Co"}));
}

TEST_F(DetailLinksTest, TheFirstEmptySlotEndsTheLinks) {
  install(linkedLocation({{1, 1}, {0, 1}, {2, 1}}));
  EXPECT_EQ(showListing(700)->similarBusinesses().names, Names{"A1"});
  install(linkedLocation({{0, 1}, {2, 1}}));
  auto screen = showListing(700);
  EXPECT_TRUE(screen->similarBusinesses().names.empty());
  EXPECT_EQ(screen->rows().similarBusinessesLinkRowStart, -1);
}

TEST_F(DetailLinksTest, ASimilarBusinessOpensAtItsPlaceInItsGroupAndPagesWithinIt) {
  install(linkedLocation({{1, 1}, {2, 2}, {3, 2}, {5, 2}, {4, 3}, {9, 7}}));
  auto screen = showListing(700);
  ASSERT_EQ(screen->similarBusinesses().names, (Names{"A9", "A2", "A3", "A5", "A4", "A1"}));
  ASSERT_TRUE(tapRow(*screen, 2));  // A3, the second of the three "Alpha" rows
  auto opened = topDetail();
  ASSERT_TRUE(opened);
  ASSERT_NE(opened, screen);
  ASSERT_TRUE(opened->currentRecord());
  EXPECT_EQ(opened->currentRecord()->listingDbId(), 603);
  EXPECT_EQ(opened->detailViewData()->numListingIds(), 3);
  EXPECT_EQ(opened->detailViewData()->currentIndex(), 1);
  opened->recordNavigateAction(1);
  opened->recordNavigateAction(1);  // past the group's end: still its last
  ASSERT_TRUE(opened->currentRecord());
  EXPECT_EQ(opened->currentRecord()->listingDbId(), 605);
  frontStack()->pop(false);
  drain();

  // No heading before the first row: its group starts at the first row.
  ASSERT_TRUE(tapRow(*screen, 0));
  ASSERT_TRUE(topDetail());
  EXPECT_EQ(topDetail()->detailViewData()->numListingIds(), 1);
  ASSERT_TRUE(topDetail()->currentRecord());
  EXPECT_EQ(topDetail()->currentRecord()->listingDbId(), 609);
}

TEST_F(DetailLinksTest, ALinkNamingTheShownListingOpensNothing) {
  install(linkedLocation({{10, 6}, {1, 6}}));  // record 10 is the linker itself
  auto screen = showListing(700);
  ASSERT_EQ(screen->links().listingDbIds, (std::vector<int32_t>{700, 601}));
  const int first = static_cast<int>(screen->rows().linkRowStart);
  ASSERT_TRUE(tapRow(*screen, first));
  EXPECT_EQ(topDetail(), screen);
  ASSERT_TRUE(tapRow(*screen, first + 1));
  ASSERT_NE(topDetail(), screen);
  ASSERT_TRUE(topDetail());
  ASSERT_TRUE(topDetail()->currentRecord());
  EXPECT_EQ(topDetail()->currentRecord()->listingDbId(), 601);
  EXPECT_EQ(topDetail()->detailViewData()->numListingIds(), 1);
  // A banner for the listing shown answers yes and opens nothing either.
  frontStack()->pop(false);
  drain();
  EXPECT_TRUE(screen->viewListingForBanner(700));
  EXPECT_EQ(topDetail(), screen);
}

TEST_F(DetailLinksTest, ACategoryGoesBackToTheListScreenBelowOrOpensANewOne) {
  install(categoryLocation());
  // Opened from favourites (a plain screen below): a new list screen.
  auto screen = showListing(800);
  ASSERT_GE(screen->rows().categoryRowStart, 0);
  ASSERT_TRUE(tapRow(*screen, static_cast<int>(screen->rows().categoryRowStart)));
  auto list = std::dynamic_pointer_cast<ListViewController>(frontStack()->topViewController());
  ASSERT_TRUE(list);
  EXPECT_NE(ScreenDriver(window()).draw().find("#2 Luigi"), std::string::npos);  // opened at "Deep Dish"
  EXPECT_EQ(list->lastSelectedCategoryName(), "Pizza");
  EXPECT_EQ(list->lastSelectedSubCategoryName(), "Deep Dish");
  EXPECT_TRUE(list->isShowingYellowPages());

  // Opened from a list screen: back to it, at the category; a one-level
  // category after a two-level one leaves no subcategory behind.
  auto below = ListViewController::make(false);
  auto stack = show(below);
  const auto openDetail = [&] {
    auto adapter = ListingDbIdsDetailViewData::make();
    adapter->setList({800});
    auto detail = std::make_shared<DetailViewController>(adapter);
    stack->push(detail, false);
    drain();
    return detail;
  };
  auto twoLevels = openDetail();
  ASSERT_TRUE(tapRow(*twoLevels, static_cast<int>(twoLevels->rows().categoryRowStart)));
  EXPECT_EQ(stack->topViewController(), below);
  EXPECT_EQ(below->lastSelectedSubCategoryName(), "Deep Dish");
  auto detail = openDetail();
  ASSERT_TRUE(tapRow(*detail, static_cast<int>(detail->rows().categoryRowStart) + 1));
  EXPECT_EQ(stack->topViewController(), below);
  EXPECT_EQ(below->lastSelectedCategoryName(), "Pizza");
  EXPECT_EQ(below->lastSelectedSubCategoryName(), std::nullopt);  // "Deep Dish" is not opened again
  EXPECT_TRUE(below->isShowingYellowPages());
}

TEST_F(DetailLinksTest, AFetchedListingsCategoryAsksForItsLocation) {
  install(categoryLocation());
  test::ListingRecordServer server;
  server.answerListing(test::ListingRecordServer::sampleListing(999));
  auto screen = showListing(999);
  ASSERT_TRUE(waitFor([&] { return screen->currentRecord() != nullptr; }));
  ASSERT_GE(screen->rows().categoryRowStart, 0);
  const int row = static_cast<int>(screen->rows().categoryRowStart);
  ASSERT_TRUE(tapRow(*screen, row));
  auto alert = test::PresentedAlerts::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(test::PresentedAlerts::textOf(alert),
            "Database Update Required|Please download/update the Far Ville database to view other listings in this "
            "category");
  EXPECT_EQ(alert->buttons().size(), 2u);
  EXPECT_EQ(alert->cancelButtonIndex(), AlertController::NoButton);
  ASSERT_TRUE(alert->press("Cancel"));
  EXPECT_TRUE(services().madeOf("UpdateDatabasesViewController").empty());
  ASSERT_TRUE(tapRow(*screen, row));
  ASSERT_TRUE(test::PresentedAlerts::press("Update"));
  ASSERT_EQ(services().madeOf("UpdateDatabasesViewController").size(), 1u);
  EXPECT_EQ(frontStack()->topViewController(), services().madeOf("UpdateDatabasesViewController")[0].made);
}

TEST_F(DetailLinksTest, AFeedItemRowOpensItsSectionAtTheItem) {
  using test::LumoPagesItemBuilder;
  using test::LumoPagesSectionBuilder;
  storeFeed(test::LumoPagesHeaderBuilder()
                .magazine("Town Mag", "https://feed.example.test/mag.json")
                .classifieds("Ads", "https://feed.example.test/ads.json"),
            {LumoPagesSectionBuilder("Town Mag").item(
                 LumoPagesItemBuilder(11).title("Spring sale").link2("quillary", 800).at("L00000000")),
             LumoPagesSectionBuilder("Ads").item(
                 LumoPagesItemBuilder(12).title("Used bike").link2("quillary", 800).at("L00000000"))});
  install(categoryLocation());
  auto screen = showListing(800);
  settleParsing();  // the sections are parsed off the main thread
  ASSERT_EQ(screen->lumoPagesLinksInfo().size(), 2u);
  const int row = static_cast<int>(screen->rows().lumoPagesLinksRowStart);
  ASSERT_TRUE(tapRow(*screen, row + 1));
  const auto made = services().made;
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.back().screen, "LumoPagesClassifiedsViewController");
  EXPECT_EQ(made.back().arguments.value("sectionName", ""), "Ads");
  EXPECT_EQ(made.back().arguments.value("lumoPagesId", 0), 12);
  EXPECT_EQ(frontStack()->topViewController(), made.back().made);
}

// Opening a listing reads no section file on the main thread: the screen is
// shown without its feed rows while the sections are parsed, and the rows
// come in, redrawn, once the parse queue hands them back.
TEST_F(DetailLinksTest, FeedRowsComeInOnceTheSectionsAreParsedOffTheMainThread) {
  storeFeed(townFeed(), {sectionLinkingTo("Town Mag", 11, 800), sectionLinkingTo("Ads", 12, 800)});
  install(categoryLocation());
  auto gate = holdParsing();
  auto screen = showListing(800);
  EXPECT_TRUE(screen->lumoPagesLinksInfo().empty());
  EXPECT_EQ(screen->rows().lumoPagesLinksRowStart, -1);
  gate.set_value();
  settleParsing();
  EXPECT_EQ(feedItemIds(*screen), (std::vector<int32_t>{11, 12}));
  const int row = static_cast<int>(screen->rows().lumoPagesLinksRowStart);
  ASSERT_GE(row, 0);
  auto& table = *screen->detailsTableView();
  table.scrollToRow({0, row}, TableView::ScrollPosition::Top, false);
  EXPECT_EQ(table.cellForRow({0, row})->textLabel().text(), "View our ad in Town Mag");
  EXPECT_EQ(table.cellForRow({0, row + 1})->textLabel().text(), "View our Ads Item 12 listing");
}

// A section parsed already is shown at once; one stored anew since waits for
// its parse, and then takes its place in the header's order.
TEST_F(DetailLinksTest, ASectionParsedAlreadyShowsAtOnceAndALaterOneKeepsItsPlace) {
  storeFeed(townFeed(), {sectionLinkingTo("Town Mag", 11, 800), sectionLinkingTo("Ads", 12, 800)});
  install(categoryLocation());
  showListing(800);
  settleParsing();
  storeFeed(townFeed(), {sectionLinkingTo("Town Mag", 13, 800)});
  auto gate = holdParsing();
  auto screen = showListing(800);
  EXPECT_EQ(feedItemIds(*screen), (std::vector<int32_t>{12}));
  gate.set_value();
  settleParsing();
  EXPECT_EQ(feedItemIds(*screen), (std::vector<int32_t>{13, 12}));
  EXPECT_EQ(screen->tableDataCodes()[screen->rows().lumoPagesLinksRowStart + 1], R::kFeedItem);
}

// A header of many more sections than the parse queue keeps parsed: their
// reads all come in while the screen waits, and each section is read once;
// the reads done, nothing is asked for again, and the rows of the sections
// that name the listing are there in the header's order.
TEST_F(DetailLinksTest, EachOfManySectionsIsReadOnceWhileTheScreenWaits) {
  constexpr int kSections = 6 * static_cast<int>(LumoPagesSectionCache::kCapacity);
  test::LumoPagesHeaderBuilder header;
  std::vector<test::LumoPagesSectionBuilder> sections;
  for (int i = 0; i < kSections; ++i) {
    const std::string name = "Section " + std::to_string(i);
    header.magazine(name, "https://feed.example.test/" + std::to_string(i) + ".json");
    const bool names = i == 0 || i == kSections / 2 || i == kSections - 1;
    sections.push_back(sectionLinkingTo(name, 100 + i, names ? 800 : 801));
  }
  storeFeed(header, sections);
  install(categoryLocation());
  auto gate = holdParsing();
  auto screen = showListing(800);
  gate.set_value();
  ParseQueue::shared().waitUntilAllOperationsAreFinished();
  auto asked = holdParsing();  // what the reports ask for waits behind it
  drain();                     // every read's report
  EXPECT_EQ(ParseQueue::shared().operationCount(), 1u) << "a section was asked for again";
  asked.set_value();
  const std::vector<int32_t> linked{100, 100 + kSections / 2, 100 + kSections - 1};
  EXPECT_EQ(feedItemIds(*screen), linked);
  settleParsing();
  EXPECT_EQ(feedItemIds(*screen), linked);
}

}  // namespace
}  // namespace kestrova
