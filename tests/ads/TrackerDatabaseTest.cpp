/*
 * Tests TrackerDatabase, which stores app, listing, feed and advert events in SQLite tables and
 * uploads each table as an XML document, gzip-compressed and Base64-encoded, in a form POST to a
 * loopback server set up as the tracker endpoint. After a successful reply only the rows that
 * upload carried are deleted; after a failure they stay for the next upload. Advert counts are
 * held in memory and written as rows on request or on export. Helpers open the database file
 * separately to count rows or run SQL.
 */
#include "ads/GZipBase64Compress.h"
#include "ads/TrackerDatabase.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/net/ServerConfiguration.h"
#include "testkit/GzipReader.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <functional>

namespace kestrova {
namespace {

using test::LoopbackServer;

// Every upload goes to this path, which the loopback server answers.
constexpr const char* kUploadPath = "/api/tracker/android";
// Every expected document starts with this prologue.
constexpr const char* kPrologue = R"(<?xml version="1.0" encoding="utf-8"?>)";

class TrackerDatabaseTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The configuration and the server's role are set before create, so the tracker sends its
    // uploads to the loopback server.
    ServerConfiguration::install(std::make_shared<ServerConfiguration>());
    server_ = std::make_unique<LoopbackServer>();
    server_->answer(kUploadPath, LoopbackServer::Reply::with(200, "OK"));
    server_->serveRole(ServerRole::TrackerEndpoint);
    tracker_ = TrackerDatabase::create();
  }

  void TearDown() override {
    // Teardown runs in reverse of SetUp: tracker first, then server, then the configuration is
    // cleared.
    tracker_.reset();
    server_.reset();
    ServerConfiguration::install(nullptr);
    PlatformTest::TearDown();
  }

