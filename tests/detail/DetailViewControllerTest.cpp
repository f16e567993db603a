#include "detail/DetailViewController.h"

#include "ads/AdClientBannerView.h"
#include "ads/TrackerDatabase.h"
#include "browse/FavoritesDatabase.h"
#include "browse/RecentDatabase.h"
#include "detail/DbDetailViewData.h"
#include "detail/ListingCodeDetailViewData.h"
#include "detail/ListingDbIdsDetailViewData.h"
#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "platform/services/StoreReview.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TextMeasurer.h"
#include "testkit/DetailScreenTest.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesInfo.h"
#include "testkit/ImageRoute.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UserDefaults.h"
#include "testkit/ListingRecordServer.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/RecordingAdClient.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace kestrova {
namespace {

using Codes = std::vector<int32_t>;
using R = DetailRowList;

class DetailViewControllerTest : public test::DetailScreenTest {
 protected:
  // Records in last-name order: Adams(0), Baker(1), Clark(2), Dunn(3), Evans(4).
  void install(const std::vector<test::BuiltListing>& extra = {}) {
    test::LocationBuilder builder;
    auto rich = listing(101, "Adams", "Ann");
    rich.category = 1;
    rich.phones = {phone(12175550101, "Office", true), phone(12175550102, "Fax")};
    rich.houseNumber = "12";
    rich.streetName = "Main St";
    rich.city = "Springfield";
    rich.state = "IL";
    rich.zip = "62701";
    rich.neighborhood = "Downtown";
    rich.email = "ann@example.com";
    rich.webSite = "<a class=\"x\" href=\"https://ann.example.com/\">Ann's site</a>";
    rich.spouseName = "Al";
    rich.companyName = "Adams & Co";
    rich.memoText = "  Open late\\r\n";
    rich.yellowPagesCategories = {2, 3, 5, 7, 0, 1, 4, 6};  // four rows; the first 0 ends them
    builder.listing(rich);
    auto addressOnly = listing(102, "Baker", "");
    addressOnly.houseNumber = "5";
    addressOnly.streetName = "Elm";
    addressOnly.phones.clear();
    builder.listing(addressOnly);
    auto bare = listing(103, "Clark", "Cid");
    bare.category = 3;
    builder.listing(bare);
    auto noType = listing(104, "Dunn", "Dee");
    noType.phones = {phone(12175550104, "")};
    builder.listing(noType);
    auto unregistered = listing(105, "Evans", "Eve");
    unregistered.category = 14;
    unregistered.phones = {phone(12175550105, "Home")};
    builder.listing(unregistered);
    for (const auto& l : extra) builder.listing(l);
    installLocation("alpha", builder);
    registry_ = registry();
    ASSERT_FALSE(registry_->openDatabase(0));
    registry_->createListingIdToDatabaseIndex(true);
  }

  std::shared_ptr<DetailViewController> showPosition(int64_t position) {
    registry_->getDB()->setCurrentRecordNumber(position);
    return showDetail(DbDetailViewData::make());
  }

  static std::string trackerXml() {
    return TrackerDatabase::sharedTracker()->convertListingTrackerDataToXML().value("xmlString", "");
  }
  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  std::shared_ptr<ContactsDBController> registry_;
};

TEST_F(DetailViewControllerTest, RowsOfARichListing) {
  install();
  auto screen = showPosition(0);
  const Codes expected = {R::kMainPhone, R::kAlternatePhone, R::kSpacer, R::kAddress, R::kSpacer, R::kNeighborhood,
                          R::kSpacer, R::kEmail, R::kSpacer, R::kWebsite, R::kSpacer, R::kSpouse, R::kSpacer,
                          R::kCompany, R::kSpacer, R::kMemo, R::kSpacer, R::kCategory, R::kCategory, R::kCategory,
                          R::kCategory, R::kSpacer, R::kMap};
  EXPECT_EQ(screen->tableDataCodes(), expected);
  EXPECT_EQ(screen->rows().categoryRowStart, 17);
  EXPECT_EQ(screen->rows().linkRowStart, -1);
  EXPECT_EQ(screen->nameLabel()->text(), "ANN ADAMS");
  const auto& texts = screen->texts();
  EXPECT_EQ(texts.phoneType, "Office");
  EXPECT_TRUE(texts.phoneWhatsAppIndicator);
  EXPECT_EQ(texts.fullAddress, "12 Main St \nSpringfield, IL 62701");
  EXPECT_EQ(texts.website, "https://ann.example.com/");
  EXPECT_EQ(texts.websiteDisplayString, "Ann's site");
  EXPECT_EQ(texts.memo, "Open late");
  EXPECT_EQ(texts.spouseName, "Al");

  // The rows as a person reads them.
  auto& table = *screen->detailsTableView();
  EXPECT_EQ(table.numberOfRows(0), static_cast<int>(expected.size()));
  auto cell = table.cellForRow({0, 0});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel().text(), "Office");
  EXPECT_EQ(cell->detailTextLabel().text(), texts.phoneNumber);
  table.scrollToRow({0, 17}, TableView::ScrollPosition::Top, false);
  cell = table.cellForRow({0, 17});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel().text(), "Categories");
  EXPECT_EQ(cell->detailTextLabel().text(), "Pizza");
  cell = table.cellForRow({0, 18});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel().text(), "");
}

