/*
 * Each queue owns one worker thread running work(). It takes operations from waiting_ under
 * mutex_, runs them outside the lock and posts each completion to the main loop. The Registry
 * holds every live queue, so shutDownAll can stop them one by one while queues are still created
 * and destroyed elsewhere. An awaited queue adds one to the loop's awaited work for each operation
 * it accepts, and takes it off after that operation's completion is posted. shutDown sets
 * stopping_, cancels what is queued and running, and joins the thread.
 */
#include "platform/foundation/SerialOperationQueue.h"

#include <unordered_set>

namespace kestrova {
namespace {

// The operation the calling thread runs, for currentOperationIsCancelled().
thread_local const Operation* runningHere = nullptr;

}  // namespace

// The queues alive in the process. Never destroyed, so that queues ending
// among the statics at exit still find it. While shutDownAll() stops a queue,
// that queue is held: its destructor, on whatever thread, waits until the
// stop is over, and every other queue may come and go meanwhile.
class SerialOperationQueue::Registry {
 public:
  static Registry& shared() {
    static auto* registry = new Registry();
    return *registry;
  }

  void add(SerialOperationQueue* queue) {
    std::lock_guard lock(mutex_);
    queues_.insert(queue);
  }

  void remove(SerialOperationQueue* queue) {
    std::unique_lock lock(mutex_);
    // Blocks while shutDownAll holds this queue, so a destructor cannot free it in the middle of
    // its shutDown.
    released_.wait(lock, [&] { return held_ != queue; });
    queues_.erase(queue);
  }

  void shutDownAll() {
    // Serialises concurrent shutDownAll calls, since held_ has room for only one queue.
    std::lock_guard one(shutDownMutex_);
    std::unordered_set<SerialOperationQueue*> stopped;
    // The set stops each queue once. The queue list is scanned again every round, so queues added
    // meanwhile are stopped too.
    while (SerialOperationQueue* queue = holdNext(stopped)) {
      // Runs without mutex_, so other queues can register or leave; only this queue's remove
      // waits.
      queue->shutDown();
      {
        std::lock_guard lock(mutex_);
        held_ = nullptr;
      }
      released_.notify_all();
    }
  }

 private:
  SerialOperationQueue* holdNext(std::unordered_set<SerialOperationQueue*>& stopped) {
    std::lock_guard lock(mutex_);
    for (SerialOperationQueue* queue : queues_) {
      // insert(...).second is true only for a queue not seen before, and it is held before the
      // lock is dropped.
      if (stopped.insert(queue).second) return held_ = queue;
    }
    return nullptr;
  }

  std::mutex shutDownMutex_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::unordered_set<SerialOperationQueue*> queues_;
  SerialOperationQueue* held_ = nullptr;
};

SerialOperationQueue::SerialOperationQueue(std::string name, RunLoop& mainLoop)
    : SerialOperationQueue(std::move(name), mainLoop, false) {}

SerialOperationQueue::SerialOperationQueue(std::string name, RunLoop& mainLoop, bool awaited)
    : name_(std::move(name)), mainLoop_(mainLoop), awaited_(awaited), thread_([this] { work(); }) {
  Registry::shared().add(this);
}

std::unique_ptr<SerialOperationQueue> SerialOperationQueue::awaited(std::string name, RunLoop& mainLoop) {
  // new is used because the constructor is private and make_unique cannot reach it.
  return std::unique_ptr<SerialOperationQueue>(new SerialOperationQueue(std::move(name), mainLoop, true));
}

SerialOperationQueue::~SerialOperationQueue() {
  // Stop first; remove may then wait for a shutDownAll that is working on this queue.
  shutDown();
  Registry::shared().remove(this);
}

void SerialOperationQueue::shutDown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Cancelling only sets flags; the running operation returns when it notices.
    if (running_) running_->cancel();
    for (auto& operation : waiting_) operation->cancel();
  }
  changed_.notify_all();
  std::lock_guard join(joinMutex_);
  if (thread_.joinable()) thread_.join();
}

bool SerialOperationQueue::isShutDown() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void SerialOperationQueue::shutDownAll() { Registry::shared().shutDownAll(); }

bool SerialOperationQueue::currentOperationIsCancelled() { return runningHere && runningHere->isCancelled(); }

void SerialOperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      operation->cancel();
      // Marked finished without ever being counted as awaited, so there is no endAwaitedWork to
      // pair.
      operation->finished_.store(true);
      return;
    }
    // Counted under the lock before the push, so work's endAwaitedWork always has a matching
    // begin.
    if (awaited_) mainLoop_.beginAwaitedWork();
    waiting_.push_back(std::move(operation));
  }
  changed_.notify_all();
}

std::shared_ptr<Operation> SerialOperationQueue::addOperation(std::function<void(const Operation&)> block) {
  auto operation = std::make_shared<BlockOperation>(std::move(block));
  addOperation(operation);
  return operation;
}

void SerialOperationQueue::cancelAllOperations() {
  std::lock_guard lock(mutex_);
  if (running_) running_->cancel();
  for (auto& operation : waiting_) operation->cancel();
}

void SerialOperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.empty() && !running_; });
}

size_t SerialOperationQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return waiting_.size() + (running_ ? 1 : 0);
}

void SerialOperationQueue::work() {
  for (;;) {
    std::shared_ptr<Operation> operation;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      // Returns only when stopping and empty. Operations queued before shutDown are still taken,
      // skipped as cancelled, and their completions still posted.
      if (waiting_.empty()) return;
      // running_ is set under the lock, so cancelAllOperations and shutDown can reach it.
      operation = running_ = waiting_.front();
      waiting_.pop_front();
    }
    if (!operation->isCancelled()) {
      runningHere = operation.get();
      operation->main();
      runningHere = nullptr;
    }
    // Posted first: whoever sees the operation finished finds its completion queued.
    if (operation->completion) mainLoop_.post([operation] { operation->completion(); });
    operation->finished_.store(true);
    {
      std::lock_guard lock(mutex_);
      running_.reset();
    }
    // Wakes waitUntilAllOperationsAreFinished and the worker's own wait.
    changed_.notify_all();
    // After its completion was posted: the loop finds the result once the work is no longer awaited.
    if (awaited_) mainLoop_.endAwaitedWork();
  }
}

}  // namespace kestrova
