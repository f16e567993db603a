/*
 * Tests the listing download against a local record server. Each test sets the server's answer,
 * then calls fetch. fetch starts a DownloadListing request with a Recorder delegate, drops its own
 * handle and waits until one result is delivered. server_ is created in SetUp and destroyed in
 * TearDown, so its request list starts empty in every test. The checks cover what is sent (one
 * form field, a seed per request, the JSON text), how a reply becomes a record and location facts,
 * which replies fail and with what message, and that the log holds no word, key or reply text.
 */
#include "detail/DownloadListing.h"

#include "detail/ListingCipher.h"
#include "detail/ListingReplyReader.h"
#include "engine/RecordClass.h"
#include "testkit/DetailScreenTest.h"
#include "testkit/ListingFetchFixture.h"
#include "testkit/ListingRecordRoute.h"
#include "testkit/ListingRecordServer.h"
#include "testkit/NestedJson.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Delegate that keeps every result it is given, in arrival order, so a test can check both the
// result and that only one arrived.
class Recorder : public DownloadListingDelegate {
 public:
  void downloadDone(const ListingDownloadResult& result) override { results.push_back(result); }
  std::vector<ListingDownloadResult> results;
};

class DownloadListingTest : public test::DetailScreenTest {
 protected:
  // Starts one download by id or by code, waits for the delegate and expects exactly one result.
  // If none came, it returns a default result, so the caller's checks fail instead of reading from
  // an empty vector.
  ListingDownloadResult fetch(int32_t id, std::optional<std::string> code = std::nullopt) {
    auto recorder = std::make_shared<Recorder>();
    auto request = DownloadListing::make();
    request->setDelegate(recorder);
    EXPECT_TRUE(request->downloadListing(id, code));
    // Dropping the only outside handle here also tests that the result still arrives with no owner
    // outside the request.
    request.reset();  // the request keeps itself alive
    EXPECT_TRUE(waitFor([&] { return !recorder->results.empty(); }));
    EXPECT_EQ(recorder->results.size(), 1u);
    return recorder->results.empty() ? ListingDownloadResult() : recorder->results.front();
  }

  void SetUp() override {
    DetailScreenTest::SetUp();
    // A new server per test starts with no recorded requests, which the request counts below rely
    // on.
    server_ = std::make_unique<test::ListingRecordServer>();
  }
  void TearDown() override {
    server_.reset();
    DetailScreenTest::TearDown();
  }

  std::unique_ptr<test::ListingRecordServer> server_;
};

// Both fetches get the same answer. The method, the path and the single form field are checked on
// the first request only; then the JSON texts of both requests are compared.
TEST_F(DownloadListingTest, RequestCarriesTheReversedSeedAndTheEncipheredRequest) {
  server_->answerListing(test::ListingRecordServer::sampleListing(42));
  fetch(0);
  fetch(-1, "ABC123");
  ASSERT_EQ(server_->requests().size(), 2u);
  const auto request = server_->requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, test::ListingRecordServer::kPath);
  // The whole payload travels in one form field.
  EXPECT_EQ(request.form.size(), 1u);
  // With an id of 0 the id is sent as the text "0", so zero counts as a real id rather than as "no
  // id".
  const auto first = nlohmann::json::parse(*server_->requestText(0));
  EXPECT_EQ(first, (nlohmann::json{{"appName", "Kestrova"}, {"app_version", "2.30"}, {"os", "iphone"},
                                   {"osversion", "17.0"}, {"uuid", test::ListingFetchFixture::kDeviceUuid},
                                   {"listingID", "0"}}));
  // With id -1 and a code, the code is sent under its own key and the id key is left out.
  const auto second = nlohmann::json::parse(*server_->requestText(1));
  EXPECT_EQ(second.value("listingGoogleCode", ""), "ABC123");
  EXPECT_FALSE(second.contains("listingID"));
  // Each request gets its own seed, so two requests in a row never share one.
  EXPECT_NE(server_->requestSeed(0), server_->requestSeed(1));
}

