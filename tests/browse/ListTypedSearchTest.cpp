#include "browse/PhoneSearchKey.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "testkit/ListScreenTest.h"
#include "testkit/LoopbackServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace kestrova {
namespace {

using test::ListFixtureLocation;
using Ids = std::vector<int32_t>;
using Texts = std::vector<std::string>;

class ListTypedSearchTest : public test::ListScreenTest {
 protected:
  int64_t positionOf(int32_t id) const {
    return screen->db()->getVirtualIndex(screen->db()->getIndexForListingDbId(id));
  }
  // The ids in the location's view order.
  Ids inViewOrder(Ids ids) const {
    std::sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) { return positionOf(a) < positionOf(b); });
    return ids;
  }
  void setOption(const char* key, bool value) { UserDefaults::standard().setBool(key, value); }
};

const Ids kJoSmRanked{ListFixtureLocation::kJonesSmitty, ListFixtureLocation::kSmithJohn, ListFixtureLocation::kBrownJoe,
                      ListFixtureLocation::kAdamsSmokey, ListFixtureLocation::kVanJoslin, ListFixtureLocation::kDeJong};

TEST_F(ListTypedSearchTest, ExactPrefixMatchesComeFirst) {
  open();
  type("jo sm");
  EXPECT_EQ(screen->treoStyleLookupString(), "jo sm");
  EXPECT_EQ(shownIds(), kJoSmRanked);
  EXPECT_EQ(screen->listTableView()->numberOfRows(0), 6);
  EXPECT_EQ(rowTexts(*screen->listTableView()).front(), "Jones | (212) 555-0101 | Smitty | 10 Oak Ave");
  EXPECT_TRUE(screen->yellowPageCatMatchTable()->isHidden());  // no word of three characters
}

TEST_F(ListTypedSearchTest, WithoutSortingExactFirstTheResultsKeepTheViewOrder) {
  struct Case {
    const char* key;
    bool value;
  };
  for (const auto& c : {Case{"SmartReplaceSortExactFirst", false}, Case{"SmartReplace", false}}) {
    SCOPED_TRACE(c.key);
    setOption(c.key, c.value);
    open();
    type("jo sm");
    EXPECT_EQ(shownIds(), inViewOrder(kJoSmRanked));
    UserDefaults::standard().remove(c.key);
  }
  open();
  type("j");  // one character: never re-ranked
  const Ids shown = shownIds();
  EXPECT_EQ(shown, inViewOrder(shown));
  EXPECT_GT(shown.size(), 6u);
}

