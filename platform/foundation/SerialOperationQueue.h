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
//
// Every queue alive is known to the process, so that its composition root can
// stop them all, in one step, before it destroys what their operations use.
class SerialOperationQueue {
 public:
  explicit SerialOperationQueue(std::string name, RunLoop& mainLoop = RunLoop::main());
  // A queue whose work the main loop awaits (RunLoop::beginAwaitedWork()):
  // a search a key started, whose results the next key acts on.
  static std::unique_ptr<SerialOperationQueue> awaited(std::string name, RunLoop& mainLoop = RunLoop::main());
  // Shuts the queue down (see shutDown()).
  ~SerialOperationQueue();

  SerialOperationQueue(const SerialOperationQueue&) = delete;
  SerialOperationQueue& operator=(const SerialOperationQueue&) = delete;

  // After shutDown() an operation added is cancelled and dropped: neither it
  // nor its completion runs.
  void addOperation(std::shared_ptr<Operation> operation);
  std::shared_ptr<Operation> addOperation(std::function<void(const Operation&)> block);
  // Cancels the running and every waiting operation.
  void cancelAllOperations();
  // Blocks until nothing is queued or running (completions may still be queued on the main loop).
  void waitUntilAllOperationsAreFinished();
  size_t operationCount() const;
  const std::string& name() const { return name_; }

  // Cancels what is queued and running, waits for the running operation to
  // return and ends the queue's thread; the queue takes no more work. Safe to
  // call more than once. REQUIRES: not called from the queue's own thread.
  void shutDown();
  bool isShutDown() const;
  // Shuts down every queue alive in the process (the end of the process).
  static void shutDownAll();

  // Whether the operation running on the calling thread has been cancelled;
  // false outside an operation. For work that does not see its operation
  // (a block handed over as a plain function) to stop early.
  static bool currentOperationIsCancelled();

 private:
  class Registry;
  SerialOperationQueue(std::string name, RunLoop& mainLoop, bool awaited);
  void work();

  std::string name_;
  RunLoop& mainLoop_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Operation>> waiting_;
  std::shared_ptr<Operation> running_;
  bool stopping_ = false;
  std::mutex joinMutex_;  // one shutDown() joins the thread; the others wait for it
  const bool awaited_;
  std::thread thread_;
};

}  // namespace kestrova
