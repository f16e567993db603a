#include "feed/LumoPagesController.h"
#include "feed/LumoPagesDownloads.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/ServerConfiguration.h"
#include "testkit/FirstBytesListener.h"
#include "testkit/LoopbackServer.h"
#include "testkit/LumoPagesFeedServer.h"
#include "testkit/LumoPagesFeedTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace kestrova {
namespace {

using test::LumoPagesFeedServer;
using test::LumoPagesHeaderBuilder;
using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;
using Reply = LumoPagesFeedServer::Reply;

class LumoPagesDownloadTest : public test::LumoPagesFeedTest {
 protected:
  void SetUp() override {
    LumoPagesFeedTest::SetUp();
    server_ = std::make_unique<LumoPagesFeedServer>();
    DeviceInfo device;
    device.advertisingIdentifier = "";
    Device::set(device);
  }

  void TearDown() override {
    server_.reset();
    LumoPagesFeedTest::TearDown();
  }

  // Dining (magazine), Cars (classifieds) and Inbox (notifications) on the loopback server.
  LumoPagesHeaderBuilder header(const std::optional<std::string>& tag = "header-1") const {
    return LumoPagesHeaderBuilder()
        .eTag(tag)
        .magazine("Dining", server_->sectionURL("Dining"))
        .classifieds("Cars", server_->sectionURL("Cars"))
        .notifications("Inbox", server_->sectionURL("Inbox"));
  }

  static std::string section(const std::string& name, const std::string& tag, size_t items = 1) {
    auto builder = LumoPagesSectionBuilder(name).eTag(tag);
    for (size_t i = 0; i < items; ++i) {
      builder.item(LumoPagesItemBuilder(static_cast<int32_t>(i + 1)).title("Item").at("L00000000"));
    }
    return builder.text();
  }

  void answerEverySection(const Reply& reply) {
    for (const char* name : {"Dining", "Cars", "Inbox"}) server_->answerSection(name, reply);
  }

  static std::set<std::string> asSet(const std::vector<std::string>& events) { return {events.begin(), events.end()}; }

  std::optional<TimeInterval> attemptDate(const std::string& suffix) const {
    return UserDefaults::standard().dateForKey(std::string("LastLumoPagesDownloadAttempt") + suffix);
  }

  // Lists a section at `other`, in plain http, and downloads it: the request
  // reaches `other` with the advertising identifier, the reply is stored and
  // reported, and no upgrade to https is logged.
  void fetchesAsNamed(test::LoopbackServer& other) {
    DeviceInfo device;
    device.advertisingIdentifier = "AB-12";
    Device::set(device);
    other.answer("/sections/Local.json", LumoPagesFeedServer::ok(section("Local", "Local-1")));
    const std::string address = other.url("/sections/Local.json");
    storeHeader(header().magazine("Local", address));
    auto controller = makeController();
    delegate().events.clear();
    controller->downloadLumoPagesJSONFile("Local");
    ASSERT_TRUE(settle(*controller));
    EXPECT_EQ(delegate().events, std::vector<std::string>{"download:Local"});
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests().front().target, "/sections/Local.json?adid=AB-12");
    EXPECT_EQ(storedSection("Local"), section("Local", "Local-1"));
    EXPECT_FALSE(logged("Lumo Pages section address " + address));
  }

  std::unique_ptr<LumoPagesFeedServer> server_;
};

TEST_F(LumoPagesDownloadTest, WithoutAHeaderTheControllerFetchesItAndEverySection) {
  server_->answerHeader(LumoPagesFeedServer::ok(header().text()));
  server_->answerSection("Dining", LumoPagesFeedServer::ok(section("Dining", "Dining-1")));
  server_->answerSection("Cars", LumoPagesFeedServer::ok(section("Cars", "Cars-1")));
  server_->answerSection("Inbox", LumoPagesFeedServer::notModified());

  auto controller = makeController();
  EXPECT_TRUE(controller->getLumoPagesSections().empty());
  EXPECT_EQ(attemptDate("Header"), clock().now());  // stored before any reply
  ASSERT_TRUE(settle(*controller));

  EXPECT_EQ(storedFile(LumoPagesController::getLumoPagesJSONHeaderFilePath()), header().text());
  EXPECT_EQ(storedFile(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt)), "header-1");
  ASSERT_EQ(controller->getLumoPagesSections().size(), 3u);
  EXPECT_EQ(controller->getLumoPagesSections()[2]->sectionName, "Inbox");
  EXPECT_EQ(server_->paths().front(), LumoPagesFeedServer::kHeaderPath);
  EXPECT_EQ(server_->paths().size(), 4u);
  ASSERT_FALSE(delegate().events.empty());
  EXPECT_EQ(delegate().events.front(), "header");
  EXPECT_EQ(asSet(delegate().events), (std::set<std::string>{"header", "download:Dining", "download:Cars",
                                                             "download:Inbox"}));
  EXPECT_EQ(storedSection("Dining"), section("Dining", "Dining-1"));
  EXPECT_EQ(storedSection("Cars"), section("Cars", "Cars-1"));
  EXPECT_EQ(storedSection("Inbox"), std::nullopt);
  // A section's tag is stored when the section is read, not when it is downloaded.
  EXPECT_EQ(storedSectionTag("Dining"), std::nullopt);
  for (const char* name : {"Dining", "Cars", "Inbox"}) EXPECT_EQ(attemptDate(name), clock().now()) << name;
}

