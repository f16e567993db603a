/*
 * Tests DownloadDatabase against a loopback download service. It checks the download request and
 * its form, the order and contents of the delegate's reports, and failures at the request, at the
 * package fetch, over the size cap and in unwrapping. It also checks refusals and malformed
 * replies, that one location is not downloaded twice at once, the device id sent in the email
 * field, and the sweeping of leftover temp download folders. SetUp sets a device with an
 * advertising identifier. offerPackage serves a package and answers the download action with an
 * entry linking to it. start begins a download with a RecordingDownloadDelegate and keeps only the
 * delegate. download also waits until the delegate has ended.
 */
#include "install/DownloadDatabase.h"

#include "InstallTest.h"
#include "install/DownloadDeviceId.h"
#include "install/DownloadWorkFolder.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "testkit/LocationFileWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using test::DownloadServiceRoutes;
using test::LoopbackServer;
using test::RecordingDownloadDelegate;
using Serving = DownloadServiceRoutes::Serving;

// "random%d-%d-%d-%d-%lld": 10-99, three of 1000-9999, 100000000000 plus a 32-bit number.
bool isRandomId(const std::string& id) {
  // An id is valid only after the "random" prefix. The rest must split on '-' into digit-only
  // parts of lengths 2, 4, 4, 4 and 12, none starting with zero. The last part must lie between
  // 100000000000 and that plus 0xFFFFFFFF, so "random12-1000-2000-3000-100000000005" passes.
  if (id.rfind("random", 0) != 0) return false;
  // The list starts with one empty part so the first digits have a place. A trailing '-' leaves an
  // empty part that then fails its length check.
  std::vector<std::string> parts(1);
  for (char c : id.substr(6)) {
    if (c == '-') {
      parts.emplace_back();
    } else if (c >= '0' && c <= '9') {
      parts.back() += c;
    } else {
      return false;
    }
  }
  const std::vector<size_t> lengths = {2, 4, 4, 4, 12};
  if (parts.size() != lengths.size()) return false;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The size check comes first and no expected length is zero, so parts[i][0] never reads an
    // empty string.
    if (parts[i].size() != lengths[i] || parts[i][0] == '0') return false;
  }
  // Twelve digits always fit in int64_t, so stoll cannot overflow here.
  const int64_t last = std::stoll(parts.back());
  return last >= 100000000000LL && last <= 100000000000LL + 0xFFFFFFFFLL;
}

class DownloadDatabaseTest : public test::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    DeviceInfo device;
    // This identifier becomes the local part of the email field checked in the first test.
    device.advertisingIdentifier = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    Device::set(device);
  }

  // The entry the list offered for `name`.
  static std::shared_ptr<DownloadDatabaseInfo> offered(const std::string& name) {
    auto info = std::make_shared<DownloadDatabaseInfo>();
    info->readDictionary(DownloadServiceRoutes::entry(name, "Town " + name, 100, 2024));
    return info;
  }
  // Serves `package` for `name` and answers the download action with its entry.
  void offerPackage(const std::string& name, const std::string& package, Serving serving = Serving::WithLength) {
    json entry = DownloadServiceRoutes::entry(name, "Town " + name, 100, 2024);
    entry["LINK"] = routes().servePackage(name + ".pkg", package, serving);
    routes().answerDownloadWith(entry);
  }

  // Starts a download without keeping it and waits for its end.
  std::shared_ptr<RecordingDownloadDelegate> download(std::shared_ptr<const DownloadDatabaseInfo> info) {
    auto delegate = start(std::move(info));
    // Drained after the end, so any queued callbacks have reached the delegate before the caller
    // reads it.
    EXPECT_TRUE(waitFor([&] { return delegate->ended(); }));
    drain();
    return delegate;
  }
  static std::shared_ptr<RecordingDownloadDelegate> start(std::shared_ptr<const DownloadDatabaseInfo> info,
                                                          std::optional<DownloadLimits> limits = std::nullopt) {
    auto delegate = std::make_shared<RecordingDownloadDelegate>();
    // The DownloadDatabase object is not kept; the download goes on to its end without the caller
    // holding it.
    auto download = DownloadDatabase::create();
    download->setDelegate(delegate);
    if (limits) download->setDownloadLimits(*limits);
    download->downloadDatabase(std::move(info));
    return delegate;
  }

  // fs::is_empty throws when the path does not exist, so these checks also require the temp folder
  // to be present.
  static bool tempFolderIsEmpty() { return fs::is_empty(ContactsDBController::getTempDirectoryPath()); }
};

