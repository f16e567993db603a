/*
 * Runs the smart-banner download path against a loopback ad network. DownloadSmartBannerFile posts
 * the device id, banner version and categories, checks the reply on the parse queue, stores it as
 * the temporary JSON file, and reports once to its delegate. DownloadSmartBannerImages works out
 * which advert images are missing, fetches them one after another, stops at the fifth failure, and
 * deletes stored images that no advert names. AdvertsClient supplies the adverts and default
 * adverts that the image chain reads.
 */
#include "ads/DownloadSmartBannerFile.h"
#include "ads/DownloadSmartBannerImages.h"

#include "ads/AdClientAdvertBanner.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/ParseQueue.h"
#include "testkit/AdNetworkTest.h"
#include "testkit/NestedJson.h"
#include "testkit/RecordingAdClient.h"

#include <future>
#include <set>
#include <utility>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::AdNetworkServer;
using test::LoopbackServer;
using test::SmartBannerFileBuilder;

// Keeps every result the download reports, so a test can check there was exactly one.
struct RecordingDelegate : DownloadSmartBannerFilesDelegate {
  std::vector<json> results;
  void smartBannerDownloadRequestDone(const json& result) override { results.push_back(result); }
};

// An ad client whose adverts and default adverts a test sets.
struct AdvertsClient : test::RecordingAdClient {
  AdvertList defaults;
  AdvertList getAllDefaultAdClientAdverts() override { return defaults; }
};

// Builds a banner advert with id 1 from a base address, its categories and a map from size key to
// image name.
std::shared_ptr<AdClientAdvert> advert(std::string base, std::vector<std::string> categories,
                                       std::map<std::string, std::string> images) {
  auto a = std::make_shared<AdClientAdvertBanner>();
  a->advertId = 1;
  a->baseURL = std::move(base);
  a->categories = std::move(categories);
  a->imageNames = std::move(images);
  return a;
}

// Lists the names directly inside folder, files and folders alike. Any error ends the loop, so a
// missing folder gives an empty set.
std::set<std::string> folderNames(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.insert(it->path().filename().string());
  }
  return names;
}

class SmartBannerDownloadTest : public test::AdNetworkTest {
 protected:
  // Starts a download for the given categories with device "D" and banner version 3000, then waits
  // until the delegate has heard back.
  std::shared_ptr<RecordingDelegate> requestFile(const std::vector<std::string>& categories) {
    auto delegate = std::make_shared<RecordingDelegate>();
    DownloadSmartBannerFile::create(delegate, {{"deviceUuid", "D"}, {"bannerVersion", "3000"}}, transport())
        ->downloadSmartBannerFile(categories);
    EXPECT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
    return delegate;
  }

  std::shared_ptr<DownloadSmartBannerImages> images(const std::shared_ptr<AdClient>& client) {
    return DownloadSmartBannerImages::create(client, transport());
  }

  // The image folder, created.
  fs::path imageFolder() const { return AdClient::getImageDirectory(); }
  fs::path tempFile() const { return AdClient::getSmartBannerTempJSONFilePath(); }
};

TEST_F(SmartBannerDownloadTest, AFileReplyIsStoredInTheTemporaryFolder) {
  // An older version folder next to the temporary JSON folder. Storing a new reply removes it.
  const fs::path earlier = AdClient::getSmartBannerTempJSONDirectoryPath().parent_path() / "2000";
  ASSERT_TRUE(FileLocations::createFolder(earlier));
  SmartBannerFileBuilder file;
  file.banner(SmartBannerFileBuilder::advert(5));
  network().smartBannerFile(file);

  auto delegate = requestFile({"alpha", "beta"});
  // Success is reported as Failed false with a null Message.
  EXPECT_EQ(delegate->results, std::vector<json>{(json{{"Failed", false}, {"Message", nullptr}})});
  std::string stored;
  ASSERT_TRUE(FileLocations::readFile(tempFile(), stored));
  EXPECT_EQ(stored, file.text());  // as it came
  EXPECT_FALSE(fs::exists(earlier));

  const auto request = network().requestsTo(AdNetworkServer::kSmartBannerPath).at(0);
  // The categories are sent as one field, joined by "|".
  EXPECT_EQ(request.form,
            (LoopbackServer::Fields{{"deviceUuid", "D"}, {"bannerVersion", "3000"}, {"categories", "alpha|beta"}}));
}