TEST_F(DetailViewControllerTest, RowHeightsByCode) {
  install();
  auto screen = showPosition(0);
  auto& table = *screen->detailsTableView();
  const float H = 23;
  const float width = table.frame().width();
  auto height = [&](int row) { return *screen->heightForRow(table, {0, row}); };
  EXPECT_FLOAT_EQ(height(0), H + H * 0.25f * 3);  // phone
  EXPECT_FLOAT_EQ(height(2), H * 0.75f);          // spacer
  EXPECT_FLOAT_EQ(height(3), std::ceil(TextMeasurer::size(screen->texts().fullAddress, Font{"", 16}, width).height));
  EXPECT_FLOAT_EQ(height(7), H);  // e-mail
  EXPECT_FLOAT_EQ(height(15), std::ceil(TextMeasurer::size("Open late", Font{"", 15}, width - 30).height) + 16);
  EXPECT_GE(height(17), H + H * 0.75f);  // the first category row adds three quarters
  EXPECT_FLOAT_EQ(height(18), std::max(H, std::ceil(TextMeasurer::size(screen->categoryName(1), Font{"", 16}, width).height)));
  EXPECT_FLOAT_EQ(height(22), screen->mapImageHeight() + 5);
}

TEST_F(DetailViewControllerTest, AddressOnlyBareAndPhoneWithoutType) {
  install();
  auto screen = showPosition(1);
  EXPECT_EQ(screen->tableDataCodes(), (Codes{R::kAddress, R::kSpacer, R::kMap}));
  screen->recordNavigateAction(1);
  EXPECT_TRUE(screen->tableDataCodes().empty());  // Clark: a name and nothing else
  screen->recordNavigateAction(1);
  EXPECT_EQ(screen->texts().phoneType, "Home");
  EXPECT_EQ(screen->tableDataCodes(), (Codes{R::kMainPhone}));
}

TEST_F(DetailViewControllerTest, PagingEnablesSegmentsAndTracksEachNewPositionOnce) {
  install();
  auto screen = showPosition(0);
  const auto& segments = *screen->segmentedControls();
  EXPECT_FALSE(segments.isSegmentEnabled(0));
  EXPECT_TRUE(segments.isSegmentEnabled(1));
  EXPECT_EQ(count(trackerXml(), "<action>view</action>"), 1u);
  EXPECT_NE(trackerXml().find("<listing_code>alpha|100|0|101</listing_code>"), std::string::npos) << trackerXml();
  screen->recordNavigateAction(1);
  ASSERT_TRUE(screen->currentRecord());
  EXPECT_EQ(screen->currentRecord()->lastName(), "Baker");
  EXPECT_TRUE(segments.isSegmentEnabled(0));
  screen->drawRecord(false);  // the same position again
  screen->recordNavigateAction(1);  // Clark: residential, no row
  EXPECT_EQ(count(trackerXml(), "<action>view</action>"), 2u);
  screen->detailViewData()->setCurrentIndex(4);
  screen->drawRecord(false);
  EXPECT_FALSE(segments.isSegmentEnabled(1));
  screen->recordNavigateAction(1);  // past the end: same listing, not tracked again
  ASSERT_TRUE(screen->currentRecord());
  EXPECT_EQ(screen->currentRecord()->lastName(), "Evans");
  EXPECT_EQ(count(trackerXml(), "<action>view</action>"), 3u);
  EXPECT_EQ(StoreReview::requestCount(), 1u);
}

// Every row of the listing that is drawn is pressed as a tap presses it:
// by the cursor, by name and by number. The neighbourhood, spouse, company
// and memo rows open nothing: a press stores "Clicked", as every row's
// does, and says that nothing opens, and nothing else happens. The gaps
// between the groups are not drawn; their numbers are skipped.
TEST_F(DetailViewControllerTest, EveryDrawnRowIsPressedAndThoseThatOpenNothingSaySo) {
  install();
  auto screen = showPosition(0);
  auto& table = *screen->detailsTableView();
  ScreenDriver driver(window());
  std::string drawn;
  // Through the whole list, a page at a time.
  for (float offset = table.minimumOffset().y;; offset += table.bounds().height() / 2) {
    table.setContentOffset(Point{0, std::min(offset, table.maximumOffset().y)});
    drawn += driver.draw();
    if (offset >= table.maximumOffset().y) break;
  }
  for (const char* line : {"\n  #5 Neighborhood | Downtown\n", "\n  #11 Spouse | Al\n", "\n  #13 Company | Adams & Co\n",
                           "\n  #15 Open late\n", "\n  #0 Office | ", "\n  #3 12 Main St  | Springfield, IL 62701 | [Map]\n",
                           "\n  #17 Categories | Pizza\n"}) {
    EXPECT_NE(drawn.find(line), std::string::npos) << line << drawn;
  }
  const auto& codes = screen->tableDataCodes();
  for (size_t row = 0; row < codes.size(); ++row) {
    if (codes[row] == R::kSpacer) {
      EXPECT_EQ(drawn.find("#" + std::to_string(row) + " "), std::string::npos) << row;
    }
  }
  const auto rowOf = [&codes](int32_t code) {
    return IndexPath{0, static_cast<int>(std::find(codes.begin(), codes.end(), code) - codes.begin())};
  };
  const struct {
    int32_t code;
    const char* name;
  } quietRows[] = {{R::kNeighborhood, "Neighborhood"}, {R::kSpouse, "Spouse"}, {R::kCompany, "Company"},
                   {R::kMemo, "Open late"}};
  RecentDatabase recents;
  const size_t opened = Application::shared().openedURLs().size();
  for (const auto& quiet : quietRows) {
    table.scrollToRow(rowOf(quiet.code), TableView::ScrollPosition::Middle, false);
    ASSERT_TRUE(recents.deleteAllListingsFromRecentForAction(std::string(RecentDatabase::kClicked)));
    Error error;
    ASSERT_TRUE(driver.tap(quiet.name, &error)) << quiet.name << ": " << error.message;
    EXPECT_EQ(driver.takeNotice(), "Nothing opens for \"" + std::string(quiet.name) + "\"");
    EXPECT_EQ(recents.getRecentList(std::string(RecentDatabase::kClicked)).listingIds, std::vector<int32_t>{101})
        << quiet.name;
    EXPECT_EQ(frontStack()->topViewController(), screen) << quiet.name;
    EXPECT_FALSE(test::PresentedAlerts::last()) << quiet.name;
  }
  EXPECT_EQ(Application::shared().openedURLs().size(), opened);
  // A row that opens something says nothing of the kind.
  table.scrollToRow(rowOf(R::kMainPhone), TableView::ScrollPosition::Top, false);
  Error error;
  ASSERT_TRUE(driver.tap("Office", &error)) << error.message;
  EXPECT_EQ(driver.takeNotice(), "");
  EXPECT_EQ(Application::shared().openedURLs().size(), opened + 1);
}