TEST_F(DownloadDatabaseTest, DownloadsUnwrapsAndLeavesTheLocationForTheRegistry) {
  // The package carries code 120 and year 2025 while the entry offers 100 and 2024; the registry
  // reading 120 below shows the package's own version is what gets installed.
  const std::string package = packageOf(location("alpha", 120, 2025), "alpha").bytes();
  offerPackage("alpha", package);
  // The older-layout folder must be gone after a successful download.
  fs::create_directories(ContactsDBController::getOldListsDirectoryPath("Town alpha"));
  const auto info = offered("alpha");
  const auto delegate = download(info);

  const auto requests = routes().requestsFor("download");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/quillary/updatesplist");
  EXPECT_EQ(requests[0].form, (LoopbackServer::Fields{{"action", "download"},
                                                      {"os", "iphone"},
                                                      {"recordID", "rec-alpha"},
                                                      {"email", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0@" +
                                                                    std::string(DownloadDeviceId::kEmailDomain)}}));

  // A successful download reports exactly three times: the request's result, one progress update,
  // and the end.
  EXPECT_EQ(delegate->methods(), (std::vector<std::string>{"requestDone", "progress", "done"}));
  EXPECT_EQ(delegate->entries.front().report.values["Failed"], false);
  const auto* progress = delegate->last("progress");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->report.values["BytesRead"], static_cast<int64_t>(package.size()));
  EXPECT_EQ(progress->report.values["BytesExpected"], static_cast<int64_t>(package.size()));
  const auto& done = delegate->last("done")->report;
  EXPECT_EQ(done.values["Failed"], false);
  EXPECT_FALSE(done.values.contains("ErrorMessage"));
  for (const auto& entry : delegate->entries) {
    // Every report holds the same shared_ptr the download was given, not a copy.
    EXPECT_EQ(entry.report.dbInfo, info) << "every report carries the entry it was given";
    EXPECT_EQ(entry.report.values["DBInfo"]["NAME"], "alpha");
  }
  EXPECT_TRUE(tempFolderIsEmpty());
  EXPECT_FALSE(fs::exists(ContactsDBController::getOldListsDirectoryPath()));

  auto registry = fresh();
  // The download only unpacks; the location is counted when the registry installs it.
  EXPECT_EQ(registry->installDatabases(false), 1);
  ASSERT_EQ(registry->openDatabaseName("alpha"), std::nullopt);
  EXPECT_EQ(registry->getDB()->getDatabaseVersionCode(), 120);
}

TEST_F(DownloadDatabaseTest, APackageWithoutALengthStillReportsCompletion) {
  const std::string package = packageOf(location("alpha"), "alpha").bytes();
  offerPackage("alpha", package, Serving::WithoutLength);
  const auto delegate = download(offered("alpha"));
  const auto* progress = delegate->last("progress");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->report.values["BytesRead"], static_cast<int64_t>(package.size()));
  // With no length sent, the final progress report still gives the bytes read as the expected
  // total.
  EXPECT_EQ(progress->report.values["BytesExpected"], static_cast<int64_t>(package.size()));
  EXPECT_EQ(delegate->last("done")->report.values["Failed"], false);
}

