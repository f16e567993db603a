/*
 * Serves reload requests from one shared instance: each request is recorded, then answered by the
 * handler when one is set, otherwise by the stored result.
 */
#include "platform/services/CallDirectoryManager.h"

namespace kestrova {

CallDirectoryManager& CallDirectoryManager::shared() {
  static CallDirectoryManager manager;
  return manager;
}

void CallDirectoryManager::reloadExtension(const std::string& identifier, const Completion& completion) {
  std::optional<Error> result;
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(identifier);
    result = result_;
    handler = handler_;
  }
  if (handler) result = handler(identifier);
  if (completion) completion(result);
}

void CallDirectoryManager::setResult(std::optional<Error> result) {
  std::lock_guard lock(mutex_);
  result_ = std::move(result);
}

void CallDirectoryManager::setHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<std::string> CallDirectoryManager::reloadRequests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void CallDirectoryManager::reset() {
  std::lock_guard lock(mutex_);
  result_.reset();
  handler_ = nullptr;
  requests_.clear();
}

}  // namespace kestrova
