#include "platform/foundation/FileLocations.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpTransport.h"
#include "testkit/FinishesWithin.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using test::LoopbackServer;

class HttpDownloadTest : public test::PlatformTest {
 protected:
  std::vector<std::string> namesIn(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
  }

  LoopbackServer server_;
  HttpTransport transport_;
};

// A download streams into a temporary file beside its destination. While
// it runs, a clearing of what writes cut short (another instance of the
// program starting over the same home) leaves that file to it; cancelled,
// the download leaves neither it nor a destination behind.
TEST_F(HttpDownloadTest, ADownloadUnderWayKeepsItsTemporaryFromAClearing) {
  // A byte at a time without end: the download runs until it is cancelled.
  server_.answer("/package.db", LoopbackServer::Reply::with(200, "x").endless().trickled(0.05));
  const fs::path folder = root() / "downloads";
  ASSERT_TRUE(FileLocations::createFolder(folder));
  const fs::path file = folder / "package.db";
  int64_t received = 0;
  std::optional<Error> failure;
  HttpCallbacks callbacks;
  callbacks.progress = [&](int64_t read, int64_t) { received = read; };
  callbacks.failure = [&](const HttpResponse&, const Error& error) { failure = error; };
  auto task = HttpClient(server_.url(), transport_).download("package.db", file, std::move(callbacks));
  // A download that fails before its first byte ends the wait too.
  ASSERT_TRUE(waitFor([&] { return received > 0 || failure.has_value(); }));
  ASSERT_FALSE(failure.has_value()) << "the download failed: " << failure->message;

  const auto names = namesIn(folder);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names.front().starts_with(".package.db.")) << names.front();
  auto removed = std::make_shared<std::atomic<size_t>>(0);
  EXPECT_TRUE(finishesWithin([file, folder, removed] {
    *removed += FileLocations::removeUnfinishedWrites(file);
    *removed += FileLocations::removeUnfinishedWritesIn(folder, [](std::string_view) { return true; });
  })) << "a clearing waited for the download under way instead of leaving its folder";
  EXPECT_EQ(removed->load(), 0u);
  EXPECT_EQ(namesIn(folder), names);

  task->cancel();
  ASSERT_TRUE(waitFor([&] { return failure.has_value(); }));
  EXPECT_EQ(failure->code, HttpError::kCancelled);
  EXPECT_TRUE(namesIn(folder).empty());
}

}  // namespace
}  // namespace kestrova
