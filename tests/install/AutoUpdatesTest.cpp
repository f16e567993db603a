/*
 * Exercises AutoUpdates against a loopback server. It covers the gate that decides whether
 * checkForUpdates starts, which offered locations a check downloads, and when the checked and
 * attempted dates are stored. It also covers session-token confirmation, the tracker upload and
 * the delegate reports of a migration run. SetUp answers the account, token and tracker routes and
 * serves an empty list by default; a test then replaces the list route through
 * answerDownloadsFrom, starts a run and waits in runToTheEnd until the run has been released. Only
 * then does it look at settings, files and recorded requests, while the fixture clock is moved
 * forward by hand.
 */
#include "install/AutoUpdates.h"

#include "InstallTest.h"
#include "ads/TrackerDatabase.h"
#include "install/DownloadDatabase.h"
#include "install/InstallServices.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/AppSettings.h"
#include "shell/LoginInfoDownload.h"
#include "shell/UserDefaultsKeys.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using test::DownloadServiceRoutes;
using test::LoopbackServer;
using K = UserDefaultsKeys;

constexpr double kHour = 3600;
constexpr double kMinute = 60;

// Counts successes and keeps each failure message in order, so a test can check both how many
// outcomes a migration run reported and which one.
class RecordingAutoUpdatesDelegate : public AutoUpdatesDelegate {
 public:
  void newDatabaseVersionUpdateDone() override { ++done; }
  void newDatabaseVersionUpdateFailed(const std::string& message) override { failures.push_back(message); }
  int done = 0;
  std::vector<std::string> failures;
};

class AutoUpdatesTest : public test::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    server().serveRole(ServerRole::AccountService);
    server().serveRole(ServerRole::TrackerEndpoint);
    // A logged-in status, so a check that asks for the login state confirms the submitted token
    // unless a test answers otherwise.
    server().answer("/registration/gettoken", LoopbackServer::Reply::with(200, R"({"loginSessionStatus": 1})"));
    server().answer("/api/tracker/android", LoopbackServer::Reply::with(200, "OK"));
    // The default list offers nothing, so a check that starts needs no package routes.
    routes().answerList(DownloadServiceRoutes::listReply(json::array()));
  }

  static std::optional<TimeInterval> checkedDate() { return AutoUpdates::getDateUpdatesLastChecked(); }
  static std::optional<TimeInterval> attemptedDate() { return AutoUpdates::getDateUpdatesLastAttempted(); }
  // An absent date removes the key, which is how a test stands for a run with no date stored.
  static void setDate(const char* key, std::optional<TimeInterval> date) {
    if (date) {
      AppSettings().setDate(key, *date);
    } else {
      AppSettings().remove(key);
    }
  }

  // An offered entry whose package is served.
  json offer(const std::string& name, int32_t version, int32_t year, bool served = true) {
    json entry = DownloadServiceRoutes::entry(name, "Town " + name, version, year);
    entry["LINK"] = served ? routes().servePackage(name + ".pkg", packageOf(location(name, version, year), name).bytes())
                           : routes().packageUrl(name + "-missing.pkg");
    return entry;
  }
  // The download service answers each download request with the entry it names.
  void answerDownloadsFrom(const json& files) {
    // One route serves both actions. A list request gets every entry with a popup interval of 7200
    // and a frequency of 3. Any other request gets the entry whose RECORDID equals its recordID
    // field, or a refusal when none does.
    server().route("/quillary/updatesplist", [files](const LoopbackServer::Request& request) {
      json reply;
      if (request.field("action") == "list") {
        reply = DownloadServiceRoutes::listReply(files, 7200, 3);
      } else {
        reply = DownloadServiceRoutes::refusal(2, "Unknown", "Unknown record");
        for (const auto& entry : files) {
          if (entry["RECORDID"] == request.field("recordID").value_or("")) reply = DownloadServiceRoutes::listReply(json::array({entry}));
        }
      }
      return LoopbackServer::Reply::with(200, DownloadServiceRoutes::encode(reply, PropertyList::Format::Binary));
    });
  }
  // Starts a check (or a migration run) and waits until it is released,
  // which its requests do once the last of them has reported.
  void runToTheEnd(const std::function<std::shared_ptr<AutoUpdates>()>& start) {
    // Only a weak pointer is kept, so the run lives on just through its own pending requests and
    // its expiry marks that the last one has reported; drain then lets queued work finish.
    std::weak_ptr<AutoUpdates> run = start();
    EXPECT_TRUE(waitFor([&] { return run.expired(); }));
    drain();
  }
  static std::shared_ptr<AutoUpdates> check(int32_t hours = 17) {
    auto run = AutoUpdates::create();
    EXPECT_TRUE(run->checkForUpdates(hours));
    return run;
  }
  // Sorted so the result does not depend on the order in which the downloads were requested.
  std::vector<std::string> downloadedRecords() {
    std::vector<std::string> records;
    for (const auto& request : routes().requestsFor("download")) records.push_back(request.field("recordID").value_or(""));
    std::sort(records.begin(), records.end());
    return records;
  }
};

