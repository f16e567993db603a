#pragma once

#include "platform/foundation/Operation.h"
#include "platform/foundation/RunLoop.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kestrova {

// Runs operations one at a time, in order, on its own thread. A cancelled
// operation that has not started is skipped; a running one sees its flag.
// Completions are handed to the main run loop.
class SerialOperationQueue {
 public:
  explicit SerialOperationQueue(std::string name, RunLoop& mainLoop = RunLoop::main());
  // Cancels what is queued and waits for the running operation to return.
  ~SerialOperationQueue();

  SerialOperationQueue(const SerialOperationQueue&) = delete;
  SerialOperationQueue& operator=(const SerialOperationQueue&) = delete;

  void addOperation(std::shared_ptr<Operation> operation);
  std::shared_ptr<Operation> addOperation(std::function<void(const Operation&)> block);
  // Cancels the running and every waiting operation.
  void cancelAllOperations();
  // Blocks until nothing is queued or running (completions may still be queued on the main loop).
  void waitUntilAllOperationsAreFinished();
  size_t operationCount() const;
  const std::string& name() const { return name_; }

 private:
  void work();

  std::string name_;
  RunLoop& mainLoop_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Operation>> waiting_;
  std::shared_ptr<Operation> running_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kestrova
