#include "app/CompositionRoot.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/CompositionRootFixture.h"
#include "testkit/Eventually.h"
#include "testkit/RecordingAdClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace kestrova {
namespace {

// The application's end stops the workers before it saves the preferences
// and lets go of what they use: a read on the parse queue is told to stop
// while the preferences on disk are still those of before the quit.
// Shutting down stops the process-wide queues, so the quit runs in a child
// process, which says what it saw.
class QuitOrderTest : public test::CompositionRootFixture {
 protected:
  static constexpr const char* kSetBeforeQuit = "SetJustBeforeQuit";

  enum class Seen { NotStarted, StillRunning, CancelBeforeSave, SaveBeforeCancel };

  // What the operation on the parse queue saw; shared with it, as it may
  // outlive the quit when the quit does not stop it.
  struct Probe {
    std::filesystem::path preferences = UserDefaults::defaultFile();
    std::atomic<bool> started{false};
    std::atomic<Seen> seen{Seen::StillRunning};
  };

  // Builds the root, sets a preference and quits while an operation runs on
  // the parse queue; what that operation saw when it was told to stop.
  Seen quitWhileParsing() {
    CompositionRoot::Options options;
    options.home = home;
    options.clock = std::shared_ptr<Clock>(&clock(), [](Clock*) {});
    options.adClientFactory = [] { return std::make_shared<test::RecordingAdClient>(); };
    auto root = CompositionRoot::build(std::move(options));
    UserDefaults::standard().setBool(kSetBeforeQuit, true);  // on disk once the quit saves the preferences
    auto probe = std::make_shared<Probe>();
    ParseQueue::shared().addOperation([probe](const Operation& operation) {
      probe->started = true;
      if (!eventually([&] { return operation.isCancelled(); })) return;
      std::string saved;
      FileLocations::readFile(probe->preferences, saved);
      probe->seen = saved.find(kSetBeforeQuit) == std::string::npos ? Seen::CancelBeforeSave : Seen::SaveBeforeCancel;
    });
    if (!eventually([&] { return probe->started.load(); })) return Seen::NotStarted;
    root->shutDown();
    const Seen seen = probe->seen;
    root.reset();
    return seen;
  }

  static const char* said(Seen seen) {
    switch (seen) {
      case Seen::NotStarted: return "the parse queue did not start the operation";
      case Seen::StillRunning: return "the preferences were saved while the parse queue still ran";
      case Seen::CancelBeforeSave: return "the parse queue stopped, then the preferences were saved";
      case Seen::SaveBeforeCancel: return "the preferences were saved before the parse queue stopped";
    }
    return "";
  }
};

TEST_F(QuitOrderTest, TheParseQueueIsToldToStopBeforeThePreferencesAreSaved) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const Seen seen = quitWhileParsing();
        std::fprintf(stderr, "%s\n", said(seen));
        // The child ran its own set-up (a thread-safe death test starts the
        // program afresh) but ends here, before its tear-down: it removes
        // its own temporary folder.
        std::error_code ec;
        std::filesystem::remove_all(root(), ec);
        std::exit(seen == Seen::CancelBeforeSave ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), said(Seen::CancelBeforeSave));
}

}  // namespace
}  // namespace kestrova