TEST_F(DownloadDatabaseTest, AFailedPackageDownloadReportsDoneWithoutAMessage) {
  const std::string package = packageOf(location("alpha"), "alpha").bytes() + std::string(100000, 'p');
  struct Case {
    const char* name;
    std::function<void()> serve;
  };
  const Case cases[] = {
      {"404", [&] { routes().answerDownloadWith([&] {
                      json entry = DownloadServiceRoutes::entry("alpha", "Town alpha", 100, 2024);
                      entry["LINK"] = routes().packageUrl("missing.pkg");
                      return entry;
                    }()); }},
      {"truncated", [&] { offerPackage("alpha", package, Serving::Truncated); }},
  };
  // A missing package and a truncated one both reach requestDone first, then end with Failed and
  // no ErrorMessage. They install nothing and leave the temp folder empty.
  for (const auto& c : cases) {
    c.serve();
    const auto delegate = download(offered("alpha"));
    EXPECT_EQ(delegate->methods().front(), "requestDone") << c.name;
    const auto* done = delegate->last("done");
    ASSERT_NE(done, nullptr) << c.name;
    EXPECT_EQ(done->report.values["Failed"], true) << c.name;
    EXPECT_FALSE(done->report.values.contains("ErrorMessage")) << c.name;
    EXPECT_FALSE(fs::exists(ContactsDBController::getInstallDirectoryPath() / "alpha")) << c.name;
    EXPECT_TRUE(tempFolderIsEmpty()) << c.name;
  }
  // The failure log line is checked once, after both cases.
  EXPECT_TRUE(logged("Currently in downloadFailed method of DownloadDatabase class"));
}

TEST_F(DownloadDatabaseTest, APackageOverTheCapIsNotKept) {
  const std::string package = packageOf(location("alpha"), "alpha").bytes();
  for (const Serving serving : {Serving::WithLength, Serving::WithoutLength}) {
    offerPackage("alpha", package, serving);
    // The cap is half the package's size, so with or without a length header the download must
    // fail and keep nothing.
    auto delegate = start(offered("alpha"), DownloadLimits{package.size() / 2, 60});
    EXPECT_TRUE(waitFor([&] { return delegate->ended(); }));
    drain();
    ASSERT_NE(delegate->last("done"), nullptr);
    EXPECT_EQ(delegate->last("done")->report.values["Failed"], true);
    EXPECT_FALSE(fs::exists(ContactsDBController::getInstallDirectoryPath() / "alpha"));
    EXPECT_TRUE(tempFolderIsEmpty());
  }
}

TEST_F(DownloadDatabaseTest, AnUnwrapFailureCarriesItsMessage) {
  // The package is built with installation version 3; the failure message below names the file and
  // that version.
  offerPackage("alpha", packageOf(location("alpha"), "alpha").installationVersion(3).bytes());
  const auto delegate = download(offered("alpha"));
  const auto& done = delegate->last("done")->report;
  EXPECT_EQ(done.values["Failed"], true);
  EXPECT_EQ(done.values["ErrorMessage"], "alpha.pkg file has incorrect installation version (3)");
  EXPECT_TRUE(tempFolderIsEmpty());
}

TEST_F(DownloadDatabaseTest, RefusalsAreReportedAsTheRequestsResult) {
  json badLink = DownloadServiceRoutes::entry("alpha", "Town alpha", 100, 2024);
  badLink["LINK"] = "http://downloads.example.invalid/alpha.pkg";
  json badFile = DownloadServiceRoutes::entry("alpha", "Town alpha", 100, 2024);
  badFile["LINK"] = routes().packageUrl("alpha.pkg");
  badFile["FILENAME"] = "../../install/alpha";
  struct Case {
    const char* name;
    std::function<void()> answer;
    json status, message;
  };
  // A refusal's own texts become Status and Message, and fixed defaults stand in for absent texts.
  // A reply that is not a property list, one naming no files, a plain-http link and a FILENAME
  // with a path each get their own fixed message.
  const Case cases[] = {
      {"refusal", [&] { routes().answerDownload(DownloadServiceRoutes::refusal(4, "Unavailable", "Try later")); },
       "Unavailable", "Try later"},
      {"refusal without texts", [&] { routes().answerDownload(DownloadServiceRoutes::refusal(4, {}, {})); },
       "Download Failed", "The download service gave no reason."},
      {"not a property list", [&] { routes().answerDownloadRaw(LoopbackServer::Reply::with(200, "<html/>")); },
       "Download Failed", DownloadDatabase::kInvalidReplyMessage},
      {"no files", [&] { routes().answerDownload(DownloadServiceRoutes::listReply(json::array())); },
       "Download Failed", "The download service named no package that can be fetched."},
      {"plain http link", [&] { routes().answerDownloadWith(badLink); }, "Download Failed",
       "The download service named no package that can be fetched."},
      {"file name with a path", [&] { routes().answerDownloadWith(badFile); }, "Download Failed",
       "The download service named no package that can be fetched."},
  };
  for (const auto& c : cases) {
    c.answer();
    const size_t packageRequests = server().requests().size();
    const auto delegate = download(offered("alpha"));
    ASSERT_EQ(delegate->methods(), std::vector<std::string>{"requestDone"}) << c.name;
    const auto& values = delegate->entries[0].report.values;
    EXPECT_EQ(values["Failed"], true) << c.name;
    EXPECT_EQ(values["Status"], c.status) << c.name;
    EXPECT_EQ(values["Message"], c.message) << c.name;
    // Each case sends only the download request, never a package fetch.
    EXPECT_EQ(server().requests().size(), packageRequests + 1) << c.name << ": nothing fetched but the request";
  }
}

