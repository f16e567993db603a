#pragma once

#include "platform/foundation/SerialOperationQueue.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kestrova {

// The serial queue on which server replies and stored files are parsed, off
// the main thread, so that no reply or file however large stalls a screen.
// Work runs one piece at a time in the order handed over, and each result is
// handed back to the main run loop in that same order.
class ParseQueue {
 public:
  static SerialOperationQueue& shared();

  // Runs `work` on the queue and then `done` with its result on the main loop.
  // `work` must touch nothing that the main thread changes meanwhile.
  template <typename Work, typename Done>
  static void handOver(Work work, Done done) {
    using Result = std::invoke_result_t<Work&>;
    auto result = std::make_shared<std::optional<Result>>();
    auto operation = std::make_shared<BlockOperation>(
        [result, work = std::move(work)](const Operation&) mutable { result->emplace(work()); });
    operation->completion = [result, done = std::move(done)]() mutable {
      if (*result) done(std::move(**result));
    };
    shared().addOperation(std::move(operation));
  }

  // Releases `garbage` on the queue: a large parsed value is freed there, not on the main thread.
  template <typename Value>
  static void release(Value garbage) {
    auto held = std::make_shared<Value>(std::move(garbage));
    shared().addOperation([held](const Operation&) mutable { *held = Value(); });
  }

  // Until nothing is queued or running and every result has been handed to
  // the main loop and run there (tests and tools; call on the main thread).
  static void settle();
};

}  // namespace kestrova