// A code that is not valid UTF-8 (typed, or from a location) is sent with
// replacement characters; the fetch is not given up.
TEST_F(DownloadListingTest, ACodeThatIsNotUtf8IsSentWithReplacementCharacters) {
  server_->answerListing(test::ListingRecordServer::sampleListing(42));
  // C3 A9 is a valid two-byte character and is kept. Each of the two stray bytes FF and FE becomes
  // the three-byte replacement character EF BF BD, as the expected text shows.
  const auto result = fetch(-1, "Caf\xC3\xA9\xFF\xFE");
  EXPECT_TRUE(result.success);
  ASSERT_EQ(server_->requests().size(), 1u);
  const auto sent = nlohmann::json::parse(*server_->requestText(0));
  EXPECT_EQ(sent.value("listingGoogleCode", ""), "Caf\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
}

// A negative id with no code, or with an empty code, is refused at once: downloadListing returns
// false, no result reaches the delegate and the server sees no request. The value -5 shows that
// any negative id counts, not just -1.
TEST_F(DownloadListingTest, NoIdAndNoCodeSendsNothing) {
  auto recorder = std::make_shared<Recorder>();
  auto request = DownloadListing::make();
  request->setDelegate(recorder);
  EXPECT_FALSE(request->downloadListing(-1, std::nullopt));
  EXPECT_FALSE(request->downloadListing(-5, ""));
  drain();
  EXPECT_TRUE(recorder->results.empty());
  EXPECT_TRUE(server_->requests().empty());
}

// Maps the sample reply for id 4242 into the record fields and into the location facts in
// downloadedDbInfo.
TEST_F(DownloadListingTest, ReplyBecomesARecordAndItsLocationFacts) {
  server_->answerListing(test::ListingRecordServer::sampleListing(4242));
  const auto result = fetch(4242);
  ASSERT_TRUE(result.success);
  const RecordClass& r = *result.downloadedRecord;
  EXPECT_EQ(r.listingDbId(), 4242);
  EXPECT_EQ(r.category(), 1);
  EXPECT_EQ(r.displayStyle(), 1);
  EXPECT_EQ(r.databaseCountryDialingCode(), 1);
  EXPECT_EQ(r.title(), "Dr.");
  EXPECT_EQ(r.companyName(), "Fetched Foods");
  EXPECT_EQ(r.city(), "Springfield");
  EXPECT_EQ(r.countryCode(), "US");
  EXPECT_EQ(r.email(), "fiona@example.com");
  EXPECT_EQ(r.webSite(), "www.example.com");
  EXPECT_EQ(r.yellowPageCategoryDescs(), (std::vector<std::string>{"Bakeries", "Caterers"}));
  // Three phones in the reply fill the two slots only.
  EXPECT_EQ(r.phoneNumbers()[0], 12175550101u);
  EXPECT_EQ(r.phoneNumbers()[1], 12175550102u);
  EXPECT_EQ(r.phoneTypes(), (std::vector<std::string>{"Office", "Fax"}));
  // The extensions line up with the two kept phones; the first phone has none.
  EXPECT_EQ(r.phoneExtensions(), (std::vector<std::string>{"", "7"}));
  // The first slot of links and of category ids is 0 after reading this reply.
  EXPECT_EQ(r.links()[0], 0);
  EXPECT_EQ(r.yellowPagesCategories()[0], 0);
  // The location facts come from the same reply, including both unregistered-number flags.
  const DetailDbInfo& info = *result.downloadedDbInfo;
  EXPECT_EQ(info.dbName, "farville");
  EXPECT_EQ(info.dbDisplayName, "Far Ville");
  EXPECT_EQ(info.dbVersionString, "321");
  EXPECT_EQ(info.dbCountryCode, "US");
  EXPECT_EQ(info.dbUnregisteredNumberVisible, true);
  EXPECT_EQ(info.dbUnregisteredNumberDialable, false);
}

// Missing members are not a failure. Without phones, both slots stay 0 with empty types, and
// without dbName the name stays unset. An empty address country falls back to databaseCountryCode.
TEST_F(DownloadListingTest, ReplyVariants) {
  auto noPhones = test::ListingRecordServer::sampleListing(7);
  noPhones.erase("phones");
  noPhones.erase("dbName");
  server_->answerListing(noPhones);
  auto result = fetch(7);
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.downloadedRecord->phoneNumbers()[0], 0u);
  EXPECT_EQ(result.downloadedRecord->phoneNumbers()[1], 0u);
  EXPECT_EQ(result.downloadedRecord->phoneTypes(), (std::vector<std::string>{"", ""}));
  EXPECT_FALSE(result.downloadedDbInfo->dbName);

  auto emptyCountry = test::ListingRecordServer::sampleListing(8);
  emptyCountry["addresses"][0]["countryCode"] = "";
  emptyCountry["databaseCountryCode"] = "CA";
  server_->answerListing(emptyCountry);
  result = fetch(8);
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.downloadedRecord->countryCode(), "CA");
}

