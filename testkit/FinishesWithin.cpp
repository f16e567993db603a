#include "testkit/FinishesWithin.h"

#include "testkit/Patience.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace kestrova {

namespace {

// Shared with the worker, which may outlive the wait.
struct Completion {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
};

}  // namespace

bool finishesWithin(std::function<void()> work) {
  auto completion = std::make_shared<Completion>();
  std::thread worker([completion, work = std::move(work)] {
    work();
    std::lock_guard lock(completion->mutex);
    completion->done = true;
    completion->ended.notify_all();
  });
  bool ended = false;
  {
    std::unique_lock lock(completion->mutex);
    ended = completion->ended.wait_for(lock, test::kPatience, [&] { return completion->done; });
  }
  if (ended) {
    worker.join();
  } else {
    worker.detach();  // spinning for ever: left to the end of the process
  }
  return ended;
}

}  // namespace kestrova
