#include "platform/ui/Notification.h"
#include "platform/ui/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

// Search operations post their result notices from their own threads while
// screens add and remove observers on the main thread.
TEST(NotificationCenterThreadsTest, PostingFromWorkersWhileObserversComeAndGo) {
  NotificationCenter center;
  std::atomic<int> received{0};
  std::atomic<bool> stop{false};
  int owner = 0;
  center.addObserver(&owner, "Results", nullptr, [&](const Notification&) { received.fetch_add(1); });
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&] {
      for (int i = 0; i < 500; ++i) center.post("Results", nullptr, {{"count", i}});
    });
  }
  std::thread churn([&] {
    int transient = 0;
    while (!stop.load()) {
      const uint64_t token = center.addObserver(&transient, "Results", nullptr, [](const Notification&) {});
      center.removeObserver(token);
    }
  });
  for (auto& worker : workers) worker.join();
  stop.store(true);
  churn.join();
  EXPECT_EQ(received.load(), 2000);
  EXPECT_EQ(center.observerCount(), 1u);
}

}  // namespace
}  // namespace kestrova