// At a launch the home screen and the menu each make a controller while no
// header is stored: the header and each section are fetched once, and both
// controllers hear of each as of their own download.
TEST_F(LumoPagesDownloadTest, ControllersMadeWithoutAHeaderFetchEachFileOnce) {
  server_->answerHeader(LumoPagesFeedServer::ok(header().text()));
  server_->answerSection("Dining", LumoPagesFeedServer::ok(section("Dining", "Dining-1")));
  server_->answerSection("Cars", LumoPagesFeedServer::ok(section("Cars", "Cars-1")));
  server_->answerSection("Inbox", LumoPagesFeedServer::notModified());

  auto home = makeController();
  auto menu = makeController();
  EXPECT_EQ(menu->getDownloadsInProgress(), 1);
  EXPECT_EQ(attemptDate("Header"), clock().now());
  ASSERT_TRUE(settle(*home));
  ASSERT_TRUE(settle(*menu));

  EXPECT_EQ(server_->headerRequests().size(), 1u);
  for (const char* name : {"Dining", "Cars", "Inbox"}) {
    EXPECT_EQ(server_->sectionRequests(name).size(), 1u) << name;
    EXPECT_EQ(std::count(delegate().events.begin(), delegate().events.end(), std::string("download:") + name), 2)
        << name;
  }
  EXPECT_EQ(std::count(delegate().events.begin(), delegate().events.end(), "header"), 2);
  ASSERT_EQ(menu->getLumoPagesSections().size(), 3u);
  ASSERT_FALSE(home->getLumoPagesSections().empty());
  EXPECT_NE(menu->getLumoPagesSections()[0], home->getLumoPagesSections()[0]);  // each its own objects
  EXPECT_EQ(storedSection("Dining"), section("Dining", "Dining-1"));

  // Once the download is over, the next ask is a request of its own.
  menu->downloadLumoPagesJSONFile("Dining");
  ASSERT_TRUE(settle(*menu));
  EXPECT_EQ(server_->sectionRequests("Dining").size(), 2u);
}

// Between two tests the downloads under way are forgotten: a header request
// that still waits on its server (or on a slow name look-up) is not joined
// by the next test's controllers, which ask their own server.
TEST_F(LumoPagesDownloadTest, AfterAResetNoEarlierDownloadIsJoined) {
  server_->answerHeader(LumoPagesFeedServer::ok(header().text()).delayed(-1));
  auto earlier = makeController();
  // A request that ends before it arrives (not sent as named) ends the wait too.
  ASSERT_TRUE(waitFor([&] { return !server_->headerRequests().empty() || earlier->getDownloadsInProgress() == 0; }));
  ASSERT_EQ(server_->headerRequests().size(), 1u) << "the header request ended before it reached the server";
  LumoPagesDownloads::resetForTests();

  server_->answerHeader(LumoPagesFeedServer::ok(header().text()));
  answerEverySection(LumoPagesFeedServer::notModified());
  auto later = makeController();
  ASSERT_TRUE(settle(*later));
  EXPECT_EQ(server_->headerRequests().size(), 2u);
  EXPECT_EQ(later->getLumoPagesSections().size(), 3u);
}

TEST_F(LumoPagesDownloadTest, AStoredHeaderIsReadWithoutARequest) {
  storeHeader(header());
  auto controller = makeController();
  EXPECT_EQ(controller->getLumoPagesSections().size(), 3u);
  EXPECT_EQ(controller->getDownloadsInProgress(), 0);
  EXPECT_EQ(attemptDate("Header"), std::nullopt);
  EXPECT_TRUE(server_->paths().empty());
}