// Right shows the next listing and Left the previous one, as the Next and
// Previous segments do; at the first listing Left says that nothing moves.
TEST_F(DetailViewControllerTest, LeftAndRightPageAsThePreviousAndNextSegmentsDo) {
  install();
  auto screen = showPosition(0);
  std::ostringstream out;
  TerminalDriver terminal(window(), out);
  EXPECT_NE(terminal.frame().find("== Detail == < (Previous) | Next >"), std::string::npos) << terminal.frame();
  terminal.handle({TerminalDriver::Key::Right, ""});
  EXPECT_EQ(screen->currentRecord()->lastName(), "Baker");
  EXPECT_NE(terminal.frame().find("\n  BAKER\n"), std::string::npos) << terminal.frame();
  EXPECT_EQ(terminal.frame().find("! "), std::string::npos) << terminal.frame();
  terminal.handle({TerminalDriver::Key::Left, ""});
  EXPECT_EQ(screen->currentRecord()->lastName(), "Adams");
  terminal.handle({TerminalDriver::Key::Left, ""});
  EXPECT_EQ(screen->currentRecord()->lastName(), "Adams");
  EXPECT_NE(terminal.frame().find("! Nothing moves for that swipe"), std::string::npos) << terminal.frame();

  screen->detailViewData()->setCurrentIndex(4);
  screen->drawRecord(false);
  terminal.handle({TerminalDriver::Key::Right, ""});  // the last listing
  EXPECT_EQ(screen->currentRecord()->lastName(), "Evans");
  EXPECT_NE(terminal.frame().find("! Nothing moves for that swipe"), std::string::npos) << terminal.frame();
}

// A listing whose rows past the screen are only the gap and the empty map:
// "more below" and "more above" appear only where scrolling shows a row not
// drawn before.
TEST_F(DetailViewControllerTest, TheMarksAgreeWithTheRowsThatAreDrawn) {
  auto fox = listing(106, "Fox", "");
  fox.companyName = "Fox Insurance";
  fox.phones = {phone(12175550106, "Fax")};
  fox.houseNumber = "7";
  fox.streetName = "Center St";
  fox.city = "Greenville";
  fox.state = "SC";
  fox.zip = "29601";
  fox.email = "fox@example.com";
  fox.webSite = "www.fox.example";
  fox.yellowPagesCategories = {2};
  install({fox});
  auto screen = showPosition(5);
  ASSERT_EQ(screen->currentRecord()->lastName(), "Fox");
  auto& table = *screen->detailsTableView();
  ASSERT_LT(table.contentOffset().y, table.maximumOffset().y);  // the list scrolls
  ScreenDriver driver(window());
  const auto rowLines = [](const std::string& drawn) {
    std::set<std::string> rows;
    std::istringstream lines(drawn);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(" | ") != std::string::npos) rows.insert(line);
    }
    return rows;
  };
  const std::string top = driver.draw();
  table.setContentOffset(table.maximumOffset());
  const std::string bottom = driver.draw();
  const auto topRows = rowLines(top), bottomRows = rowLines(bottom);
  const bool newBelow = std::any_of(bottomRows.begin(), bottomRows.end(), [&](const auto& r) { return !topRows.count(r); });
  const bool newAbove = std::any_of(topRows.begin(), topRows.end(), [&](const auto& r) { return !bottomRows.count(r); });
  EXPECT_EQ(top.find("... more below") != std::string::npos, newBelow) << top << bottom;
  EXPECT_EQ(bottom.find("... more above") != std::string::npos, newAbove) << top << bottom;
  EXPECT_EQ(top.find("... more above"), std::string::npos) << top;
  EXPECT_EQ(bottom.find("... more below"), std::string::npos) << bottom;
}

// Paging onto a listing of another installed location binds both banners
// again, each with the other as its sibling, before they show that listing's
// adverts; paging within a location keeps them as they are bound.
TEST_F(DetailViewControllerTest, PagingOntoAnotherLocationsListingBindsBothBannersAgain) {
  test::LocationBuilder beta;
  beta.listing(listing(201, "Brook", "Bo"));
  installLocation("beta", beta);
  install();
  ASSERT_FALSE(registry_->openDatabase(registry_->getIndexForDatabaseName("alpha")));
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList({101, 102, 201});
  auto screen = showDetail(adapter);
  // A binding asks for an advert without a listing (-1); showing one asks with the listing's id.
  const auto& asked = test::RecordingAdClient::shared()->nextListingIds;
  const auto bindings = [&] { return std::count(asked.begin(), asked.end(), -1); };
  const auto before = bindings();
  screen->recordNavigateAction(1);  // Baker, in alpha
  EXPECT_EQ(bindings(), before);
  screen->recordNavigateAction(1);  // Brook, in beta
  ASSERT_TRUE(screen->currentRecord());
  ASSERT_EQ(screen->currentRecord()->listingDbId(), 201);
  EXPECT_EQ(registry_->getDB()->getDatabaseName(), "beta");
  const auto rebound = bindings() - before;
  EXPECT_GE(rebound, 2);
  EXPECT_EQ(rebound % 2, 0);  // both banners, every time
  EXPECT_EQ(asked.back(), 201);
}