TEST_F(AutoUpdatesTest, GatesInWholeHours) {
  struct Case {
    const char* name;
    std::optional<double> attemptedAgo, checkedAgo;  // seconds before now; negative: in the future
    int32_t hours;
    bool starts;
  };
  // With 17 hours the attempt gate is four hours: 3h59m refuses and 4h starts. The check gate is
  // the argument in whole hours: with 17, 16h59m refuses and 17h starts; with 2, 1h59m refuses and
  // 2h starts. A stored date in the future never holds a check back.
  const Case cases[] = {
      {"first run", std::nullopt, std::nullopt, 17, true},
      {"attempt 3h59m ago", 3 * kHour + 59 * kMinute, std::nullopt, 17, false},
      {"attempt 3h ago", 3 * kHour, std::nullopt, 17, false},
      {"attempt 4h ago", 4 * kHour, std::nullopt, 17, true},
      {"check 16h59m ago", 4 * kHour, 16 * kHour + 59 * kMinute, 17, false},
      {"check 17h ago", 4 * kHour, 17 * kHour, 17, true},
      {"check 2h ago, gate 2", 5 * kHour, 2 * kHour, 2, true},
      {"check 1h59m ago, gate 2", 5 * kHour, kHour + 59 * kMinute, 2, false},
      {"attempt in the future", -2 * kHour, std::nullopt, 17, true},
      {"attempt a minute ahead", -kMinute, std::nullopt, 17, true},
      {"check in the future", 5 * kHour, -30 * kHour, 17, true},
  };
  for (const auto& c : cases) {
    const TimeInterval now = clock().now();
    // Both dates are set relative to this case's now, and the clock moves on an hour after each
    // case, so no case depends on dates a previous case stored.
    setDate(K::kDateUpdatesLastAttempted, c.attemptedAgo ? std::optional(now - *c.attemptedAgo) : std::nullopt);
    setDate(K::kDateUpdatesLastChecked, c.checkedAgo ? std::optional(now - *c.checkedAgo) : std::nullopt);
    // Counting list requests before and after shows whether the check reached the server, not just
    // what checkForUpdates returned.
    const size_t lists = routes().requestsFor("list").size();
    std::weak_ptr<AutoUpdates> run;
    {
      auto check = AutoUpdates::create();
      EXPECT_EQ(check->checkForUpdates(c.hours), c.starts) << c.name;
      run = check;
    }
    EXPECT_TRUE(waitFor([&] { return run.expired(); })) << c.name;
    EXPECT_EQ(routes().requestsFor("list").size(), lists + (c.starts ? 1 : 0)) << c.name;
    if (c.starts) {
      // A started check stamps the attempt with the current time; a refused one leaves the stored
      // attempt as it was, absent included.
      EXPECT_EQ(attemptedDate(), now) << c.name;
    } else {
      EXPECT_EQ(attemptedDate(), c.attemptedAgo ? std::optional(now - *c.attemptedAgo) : std::nullopt) << c.name;
    }
    clock().advance(kHour);
  }
}

TEST_F(AutoUpdatesTest, TheShellStartsTheCheckThroughItsSeam) {
  InstallServices services;
  EXPECT_TRUE(services.checkForUpdates(17));
  EXPECT_FALSE(services.checkForUpdates(17)) << "the attempt was just made";
  EXPECT_TRUE(waitFor([&] { return routes().requestsFor("list").size() == 1; }));
}