// Reading the stored header again replaces the sections whatever it finds:
// a header that is gone, or does not read as one, leaves none of the
// sections read before.
TEST_F(LumoPagesDownloadTest, AStoredHeaderThatCannotBeReadLeavesNoSections) {
  const auto file = LumoPagesController::getLumoPagesJSONHeaderFilePath();
  const auto replace = [&file](const std::string& text) {
    return [&file, text] { ASSERT_TRUE(FileLocations::writeAtomically(file, text)); };
  };
  const struct {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"removed", [&file] { std::filesystem::remove(file); }},
      {"a folder in its place",
       [&file] {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
       }},
      {"not JSON", replace("<html>Service unavailable</html>")},
      {"a list", replace("[]")},
      {"an unsupported version", replace(header().version(1200).text())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file);
    storeHeader(header());
    auto controller = makeController();
    ASSERT_EQ(controller->getLumoPagesSections().size(), 3u);
    c.spoil();
    controller->setLumoPagesSectionsFromHeaderFile();
    EXPECT_TRUE(controller->getLumoPagesSections().empty());
    EXPECT_FALSE(controller->getLumoPagesSectionInfoForSection("Cars"));
    EXPECT_EQ(controller->getDownloadsInProgress(), 0);
  }
  EXPECT_TRUE(server_->paths().empty());
}

// A town's feed may name many sections of one type: a header of sixty
// magazine sections gives all sixty, each downloaded, none left out.
TEST_F(LumoPagesDownloadTest, AHeaderOfSixtyMagazineSectionsGivesAllSixty) {
  auto sixty = LumoPagesHeaderBuilder().eTag("header-60");
  for (int i = 1; i <= 60; ++i) {
    const std::string name = "Magazine-" + std::to_string(i);
    sixty.magazine(name, server_->sectionURL(name));
    server_->answerSection(name, LumoPagesFeedServer::notModified());
  }
  storeHeader(sixty, /*withTag=*/false);
  auto controller = makeController();
  ASSERT_TRUE(settle(*controller));
  const auto& sections = controller->getLumoPagesSections();
  ASSERT_EQ(sections.size(), 60u);
  EXPECT_TRUE(std::all_of(sections.begin(), sections.end(),
                          [](const auto& section) { return section->sectionType == LumoPagesSectionInfo::kMagazine; }));
  EXPECT_EQ(sections.back()->sectionName, "Magazine-60");
  EXPECT_EQ(server_->paths().size(), 60u);
  EXPECT_EQ(std::count(delegate().events.begin(), delegate().events.end(), "download:Magazine-60"), 1);
  EXPECT_LE(server_->server().mostConnectionsAtOnce(), HttpTransport::kMaxConnectionsPerHost);
}

// The downloads of a header of many sections start a share per turn of the
// run loop, in header order, so that the screens and keys have their turns
// in between; none is left out.
TEST_F(LumoPagesDownloadTest, ManySectionsAreDownloadedAShareATurnInHeaderOrder) {
  const size_t share = LumoPagesController::kDownloadsPerTurn;
  auto many = LumoPagesHeaderBuilder().eTag("many");
  std::vector<std::string> names;
  for (size_t i = 0; i < share + 20; ++i) {
    names.push_back("Cars-" + std::to_string(i));
    many.classifieds(names.back(), server_->sectionURL(names.back()));
    server_->answerSection(names.back(), LumoPagesFeedServer::notModified());
  }
  storeHeader(many, /*withTag=*/false);
  const TimeInterval start = clock().now();
  auto controller = makeController();
  EXPECT_EQ(controller->getDownloadsInProgress(), static_cast<int32_t>(share + 20));
  EXPECT_EQ(attemptDate(names[share - 1]), start);
  EXPECT_EQ(attemptDate(names[share]), std::nullopt);  // waits for its turn
  advance(LumoPagesController::kDownloadTurnSeconds);
  EXPECT_EQ(attemptDate(names[share]), clock().now());
  EXPECT_EQ(attemptDate(names.back()), clock().now());
  ASSERT_TRUE(settle(*controller));
  EXPECT_EQ(server_->paths().size(), share + 20);
  EXPECT_EQ(std::count_if(delegate().events.begin(), delegate().events.end(),
                          [](const std::string& event) { return event.starts_with("download:Cars-"); }),
            static_cast<std::ptrdiff_t>(share + 20));  EXPECT_LE(server_->server().mostConnectionsAtOnce(), HttpTransport::kMaxConnectionsPerHost);
}