TEST_F(DetailViewControllerTest, EveryRefreshWithARecordIsViewedInRecentsButTrackedOnlyWhenNew) {
  install();
  FavoritesDatabase().insertListingIntoFavorites(102, FavoritesDatabase::kFavoritesGroup);
  auto screen = showPosition(0);
  auto viewed = [] { return RecentDatabase().getRecentList(std::string(RecentDatabase::kViewed)); };
  EXPECT_EQ(viewed().listingIds, std::vector<int32_t>{101});
  EXPECT_EQ(viewed().actionDates.front(), clock().now());
  EXPECT_FALSE(screen->listingIsInFavorites());
  EXPECT_EQ(screen->favoritesButton()->image(Button::State::Normal).name, "star_grayscale.png");
  advance(10);
  screen->recordNavigateAction(1);
  EXPECT_TRUE(screen->listingIsInFavorites());
  EXPECT_EQ(screen->favoritesButton()->image(Button::State::Normal).name, "star.png");
  EXPECT_EQ(viewed().listingIds, (std::vector<int32_t>{102, 101}));

  // Logging in and pressing the menu button rebuilds the texts: a new
  // "Viewed" date, no new tracker row.
  advance(60);
  const size_t tracked = count(trackerXml(), "<action>view</action>");
  UserDefaults::standard().setString("ConfirmedSessionLoginToken", "TOKEN");
  screen->revealSideMenu();
  EXPECT_TRUE(screen->isLoggedIn());
  EXPECT_EQ(viewed().actionDates.front(), clock().now());
  EXPECT_EQ(count(trackerXml(), "<action>view</action>"), tracked);
}

TEST_F(DetailViewControllerTest, OneListingDisablesBothSegments) {
  install();
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList({103});
  auto screen = showDetail(adapter);
  ASSERT_TRUE(screen->currentRecord());
  EXPECT_EQ(screen->currentRecord()->lastName(), "Clark");
  EXPECT_FALSE(screen->segmentedControls()->isSegmentEnabled(0));
  EXPECT_FALSE(screen->segmentedControls()->isSegmentEnabled(1));
  EXPECT_EQ(screen->texts().firebaseTrackingListingName, "Residential");
  EXPECT_EQ(count(trackerXml(), "<action>view</action>"), 0u);
}

TEST_F(DetailViewControllerTest, UnregisteredListingHidesNumbersAndShowsTheNotice) {
  install();
  auto screen = showPosition(4);
  EXPECT_FALSE(screen->registeredListing());
  EXPECT_EQ(screen->texts().memo.rfind("Unregistered Listing!", 0), 0u);
  EXPECT_NE(screen->texts().memo.find("click here to register"), std::string::npos);
  ASSERT_EQ(screen->texts().memoLinks.size(), 1u);
  EXPECT_NE(screen->texts().memoLinks[0].url.find("/register/yp/advert?LID=105"), std::string::npos);
}

