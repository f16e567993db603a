/*
 * Holds the shared helpers for the install tests. The two recording delegates keep every callback
 * of a package download or a list request so tests can read them after waiting. InstallTest adds a
 * loopback server acting as the download service to RegistryTest, plus routes on it. Its helpers
 * build locations, turn them into packages, install them straight into the registry's folders and
 * list the files under the root. SetUp makes the server before the routes, which hold a reference
 * to it, and TearDown releases them in the same order.
 */
#pragma once

#include "engine/ContactsDBController.h"
#include "install/DownloadDatabaseDelegate.h"
#include "install/DownloadDatabaseInfo.h"
#include "install/UpdatesDownloadDelegate.h"
#include "platform/net/ServerConfiguration.h"
#include "testkit/DatabasePackageWriter.h"
#include "testkit/DownloadServiceRoutes.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LoopbackServer.h"
#include "testkit/RegistryTest.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrova::test {

// Records every report of a package download, in order.
class RecordingDownloadDelegate : public DownloadDatabaseDelegate {
 public:
  // One callback as it arrived: the callback's short name and the report it carried.
  struct Entry {
    std::string method;
    DownloadDatabaseReport report;
  };
  // The four names pushed here, "requestDone", "requestFailed", "progress" and "done", are the
  // ones ended(), methods() and last() compare against.
  void downloadRequestDone(const DownloadDatabaseReport& r) override { entries.push_back({"requestDone", r}); }
  void downloadRequestFailed(const DownloadDatabaseReport& r) override { entries.push_back({"requestFailed", r}); }
  void progressIndicatorUpdate(const DownloadDatabaseReport& r) override { entries.push_back({"progress", r}); }
  void downloadDone(const DownloadDatabaseReport& r) override { entries.push_back({"done", r}); }

  // A download counts as ended at any "done", any "requestFailed", or a "requestDone" whose report
  // failed. A successful "requestDone" alone does not end it, because the package transfer still
  // follows.
  bool ended() const {
    for (const auto& entry : entries) {
      if (entry.method == "done" || entry.method == "requestFailed" ||
          (entry.method == "requestDone" && entry.report.failed())) {
        return true;
      }
    }
    return false;
  }
  // Collapses consecutive repeats. For example, requestDone, progress, progress, done reads as
  // requestDone, progress, done, so a run of progress reports of any length compares as one.
  std::vector<std::string> methods() const {
    std::vector<std::string> names;
    for (const auto& entry : entries) {
      if (names.empty() || names.back() != entry.method) names.push_back(entry.method);
    }
    return names;
  }
  // Searches from the newest entry backwards and returns a pointer into entries, or nullptr when
  // that callback never came; pushing more entries can move the vector and leave the pointer
  // dangling.
  const Entry* last(const std::string& method) const {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->method == method) return &*it;
    }
    return nullptr;
  }

  std::vector<Entry> entries;
};

class RecordingListDelegate : public UpdatesDownloadDelegate {
 public:
  // Keeps every list result in the order it arrived; tests wait on results becoming non-empty.
  void updatesDownloadRequestDone(const UpdatesDownloadResult& result) override { results.push_back(result); }
  std::vector<UpdatesDownloadResult> results;
};

// Registry fixture with the download service on a loopback server.
class InstallTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    // The server must exist first: DownloadServiceRoutes is constructed from a reference to it.
    server_ = std::make_unique<LoopbackServer>();
    routes_ = std::make_unique<DownloadServiceRoutes>(*server_);
    // Makes this loopback server the address the download code uses for the download service role.
    server_->serveRole(ServerRole::DownloadService);
  }
  void TearDown() override {
    // The server's threads answer through the routes: they end first.
    server_.reset();
    // Routes are released only after the server, so no server thread can still call into them.
    routes_.reset();
    RegistryTest::TearDown();
  }

  // A small location named `name`, written into `folder`.
  static LocationBuilder location(const std::string& name, int32_t version = 100, int32_t year = 2024) {
    return std::move(LocationBuilder().name(name).displayName("Town " + name).version(version, year)
                         .listing("Smith", "Ann").listing("Jones", "Bob"));
  }
  // A package of a whole location.
  DatabasePackageWriter packageOf(const LocationBuilder& builder, const std::string& name) const {
    // Builds under root()/built/name, apart from the registry's install folders, so a package's
    // source files are never mistaken for an installed location.
    const std::filesystem::path folder = root() / "built" / name;
    builder.build(folder);
    DatabasePackageWriter writer(name);
    // The returned writer holds the folder's files but has written nothing yet; callers take
    // bytes() or call write().
    writer.filesOf(folder);
    return writer;
  }
  static void installLocation(const LocationBuilder& builder, const std::string& name) {
    // Skips any package and download: the location is built directly at the path the registry
    // reads for that name.
    builder.build(ContactsDBController::getFilePath(name));
  }

  // Every path under the root, for "nothing was written elsewhere" checks.
  std::set<std::string> pathsUnderRoot(const std::filesystem::path& except = {}) const {
    std::set<std::string> paths;
    for (auto it = std::filesystem::recursive_directory_iterator(root()); it != std::filesystem::recursive_directory_iterator();
         ++it) {
      const std::string path = it->path().string();
      // rfind at position 0 is a prefix test, so every path under `except` is skipped; with an
      // empty `except` every path is kept.
      if (!except.empty() && path.rfind(except.string(), 0) == 0) continue;
      paths.insert(path);
    }
    return paths;
  }

  static std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file byte for byte; a file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  LoopbackServer& server() { return *server_; }
  DownloadServiceRoutes& routes() { return *routes_; }

 private:
  std::unique_ptr<LoopbackServer> server_;
  std::unique_ptr<DownloadServiceRoutes> routes_;
};

}  // namespace kestrova::test