// Downloads asked for while a turn is scheduled wait behind the ones
// waiting already: none starts early or out of order, and a turn starts one
// share. (Sections without an address are reported as they start, with no
// request, so the reports show the order in which they started.)
TEST_F(LumoPagesDownloadTest, ALaterBatchWaitsForTheTurnAlreadyScheduled) {
  const size_t share = LumoPagesController::kDownloadsPerTurn;
  auto header = LumoPagesHeaderBuilder().eTag("batches");
  std::vector<std::string> first;
  std::vector<std::string> second;
  for (auto [batch, prefix, count] : {std::tuple{&first, "Cars-", share + 20}, std::tuple{&second, "Vans-", share}}) {
    for (size_t i = 0; i < count; ++i) {
      batch->push_back(prefix + std::to_string(i));
      header.classifieds(batch->back(), "");
    }
  }
  storeHeader(header);
  auto controller = makeController();  // the stored header and its tag: nothing is fetched
  const auto started = [&](const std::vector<std::string>& batch, size_t from, size_t to) {
    std::vector<std::string> reports;
    for (size_t i = from; i < to; ++i) reports.push_back("download:" + batch[i]);
    return reports;
  };
  controller->downloadLumoPagesJSONFiles(first);
  controller->downloadLumoPagesJSONFiles(second);
  EXPECT_EQ(delegate().events, started(first, 0, share));
  EXPECT_EQ(controller->getSectionDownloadsInProgress(), static_cast<int32_t>(20 + share));

  // The next turn: the rest of the first batch, then the second's first ones, a share in all.
  delegate().events.clear();
  advance(LumoPagesController::kDownloadTurnSeconds);
  auto turn = started(first, share, share + 20);
  const auto secondsFirst = started(second, 0, share - 20);
  turn.insert(turn.end(), secondsFirst.begin(), secondsFirst.end());
  EXPECT_EQ(delegate().events, turn);

  delegate().events.clear();
  advance(LumoPagesController::kDownloadTurnSeconds);
  EXPECT_EQ(delegate().events, started(second, share - 20, share));
  EXPECT_EQ(controller->getSectionDownloadsInProgress(), 0);
}

TEST_F(LumoPagesDownloadTest, WithoutAStoredHeaderTagTheNextControllerFetchesEverySection) {
  answerEverySection(LumoPagesFeedServer::notModified());
  storeHeader(header(), /*withTag=*/false);
  auto controller = makeController();
  ASSERT_TRUE(settle(*controller));
  EXPECT_EQ(server_->paths().size(), 3u);
  EXPECT_EQ(storedFile(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt)), "header-1");
  // The tag is stored now: the next controller fetches nothing.
  auto next = makeController();
  EXPECT_EQ(next->getDownloadsInProgress(), 0);
}

// Every controller reads the stored header when it is made; one whose tag is
// the stored tag leaves the tag file as it is.
TEST_F(LumoPagesDownloadTest, AControllerOverAStoredHeaderLeavesItsTagFileUntouched) {
  storeHeader(header());
  auto first = makeController();
  settleParsing();
  const auto tagFile = *LumoPagesController::getLumoPagesEtagFilePath(std::nullopt);
  const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(tagFile, longAgo);
  auto second = makeController();
  settleParsing();
  EXPECT_EQ(second->getLumoPagesSections().size(), 3u);
  EXPECT_TRUE(std::filesystem::last_write_time(tagFile) == longAgo) << "the tag file was written again";
  EXPECT_EQ(storedFile(tagFile), "header-1");
  EXPECT_TRUE(server_->paths().empty());
}