TEST_F(DetailViewControllerTest, UnregisteredNoticeTable) {
  struct Case {
    bool loggedIn, numbers, dialling;
    std::string message;
  };
  const std::string d = "\n\nDialing & other features are";
  const std::vector<Case> cases = {
      {true, false, true, "Unregistered Listing!" + d + " enabled for users logged in to Quillary."},
      {true, true, true, "Unregistered Listing!" + d + " enabled for users logged in to Quillary."},
      {true, true, false, "Unregistered Listing!\n\nPhone numbers are displayed for users logged in to Quillary."},
      {true, false, false, "Unregistered Listing!"},
      {false, true, true,
       "Unregistered Listing!" + d +
           " disabled.\nLogin to Quillary to enable these features and to display phone numbers!"},
      {false, true, false, "Unregistered Listing!\n\nLogin to Quillary to display phone numbers!"},
      {false, false, true, "Unregistered Listing!" + d + " disabled.\nLogin to Quillary to enable these features!"},
      {false, false, false, "Unregistered Listing!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetailDisplayTexts::unregisteredMessage(c.loggedIn, c.numbers, c.dialling), c.message)
        << c.loggedIn << c.numbers << c.dialling;
  }
}

TEST_F(DetailViewControllerTest, TextRules) {
  EXPECT_EQ(DetailDisplayTexts::memoText(" \n\tLine one\\r\nLine two\\r \n"), "Line one\nLine two");
  EXPECT_EQ(DetailDisplayTexts::websiteParts("www.plain.example"),
            (std::pair<std::string, std::string>{"www.plain.example", "www.plain.example"}));
  EXPECT_EQ(DetailDisplayTexts::websiteParts("<a href='a.html'>A</a> and <a href='b.html'>B</a>"),
            (std::pair<std::string, std::string>{"a.html", "A"}));
  EXPECT_EQ(DetailDisplayTexts::upperCased("Jörg Müller"), "JÖRG MÜLLER");
  RecordClass r;
  r.setSpouseTitle("Mrs.");
  r.setSpouseName("Bea");
  r.setMaidenName("Cole");
  EXPECT_EQ(DetailDisplayTexts::spouseText(r), "Mrs. Bea (Cole)");
  r.setSpouseName("");
  EXPECT_EQ(DetailDisplayTexts::spouseText(r), "Cole");
}

// The header names the person; a business listed under its company alone
// is named by the company instead of an empty header.
TEST_F(DetailViewControllerTest, TheHeaderNamesThePersonElseTheCompany) {
  const struct {
    const char* title;
    const char* first;
    const char* last;
    const char* company;
    const char* fullName;
  } cases[] = {
      {"Dr.", "Ann", "Adams", "Adams & Co", "Dr. Ann Adams"},
      {"", "", "Baker", "", "Baker"},
      {"", "", "", "Harbor Insurance", "Harbor Insurance"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    RecordClass r;
    r.setTitle(c.title);
    r.setFirstName(c.first);
    r.setLastName(c.last);
    r.setCompanyName(c.company);
    EXPECT_EQ(DetailDisplayTexts::make(r, {}).fullName, c.fullName) << c.company;
  }
}

TEST_F(DetailViewControllerTest, StaleGeocodeAndSnapshotAnswersAreDropped) {
  install();
  auto screen = showPosition(0);
  ASSERT_EQ(geocoder().pendingAddresses().size(), 1u);
  screen->recordNavigateAction(1);  // Baker, geocoding again
  ASSERT_EQ(geocoder().pendingAddresses().size(), 2u);
  ASSERT_TRUE(answerGeocoding(39.78, -89.65));  // the answer for Adams
  EXPECT_EQ(screen->latitude(), 0);
  EXPECT_EQ(test::DetailScreenTest::releaseSnapshot(), false);  // no snapshot was started for it
  ASSERT_TRUE(answerGeocoding(40.0, -88.0));
  EXPECT_EQ(screen->latitude(), 40.0);

  // A snapshot that arrives after paging on is dropped too.
  screen->recordNavigateAction(0);  // back to Adams; Baker's snapshot still held
  ASSERT_TRUE(releaseSnapshot());
  EXPECT_FALSE(screen->mapImage());
  ASSERT_TRUE(answerGeocoding(39.78, -89.65));
  ASSERT_TRUE(releaseSnapshot());
  ASSERT_TRUE(screen->mapImage());
  EXPECT_NE(screen->mapImage()->name.find("map 39.780000,-89.650000 500x500m"), std::string::npos);
  EXPECT_EQ(screen->mapImage()->size.width, std::round(screen->mapImageWidth()));
}

TEST_F(DetailViewControllerTest, PhoneCellsFollowTheirRowWhenReused) {
  auto whatsApp = listing(110, "Zed", "Zoe");
  whatsApp.phones = {phone(12175550110, "Cell", true)};
  auto plain = listing(111, "Zig", "Zak");
  plain.phones = {phone(12175550111, "Cell")};
  install({whatsApp, plain});
  auto screen = showPosition(5);  // Zed
  auto findWhatsApp = [&] {
    auto cell = screen->detailsTableView()->cellForRow({0, 0});
    if (!cell) return false;
    for (const auto& v : cell->contentView()->subviews()) {
      if (v->accessibilityLabel() == "WhatsApp") return true;
    }
    return false;
  };
  EXPECT_TRUE(findWhatsApp());
  EXPECT_EQ(screen->detailsTableView()->cellForRow({0, 0})->accessoryView()->tag(), R::kMainPhone);
  screen->recordNavigateAction(1);  // Zig
  ASSERT_TRUE(screen->currentRecord());
  EXPECT_EQ(screen->currentRecord()->lastName(), "Zig");
  EXPECT_FALSE(findWhatsApp());
}

TEST_F(DetailViewControllerTest, LinkedListingsAreGroupedAndTheViewComesBack) {
  // Listing 120 links to records 0-4 (types 1 "Related Listing", 2 "Similar Business").
  auto linker = listing(120, "Young", "Yan");
  linker.links = {{1, 2}, {2, 1}, {3, 2}, {4, 1}, {9999, 1}};
  install({linker});
  auto db = registry_->getDB();
  db->setFilter(1);  // Adams, Baker, Dunn and Young
  ASSERT_EQ(db->getNumRecords(), 4);
  auto screen = showPosition(3);
  ASSERT_TRUE(screen->currentRecord());
  ASSERT_EQ(screen->currentRecord()->lastName(), "Young");
  EXPECT_EQ(screen->similarBusinesses().names, (std::vector<std::string>{"Baker", "Dee Dunn"}));
  EXPECT_EQ(screen->similarBusinesses().typeDescs, (std::vector<std::string>{"Similar Business", ""}));
  EXPECT_EQ(screen->links().names, (std::vector<std::string>{"Cid Clark", "Eve Evans"}));
  EXPECT_EQ(screen->links().listingDbIds, (std::vector<int32_t>{103, 105}));
  EXPECT_EQ(screen->rows().similarBusinessesLinkRowStart, 0);
  EXPECT_EQ(screen->tableDataCodes().front(), R::kSimilarBusiness);
  // The list screen's view is back.
  EXPECT_EQ(db->getCurrentFilter(), 1);
  EXPECT_EQ(db->getNumRecords(), 4);
  EXPECT_EQ(db->getCurrentRecordNumber(), 3);
}

TEST_F(DetailViewControllerTest, FeedItemsLinkedToTheListingFollowTheWebsiteSectionBySection) {
  using test::LumoPagesItemBuilder;
  using test::LumoPagesSectionBuilder;
  const auto header = test::LumoPagesHeaderBuilder()
                          .magazine("Mag", "https://feed.example.test/mag.json")
                          .classifieds("Ads", "https://feed.example.test/ads.json");
  test::LoopbackServer pictures;
  test::ImageRoute().attach(pictures);
  storeFeed(header,
            {LumoPagesSectionBuilder("Mag")
                 .imageUrl(1, test::ImageRoute::urlTemplate(pictures))
                 .item(LumoPagesItemBuilder(1).title("Spring sale").images({"sale.jpg"}).link2("quillary", "101").at("L00000000"))
                 .item(LumoPagesItemBuilder(3).title("Other").link2("quillary", "555").at("L00000000")),
             LumoPagesSectionBuilder("Ads").item(
                 LumoPagesItemBuilder(2).title("Used bike").link2("quillary", 101).at("L00000000"))});
  install();
  auto screen = showPosition(0);
  settleParsing();  // the sections are parsed off the main thread
  ASSERT_EQ(screen->lumoPagesLinksInfo().size(), 2u);
  EXPECT_EQ(screen->lumoPagesLinksInfo()[0]->lumoPagesId, 1);
  EXPECT_EQ(screen->lumoPagesLinksInfo()[1]->lumoPagesId, 2);
  const auto& codes = screen->tableDataCodes();
  ASSERT_EQ(screen->rows().lumoPagesLinksRowStart, 11);
  EXPECT_EQ(codes[9], R::kWebsite);
  EXPECT_EQ(codes[11], R::kFeedItem);
  EXPECT_EQ(codes[12], R::kFeedItem);
  EXPECT_EQ(codes[13], R::kSpacer);
  auto& table = *screen->detailsTableView();
  table.scrollToRow({0, 11}, TableView::ScrollPosition::Top, false);
  EXPECT_EQ(table.cellForRow({0, 11})->textLabel().text(), "View our ad in Mag");
  EXPECT_EQ(table.cellForRow({0, 12})->textLabel().text(), "View our Ads Used bike listing");
  EXPECT_FLOAT_EQ(*screen->heightForRow(table, {0, 11}), 35);
  // A 35-point row asks for a 23 x 31 point picture at the screen's scale.
  const auto url = screen->feedItemImageURL(*screen->lumoPagesLinksInfo()[0], 35);
  ASSERT_TRUE(url);
  EXPECT_NE(url->find("46x62"), std::string::npos) << *url;
  EXPECT_FALSE(screen->feedItemImageURL(*screen->lumoPagesLinksInfo()[1], 35));  // no picture, no icon
  // The row's picture comes through the image cache.
  ASSERT_TRUE(waitFor([&] { return !table.cellForRow({0, 11})->imageView().image().isEmpty(); }));
  const Image& shown = table.cellForRow({0, 11})->imageView().image();
  EXPECT_EQ(shown.name, "sale.jpg.jpg");
  EXPECT_EQ(shown.size.width, 46);
  EXPECT_EQ(shown.size.height, 62);
  EXPECT_TRUE(table.cellForRow({0, 12})->imageView().image().isEmpty());
  EXPECT_EQ(pictures.requests().size(), 1u);
}

class DetailFetchTest : public DetailViewControllerTest {
 protected:
  void SetUp() override {
    DetailViewControllerTest::SetUp();
    server_ = std::make_unique<test::ListingRecordServer>();
  }
  void TearDown() override {
    server_.reset();
    DetailViewControllerTest::TearDown();
  }
  // How many times "Listing Not Available" has been presented.
  static int told() {
    const auto texts = test::PresentedAlerts::texts();
    return static_cast<int>(std::count(texts.begin(), texts.end(),
                                       std::string(DetailViewController::kCouldNotLoadTitle) + "|" +
                                           DetailViewController::kCouldNotLoadMessage));
  }
  // The server has been asked `requests` times and the screens have read
  // each failure: what was told can be checked at once.
  bool answered(size_t requests) {
    return waitFor([&] {
      return server_->requests().size() == requests && linesWith(kFetchFailureLine) == requests;
    });
  }
  std::unique_ptr<test::ListingRecordServer> server_;
};

TEST_F(DetailFetchTest, AListingNoLocationHoldsIsFetchedAndShown) {
  install();
  server_->answerListing(test::ListingRecordServer::sampleListing(999));
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList({103, 999});
  adapter->setCurrentIndex(1);
  auto screen = showDetail(adapter);  // the fetch may answer while the screen appears
  ASSERT_TRUE(waitFor([&] { return screen->currentRecord() != nullptr; }));
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
  EXPECT_EQ(screen->nameLabel()->text(), "DR. FIONA FETCHED");
  ASSERT_TRUE(screen->dbInfo());
  EXPECT_EQ(screen->dbInfo()->dbName, "farville");
  EXPECT_EQ(screen->rows().categoryRowStart >= 0, true);
  EXPECT_EQ(screen->categoryName(1), "Caterers");
  EXPECT_NE(trackerXml().find("<listing_code>farville|321|-1|999</listing_code>"), std::string::npos) << trackerXml();
  const auto request = nlohmann::json::parse(*server_->requestText(0));
  EXPECT_EQ(request.value("listingID", ""), "999");

  screen->recordNavigateAction(0);  // back to an installed listing: the location's facts again
  ASSERT_TRUE(screen->currentRecord());
  EXPECT_EQ(screen->currentRecord()->lastName(), "Clark");
  EXPECT_FALSE(screen->dbInfo());
}

TEST_F(DetailFetchTest, AListingCodeIsShownWhateverIdItCarries) {
  install();
  server_->answerListing(test::ListingRecordServer::sampleListing(5555));
  auto screen = showDetail(ListingCodeDetailViewData::make("web-code-1"));
  ASSERT_TRUE(waitFor([&] { return screen->currentRecord() != nullptr; }));
  EXPECT_EQ(screen->currentRecord()->listingDbId(), 5555);
  EXPECT_EQ(nlohmann::json::parse(*server_->requestText(0)).value("listingGoogleCode", ""), "web-code-1");
}

TEST_F(DetailFetchTest, FailedFetchesLeaveTheScreenEmptyAndStopTheSpinner) {
  install();
  struct Case {
    test::LoopbackServer::Reply reply;
    const char* logged;  // the line that says the reply has been read
  };
  const Case cases[] = {
      {test::LoopbackServer::Reply::with(500, "down"), kFetchFailureLine},
      {test::LoopbackServer::Reply::with(200, "%%%"), "the reply does not decipher"},
      {test::LoopbackServer::Reply::with(200, ""), "Unable to read listing info from server response!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    server_->answer(c.reply);
    auto adapter = ListingDbIdsDetailViewData::make();
    adapter->setList({888});
    const size_t before = server_->requests().size();
    const size_t seen = linesWith(c.logged);
    auto screen = showDetail(adapter);
    ASSERT_TRUE(waitFor([&] { return server_->requests().size() == before + 1 && linesWith(c.logged) == seen + 1; }));
    drain();  // the reader hands its result on through the main loop
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_FALSE(screen->currentRecord());
    EXPECT_TRUE(screen->tableDataCodes().empty());
    EXPECT_EQ(screen->nameLabel()->text(), "");
  }
  // While the server has not answered, the spinner turns and no rows show.
  server_->answer(test::LoopbackServer::Reply::with(200, "").delayed(-1));
  auto waiting = ListingDbIdsDetailViewData::make();
  waiting->setList({889});
  const size_t beforePending = server_->requests().size();
  auto pending = showDetail(waiting);
  EXPECT_TRUE(pending->activityIndicator()->isAnimating());
  EXPECT_TRUE(pending->tableDataCodes().empty());
  // The pending request reaches the server on its own thread; count from there.
  ASSERT_TRUE(waitFor([&] { return server_->requests().size() == beforePending + 1; }));
  // No id and no code: nothing is fetched, no spinner starts, and the person is told.
  const size_t asked = server_->requests().size();
  auto screen = showDetail(ListingCodeDetailViewData::make(""));
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
  ASSERT_TRUE(test::PresentedAlerts::shown());
  EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()),
            std::string(DetailViewController::kCouldNotLoadTitle) + "|" + DetailViewController::kCouldNotLoadMessage);
  drain();
  EXPECT_EQ(server_->requests().size(), asked);
}

// A listing without its record is asked for again each time the screen
// appears (a composer over it gone, a screen pushed over it left), and on
// each paging back to it; that it cannot be fetched is told once for its
// position, every later failure there only logged. An alert or sheet over
// the screen is no appearance and asks nothing.
TEST_F(DetailFetchTest, AListingWithoutItsRecordIsAskedForOnEachAppearanceAndToldOnce) {
  install();
  server_->answer(test::LoopbackServer::Reply::with(500, "down"));
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList({888, 103});  // another listing to page to: the alert's OK stays
  auto screen = showDetail(adapter);
  ASSERT_TRUE(answered(1));
  ASSERT_EQ(told(), 1);
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  drain();
  EXPECT_EQ(frontStack()->topViewController(), screen);

  auto composer = std::make_shared<ViewController>("Composer");
  screen->present(composer, false);
  drain();
  composer->dismiss(false);
  drain();
  ASSERT_TRUE(answered(2));
  frontStack()->push(std::make_shared<ViewController>("Over"), false);
  drain();
  frontStack()->pop(false);
  drain();
  ASSERT_TRUE(answered(3));
  auto sheet = AlertController::actionSheet("Share Methods", {}, "Cancel", {}, {"Email"});
  screen->present(sheet, false);
  drain();
  ASSERT_TRUE(sheet->press("Cancel"));
  drain();
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());  // no fetch started
  screen->recordNavigateAction(1);
  ASSERT_TRUE(screen->currentRecord());
  screen->recordNavigateAction(0);
  ASSERT_TRUE(answered(4));
  EXPECT_EQ(server_->requests().size(), 4u);
  EXPECT_EQ(told(), 1);
  EXPECT_FALSE(screen->currentRecord());
  EXPECT_EQ(frontStack()->topViewController(), screen);
}