TEST_F(DownloadDatabaseTest, AFailedRequestReportsRequestFailed) {
  routes().answerDownloadRaw(LoopbackServer::Reply::with(503, "busy"));
  // A 503 on the request gives only requestFailed, and that report still names the entry.
  const auto delegate = download(offered("alpha"));
  EXPECT_EQ(delegate->methods(), std::vector<std::string>{"requestFailed"});
  EXPECT_EQ(delegate->entries[0].report.values["DBInfo"]["NAME"], "alpha");
  EXPECT_TRUE(logged("Currently in requestFailed method of DownloadDatabase class"));

  // A name that is not a plain folder name is never asked for.
  const size_t before = server().requests().size();
  // "../alpha" fails before any request, so the server's request count does not change.
  const auto hostile = download(offered("../alpha"));
  EXPECT_EQ(hostile->methods(), std::vector<std::string>{"requestFailed"});
  EXPECT_EQ(server().requests().size(), before);
}

TEST_F(DownloadDatabaseTest, ALocationIsNotDownloadedTwiceAtOnce) {
  offerPackage("alpha", packageOf(location("alpha"), "alpha").bytes());
  // The first download is started without waiting, so it is still running when the second begins.
  const auto first = start(offered("alpha"));
  EXPECT_TRUE(DownloadDatabase::isDownloading("alpha"));
  const auto second = download(offered("alpha"));
  // The second download for the same name ends at once with requestFailed, and only the first
  // one's request reaches the server.
  EXPECT_EQ(second->methods(), std::vector<std::string>{"requestFailed"});
  EXPECT_TRUE(waitFor([&] { return first->ended(); }));
  EXPECT_EQ(first->last("done")->report.values["Failed"], false);
  EXPECT_FALSE(DownloadDatabase::isDownloading("alpha"));
  EXPECT_EQ(routes().requestsFor("download").size(), 1u);
}

TEST_F(DownloadDatabaseTest, WithoutAnAdvertisingIdentifierARandomIdIsMadeOnceAndKept) {
  // With a default DeviceInfo the email is not built from the advertising identifier but from a
  // random id.
  Device::set(DeviceInfo{});  // all zeros
  // A refusal ends each download after its request, which is all this test needs to read the
  // email.
  routes().answerDownload(DownloadServiceRoutes::refusal(1, "No", "No"));
  download(offered("alpha"));
  download(offered("alpha"));
  const auto requests = routes().requestsFor("download");
  ASSERT_EQ(requests.size(), 2u);
  const std::string email = requests[0].field("email").value_or("");
  EXPECT_TRUE(isRandomId(email.substr(0, email.find('@')))) << email;
  // The second request reuses the id made for the first, because it is stored in user defaults
  // under kRandomDeviceIdKey.
  EXPECT_EQ(requests[1].field("email"), email);
  EXPECT_EQ(UserDefaults::standard().stringForKey(DownloadDeviceId::kRandomDeviceIdKey).value_or("") + "@" +
                DownloadDeviceId::kEmailDomain,
            email);
}