// A pasted page is one text change: the list shows what its words find,
// ranked as for the same words typed, and the bar holds the whole text.
TEST_F(ListTypedSearchTest, APastedPageOfWordsShowsWhatItsWordsFind) {
  open();
  std::string page;
  while (page.size() < 10'000) page += "jo sm ";
  type(page);
  EXPECT_EQ(screen->listSearchBar()->text(), page);
  EXPECT_EQ(shownIds(), kJoSmRanked);
  screen->listSearchBar()->clearText();
  type("zzqx " + page);  // the first word leaves no result
  EXPECT_EQ(screen->treoShowingCount(), 0);
}

TEST_F(ListTypedSearchTest, ATextWithoutResultsKeepsOneEmptyRow) {
  open();
  type("zzzz");
  EXPECT_EQ(screen->treoShowingCount(), 0);
  EXPECT_EQ(screen->listTableView()->numberOfRows(0), 1);
  EXPECT_EQ(rowTexts(*screen->listTableView()), (Texts{" |  |  | "}));
  screen->listSearchBar()->clearText();
  settle();
  EXPECT_EQ(screen->listTableView()->numberOfRows(0), static_cast<int>(screen->db()->getNumRecords()));
}

TEST_F(ListTypedSearchTest, CategoryMatchesAreListedAboveTheResults) {
  open();
  type("pl");
  EXPECT_TRUE(screen->yellowPageCatMatchTable()->isHidden());
  type("u");
  EXPECT_FALSE(screen->yellowPageCatMatchTable()->isHidden());
  EXPECT_EQ(rowTexts(*screen->yellowPageCatMatchTable()),
            (Texts{"Search Plumbers", "Search Asian Food | Plum Garden Cuisine"}));
  EXPECT_EQ(screen->yellowPageCatMatchTable()->frame().height(), 2 * 33);
  EXPECT_EQ(screen->listTableView()->frame().minY(), 44 + 2 * 33);

  // A single category is unfolded, and its listings join the results.
  type("mb");
  EXPECT_EQ(rowTexts(*screen->yellowPageCatMatchTable()), (Texts{"Search Plumbers", "Acme Plumbing", "Smith Pipes"}));
  EXPECT_EQ(shownIds(), inViewOrder({ListFixtureLocation::kAcmePlumbing, ListFixtureLocation::kSmithPipes}));

  // A tap folds it and lets the banner show its next advert.
  const size_t requests = adClient()->nextListingIds.size();
  screen->yellowPageCatMatchTable()->tapRow({0, 0});
  drain();
  EXPECT_EQ(rowTexts(*screen->yellowPageCatMatchTable()), (Texts{"Search Plumbers"}));
  EXPECT_EQ(adClient()->nextListingIds.size(), requests + 1);
  EXPECT_EQ(adClient()->nextListingIds.back(), -1);
  screen->yellowPageCatMatchTable()->tapRow({0, 0});
  drain();
  EXPECT_EQ(rowTexts(*screen->yellowPageCatMatchTable()).size(), 3u);
}

TEST_F(ListTypedSearchTest, TheBannerTurnsToAnAdvertiserOfAMatchingCategory) {
  adClient()->advertisedListingIds = {ListFixtureLocation::kSmithPipes};
  open();
  type("plumber");
  EXPECT_EQ(adClient()->nextListingIds.back(), ListFixtureLocation::kSmithPipes);
  const size_t requests = adClient()->nextListingIds.size();
  type(" ");  // two keystrokes, still matching, still the advertiser
  type("x");
  EXPECT_EQ(adClient()->nextListingIds.back(), ListFixtureLocation::kSmithPipes);
  screen->listSearchBar()->clearText();
  settle();
  EXPECT_EQ(adClient()->nextListingIds.size(), requests + 2);  // a keystroke without an advertiser leaves it
}

TEST_F(ListTypedSearchTest, CategoryMatchesCanBeSwitchedOff) {
  setOption("SuppressYellowPageMatchesOnWhitePages", true);
  open();
  type("plumb");
  EXPECT_TRUE(screen->yellowPageCatMatchTable()->isHidden());
  EXPECT_EQ(shownIds(), Ids{ListFixtureLocation::kAcmePlumbing});
}

TEST_F(ListTypedSearchTest, ThePhoneOrderJumpsToTheTypedNumber) {
  open();
  tapTab("Phone");
  EXPECT_EQ(screen->listSearchBar()->placeholder(), "Type \"Phone Number\"");
  EXPECT_EQ(screen->listSearchBar()->keyboardType(), TextField::KeyboardType::Numbers);
  type("0 12");
  // The bar shows the formatter's text for the digits typed; the key is 112.
  EXPECT_EQ(screen->listSearchBar()->text(), *PhoneSearchKey::formattedText("012", "US"));
  EXPECT_EQ(screen->lastSearchString(), PhoneSearchKey::formattedText("012", "US"));
  EXPECT_EQ(screen->listTableView()->contentOffset().y, 45);  // Jordan's 1 120... at the top
  EXPECT_EQ(rowTexts(*screen->listTableView()).front().rfind("+1 1200000001 | Jordan", 0), 0u);
  EXPECT_EQ(screen->treoStyleLookupString(), "");  // the list keeps the whole view

  type("a");  // no new digit: nothing happens
  EXPECT_EQ(screen->listSearchBar()->text(), *PhoneSearchKey::formattedText("012", "US") + "a");
  EXPECT_EQ(screen->listTableView()->contentOffset().y, 45);

  screen->listSearchBar()->setText("");
  type("x");  // only letters: the bar is emptied
  EXPECT_EQ(screen->listSearchBar()->text(), "");
  EXPECT_EQ(screen->lastSearchString(), std::nullopt);

  type("1a2");  // letters among new digits: the bar keeps the digits only
  EXPECT_EQ(screen->listSearchBar()->text(), *PhoneSearchKey::formattedText("12", "US"));
}

// A letter names no digit, so under the phone order it leaves the bar
// empty; the next letter does too, though the text before it was as empty.
TEST_F(ListTypedSearchTest, UnderThePhoneOrderEachLetterTypedLeavesTheBarEmpty) {
  open();
  tapTab("Phone");
  const float offset = screen->listTableView()->contentOffset().y;
  for (const char* letter : {"x", "y", "z"}) {
    type(letter);
    EXPECT_EQ(screen->listSearchBar()->text(), "") << letter;
    EXPECT_EQ(screen->lastSearchString(), std::nullopt) << letter;
  }
  EXPECT_EQ(screen->listTableView()->contentOffset().y, offset);
  type("12");  // digits after them are read as ever
  EXPECT_EQ(screen->listSearchBar()->text(), *PhoneSearchKey::formattedText("12", "US"));
}

TEST_F(ListTypedSearchTest, TheOldStyleLookupResolvesMatchesAsRowsAreDrawn) {
  setOption("OldStyleSearch", true);
  open();
  EXPECT_EQ(screen->listSearchBar()->placeholder(), "Type \"{F}LastName\"");
  screen->listSearchBar()->insertText("sm");
  // Every record of the view is a row until a row past the last match is drawn.
  EXPECT_EQ(screen->treoShowingCount(), screen->db()->getNumRecords());
  settle();
  EXPECT_TRUE(screen->treoSearchFinished());
  EXPECT_EQ(screen->treoShowingCount(), 2);
  EXPECT_EQ(screen->listTableView()->numberOfRows(0), 2);
  EXPECT_EQ(shownIds(), inViewOrder({ListFixtureLocation::kSmithJohn, ListFixtureLocation::kSmithersUnregistered}));
  EXPECT_FALSE(screen->allFieldSearchOperation());  // no word search ran
}

TEST_F(ListTypedSearchTest, TheStreetOrderWithoutAnAddressIndexJumps) {
  install(ListFixtureLocation::builder().without(0x1A), "fixture");  // no all-address word index
  open();
  tapTab("Street");
  EXPECT_FALSE(screen->options().allAddressSearchOption);
  EXPECT_EQ(screen->listSearchBar()->placeholder(), "Type \"Street Name\"");
  type("sm");
  EXPECT_EQ(screen->treoStyleLookupString(), "");
  EXPECT_GT(screen->listTableView()->contentOffset().y, 0);
  EXPECT_TRUE(screen->yellowPageCatMatchTable()->isHidden());
}

TEST_F(ListTypedSearchTest, AResultOfAnEarlierSortOrderIsNeverShown) {
  setOption("ClearSearchOnSortChange", true);
  open();
  screen->listSearchBar()->insertText("smith");
  waitForSearch();  // finished; its hand-over waits on the main queue
  tapTab("Street");
  drain();
  EXPECT_EQ(screen->db()->getSortOrder(), 3);
  EXPECT_EQ(screen->treoShowingCount(), screen->db()->getNumRecords());
  EXPECT_TRUE(screen->treoLookupArray().empty());  // the finished search's rows were never taken over
}

TEST_F(ListTypedSearchTest, AResultOfAnotherLocationIsNeverShown) {
  install(ListFixtureLocation::builder().displayName("Second Town"), "second");
  open();
  screen->listSearchBar()->insertText("smith");
  waitForSearch();
  screen->locationButtonAction();
  auto sheet = shownAlert();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->press("Second Town"));
  drain();
  EXPECT_EQ(screen->db()->getDatabaseName(), "second");
  EXPECT_EQ(screen->treoShowingCount(), 0);
  EXPECT_EQ(screen->treoStyleLookupString(), "");
  EXPECT_EQ(screen->listTableView()->numberOfRows(0), static_cast<int>(screen->db()->getNumRecords()));
}