// A failure that comes while the screen is out of sight is told once it
// shows again; the fetch that showing starts and fails is only logged.
TEST_F(DetailFetchTest, AFailureOutOfSightIsToldOnceWhenTheScreenShows) {
  install();
  server_->answer(test::LoopbackServer::Reply::with(200, "").delayed(-1));
  auto waiting = ListingDbIdsDetailViewData::make();
  waiting->setList({889, 103});
  auto covered = showDetail(waiting);
  ASSERT_TRUE(waitFor([&] { return server_->requests().size() == 1; }));
  frontStack()->push(std::make_shared<ViewController>("Over"), false);
  drain();
  ListingDownloadResult failed;
  failed.askedListingId = 889;
  covered->listingDownloadDone(failed);
  drain();
  EXPECT_EQ(told(), 0);
  frontStack()->pop(false);
  drain();
  EXPECT_EQ(told(), 1);
  EXPECT_TRUE(waitFor([&] { return server_->requests().size() == 2; }));  // asked again as it showed
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  covered->listingDownloadDone(failed);
  drain();
  EXPECT_EQ(told(), 1);
}

// Paging from a listing that cannot be fetched onto another that cannot:
// each is told, once for its position.
TEST_F(DetailFetchTest, PagingOntoAnotherListingThatCannotBeFetchedTellsItToo) {
  install();
  server_->answer(test::LoopbackServer::Reply::with(500, "down"));
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList({888, 889});
  auto screen = showDetail(adapter);
  ASSERT_TRUE(answered(1));
  ASSERT_EQ(told(), 1);
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  drain();

  screen->recordNavigateAction(1);
  ASSERT_TRUE(answered(2));
  EXPECT_EQ(told(), 2);
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  drain();
  EXPECT_EQ(frontStack()->topViewController(), screen) << "another listing to page to: the screen stays";

  screen->recordNavigateAction(0);
  ASSERT_TRUE(answered(3));
  EXPECT_EQ(told(), 2) << "the first position was told already";
  EXPECT_FALSE(test::PresentedAlerts::shown());
}