TEST_F(AutoUpdatesTest, DownloadsWhatTheUpdateRuleSelects) {
  installLocation(location("alpha", 7, 2020), "alpha");
  installLocation(location("bravo", 7, 2020), "bravo");
  // The older-layout folder for charlie stands for a copy still to be moved to the new layout, so
  // charlie is downloaded though it is not installed.
  fs::create_directories(ContactsDBController::getOldListsDirectoryPath("Town charlie"));
  // alpha is offered a lower version but a later year and is expected to be downloaded. bravo
  // matches what is installed and is never requested, so its missing package does no harm. delta
  // is neither installed nor held in the older layout, so it is skipped as well.
  answerDownloadsFrom(json::array({offer("alpha", 6, 2021), offer("bravo", 7, 2020, false),
                                   offer("charlie", 3, 2024), offer("delta", 9, 2030, false)}));
  runToTheEnd([] { return check(); });

  EXPECT_EQ(downloadedRecords(), (std::vector<std::string>{"rec-alpha", "rec-charlie"}));
  EXPECT_EQ(checkedDate(), clock().now());
  const fs::path install = ContactsDBController::getInstallDirectoryPath();
  EXPECT_TRUE(fs::exists(install / "alpha"));
  EXPECT_TRUE(fs::exists(install / "charlie"));
  // Unwrapping charlie removes its older-layout folder.
  EXPECT_FALSE(fs::exists(ContactsDBController::getOldListsDirectoryPath("Town charlie")));
  // Both popup values come from the list reply built in answerDownloadsFrom.
  EXPECT_EQ(AppSettings().integer(K::kPopupInterval), 7200);
  EXPECT_EQ(AppSettings().integer(K::kPopupFrequency), 3);
  // Nothing is installed by the check itself.
  auto info = std::make_shared<DownloadDatabaseInfo>();
  // The header still reports version 7, because the check only leaves the new package waiting in
  // the install folder.
  info->readDictionaryFromHeaderFile("alpha");
  EXPECT_EQ(info->installedVersionCode, 7);
}

TEST_F(AutoUpdatesTest, TheCheckedDateNeedsEveryDownloadOrNoneNeeded) {
  installLocation(location("alpha", 7, 2020), "alpha");
  installLocation(location("bravo", 7, 2020), "bravo");
  struct Case {
    const char* name;
    std::function<json()> files;
    bool stored;
  };
  // Only a list with nothing to fetch, or with every fetch succeeding, stores the checked date; an
  // empty list and a partial failure leave it unset, while the attempted date is stored every
  // time.
  const Case cases[] = {
      {"nothing needs a download", [&] { return json::array({offer("alpha", 7, 2020, false)}); }, true},
      {"an empty list", [] { return json::array(); }, false},
      {"one of two downloads fails",
       [&] { return json::array({offer("alpha", 8, 2020), offer("bravo", 8, 2020, false)}); }, false},
      {"both downloads succeed", [&] { return json::array({offer("alpha", 8, 2020), offer("bravo", 8, 2020)}); },
       true},
  };
  for (const auto& c : cases) {
    // Both dates are cleared so every case passes the gate.
    setDate(K::kDateUpdatesLastChecked, std::nullopt);
    setDate(K::kDateUpdatesLastAttempted, std::nullopt);
    answerDownloadsFrom(c.files());
    runToTheEnd([] { return check(); });
    EXPECT_EQ(checkedDate().has_value(), c.stored) << c.name;
    EXPECT_EQ(attemptedDate(), clock().now()) << c.name;
  }
}

TEST_F(AutoUpdatesTest, AFailedListChangesOnlyTheAttemptDate) {
  // A server error on the list ends the check before any value from a reply can be written.
  routes().answerListRaw(LoopbackServer::Reply::with(500, "down"));
  setDate(K::kDateUpdatesLastChecked, clock().now() - 20 * kHour);
  runToTheEnd([] { return check(); });
  EXPECT_EQ(checkedDate(), clock().now() - 20 * kHour);
  EXPECT_EQ(attemptedDate(), clock().now());
  EXPECT_FALSE(AppSettings().contains(K::kPopupInterval));
}