TEST_F(LumoPagesDownloadTest, HeaderReplies) {
  const auto stored = LumoPagesHeaderBuilder().eTag("header-0").magazine("Dining", server_->sectionURL("Dining"));
  struct Case {
    const char* name;
    Reply reply;
    bool stored;            // the reply replaced the stored header
    bool sectionsFetched;   // every section was downloaded
    std::string tagAfter;
    bool sectionFilesStored = true;  // before the reply
  };
  const Case cases[] = {
      {"same tag", LumoPagesFeedServer::ok(header("header-0").text()), true, false, "header-0"},
      // Stored by another controller while this request was out, its sections not yet.
      {"same tag, sections not stored", LumoPagesFeedServer::ok(header("header-0").text()), true, true, "header-0",
       false},
      {"new tag", LumoPagesFeedServer::ok(header("header-2").text()), true, true, "header-2"},
      {"no tag", LumoPagesFeedServer::ok(header(std::nullopt).text()), true, true, "header-0"},
      {"not modified", LumoPagesFeedServer::notModified(), false, false, "header-0"},
      {"server error", LumoPagesFeedServer::serverError(), false, false, "header-0"},
      {"empty", LumoPagesFeedServer::empty(), false, false, "header-0"},
      {"not JSON", LumoPagesFeedServer::notJson(), false, false, "header-0"},
      {"unsupported version", LumoPagesFeedServer::ok(header("header-3").version(1200).text()), false, false,
       "header-0"},
      {"a list", LumoPagesFeedServer::ok("[1]"), false, false, "header-0"},
  };
  answerEverySection(LumoPagesFeedServer::notModified());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(LumoPagesController::getLumoPagesJSONDirectoryPath());
    storeHeader(stored);
    if (c.sectionFilesStored) {
      for (const char* name : {"Dining", "Cars", "Inbox"}) storeSection(name, section(name, "old"));
    }
    server_->answerHeader(c.reply);
    const size_t before = server_->server().requests().size();
    delegate().events.clear();

    auto controller = makeController();
    ASSERT_EQ(controller->getLumoPagesSections().size(), 1u);
    clock().advance(60);
    controller->downloadLumoPagesHeaderFile();
    EXPECT_EQ(attemptDate("Header"), clock().now());
    ASSERT_TRUE(settle(*controller));

    const auto requests = server_->server().requests();
    ASSERT_GT(requests.size(), before);
    EXPECT_EQ(requests[before].path, LumoPagesFeedServer::kHeaderPath);
    EXPECT_EQ(requests[before].header("If-None-Match"), "header-0");
    const size_t sectionRequests = requests.size() - before - 1;
    EXPECT_EQ(sectionRequests, c.sectionsFetched ? 3u : 0u);
    EXPECT_EQ(storedFile(LumoPagesController::getLumoPagesJSONHeaderFilePath()),
              c.stored ? c.reply.body : stored.text());
    EXPECT_EQ(controller->getLumoPagesSections().size(), c.stored ? 3u : 1u);
    EXPECT_EQ(storedFile(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt)), c.tagAfter);
    const bool reported = std::count(delegate().events.begin(), delegate().events.end(), "header") == 1;
    EXPECT_EQ(reported, c.stored);
    if (!c.stored) {
      EXPECT_TRUE(delegate().events.empty());
    }
  }
}

TEST_F(LumoPagesDownloadTest, EntityTagsAreSentOnlyWhenSafe) {
  server_->answerHeader(LumoPagesFeedServer::notModified());
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"\"W/abc\"", "\"W/abc\""},
      {"abc\r\nX-Injected: 1", std::nullopt},
      {"tab\there", std::nullopt},
      {"", std::nullopt},
  };
  storeHeader(header());
  auto controller = makeController();
  for (const auto& [tag, sent] : cases) {
    ASSERT_TRUE(FileLocations::writeAtomically(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt), tag));
    const size_t before = server_->headerRequests().size();
    controller->downloadLumoPagesHeaderFile();
    ASSERT_TRUE(settle(*controller));
    ASSERT_EQ(server_->headerRequests().size(), before + 1);
    EXPECT_EQ(server_->headerRequests().back().ifNoneMatch, sent) << tag;
  }
}

TEST_F(LumoPagesDownloadTest, SectionRepliesForTheCurrentSection) {
  const std::string original = section("Dining", "Dining-0", 2);
  struct Case {
    const char* name;
    Reply reply;
    bool stored;
    std::vector<std::string> events;
  };
  const std::vector<std::string> reportedAndRead = {"download:Dining", "read:Dining"};
  const Case cases[] = {
      {"new file", LumoPagesFeedServer::ok(section("Dining", "Dining-2", 3)), true, reportedAndRead},
      {"not modified", LumoPagesFeedServer::notModified(), false, reportedAndRead},
      {"server error", LumoPagesFeedServer::serverError(), false, reportedAndRead},
      {"empty", LumoPagesFeedServer::empty(), false, {}},
      {"not JSON", LumoPagesFeedServer::notJson(), false, reportedAndRead},
      {"another section's file", LumoPagesFeedServer::ok(section("Cars", "Cars-9", 3)), false, reportedAndRead},
      {"unsupported version",
       LumoPagesFeedServer::ok(LumoPagesSectionBuilder("Dining").eTag("Dining-5").version(1099).text()), false,
       reportedAndRead},
      {"a member of the wrong kind",
       LumoPagesFeedServer::ok(LumoPagesSectionBuilder("Dining").eTag("Dining-6").set("items", 3).text()), false,
       reportedAndRead},
  };
  storeHeader(header());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storeSection("Dining", original);
    std::filesystem::remove(*LumoPagesController::getLumoPagesEtagFilePath("Dining"));
    server_->answerSection("Dining", c.reply);
    auto controller = makeController();
    ASSERT_TRUE(controller->setSection("Dining"));
    settleParsing();
    ASSERT_EQ(controller->getLumoPagesCount(), 2);
    ASSERT_EQ(storedSectionTag("Dining"), "Dining-0");
    delegate().events.clear();

    controller->downloadLumoPagesJSONFile("Dining");
    ASSERT_TRUE(settle(*controller));

    ASSERT_FALSE(server_->sectionRequests("Dining").empty());
    EXPECT_EQ(server_->sectionRequests("Dining").back().ifNoneMatch, "Dining-0");
    EXPECT_EQ(delegate().events, c.events);
    EXPECT_EQ(storedSection("Dining"), c.stored ? c.reply.body : original);
    EXPECT_EQ(storedSectionTag("Dining"), c.stored ? "Dining-2" : "Dining-0");
    EXPECT_EQ(controller->getLumoPagesCount(), c.stored ? 3 : 2);
  }
}

