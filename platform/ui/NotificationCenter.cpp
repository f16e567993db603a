/*
 * Keeps the process's observers in one list under a mutex, each with a token, an owner, a name, an
 * optional sender and a shared handler. A post matches observers by name, and by sender when the
 * observer named one. It copies the matches under the lock and then calls each handler with the
 * lock released, so a handler may add or remove observers. Just before each call, a check under
 * the lock skips any observer that was removed after the copy.
 */
#include "platform/ui/NotificationCenter.h"

#include "platform/ui/Notification.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kestrova {

NotificationCenter& NotificationCenter::defaultCenter() {
  // A function-local static, so the one instance is made on first use.
  static NotificationCenter center;
  return center;
}

uint64_t NotificationCenter::addObserver(const void* owner, std::string name, const void* sender, Handler handler) {
  std::lock_guard lock(mutex_);
  // Tokens start at 1 and only grow, so a removed observer's token is never handed out again.
  const uint64_t token = nextToken_++;
  observers_.push_back({token, owner, std::move(name), sender, std::make_shared<Handler>(std::move(handler))});
  return token;
}

void NotificationCenter::removeObserver(uint64_t token) {
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [token](const Observer& o) { return o.token == token; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  std::lock_guard lock(mutex_);
  // With an empty name, every observer of this owner goes, whatever name it watches.
  std::erase_if(observers_, [&](const Observer& o) { return o.owner == owner && (name.empty() || o.name == name); });
}

void NotificationCenter::post(const Notification& notification) {
  // Collect first: a handler may add or remove observers.
  std::vector<std::pair<uint64_t, std::shared_ptr<Handler>>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& o : observers_) {
      // An observer with a null sender matches a notice from any sender.
      if (o.name == notification.name && (!o.sender || o.sender == notification.sender)) {
        // The handler's shared_ptr is copied, so it outlives an erase from observers_ during the
        // calls below.
        matching.emplace_back(o.token, o.handler);
      }
    }
  }
  for (const auto& [token, handler] : matching) {
    bool stillObserving;
    {
      std::lock_guard lock(mutex_);
      stillObserving = std::any_of(observers_.begin(), observers_.end(), [t = token](const Observer& o) { return o.token == t; });
    }
    // The call runs outside the lock; an empty std::function is skipped.
    if (stillObserving && *handler) (*handler)(notification);
  }
}

void NotificationCenter::post(std::string name, const void* sender) {
  post(std::move(name), sender, nlohmann::json::object());
}

void NotificationCenter::post(std::string name, const void* sender, nlohmann::json userInfo) {
  post(Notification{std::move(name), sender, std::move(userInfo)});
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return observers_.size();
}

void NotificationCenter::reset() {
  std::lock_guard lock(mutex_);
  observers_.clear();
}

}  // namespace kestrova
