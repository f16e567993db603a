#pragma once

#include <atomic>
#include <functional>

namespace kestrova {

// One unit of work for a SerialOperationQueue. main() runs on the queue's
// thread and reads isCancelled() often enough to stop promptly.
class Operation {
 public:
  virtual ~Operation() = default;
  virtual void main() = 0;

  void cancel() { cancelled_.store(true); }
  bool isCancelled() const { return cancelled_.load(); }
  // main() has returned (or was skipped) and the completion, if any, is on the main queue.
  bool isFinished() const { return finished_.load(); }

  // Runs on the main queue once main() has returned (also after a cancel).
  std::function<void()> completion;

 private:
  friend class SerialOperationQueue;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
};

// An operation made from a function that receives the operation, to poll isCancelled().
class BlockOperation : public Operation {
 public:
  explicit BlockOperation(std::function<void(const Operation&)> block) : block_(std::move(block)) {}
  void main() override { block_(*this); }

 private:
  std::function<void(const Operation&)> block_;
};

}  // namespace kestrova