// An install cut short (the program ended twice over while it unpacked)
// leaves its package and a half-unpacked folder; the next download removes
// them. A download folder that is held stays: the one of a download under
// way in this process, and one held by another instance of the program over
// the same home (flock keeps the locks of separate opens apart, as it keeps
// those of separate processes).
TEST_F(DownloadDatabaseTest, TheNextDownloadRemovesWhatAnInterruptedOneLeft) {
  const fs::path temp = ContactsDBController::getTempDirectoryPath();
  // This folder is not held by anyone, so the next download's sweep removes it.
  const fs::path left = temp / "download-Ab12Cd";
  test::LocationFileWriter::writeRaw(left / "alpha.pkg", std::string(65536, 'p'));
  test::LocationFileWriter::writeRaw(left / "alpha.lis" / "0100.dat", "half");
  const fs::path otherInstance = temp / "download-Ef34Gh";
  test::LocationFileWriter::writeRaw(otherInstance / "beta.pkg", "arriving");
  // An exclusive flock on the folder through a separate open keeps the sweep from removing it,
  // even within this process.
  const int otherLock = ::open(otherInstance.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(otherLock, LOCK_EX), 0);
  // A live DownloadWorkFolder holds its own folder, so the sweep must leave it and the file
  // written into it.
  auto running = std::make_unique<DownloadWorkFolder>(temp);
  ASSERT_FALSE(running->empty());
  test::LocationFileWriter::writeRaw(running->path() / "gamma.pkg", "arriving");
  // A folder not named like a download folder is never swept.
  test::LocationFileWriter::writeRaw(temp / "notes" / "kept.txt", "not a download's");

  offerPackage("alpha", packageOf(location("alpha"), "alpha").bytes());
  EXPECT_EQ(download(offered("alpha"))->last("done")->report.values["Failed"], false);

  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(otherInstance / "beta.pkg"));
  EXPECT_TRUE(fs::exists(running->path() / "gamma.pkg"));
  EXPECT_TRUE(fs::exists(temp / "notes" / "kept.txt"));
  ::close(otherLock);
  const fs::path runningPath = running->path();
  // Releasing the work folder deletes it, as the last check shows.
  running.reset();
  EXPECT_FALSE(fs::exists(runningPath)) << "a download's folder goes with it";
}

// A download's own folder is held while it runs: a sweep meanwhile (another
// download starting) leaves it, and the download completes.
TEST_F(DownloadDatabaseTest, ASweepWhileADownloadRunsLeavesItsFolder) {
  // Sweeps the temp folder at every progress report, that is while the download's own folder is in
  // use.
  class SweepingDelegate : public RecordingDownloadDelegate {
    void progressIndicatorUpdate(const DownloadDatabaseReport& r) override {
      RecordingDownloadDelegate::progressIndicatorUpdate(r);
      DownloadWorkFolder::removeLeftovers(ContactsDBController::getTempDirectoryPath());
    }
  };
  offerPackage("alpha", packageOf(location("alpha"), "alpha").bytes());
  auto delegate = std::make_shared<SweepingDelegate>();
  auto download = DownloadDatabase::create();
  download->setDelegate(delegate);
  download->downloadDatabase(offered("alpha"));
  // The download runs on after its handle is dropped; the delegate alone is kept to watch it end.
  download.reset();
  ASSERT_TRUE(waitFor([&] { return delegate->ended(); }));
  drain();
  ASSERT_NE(delegate->last("progress"), nullptr);
  ASSERT_NE(delegate->last("done"), nullptr);
  EXPECT_EQ(delegate->last("done")->report.values["Failed"], false);
  // The location is unpacked, so the sweep left the running download's folder in place.
  EXPECT_TRUE(fs::exists(ContactsDBController::getInstallDirectoryPath() / "alpha"));
}

}  // namespace
}  // namespace kestrova