// A reply, however large, is checked and stored on the parse queue: the
// main thread hands it over and goes on; the delegate hears once it is stored.
TEST_F(SmartBannerDownloadTest, AReplyIsCheckedAndStoredWithoutHoldingUpTheMainThread) {
  SmartBannerFileBuilder file;
  file.banner(SmartBannerFileBuilder::advert(5));
  network().smartBannerFile(file);
  // The gate holds a first parse-queue operation until open.now(), so the reply's check-and-store
  // operation has to queue behind it. Open's destructor also opens the gate, so an early assertion
  // return cannot leave the queue blocked.
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  ParseQueue::shared().addOperation([opened](const Operation&) { opened.wait(); });
  struct Open {
    std::promise<void>& gate;
    bool done = false;
    void now() {
      if (!std::exchange(done, true)) gate.set_value();
    }
    ~Open() { now(); }
  } open{gate};

  auto delegate = std::make_shared<RecordingDelegate>();
  DownloadSmartBannerFile::create(delegate, {{"deviceUuid", "D"}, {"bannerVersion", "3000"}}, transport())
      ->downloadSmartBannerFile({"alpha"});
  // Two operations are queued: the blocking one and the reply waiting behind it.
  ASSERT_TRUE(waitFor([] { return ParseQueue::shared().operationCount() == 2; }));  // the reply waits its turn
  EXPECT_TRUE(delegate->results.empty());
  EXPECT_FALSE(fs::exists(tempFile()));

  // Once the gate opens, the reply is checked and stored, and only then does the delegate hear.
  open.now();
  ASSERT_TRUE(waitFor([&] { return !delegate->results.empty(); }));
  EXPECT_EQ(delegate->results, std::vector<json>{(json{{"Failed", false}, {"Message", nullptr}})});
  EXPECT_TRUE(fs::exists(tempFile()));
}

TEST_F(SmartBannerDownloadTest, ABadReplyIsAFailureAndDropsAWaitingFile) {
  struct Case {
    const char* name;
    LoopbackServer::Reply reply;
    const char* message;
  };
  // Each bad reply maps to one message. A non-200 status is a connect failure. Text that is not a
  // JSON object, or is nested too deep, is unreadable. An object of another version, or one
  // without "DATA", is unusable.
  const Case cases[] = {
      {"server error", LoopbackServer::Reply::with(500, "{}"), DownloadSmartBannerFile::kConnectFailure},
      {"not JSON", LoopbackServer::Reply::with(200, "<html>busy</html>"), DownloadSmartBannerFile::kUnreadableReply},
      {"JSON but no object", LoopbackServer::Reply::with(200, "[3000]"), DownloadSmartBannerFile::kUnreadableReply},
      {"nested too deep",
       LoopbackServer::Reply::with(200, test::NestedJson::withNestedMember(SmartBannerFileBuilder().json())),
       DownloadSmartBannerFile::kUnreadableReply},
      // Objects the reader would not use: another version, or no "DATA" to take one from.
      {"another version", LoopbackServer::Reply::with(200, SmartBannerFileBuilder().version(2000).text()),
       DownloadSmartBannerFile::kUnusableReply},
      {"no data", LoopbackServer::Reply::with(200, R"({"BANNERAD": []})"), DownloadSmartBannerFile::kUnusableReply},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A waiting file is written before each case, so the case can show that a failed reply deletes
    // it.
    ASSERT_TRUE(SmartBannerFileBuilder().writeTo(tempFile()));  // an earlier download not installed yet
    network().smartBannerReply(c.reply);
    auto delegate = requestFile({"None"});
    EXPECT_EQ(delegate->results, std::vector<json>{(json{{"Failed", true}, {"Message", c.message}})});
    // A failed reply both removes the waiting file and logs why it was not stored.
    EXPECT_FALSE(fs::exists(tempFile()));
    EXPECT_TRUE(logged(std::string("Smart-banner reply not stored: ") + c.message));
  }
}

