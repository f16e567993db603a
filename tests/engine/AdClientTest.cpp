/*
 * Tests the process-wide ad client accessor and its static helpers against a recording client
 * supplied by the fixture base. The shared client is created and started once through an installed
 * factory. Queries with kinds such as 'x', 'B' or '\0' are answered without reaching the client,
 * while 'b' and 'p' pass through. The category filter is applied to both kinds, and the banner
 * size and file paths are derived from fixed values.
 */
#include "engine/AdClient.h"

#include "platform/foundation/FileLocations.h"
#include "testkit/RecordingAdClientTest.h"

namespace kestrova {
namespace {

using test::RecordingAdClient;

class AdClientTest : public test::RecordingAdClientTest {};

TEST_F(AdClientTest, SharedClientIsCreatedAndStartedOnce) {
  auto first = AdClient::sharedAdClient();
  auto second = AdClient::sharedAdClient();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  auto client = RecordingAdClient::shared();
  EXPECT_EQ(client->startCount, 1);
  // The streamed front() is evaluated only when the expectation fails, which is only when calls is
  // not empty.
  EXPECT_TRUE(client->calls.empty()) << client->calls.front();  // start-up saw this instance
}

TEST_F(AdClientTest, NoFactoryMeansNoClient) {
  // Without a factory, the accessor returns null instead of creating a client.
  AdClient::installFactory(nullptr);
  EXPECT_EQ(AdClient::sharedAdClient(), nullptr);
}

TEST_F(AdClientTest, AdvertQueriesWithAnotherKindNeverReachTheClient) {
  auto client = RecordingAdClient::shared();
  // Uppercase 'B' and NUL are refused like any other unknown kind. Each answer is null, empty or
  // -1, and the tracking call is dropped.
  for (char kind : {'x', 'B', '\0'}) {
    EXPECT_EQ(client->findAd(7, kind), nullptr);
    EXPECT_EQ(client->getNextAdClientAdvert(kind, -1, {}), nullptr);
    EXPECT_TRUE(client->getCurrentAdClientAdverts(kind).empty());
    EXPECT_EQ(client->getCurrentAdvertIndex(kind), -1);
    client->sendAdvertLiveTrackingToServer(nullptr, kind, "click");
  }
  EXPECT_TRUE(client->calls.empty());
  // Lowercase 'b' and 'p' pass through, and each call leaves one entry in the recorded calls.
  client->findAd(7, 'b');
  client->getCurrentAdvertIndex('p');
  client->sendAdvertLiveTrackingToServer(nullptr, 'p', "click");
  EXPECT_EQ(client->calls, (std::vector<std::string>{"findAd:b", "index:p", "tracking:p:click"}));
}

TEST_F(AdClientTest, FilterNarrowsBannersAndPopups) {
  auto client = RecordingAdClient::shared();
  // One call records a filter for 'b' and then one for 'p', both with the same category and flag.
  client->filterBannersToCategory("Springfield", false);
  EXPECT_EQ(client->filters,
            (std::vector<RecordingAdClient::Filter>{{'b', "Springfield", false}, {'p', "Springfield", false}}));
}

TEST_F(AdClientTest, SuggestedBannerSizeFollowsFrameWidth) {
  struct Case {
    double width;
    AdClient::BannerSize size;
  };
  // 414 is the threshold. Widths of 414 or more get 480x50; anything narrower, including 0, gets
  // 320x50.
  for (Case c : {Case{414, {480, 50}}, Case{413, {320, 50}}, Case{1024, {480, 50}}, Case{0, {320, 50}}}) {
    EXPECT_EQ(AdClient::getSuggestedBannerAdSize(c.width), c.size) << c.width;
  }
}

TEST_F(AdClientTest, FoldersLieUnderDocumentsData) {
  const auto data = FileLocations::documents() / "data";
  EXPECT_EQ(AdClient::getSmartBannerJSONFilePath(), data / "SmartBannerJsonFiles/3000/banners");
  EXPECT_EQ(AdClient::getSmartBannerTempJSONFilePath(), data / "tempSmartBanner/SmartBannerJsonFiles/3000/banners");
  // Only the image directory is expected to exist on disk; the JSON directory is not.
  EXPECT_FALSE(std::filesystem::exists(AdClient::getSmartBannerJSONDirectoryPath()));
  EXPECT_TRUE(std::filesystem::is_directory(AdClient::getImageDirectory()));
  EXPECT_EQ(AdClient::getImageDirectory(), data / "images");
  // The same 3000 appears in both JSON paths above.
  EXPECT_EQ(AdClient::getMaxSupportedVersion(), 3000);
}

}  // namespace
}  // namespace kestrova