TEST_F(LumoPagesDownloadTest, ASectionThatIsNotCurrentIsOnlyReported) {
  storeHeader(header());
  server_->answerSection("Cars", LumoPagesFeedServer::ok(section("Cars", "Cars-1")));
  auto controller = makeController();
  controller->setSection("Dining");
  settleParsing();
  delegate().events.clear();
  controller->downloadLumoPagesJSONFile("Cars");
  EXPECT_EQ(attemptDate("Cars"), clock().now());
  ASSERT_TRUE(settle(*controller));
  EXPECT_EQ(delegate().events, std::vector<std::string>{"download:Cars"});
  EXPECT_EQ(storedSection("Cars"), section("Cars", "Cars-1"));
}

TEST_F(LumoPagesDownloadTest, SectionsThatAreNotRequested) {
  const std::string unused = "https://127.0.0.1:" + std::to_string(test::LoopbackServer::unusedPort()) + "/s.json";
  auto listed = header();
  const std::string plain = "http://127.0.0.1:" + std::to_string(test::LoopbackServer::unusedPort()) + "/s.json";
  listed.magazine("Empty", "")
      .magazine("Ftp", "ftp://elsewhere.example.test/s.json")
      .magazine("Plain", plain)
      .magazine("Secure", unused);
  const std::vector<std::string> hostile = {"..", ".", "", "../outside", "a/b", "a\\b", std::string("nul\0x", 5)};
  for (const auto& name : hostile) listed.magazine(name, server_->sectionURL("Dining"));
  storeHeader(listed);
  server_->answerSection("Dining", LumoPagesFeedServer::ok(section("Dining", "x")));
  auto controller = makeController();

  // Reported before the call returns, and nothing is requested.
  const std::pair<std::optional<std::string>, std::string> immediate[] = {
      {"Unlisted", "download:(none)"}, {std::nullopt, "download:(none)"}, {"Empty", "download:Empty"},
      {"Ftp", "download:Ftp"},
  };
  for (const auto& [name, event] : immediate) {
    delegate().events.clear();
    controller->downloadLumoPagesJSONFile(name);
    EXPECT_EQ(delegate().events, std::vector<std::string>{event}) << name.value_or("(none)");
    EXPECT_EQ(controller->getDownloadsInProgress(), 0);
  }
  EXPECT_EQ(attemptDate("Empty"), clock().now());
  for (const auto& name : hostile) {
    delegate().events.clear();
    controller->downloadLumoPagesJSONFile(name);
    EXPECT_EQ(delegate().events, std::vector<std::string>{"download:" + name});
    EXPECT_EQ(LumoPagesController::getLumoPagesJSONDirectoryPath(name), std::nullopt);
  }
  EXPECT_TRUE(server_->paths().empty());

  // An https address and a plain http one on loopback are requested as they
  // stand; nothing listens there, so they fail and are reported.
  for (const std::string name : {"Secure", "Plain"}) {
    delegate().events.clear();
    controller->downloadLumoPagesJSONFile(name);
    EXPECT_EQ(controller->getDownloadsInProgress(), 1);
    ASSERT_TRUE(settle(*controller));
    EXPECT_EQ(delegate().events, std::vector<std::string>{"download:" + name});
  }
  EXPECT_FALSE(logged("Lumo Pages section address " + plain));

  // Nothing was written beside the feed folder.
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FileLocations::documents())) {
    if (entry.is_regular_file()) written.push_back(entry.path().lexically_relative(FileLocations::documents()).string());
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"classifieds/ClassifiedsUsage.db", "data/LumoPages/LumoPagesJSONFiles/LumoPagesHeader",
                                               "data/LumoPages/LumoPagesJSONFiles/etag", "lumoPages/LumoPagesUsage.db",
                                               "notifications/NotificationsUsage.db"}));
}