// A listing's fetch fails while a linked listing's screen is above it: the
// failure is told when its screen shows again, not over the one above; the
// fetch that showing starts fails again and is only logged.
TEST_F(DetailFetchTest, AFailureUnderAnotherDetailScreenIsToldWhenItShows) {
  install();
  server_->answer(test::LoopbackServer::Reply::with(500, "down"));
  auto stack = show(std::make_shared<ViewController>("RootScreen"));
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList({888});
  auto covered = std::make_shared<DetailViewController>(adapter);
  stack->push(covered, false);
  // Pushed before the main loop runs again, so the reply is read under it.
  auto aboveAdapter = ListingDbIdsDetailViewData::make();
  aboveAdapter->setList({103});
  auto above = std::make_shared<DetailViewController>(aboveAdapter);
  stack->push(above, false);
  ASSERT_TRUE(above->currentRecord());
  ASSERT_TRUE(answered(1));
  EXPECT_EQ(told(), 0);
  EXPECT_EQ(stack->topViewController(), above);

  stack->pop(false);
  drain();
  EXPECT_EQ(told(), 1);
  EXPECT_TRUE(test::PresentedAlerts::shown());
  ASSERT_TRUE(answered(2));  // asked again as it showed
  EXPECT_EQ(told(), 1);
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  drain();
  EXPECT_EQ(stack->viewControllers().size(), 1u) << "its one listing could not be shown: it leaves";
}

