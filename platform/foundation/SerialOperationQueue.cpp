#include "platform/foundation/SerialOperationQueue.h"

namespace kestrova {

SerialOperationQueue::SerialOperationQueue(std::string name, RunLoop& mainLoop)
    : name_(std::move(name)), mainLoop_(mainLoop), thread_([this] { work(); }) {}

SerialOperationQueue::~SerialOperationQueue() {
  cancelAllOperations();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void SerialOperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  {
    std::lock_guard lock(mutex_);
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
      if (waiting_.empty()) return;
      operation = running_ = waiting_.front();
      waiting_.pop_front();
    }
    if (!operation->isCancelled()) operation->main();
    // Posted first: whoever sees the operation finished finds its completion queued.
    if (operation->completion) mainLoop_.post([operation] { operation->completion(); });
    operation->finished_.store(true);
    {
      std::lock_guard lock(mutex_);
      running_.reset();
    }
    changed_.notify_all();
  }
}

}  // namespace kestrova