TEST_F(LumoPagesDownloadTest, SectionAddresses) {
  const std::string local = server_->server().url();
  struct Case {
    std::string url;
    std::string advertisingIdentifier;
    std::optional<std::string> requested;
  };
  const Case cases[] = {
      {"https://h.test/s.json", "AB-12", "https://h.test/s.json?adid=AB-12"},
      {"https://h.test/s.json?x=1", "AB-12", "https://h.test/s.json?x=1&adid=AB-12"},
      {"https://h.test/s.json", "", "https://h.test/s.json"},
      {"https://h.test/a b.json", "", "https://h.test/a%20b.json"},
      {"https://h.test/a%20b.json", "", "https://h.test/a%20b.json"},
      {"https://h.test/caf\xC3\xA9#x", "", "https://h.test/caf%C3%A9%23x"},
      {"https://h.test/s", "a&b=c d+e", "https://h.test/s?adid=a%26b%3Dc%20d%2Be"},
      {"HTTPS://h.test/s", "", "HTTPS://h.test/s"},
      // Plain http stays so on loopback, on any port, as the transport sends it.
      {local + "/s.json", "AB-12", local + "/s.json?adid=AB-12"},
      {local, "", local},
      {"http://127.0.0.1:1/s.json", "", "http://127.0.0.1:1/s.json"},
      {local + "/Town News.json", "", local + "/Town%20News.json"},
      {"http://LOCALHOST:8080/s", "", "http://LOCALHOST:8080/s"},
      // So on IPv6 loopback, the host's brackets kept.
      {"http://[::1]:8080/s.json", "AB-12", "http://[::1]:8080/s.json?adid=AB-12"},
      {"http://[::1]/Town News.json?x=1", "AB-12", "http://[::1]/Town%20News.json?x=1&adid=AB-12"},
      {"http://[0:0:0:0:0:0:0:1]:80", "", "http://[0:0:0:0:0:0:0:1]:80"},
      // Anywhere else it is upgraded to https on the same host.
      {"http://h.test/s.json", "AB-12", "https://h.test/s.json?adid=AB-12"},
      {"http://192.0.2.7:8080/s.json", "AB-12", "https://192.0.2.7:8080/s.json?adid=AB-12"},
      {"http://[2001:db8::1]/s.json", "AB-12", "https://[2001:db8::1]/s.json?adid=AB-12"},
      {"https://[2001:db8::1]:8443/a b", "", "https://[2001:db8::1]:8443/a%20b"},
      {"http://[2001:db8::1]:8080/100%", "", "https://[2001:db8::1]:8080/100%25"},
      {"HTTP://h.test:8080/a b?x=1", "", "https://h.test:8080/a%20b?x=1"},
      {"http://127.0.0.1.h.test/s", "", "https://127.0.0.1.h.test/s"},
      // A "%" that starts no escape is escaped itself; escapes stay.
      {"https://h.test/100%", "", "https://h.test/100%25"},
      {"https://h.test/a%2", "", "https://h.test/a%252"},
      {"https://h.test/a%zz%41%c3%a9", "", "https://h.test/a%25zz%41%c3%a9"},
      // The host is the one after the user part.
      {local + "@evil.test/s", "", "https" + local.substr(4) + "@evil.test/s"},
      {"ftp://h.test/s", "", std::nullopt},
      {"file:///etc/passwd", "", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LumoPagesController::getSectionRequestURLString(c.url, c.advertisingIdentifier), c.requested) << c.url;
  }
  EXPECT_TRUE(logged("Lumo Pages section address http://h.test/s.json is not https; using https"));
  EXPECT_FALSE(logged("Lumo Pages section address " + local + "/s.json is not https"));
  EXPECT_FALSE(logged("Lumo Pages section address http://127.0.0.1:1/s.json is not https"));
  EXPECT_FALSE(logged("Lumo Pages section address http://LOCALHOST:8080/s is not https"));
  EXPECT_FALSE(logged("Lumo Pages section address http://[::1]:8080/s.json is not https"));
  EXPECT_TRUE(logged("Lumo Pages section address http://[2001:db8::1]/s.json is not https; using https"));
}

// A section on a second loopback server, named with plain http, is fetched
// from that server as it is named and stored, with no warning: plain http on
// loopback is the test servers' own, whatever the configured host.
TEST_F(LumoPagesDownloadTest, ASectionOnAnotherLoopbackServerInPlainHttpIsFetchedAndStored) {
  test::LoopbackServer other;
  ASSERT_TRUE(other.listening());
  ASSERT_NE(other.port(), server_->server().port());
  fetchesAsNamed(other);
}