// Every case must end with no success and no record. An empty body gives a fixed message, status
// 500 gives a prefixed transport error, and any body that cannot be decoded or read as a listing
// gives no message.
TEST_F(DownloadListingTest, FailingReplies) {
  struct Case {
    const char* name;
    test::LoopbackServer::Reply reply;
    std::optional<std::string> message;
  };
  // Three sample listings, each broken in one member: a number where text belongs, an id past 32
  // bits, and a list where a number belongs.
  auto wrongKind = test::ListingRecordServer::sampleListing(9);
  wrongKind["lastName"] = 5;
  auto outOfRange = test::ListingRecordServer::sampleListing(9);
  outOfRange["recordId"] = 5000000000LL;
  auto listForNumber = test::ListingRecordServer::sampleListing(9);
  listForNumber["category"] = nlohmann::json::array({12});
  // replyBody puts a JSON text into a reply body in the form the server sends, so these cases are
  // judged by the listing reader.
  const auto body = test::ListingRecordServer::replyBody;
  const std::vector<Case> cases = {
      {"empty", test::LoopbackServer::Reply::with(200, ""), "Unable to read listing info from server response!"},
      {"500", test::LoopbackServer::Reply::with(500, "oops"), std::nullopt},
      {"garbage", test::LoopbackServer::Reply::with(200, "%%%% not base64 at all"), std::nullopt},
      {"not JSON", test::LoopbackServer::Reply::with(200, body("listing: yes")), std::nullopt},
      {"not an object", test::LoopbackServer::Reply::with(200, body("[1,2,3]")), std::nullopt},
      {"member of the wrong kind", test::LoopbackServer::Reply::with(200, body(wrongKind.dump())), std::nullopt},
      {"id beyond 32 bits", test::LoopbackServer::Reply::with(200, body(outOfRange.dump())), std::nullopt},
      {"list for a number", test::LoopbackServer::Reply::with(200, body(listForNumber.dump())), std::nullopt},
      {"nested too deep",
       test::LoopbackServer::Reply::with(200, body(test::NestedJson::withNestedMember(test::ListingRecordServer::sampleListing(9)))),
       std::nullopt},
  };
  for (const auto& c : cases) {
    server_->answer(c.reply);
    const auto result = fetch(9);
    EXPECT_FALSE(result.success) << c.name;
    EXPECT_FALSE(result.downloadedRecord) << c.name;
    // The 500 message carries the transport error after a fixed prefix, so only the prefix is
    // compared (rfind at position 0 tests "starts with").
    if (std::string(c.name) == "500") {
      ASSERT_TRUE(result.errorMessage) << c.name;
      EXPECT_EQ(result.errorMessage->rfind("Failure downloading JSON file with listing info, error: ", 0), 0u);
    } else {
      EXPECT_EQ(result.errorMessage, c.message) << c.name;
    }
  }
}

// Numbers as text, decimals, text flags, long texts and lists: the listing is
// read, not discarded.
TEST_F(DownloadListingTest, LooselyTypedRepliesAreRead) {
  // Here 3.0 reads as 3, an empty text as 0, and text flags as booleans. The first phone text is
  // empty, so slot 0 is 0 and "+12175550101" fills slot 1; the third phone has no slot. The
  // 5000-byte memo and the 100 categories are cut to the reader's bounds.
  auto reply = test::ListingRecordServer::sampleListing(12);
  reply["category"] = 3.0;
  reply["displayStyle"] = "";
  reply["dbUnregisteredNumberVisible"] = "true";
  reply["dbUnregisteredNumberDialable"] = "false";
  reply["phones"] = {{{"phoneNumber", ""}}, {{"phoneNumber", "+12175550101"}}, {{"phoneNumber", " 2175550101"}}};
  reply["memoText"] = std::string(5000, 'm');
  reply["yellowPagesCategories"] = nlohmann::json(std::vector<std::string>(100, "Bakeries"));
  server_->answerListing(reply);
  const auto result = fetch(12);
  ASSERT_TRUE(result.success);
  const RecordClass& r = *result.downloadedRecord;
  EXPECT_EQ(r.category(), 3);
  EXPECT_EQ(r.displayStyle(), 0);
  EXPECT_EQ(r.phoneNumbers()[0], 0u);
  EXPECT_EQ(r.phoneNumbers()[1], 12175550101u);
  EXPECT_EQ(r.memoText().size(), ListingReplyReader::kMaxTextBytes);
  EXPECT_EQ(r.yellowPageCategoryDescs().size(), ListingReplyReader::kMaxListEntries);
  EXPECT_EQ(result.downloadedDbInfo->dbUnregisteredNumberVisible, true);
  EXPECT_EQ(result.downloadedDbInfo->dbUnregisteredNumberDialable, false);
}