// A failure told while its screen was on top, with the alert waiting behind
// a sheet; screens pushed over it meanwhile. Each alert's OK takes its own
// screen off the stack, though another stands above it.
TEST_F(DetailFetchTest, AnAlertAnsweredUnderAnotherScreenTakesItsOwnScreenAway) {
  install();
  server_->answer(test::LoopbackServer::Reply::with(500, "down"));
  auto reading = showListing(103);
  auto sheet = AlertController::actionSheet("Share Methods", {}, "Cancel", {}, {"Email"});
  reading->present(sheet, false);
  drain();
  std::vector<std::shared_ptr<DetailViewController>> links;
  for (size_t link = 0; link < 3; ++link) {
    links.push_back(std::make_shared<DetailViewController>(
        ListingCodeDetailViewData::make("code-" + std::to_string(link))));
    frontStack()->push(links.back(), false);
    ASSERT_TRUE(answered(link + 1));  // read while it is on top: its alert waits behind the sheet
  }
  EXPECT_EQ(told(), 0);
  ASSERT_TRUE(sheet->press("Cancel"));
  for (size_t link = 0; link < links.size(); ++link) {
    drain();
    ASSERT_EQ(told(), static_cast<int>(link + 1));
    ASSERT_TRUE(test::PresentedAlerts::press("OK"));
    drain();
    const auto& stack = frontStack()->viewControllers();
    EXPECT_EQ(std::count(stack.begin(), stack.end(), links[link]), 0) << "link " << link;
    EXPECT_EQ(stack.size(), 2 + links.size() - link - 1) << "link " << link;
  }
  EXPECT_EQ(frontStack()->topViewController(), reading);
  EXPECT_FALSE(test::PresentedAlerts::shown());
}

// Alerts wait their turn, so screens may be pushed over the one whose
// listing could not be fetched before its alert is answered: the OK takes
// that screen off the stack wherever it stands. Here the links arrive while
// a sheet is in front of the listing the person reads, each opening a
// listing that cannot be fetched; once the sheet goes, each alert comes, in
// turn, and no empty screen is left.
TEST_F(DetailFetchTest, TheAlertsOKTakesItsScreenOffTheStackWhereverItStands) {
  install();
  server_->answer(test::LoopbackServer::Reply::with(500, "down"));
  for (const int links : {1, 5}) {
    SCOPED_TRACE(testing::Message() << links << " links");
    const int toldBefore = told();
    const size_t asked = server_->requests().size();
    auto reading = showListing(103);
    auto sheet = AlertController::actionSheet("Share Methods", {}, "Cancel", {}, {"Email"});
    reading->present(sheet, false);
    drain();
    for (int link = 0; link < links; ++link) {
      frontStack()->push(std::make_shared<DetailViewController>(
                             ListingCodeDetailViewData::make("code-" + std::to_string(link))),
                         false);
      drain();
    }
    ASSERT_EQ(frontStack()->viewControllers().size(), 2u + static_cast<size_t>(links));
    ASSERT_TRUE(waitFor([&] { return server_->requests().size() == asked + static_cast<size_t>(links); }));
    ASSERT_TRUE(answered(asked + static_cast<size_t>(links)));
    EXPECT_EQ(told(), toldBefore);
    ASSERT_TRUE(sheet->press("Cancel"));
    for (int link = 0; link < links; ++link) {
      drain();
      ASSERT_EQ(told(), toldBefore + link + 1);
      ASSERT_TRUE(test::PresentedAlerts::press("OK"));
    }
    drain();
    EXPECT_EQ(told(), toldBefore + links);
    EXPECT_FALSE(test::PresentedAlerts::shown());
    EXPECT_EQ(frontStack()->viewControllers().size(), 2u);
    EXPECT_EQ(frontStack()->topViewController(), reading);
  }
}

// A reply that carries another listing than the one asked for is not shown:
// it is logged and told like a failed fetch.
TEST_F(DetailFetchTest, AReplyForAnotherListingIsLoggedAndTold) {
  install();
  server_->answerListing(test::ListingRecordServer::sampleListing(998));
  auto adapter = ListingDbIdsDetailViewData::make();
  adapter->setList({999});
  auto screen = showDetail(adapter);
  ASSERT_TRUE(waitFor([&] { return logged("The server answered listing 999 with listing 998"); }));
  EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()),
            std::string(DetailViewController::kCouldNotLoadTitle) + "|" + DetailViewController::kCouldNotLoadMessage);
  EXPECT_FALSE(screen->currentRecord());
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
}

}  // namespace
}  // namespace kestrova