// The same on IPv6 loopback: "http://[::1]:PORT/..." reaches the server on ::1.
TEST_F(LumoPagesDownloadTest, ASectionOnIPv6LoopbackInPlainHttpIsFetchedAndStored) {
  test::LoopbackServer other(test::LoopbackServer::Scheme::Http, 0, "::1");
  if (!other.listening()) GTEST_SKIP() << "::1 cannot be listened on here (no IPv6 loopback)";
  ASSERT_EQ(other.url().rfind("http://[::1]:", 0), 0u) << other.url();
  fetchesAsNamed(other);
}

// A product web host named with plain http on another machine (the machine's
// own outside address here) is reached over https: the header and a section
// on it both begin with a TLS handshake, never with a request in the clear.
TEST_F(LumoPagesDownloadTest, PlainHttpToAnotherMachineGoesOutOverTls) {
  const auto outside = test::FirstBytesListener::nonLoopbackIPv4();
  if (!outside) GTEST_SKIP() << "this machine has no address but loopback";
  test::FirstBytesListener listener(*outside);
  ASSERT_NE(listener.port(), 0);
  const int port = listener.port();
  auto configuration = std::make_shared<ServerConfiguration>(*ServerConfiguration::shared());
  configuration->setSettings(ServerRole::ProductWebHost, {*outside, "", "http", port, port, "http", port});
  ServerConfiguration::install(configuration);
  DeviceInfo device;
  device.advertisingIdentifier = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
  Device::set(device);

  auto fetchingTheHeader = makeController();
  ASSERT_TRUE(waitFor([&] { return listener.received().size() == 1; }));
  ASSERT_TRUE(settle(*fetchingTheHeader));
  const std::string section = "http://" + *outside + ":" + std::to_string(port) + "/sections/News.json";
  storeHeader(LumoPagesHeaderBuilder().magazine("News", section), /*withTag=*/false);
  auto fetchingTheSection = makeController();
  ASSERT_TRUE(waitFor([&] { return listener.received().size() == 2; }));
  ASSERT_TRUE(settle(*fetchingTheSection));

  for (const std::string& first : listener.received()) {
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), '\x16') << "not a TLS handshake: " << testing::PrintToString(first);
  }
}

TEST_F(LumoPagesDownloadTest, TheAdvertisingIdentifierGoesWithTheRequest) {
  DeviceInfo device;
  device.advertisingIdentifier = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
  Device::set(device);
  auto listed = header().magazine("Query", server_->sectionURL("Query") + "?v=2");
  storeHeader(listed);
  server_->answerSection("Dining", LumoPagesFeedServer::notModified());
  server_->answerSection("Query", LumoPagesFeedServer::notModified());
  auto controller = makeController();
  controller->downloadLumoPagesJSONFile("Dining");
  controller->downloadLumoPagesJSONFile("Query");
  ASSERT_TRUE(settle(*controller));
  EXPECT_EQ(server_->sectionRequests("Dining").at(0).target,
            "/sections/Dining.json?adid=6D92078A-8246-4BA4-AE5B-76104861E7DC");
  EXPECT_EQ(server_->sectionRequests("Query").at(0).target,
            "/sections/Query.json?v=2&adid=6D92078A-8246-4BA4-AE5B-76104861E7DC");
  EXPECT_EQ(server_->sectionRequests("Dining").at(0).ifNoneMatch, std::nullopt);
}

TEST_F(LumoPagesDownloadTest, ADownloadKeepsItsControllerAliveButNotTheDelegate) {
  storeHeader(header());
  server_->answerSection("Cars", LumoPagesFeedServer::ok(section("Cars", "Cars-1")));

  // A delegate that owns its controller: dropping it frees both.
  struct Owner : test::RecordingLumoPagesDelegate {
    std::shared_ptr<LumoPagesController> controller;
  };
  auto owner = std::make_shared<Owner>();
  owner->controller = LumoPagesController::create();
  owner->controller->setDelegate(owner);
  std::weak_ptr<Owner> ownerAlive = owner;
  std::weak_ptr<LumoPagesController> controllerAlive = owner->controller;
  owner.reset();
  EXPECT_TRUE(ownerAlive.expired());
  EXPECT_TRUE(controllerAlive.expired());

  // A controller dropped while its request is open lives until the reply is stored.
  auto controller = makeController();
  controllerAlive = controller;
  controller->downloadLumoPagesJSONFile("Cars");
  controller.reset();
  EXPECT_FALSE(controllerAlive.expired());
  ASSERT_TRUE(waitFor([&] { return controllerAlive.expired(); }));
  EXPECT_EQ(storedSection("Cars"), section("Cars", "Cars-1"));
  EXPECT_EQ(delegate().events, std::vector<std::string>{"download:Cars"});
}

}  // namespace
}  // namespace kestrova