// An empty body is a success that writes nothing: a file still waiting stays.
TEST_F(SmartBannerDownloadTest, AnEmptyReplyIsASuccessThatWritesNothing) {
  const SmartBannerFileBuilder waiting = SmartBannerFileBuilder().banner(SmartBannerFileBuilder::advert(8));
  ASSERT_TRUE(waiting.writeTo(tempFile()));
  // Status 200 with no body at all.
  network().smartBannerReply(LoopbackServer::Reply::with(200));
  auto delegate = requestFile({"None"});
  EXPECT_EQ(delegate->results, std::vector<json>{(json{{"Failed", false}, {"Message", nullptr}})});
  std::string stored;
  ASSERT_TRUE(FileLocations::readFile(tempFile(), stored));
  EXPECT_EQ(stored, waiting.text());
  EXPECT_TRUE(logged("The server sent no smart-banner file"));
}

TEST_F(SmartBannerDownloadTest, FetchesOnlyMissingImagesWithPlainNamesAndStoresOnlyNonEmptyReplies) {
  const std::string base = network().imageBaseURL();
  auto client = std::make_shared<AdvertsClient>();
  // Adverts taken: the "alpha" advert matches the requested category, and "All" adverts are always
  // taken. The "beta" advert is skipped. Names carrying path parts ("../evil.png", "sub/b.png",
  // "..") are left out, and have.png is already on disk.
  client->adverts = {
      advert(base, {"alpha"}, {{"R_0320_0050", "a.png"}, {"R_0480_0050", "have.png"}}),
      advert(base, {"beta"}, {{"R_0320_0050", "beta-only.png"}}),
      advert(base, {"All"}, {{"R_0320_0050", "../evil.png"}, {"R_0480_0050", "sub/b.png"}, {"x", ".."}}),
      advert(base, {"All"}, {{"R_0320_0050", "empty.png"}, {"R_0480_0050", "gone.png"}, {"x", "c.png"}}),
  };
  network().image("a.png", "A-bytes");
  network().image("c.png", "C-bytes");
  // empty.png answers 200 with no body and gone.png answers 404. Both count as failures and store
  // nothing, which gives the two failures waited for below.
  network().failingImage("empty.png", 200);  // an empty success
  network().failingImage("gone.png", 404, "not found page");
  ASSERT_TRUE(FileLocations::writeAtomically(imageFolder() / "have.png", "old bytes"));

  auto chain = images(client);
  chain->downloadImages({"alpha"});
  // In advert order, each advert's images in the order of their size keys.
  EXPECT_EQ(chain->getImagesToDownload(),
            (std::vector<std::string>{base + "a.png", base + "empty.png", base + "gone.png", base + "c.png"}));
  ASSERT_TRUE(waitFor([&] { return network().imageRequests().size() == 4 && chain->getNumFailures() == 2; }));
  ASSERT_TRUE(waitFor([&] { return fs::exists(imageFolder() / "c.png"); }));

  EXPECT_EQ(folderNames(imageFolder()), (std::set<std::string>{"a.png", "c.png", "have.png"}));
  std::string bytes;
  ASSERT_TRUE(FileLocations::readFile(imageFolder() / "a.png", bytes));
  EXPECT_EQ(bytes, "A-bytes");
  ASSERT_TRUE(FileLocations::readFile(imageFolder() / "have.png", bytes));
  EXPECT_EQ(bytes, "old bytes");  // on disk, so never fetched again
  // The temporary AdvertImages folder is left empty after the downloads.
  EXPECT_TRUE(folderNames(FileLocations::temporary() / "AdvertImages").empty());
  // The "../evil.png" name never turns into a file outside the image folder.
  EXPECT_FALSE(fs::exists(root() / "Documents/data/evil.png"));
  EXPECT_TRUE(logged("unusable name: ../evil.png"));
}

TEST_F(SmartBannerDownloadTest, TheChainStopsAtTheFifthFailure) {
  const std::string base = network().imageBaseURL();
  std::map<std::string, std::string> names;
  // f1 to f4 fail, ok1 succeeds, and f5 is the fifth failure. So ok2 is never requested.
  const std::vector<std::string> order = {"f1", "f2", "f3", "f4", "ok1", "f5", "ok2"};
  auto client = std::make_shared<AdvertsClient>();
  for (const std::string& name : order) {
    client->adverts.push_back(advert(base, {"All"}, {{"R", name + ".png"}}));
    if (name.starts_with("ok")) {
      network().image(name + ".png", "bytes");
    } else {
      network().failingImage(name + ".png", 500);
    }
  }
  auto chain = images(client);
  chain->downloadImages({});
  ASSERT_TRUE(waitFor([&] { return chain->getNumFailures() == 5; }));
  // Runs the loop a little longer to show that no request follows the fifth failure.
  runLoopFor(0.2);  // nothing follows
  EXPECT_EQ(network().imageRequests(),
            (std::vector<std::string>{"f1.png", "f2.png", "f3.png", "f4.png", "ok1.png", "f5.png"}));
  EXPECT_EQ(folderNames(imageFolder()), std::set<std::string>{"ok1.png"});
}