  // Opens its own connection on each call. It returns -1 when the count fails, for example when
  // the table does not exist.
  int64_t rowCount(const std::string& table) const {
    sqlite3* db = nullptr;
    sqlite3_open(tracker_->databasePath().c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    int64_t count = -1;
    if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
  }

  void execute(const std::string& sql) const {
    sqlite3* db = nullptr;
    sqlite3_open(tracker_->databasePath().c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  // The document the server received in request `index`, decoded when compressed.
  std::string receivedXml(size_t index) const {
    const auto request = server_->requests().at(index);
    const std::string xml = request.field("xml").value_or("");
    // Compressed uploads are decoded, giving "?" if decoding fails; any other upload must have an
    // empty compression field.
    if (request.field("compression") == "gzip-base64") return test::GzipReader::decodeUpload(xml).value_or("?");
    EXPECT_EQ(request.field("compression"), "");
    return xml;
  }

  // Waits for the upload to arrive and for `table` to hold `rowsLeft` rows afterwards.
  void expectUploadLeaves(size_t requests, const std::string& table, int64_t rowsLeft) {
    // requests is the total number of requests expected so far, not the number for this call.
    ASSERT_TRUE(server_->waitForRequests(requests));
    EXPECT_TRUE(waitFor([&] { return rowCount(table) == rowsLeft; })) << table << " has " << rowCount(table);
  }

  std::unique_ptr<LoopbackServer> server_;
  std::shared_ptr<TrackerDatabase> tracker_;
};

// The document expected for the three feed rows inserted for ids 77 to 79: _id runs from 1 to 3,
// and lumopages_id is 76 + id.
std::string feedRows(const char* root) {
  std::string xml = std::string(kPrologue) + "<" + root + ">";
  for (int id = 1; id <= 3; ++id) {
    xml += "<row><_id>" + std::to_string(id) + "</_id><lumopages_id>" + std::to_string(76 + id) +
           "</lumopages_id><time>1700000000</time><action>display</action></row>\n";
  }
  return xml + "</" + root + ">";
}

TEST_F(TrackerDatabaseTest, EveryTableIsStoredAndUploadedCompressed) {
  struct Case {
    std::string table;
    std::function<void(TrackerDatabase&)> fill;
    std::function<void(TrackerDatabase&)> upload;
    std::string xml;
  };
  // feed(type) returns a filler that inserts three "display" rows for ids 77 to 79 into the table
  // that type selects.
  const auto feed = [](int32_t type) {
    return [type](TrackerDatabase& t) {
      for (int32_t id = 77; id <= 79; ++id) t.insertLumoPagesDataIntoDatabase(id, "display", type);
    };
  };
  const Case cases[] = {
      {"QUILLARY_TRACKER",
       [](TrackerDatabase& t) {
         // An absent database name is written out as "(null)".
         t.insertQuillaryDataIntoDatabase("open_app", std::nullopt);
         t.insertQuillaryDataIntoDatabase("open_white", "Springfield");
         t.insertQuillaryDataIntoDatabase("open_yellow", "Springfield");
       },
       [](TrackerDatabase& t) { t.exportQuillaryTrackerDatabaseToServer(); },
       std::string(kPrologue) +
           "<quillary_tracker>"
           "<row><_id>1</_id><time>1700000000</time><action>open_app</action><db_name>(null)</db_name></row>\n"
           "<row><_id>2</_id><time>1700000000</time><action>open_white</action><db_name>Springfield</db_name></row>\n"
           "<row><_id>3</_id><time>1700000000</time><action>open_yellow</action><db_name>Springfield</db_name></row>\n"
           "</quillary_tracker>"},
      {"VIEW_TRACKER",
       [](TrackerDatabase& t) {
         t.insertListingDataIntoDatabase("Springfield|2024.1|17|4411", "5551234", 1, "view");
         t.insertListingDataIntoDatabase("Springfield|2024.1|17|4411", "5551234", 1, "dial");
         // An absent phone number is likewise written as "(null)".
         t.insertListingDataIntoDatabase("Springfield|2024.1|18|4412", std::nullopt, 2, "map");
       },
       [](TrackerDatabase& t) { t.exportListingTrackerDatabaseToServer(); },
       std::string(kPrologue) +
           "<view_tracker>"
           "<row><_id>1</_id><listing_code>Springfield|2024.1|17|4411</listing_code><listing_phone>5551234"
           "</listing_phone><listing_category>1</listing_category><time>1700000000</time><action>view</action></row>\n"
           "<row><_id>2</_id><listing_code>Springfield|2024.1|17|4411</listing_code><listing_phone>5551234"
           "</listing_phone><listing_category>1</listing_category><time>1700000000</time><action>dial</action></row>\n"
           "<row><_id>3</_id><listing_code>Springfield|2024.1|18|4412</listing_code><listing_phone>(null)"
           "</listing_phone><listing_category>2</listing_category><time>1700000000</time><action>map</action></row>\n"
           "</view_tracker>"},
      {"LUMOPAGES_TRACKER", feed(1), [](TrackerDatabase& t) { t.exportLumoPagesTrackerDatabaseToServer(); },
       feedRows("lumopages_tracker")},
      {"CLASSIFIEDS_TRACKER", feed(2), [](TrackerDatabase& t) { t.exportClassifiedsTrackerDatabaseToServer(); },
       feedRows("classifieds_tracker")},
      {"NOTIFICATIONS_TRACKER", feed(3), [](TrackerDatabase& t) { t.exportNotificationsTrackerDatabaseToServer(); },
       feedRows("notifications_tracker")},
      {"BANNER_TRACKER",
       [](TrackerDatabase& t) {
         // Counts are summed per id in memory: "12" shown 3 and then 2 gives count_shown 5, and
         // clicks 1 + 0 give 1. Rows follow first appearance, and each advert row begins with a
         // space.
         t.saveData("12", 3, 1, 0, 'b');
         t.saveData("15", 1, 0, 0, 'b');
         t.saveData("12", 2, 0, 0, 'b');
       },
       [](TrackerDatabase& t) { t.exportAdvertTrackerDatabaseToServer('b'); },
       std::string(kPrologue) +
           "<banner_tracker>"
           " <row><_id>1</_id><listing_code>12</listing_code><count_shown>5</count_shown><count_click>1</count_click>"
           "<count_other_1>0</count_other_1><count_other_2>0</count_other_2><count_other_3>0</count_other_3></row>\n"
           " <row><_id>2</_id><listing_code>15</listing_code><count_shown>1</count_shown><count_click>0</count_click>"
           "<count_other_1>0</count_other_1><count_other_2>0</count_other_2><count_other_3>0</count_other_3></row>\n"
           "</banner_tracker>"},
      {"POPUP_TRACKER",
       [](TrackerDatabase& t) {
         // For popups the fourth argument lands in count_dismissed, and the id is tagged ad_id.
         t.saveData("401", 1, 0, 1, 'p');
         t.saveData("402", 1, 1, 0, 'p');
       },
       [](TrackerDatabase& t) { t.exportAdvertTrackerDatabaseToServer('p'); },
       std::string(kPrologue) +
           "<popup_tracker>"
           " <row><_id>1</_id><ad_id>401</ad_id><count_shown>1</count_shown><count_click>0</count_click>"
           "<count_dismissed>1</count_dismissed><count_other_1>0</count_other_1><count_other_2>0</count_other_2>"
           "<count_other_3>0</count_other_3></row>\n"
           " <row><_id>2</_id><ad_id>402</ad_id><count_shown>1</count_shown><count_click>1</count_click>"
           "<count_dismissed>0</count_dismissed><count_other_1>0</count_other_1><count_other_2>0</count_other_2>"
           "<count_other_3>0</count_other_3></row>\n"
           "</popup_tracker>"},
  };
  size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    c.fill(*tracker_);
    c.upload(*tracker_);
    // Each case adds one request, and the table must be empty once it is answered.
    expectUploadLeaves(++sent, c.table, 0);
    ASSERT_GE(server_->requests().size(), sent);
    EXPECT_EQ(server_->requests().back().field("compression"), "gzip-base64");
    EXPECT_EQ(receivedXml(sent - 1), c.xml);
  }
  // The exports wrote the held banner and popup counts as rows before sending, so none are left in
  // memory.
  EXPECT_TRUE(tracker_->bannerTrackingData().empty());
  EXPECT_TRUE(tracker_->popupTrackingData().empty());
}

TEST_F(TrackerDatabaseTest, UploadIdentifiesTheDevice) {
  DeviceInfo device;
  // The identifier is sent upper-cased in the uuid field.
  device.advertisingIdentifier = "6d9a1e2b-0c3f-4a51-9e7d-1234567890ab";
  device.displayName = "Kestrova";
  device.shortVersion = "2.31";
  device.systemVersion = "16.4";
  Device::set(device);
  tracker_->insertQuillaryDataIntoDatabase("open_app", std::nullopt);
  tracker_->exportQuillaryTrackerDatabaseToServer();
  expectUploadLeaves(1, "QUILLARY_TRACKER", 0);
  const auto request = server_->requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, kUploadPath);
  // Form fields arrive in this fixed order; os is always "iphone" here.
  const std::vector<std::string> names = {"uuid", "app_name", "app_version", "os", "osversion", "compression", "xml"};
  ASSERT_EQ(request.form.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(request.form[i].first, names[i]);
  EXPECT_EQ(request.field("uuid"), "6D9A1E2B-0C3F-4A51-9E7D-1234567890AB");
  EXPECT_EQ(request.field("app_name"), "Kestrova");
  EXPECT_EQ(request.field("app_version"), "2.31");
  EXPECT_EQ(request.field("os"), "iphone");
  EXPECT_EQ(request.field("osversion"), "16.4");
}

TEST_F(TrackerDatabaseTest, ReplyDeletesOnlyTheRowsItAnswers) {
  // The 0.3 s delay lets a row be added while the upload is still in flight.
  server_->answer(kUploadPath, LoopbackServer::Reply::with(200).delayed(0.3));
  tracker_->insertQuillaryDataIntoDatabase("open_app", std::nullopt);
  tracker_->insertQuillaryDataIntoDatabase("open_white", "A");
  tracker_->exportQuillaryTrackerDatabaseToServer();
  ASSERT_TRUE(server_->waitForRequests(1));
  tracker_->insertQuillaryDataIntoDatabase("open_yellow", "B");
  // Only rows 1 and 2, which were sent, are deleted; row 3 arrived during the upload and stays.
  expectUploadLeaves(1, "QUILLARY_TRACKER", 1);

  // A 204 reply also counts as success.
  server_->answer(kUploadPath, LoopbackServer::Reply::with(204));
  tracker_->exportQuillaryTrackerDatabaseToServer();
  expectUploadLeaves(2, "QUILLARY_TRACKER", 0);
  // The second upload carries only row 3, and its _id is kept as 3.
  EXPECT_EQ(receivedXml(1), std::string(kPrologue) +
                                "<quillary_tracker><row><_id>3</_id><time>1700000000</time><action>open_yellow"
                                "</action><db_name>B</db_name></row>\n</quillary_tracker>");
}

TEST_F(TrackerDatabaseTest, FailedUploadKeepsTheRowsForTheNextOne) {
  server_->answer(kUploadPath, LoopbackServer::Reply::with(500, "busy"));
  // Section type 2 selects CLASSIFIEDS_TRACKER.
  tracker_->insertLumoPagesDataIntoDatabase(5, "view", 2);
  tracker_->exportClassifiedsTrackerDatabaseToServer();
  ASSERT_TRUE(waitFor([&] { return logged("Failure posting Classifieds tracker database to server!"); }));
  EXPECT_EQ(rowCount("CLASSIFIEDS_TRACKER"), 1);

  server_->answer(kUploadPath, LoopbackServer::Reply::with(200));
  tracker_->exportClassifiedsTrackerDatabaseToServer();
  expectUploadLeaves(2, "CLASSIFIEDS_TRACKER", 0);
  // The retry sends the very same document as the failed upload.
  EXPECT_EQ(receivedXml(0), receivedXml(1));
}

TEST_F(TrackerDatabaseTest, EmptyTablesSendNothing) {
  tracker_->exportQuillaryTrackerDatabaseToServer();
  tracker_->exportListingTrackerDatabaseToServer();
  tracker_->exportLumoPagesTrackerDatabaseToServer();
  tracker_->exportClassifiedsTrackerDatabaseToServer();
  tracker_->exportNotificationsTrackerDatabaseToServer();
  tracker_->exportAdvertTrackerDatabaseToServer('b');
  tracker_->exportAdvertTrackerDatabaseToServer('p');
  // Waits 0.3 s and finds that no request was sent.
  EXPECT_EQ(server_->requestCountAfter(0.3), 0u);
  // Converting an empty table gives neither an xmlString nor a rowsToDelete entry.
  EXPECT_FALSE(tracker_->convertListingTrackerDataToXML().contains("xmlString"));
  EXPECT_FALSE(tracker_->convertListingTrackerDataToXML().contains("rowsToDelete"));
}

TEST_F(TrackerDatabaseTest, MarkupAndQuotesAreStoredAndEscaped) {
  tracker_->insertQuillaryDataIntoDatabase("open_\"Fish & Chips\"", "<Tom's>");
  // The quote and SQL-like text are stored as plain values: each insert adds one row, and
  // VIEW_TRACKER still exists.
  tracker_->insertListingDataIntoDatabase("A|1|2|3", "55\"5", 1, "view'); DROP TABLE VIEW_TRACKER; --");
  EXPECT_EQ(rowCount("QUILLARY_TRACKER"), 1);
  EXPECT_EQ(rowCount("VIEW_TRACKER"), 1);
  const std::string quillary = tracker_->convertQuillaryTrackerDataToXML()["xmlString"];
  // In the XML, " becomes &quot;, & becomes &amp;, < becomes &lt;, > becomes &gt; and ' becomes
  // &apos;.
  EXPECT_NE(quillary.find("<action>open_&quot;Fish &amp; Chips&quot;</action><db_name>&lt;Tom&apos;s&gt;</db_name>"),
            std::string::npos)
      << quillary;
  const std::string view = tracker_->convertListingTrackerDataToXML()["xmlString"];
  EXPECT_NE(view.find("<listing_phone>55&quot;5</listing_phone>"), std::string::npos) << view;
  EXPECT_NE(view.find("<action>view&apos;); DROP TABLE VIEW_TRACKER; --</action>"), std::string::npos) << view;
}

TEST_F(TrackerDatabaseTest, FeedRowsGoToTheTableOfTheSectionType) {
  const std::pair<int32_t, std::string> cases[] = {
      {1, "LUMOPAGES_TRACKER"}, {2, "CLASSIFIEDS_TRACKER"}, {3, "NOTIFICATIONS_TRACKER"}};
  for (const auto& [type, table] : cases) {
    tracker_->insertLumoPagesDataIntoDatabase(9, "share", type);
    EXPECT_EQ(rowCount(table), 1) << table;
  }
  // Type 4 selects no table: the call logs and inserts nothing, so every count stays at 1.
  tracker_->insertLumoPagesDataIntoDatabase(9, "share", 4);
  EXPECT_TRUE(logged("Error inserting entry into database for record 9, action share, cannot determine database"));
  for (const auto& [type, table] : cases) EXPECT_EQ(rowCount(table), 1) << table;
}

TEST_F(TrackerDatabaseTest, EachCounterWriteAddsRows) {
  tracker_->saveData("7", 1, 0, 0, 'b');
  // Writing the held counts adds one row and clears them. The next round starts from zero, so row
  // 2 shows 2, not 3.
  tracker_->insertAdvertDataIntoDatabase('b');
  tracker_->saveData("7", 2, 1, 0, 'b');
  // A count saved under 'x' does not reach the banner rows.
  tracker_->saveData("7", 0, 0, 5, 'x');
  tracker_->insertAdvertDataIntoDatabase('b');
  EXPECT_EQ(rowCount("BANNER_TRACKER"), 2);
  EXPECT_TRUE(tracker_->bannerTrackingData().empty());

  // An unknown type 'z' is only logged.
  tracker_->insertAdvertDataIntoDatabase('z');
  EXPECT_TRUE(logged("cannot determine database for advert type z"));
  const std::string xml = tracker_->convertAdvertTrackerDataToXML('b')["xmlString"];
  EXPECT_NE(xml.find("<_id>1</_id><listing_code>7</listing_code><count_shown>1</count_shown>"), std::string::npos);
  EXPECT_NE(xml.find("<_id>2</_id><listing_code>7</listing_code><count_shown>2</count_shown><count_click>1"),
            std::string::npos);
}

TEST_F(TrackerDatabaseTest, CountersStayWhenTheFileCannotBeWritten) {
  tracker_->saveData("7", 1, 2, 3, 'p');
  // A folder at the database path means the database file cannot be opened.
  std::filesystem::remove(tracker_->databasePath());
  std::filesystem::create_directory(tracker_->databasePath());  // a folder where the file should be
  tracker_->insertAdvertDataIntoDatabase('p');
  // When the write fails, the popup counts stay in memory; dismissed is still 3.
  ASSERT_EQ(tracker_->popupTrackingData().count("7"), 1u);
  EXPECT_EQ(tracker_->popupTrackingData().at("7").dimissedCount, 3);
  EXPECT_FALSE(tracker_->convertAdvertTrackerDataToXML('p').contains("xmlString"));

  tracker_->insertQuillaryDataIntoDatabase("open_app", std::nullopt);
  tracker_->exportQuillaryTrackerDatabaseToServer();
  // Conversion fails and is logged, the delete reports false, and nothing is sent.
  EXPECT_TRUE(logged("Error converting QUILLARY_TRACKER table to XML"));
  EXPECT_FALSE(tracker_->deleteTrackerRowsFromDatabase("QUILLARY_TRACKER", {1}));
  EXPECT_EQ(server_->requestCountAfter(0.2), 0u);
}

TEST_F(TrackerDatabaseTest, DeletingRowsTakesOnlyTheListedOnesOfAKnownTable) {
  // Puts 1200 rows straight into the table in one transaction.
  execute("BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
          "INSERT INTO LUMOPAGES_TRACKER(LUMOPAGESID, TIME, ACTION) SELECT i, 0, 'view' FROM n; COMMIT;");
  ASSERT_EQ(rowCount("LUMOPAGES_TRACKER"), 1200);
  std::vector<int64_t> ids;
  for (int64_t id = 1; id <= 1100; ++id) ids.push_back(id);
  // 1100 ids deleted in one call leave 100 rows.
  EXPECT_TRUE(tracker_->deleteTrackerRowsFromDatabase("LUMOPAGES_TRACKER", ids));
  EXPECT_EQ(rowCount("LUMOPAGES_TRACKER"), 100);
  // An empty id list succeeds and deletes nothing.
  EXPECT_TRUE(tracker_->deleteTrackerRowsFromDatabase("LUMOPAGES_TRACKER", {}));
  // A name that is not a known table is refused. VIEW_TRACKER still counts 0 rather than -1, so it
  // still exists.
  EXPECT_FALSE(tracker_->deleteTrackerRowsFromDatabase("LUMOPAGES_TRACKER; DROP TABLE VIEW_TRACKER", {1}));
  EXPECT_EQ(rowCount("VIEW_TRACKER"), 0);
  EXPECT_EQ(rowCount("LUMOPAGES_TRACKER"), 100);
}

TEST_F(TrackerDatabaseTest, SharedTrackerIsCreatedOnceAndCanBeReplaced) {
  // With nothing installed, sharedTracker creates a tracker at documents/tracking/tracking.db and
  // returns the same one on later calls.
  TrackerDatabase::install(nullptr);
  const auto first = TrackerDatabase::sharedTracker();
  EXPECT_EQ(TrackerDatabase::sharedTracker(), first);
  EXPECT_EQ(first->databasePath(), FileLocations::documents() / "tracking" / "tracking.db");
  EXPECT_TRUE(std::filesystem::exists(first->databasePath()));
  // Installing a tracker replaces the shared one until nullptr is installed again.
  TrackerDatabase::install(tracker_);
  EXPECT_EQ(TrackerDatabase::sharedTracker(), tracker_);
  TrackerDatabase::install(nullptr);
}

}  // namespace
}  // namespace kestrova