TEST_F(ListTypedSearchTest, UnregisteredListingsFoundAreReportedWhenTheScreenIsLeft) {
  test::LoopbackServer server;
  server.serveRole(ServerRole::ApiHost);
  server.answer("/api/analytics/unregisteredviews", test::LoopbackServer::Reply::with(500));
  open();
  type("smit");  // four characters: no note
  EXPECT_TRUE(screen->unregisteredSearchTracking()->notes().empty());
  type("hers");
  EXPECT_EQ(screen->unregisteredSearchTracking()->notes(),
            (std::map<int32_t, std::string>{{ListFixtureLocation::kSmithersUnregistered, "smithers"}}));

  stack->pop(false);
  ASSERT_TRUE(server.waitForRequests(1));
  ASSERT_TRUE(waitFor([&] { return !screen->unregisteredSearchTracking()->isSending(); }));
  EXPECT_TRUE(logged("Failed to send unregistered search tracking to server!"));
  EXPECT_EQ(screen->unregisteredSearchTracking()->notes().size(), 1u);  // kept for the next departure

  server.answer("/api/analytics/unregisteredviews", test::LoopbackServer::Reply::with(200, "{}"));
  stack->push(screen, false);
  drain();
  stack->pop(false);
  ASSERT_TRUE(server.waitForRequests(2));
  ASSERT_TRUE(waitFor([&] { return screen->unregisteredSearchTracking()->notes().empty(); }));
  const auto request = server.requests().back();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/api/analytics/unregisteredviews");
  const auto body = nlohmann::json::parse(request.body);
  EXPECT_EQ(body["data"], nlohmann::json::parse(R"([{"listing": 5011, "search": "smithers"}])"));
  EXPECT_EQ(body["os"], "iphone");
  EXPECT_EQ(body["deviceUuid"], Device::current().advertisingIdentifier);
  EXPECT_EQ(body["appVersion"], Device::current().shortVersion);
  EXPECT_TRUE(body.contains("osVersion") && body.contains("appName"));

  stack->push(screen, false);
  drain();
  stack->pop(false);  // no notes: nothing is sent
  drain();
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(ListTypedSearchTest, TheSearchAndCancelButtonsCloseTheKeyboard) {
  open();
  screen->listSearchBar()->becomeFirstResponder();
  const size_t requests = adClient()->nextListingIds.size();
  screen->listSearchBar()->returnKeyPressed();
  EXPECT_FALSE(screen->listSearchBar()->isFirstResponder());
  screen->listSearchBar()->becomeFirstResponder();
  screen->listSearchBar()->insertText("smi");
  settle();
  screen->listSearchBar()->tapCancel();
  EXPECT_FALSE(screen->listSearchBar()->isFirstResponder());
  EXPECT_EQ(screen->listSearchBar()->text(), "smi");  // cancel keeps the text
  EXPECT_EQ(adClient()->nextListingIds.size(), requests + 2);  // keystrokes without matches left it
}

}  // namespace
}  // namespace kestrova