// With the words cleared, fetch still gets one result, a failure with a message, and the server
// sees no request.
TEST_F(DownloadListingTest, UnconfiguredWordsReportAFailureWithoutSending) {
  ListingFetchWords::install(std::nullopt);
  const auto result = fetch(3);
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.errorMessage);
  EXPECT_TRUE(server_->requests().empty());
}

// After one good fetch and one whose reply body holds the text {broken, no log line may contain
// the first word, the device key or that text.
TEST_F(DownloadListingTest, NothingSecretReachesTheLog) {
  server_->answerListing(test::ListingRecordServer::sampleListing(11));
  fetch(11);
  server_->answer(test::LoopbackServer::Reply::with(200, test::ListingRecordServer::replyBody("{broken")));
  fetch(11);
  for (const auto& line : logLines()) {
    EXPECT_EQ(line.find(test::ListingFetchFixture::kFirstWord), std::string::npos) << line;
    EXPECT_EQ(line.find(test::ListingFetchFixture::kDeviceKey), std::string::npos) << line;
    EXPECT_EQ(line.find("broken"), std::string::npos) << line;
  }
}

// The development server's route answers the fetch for the locations it
// serves, and logs each request: what was asked for, how many times, the status.
TEST_F(DownloadListingTest, DevelopmentRouteAnswersListingsOfItsLocations) {
  // Builds a location named served on disk under the test root, holding this listing and a second
  // one. The route then reads from that location.
  test::BuiltListing listing;
  listing.listingDbId = 777;
  listing.lastName = "Served";
  listing.firstName = "Sam";
  listing.houseNumber = "9";
  listing.streetName = "Oak Ave";
  listing.yellowPagesCategories = {2};
  test::BuiltListing::Phone phone;
  phone.number = 12175550177;
  phone.type = "Shop";
  listing.phones = {phone};
  test::LocationBuilder().name("served").listing(listing).listing("Other", "Olga").build(root() / "served" / "served");
  // The route's log callback may run on another thread than the test, so the collected lines are
  // guarded by a mutex.
  std::mutex logMutex;
  std::vector<std::string> lines;
  test::ListingRecordRoute route(root() / "served", [&](const std::string& line) {
    std::lock_guard lock(logMutex);
    lines.push_back(line);
  });
  // Exactly one location sits under root()/served.
  ASSERT_EQ(route.locationCount(), 1u);
  test::LoopbackServer server;
  route.attach(server);
  // This server answers for the API host role, so the fetches below reach the route.
  server.serveRole(ServerRole::ApiHost);
  auto result = fetch(777);
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.downloadedRecord->lastName(), "Served");
  EXPECT_EQ(result.downloadedRecord->phoneNumbers()[0], 12175550177u);
  EXPECT_EQ(result.downloadedRecord->phoneTypes()[0], "Shop");
  // Category id 2 comes back as its description from the location's data.
  EXPECT_EQ(result.downloadedRecord->yellowPageCategoryDescs(), std::vector<std::string>{"Pizza"});
  EXPECT_EQ(result.downloadedDbInfo->dbName, "served");
  // The code "777" finds the same listing, and the route logs it as the second fetch of 777.
  result = fetch(-1, "777");
  EXPECT_TRUE(result.success);
  // Id 778 is not in the location: the fetch fails with a message, and the route logs status 404.
  result = fetch(778);
  EXPECT_FALSE(result.success);
  ASSERT_TRUE(result.errorMessage);
  std::lock_guard lock(logMutex);
  EXPECT_EQ(lines, (std::vector<std::string>{"listing fetch 777 #1: 200", "listing fetch 777 #2: 200",
                                             "listing fetch 778 #1: 404"}));
}

}  // namespace
}  // namespace kestrova