TEST_F(SmartBannerDownloadTest, DeletesWhatNoAdvertForTheCategoriesNorAnyDefaultNames) {
  auto client = std::make_shared<AdvertsClient>();
  // The third advert has no categories at all.
  client->adverts = {advert("b/", {"All"}, {{"R", "all.png"}}), advert("b/", {"alpha"}, {{"R", "alpha.png"}}),
                     advert("b/", {}, {{"R", "nowhere.png"}})};
  client->defaults = {advert("d/", {}, {{"R", "default.png"}})};
  for (const char* name : {"all.png", "alpha.png", "nowhere.png", "default.png", "stray.png"}) {
    ASSERT_TRUE(FileLocations::writeAtomically(imageFolder() / name, "x"));
  }
  ASSERT_TRUE(FileLocations::createFolder(imageFolder() / "folder"));

  auto pass = images(client);
  // With both flags true, names carry their base address and the defaults' images are included.
  // With both false and no categories, every client advert's bare name comes back and the defaults
  // are left out.
  EXPECT_EQ(pass->getImageNames({"None"}, true, true), (std::vector<std::string>{"b/all.png", "d/default.png"}));
  EXPECT_EQ(pass->getImageNames({}, false, false), (std::vector<std::string>{"all.png", "alpha.png", "nowhere.png"}));
  // Deleting for {"None"} keeps all.png (an "All" advert) and default.png. It removes alpha.png,
  // nowhere.png, stray.png and the sub-folder "folder".
  pass->deleteUnusedImages({"None"});
  EXPECT_EQ(folderNames(imageFolder()), (std::set<std::string>{"all.png", "default.png"}));
}

// An image is stored under its name; in its address the name is
// percent-encoded (escapes it holds kept), so a space, a bare "%" or a "?"
// reaches the server as part of the name.
TEST_F(SmartBannerDownloadTest, ImageNamesAreEncodedInTheirAddress) {
  const std::string base = network().imageBaseURL();
  auto client = std::make_shared<AdvertsClient>();
  client->adverts = {advert(base, {"All"},
                            {{"R_0320_0050", "my banner.png"},
                             {"R_0480_0050", "50%.png"},
                             {"R_0640_0100", "a%20b.png"},
                             {"x1", "q?v=2.png"},
                             {"x2", "../x\ny.png"}})};
  network().image("my banner.png", "space");
  network().image("50%.png", "percent");
  network().image("a b.png", "escaped");
  network().image("q?v=2.png", "query");

  auto chain = images(client);
  chain->downloadImages({});
  // In the address a space becomes %20, a bare % becomes %25 and ? becomes %3F, while the existing
  // %20 in "a%20b.png" is kept. "../x\ny.png" is not fetched at all.
  EXPECT_EQ(chain->getImagesToDownload(), (std::vector<std::string>{base + "my%20banner.png", base + "50%25.png",
                                                                    base + "a%20b.png", base + "q%3Fv=2.png"}));
  ASSERT_TRUE(waitFor([&] { return folderNames(imageFolder()).size() == 4; }));
  // Files are stored under the names as written, not as encoded.
  EXPECT_EQ(folderNames(imageFolder()), (std::set<std::string>{"my banner.png", "50%.png", "a%20b.png", "q?v=2.png"}));
  std::string bytes;
  ASSERT_TRUE(FileLocations::readFile(imageFolder() / "my banner.png", bytes));
  EXPECT_EQ(bytes, "space");
  EXPECT_EQ(chain->getNumFailures(), 0);
  // The name's line feed is escaped in the log.
  EXPECT_TRUE(logged("unusable name: ../x\\ny.png"));

  // The names the folder keeps are the same names.
  images(client)->deleteUnusedImages({});
  // The four stored names match their adverts, so none of them is deleted.
  EXPECT_EQ(folderNames(imageFolder()).size(), 4u);
}

}  // namespace
}  // namespace kestrova
