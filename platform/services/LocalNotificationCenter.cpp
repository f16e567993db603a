/*
 * Holds pending notifications in a map by identifier, each with its scheduling sequence and a
 * one-shot run-loop timer. The timer calls fire, which moves the notification to delivered_ unless
 * it has expired, then hands it to the handler. Every member works on the containers under mutex_.
 * reset, cancel, cancelAll and fire release the lock before invalidating timers or calling the
 * handler. scheduled_ keeps a copy from every schedule call, including ones later replaced or
 * cancelled.
 */
#include "platform/services/LocalNotificationCenter.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace kestrova {

LocalNotificationCenter& LocalNotificationCenter::shared() {
  // Never destroyed: its pending timers live in the main run loop, which may
  // be gone by the time static objects are destroyed.
  static LocalNotificationCenter* center = new LocalNotificationCenter;
  return *center;
}

void LocalNotificationCenter::reset() {
  // Pending entries are swapped out so their timers are invalidated after the lock is released.
  std::map<std::string, Entry> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(pending_);
    delivered_.clear();
    scheduled_.clear();
    handler_ = nullptr;
  }
  for (auto& [identifier, entry] : dropped) entry.timer->invalidate();
}

std::string LocalNotificationCenter::schedule(LocalNotification notification) {
  std::lock_guard lock(mutex_);
  const uint64_t sequence = nextSequence_++;
  // The sequence also names unnamed notifications: the fourth call to schedule gets "local-3",
  // since numbering starts at 0.
  if (notification.identifier.empty()) notification.identifier = "local-" + std::to_string(sequence);
  const std::string identifier = notification.identifier;
  // Scheduling an identifier that is already pending replaces it. The old timer is stopped so it
  // never fires, though scheduled_ keeps both.
  if (auto previous = pending_.find(identifier); previous != pending_.end()) {
    previous->second.timer->invalidate();
    pending_.erase(previous);
  }
  // A fire date in the past clamps to zero: one 10 seconds ago gives a delay of 0.
  const TimeInterval delay = notification.fireDate ? std::max(0.0, *notification.fireDate - Clock::current()) : 0.0;
  // The timer captures only the identifier, so a firing whose entry was cancelled or reset finds
  // nothing in fire.
  auto timer = Timer::scheduled(delay, false, [this, identifier](Timer&) { fire(identifier); });
  scheduled_.push_back(notification);
  pending_.emplace(identifier, Entry{sequence, std::move(notification), std::move(timer)});
  return identifier;
}

void LocalNotificationCenter::cancel(const std::string& identifier) {
  std::shared_ptr<Timer> timer;
  {
    std::lock_guard lock(mutex_);
    auto found = pending_.find(identifier);
    if (found == pending_.end()) return;
    timer = found->second.timer;
    pending_.erase(found);
  }
  timer->invalidate();
}

void LocalNotificationCenter::cancelAll() {
  std::map<std::string, Entry> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(pending_);
  }
  for (auto& [identifier, entry] : dropped) entry.timer->invalidate();
}

std::vector<LocalNotification> LocalNotificationCenter::pending() const {
  std::lock_guard lock(mutex_);
  std::vector<const Entry*> entries;
  for (const auto& [identifier, entry] : pending_) entries.push_back(&entry);
  // The map orders by identifier, so entries are sorted by sequence to give scheduling order.
  std::sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) { return a->sequence < b->sequence; });
  std::vector<LocalNotification> result;
  for (const Entry* entry : entries) result.push_back(entry->notification);
  return result;
}

std::vector<LocalNotification> LocalNotificationCenter::delivered() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

std::vector<LocalNotification> LocalNotificationCenter::scheduled() const {
  std::lock_guard lock(mutex_);
  return scheduled_;
}

void LocalNotificationCenter::setDeliveryHandler(DeliveryHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void LocalNotificationCenter::fire(const std::string& identifier) {
  LocalNotification notification;
  DeliveryHandler handler;
  {
    std::lock_guard lock(mutex_);
    auto found = pending_.find(identifier);
    if (found == pending_.end()) return;
    notification = std::move(found->second.notification);
    pending_.erase(found);
    // An expired notification leaves pending but is neither recorded as delivered nor handed to
    // the handler.
    if (notification.expirationDate && Clock::current() > *notification.expirationDate) return;
    delivered_.push_back(notification);
    // The handler is copied so it runs outside the lock and may call back into the centre.
    handler = handler_;
  }
  if (handler) handler(notification);
}

}  // namespace kestrova