TEST_F(AutoUpdatesTest, ConfirmsTheSessionTokenWithoutLoggingIt) {
  // The token is sent as the sessionToken field and, on a logged-in answer, copied into the
  // confirmed token.
  const std::string submitted = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
  AppSettings().setText(K::kSubmittedSessionLoginToken, submitted);
  runToTheEnd([] { return check(); });
  // Confirmation is waited for on its own rather than assumed done when the run is released.
  EXPECT_TRUE(waitFor([] { return AppSettings().text(K::kConfirmedSessionLoginToken).has_value(); }));
  EXPECT_EQ(AppSettings().text(K::kConfirmedSessionLoginToken), submitted);
  EXPECT_EQ(AnalyticsClient::shared().userProperty("LoginStatus"), "Logged In");
  const auto asked = server().requests();
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [&](const auto& r) { return r.field("sessionToken") == submitted; }));

  // A logged-out answer for the confirmed token removes it; a failure changes nothing.
  server().answer("/registration/gettoken", LoopbackServer::Reply::with(200, R"({"loginSessionStatus": 0})"));
  // The run is not held here, so the wait below relies on its request keeping the work going.
  AutoUpdates::create()->getLogInStatus();
  EXPECT_TRUE(waitFor([] { return !AppSettings().text(K::kConfirmedSessionLoginToken).has_value(); }));
  EXPECT_EQ(AnalyticsClient::shared().userProperty("LoginStatus"), "Logged Out");
  // A server error keeps the submitted token and only logs the failure.
  server().answer("/registration/gettoken", LoopbackServer::Reply::with(500, "down"));
  AutoUpdates::create()->getLogInStatus();
  EXPECT_TRUE(waitFor([&] { return logged("Failed to get login info"); }));
  EXPECT_EQ(AppSettings().text(K::kSubmittedSessionLoginToken), submitted);
  // No log line from any step above may contain the token.
  for (const auto& line : logLines()) EXPECT_EQ(line.find(submitted), std::string::npos) << line;
}

TEST_F(AutoUpdatesTest, UploadsTheFiveTrackerTables) {
  // The tracker is installed globally so exportTracking finds it, and it is removed at the end so
  // later tests do not.
  auto tracker = TrackerDatabase::create();
  TrackerDatabase::install(tracker);
  tracker->insertQuillaryDataIntoDatabase("open_app", "alpha");
  tracker->insertListingDataIntoDatabase("L1", "555", 3, "view");
  // One row each for the first two kinds and three page rows, one per section; the wait then
  // expects exactly five requests to the tracker path.
  for (int32_t section = 1; section <= 3; ++section) tracker->insertLumoPagesDataIntoDatabase(9, "view", section);
  AutoUpdates::exportTracking();
  EXPECT_TRUE(waitFor([&] {
    const auto requests = server().requests();
    return std::count_if(requests.begin(), requests.end(),
                         [](const auto& r) { return r.path == "/api/tracker/android"; }) == 5;
  }));
  TrackerDatabase::install(nullptr);
}

TEST_F(AutoUpdatesTest, AMigrationRunReportsItsEnd) {
  fs::create_directories(ContactsDBController::getOldListsDirectoryPath("Town alpha"));
  struct Case {
    const char* name;
    std::function<void()> serve;
    int done;
    std::string failure;
  };
  const Case cases[] = {
      {"all downloaded", [&] { answerDownloadsFrom(json::array({offer("alpha", 3, 2024)})); }, 1, ""},
      {"list fails", [&] {
         server().route("/quillary/updatesplist", [](const auto&) { return LoopbackServer::Reply::with(500, ""); });
       }, 0, "Error: Failed to connect to Server"},
      {"nothing offered", [&] { answerDownloadsFrom(json::array()); }, 0, AutoUpdates::kNothingOfferedMessage},
      {"a download fails", [&] { answerDownloadsFrom(json::array({offer("alpha", 3, 2024, false)})); }, 0,
       AutoUpdates::kDownloadFailedMessage},
  };
  for (const auto& c : cases) {
    // Recreated each case because a successfully unwrapped alpha removes its older-layout folder.
    fs::create_directories(ContactsDBController::getOldListsDirectoryPath("Town alpha"));
    setDate(K::kDateUpdatesLastAttempted, clock().now());  // no gate applies to a migration run
    c.serve();
    auto delegate = std::make_shared<RecordingAutoUpdatesDelegate>();
    runToTheEnd([&] {
      auto run = AutoUpdates::create();
      run->setDelegate(delegate);
      run->downloadNewDatabaseVersions();
      return run;
    });
    // The delegate may be told after the run is released, so the test waits for either report
    // before comparing.
    EXPECT_TRUE(waitFor([&] { return delegate->done + delegate->failures.size() > 0; })) << c.name;
    EXPECT_EQ(delegate->done, c.done) << c.name;
    // Each case expects one outcome: one done call, or one failure carrying the message for an
    // unreachable list, an empty offer or a failed download.
    EXPECT_EQ(delegate->failures, c.failure.empty() ? std::vector<std::string>{} : std::vector{c.failure}) << c.name;
  }
}

}  // namespace
}  // namespace kestrova
