#pragma once

#include "platform/services/LocalNotification.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kestrova {

class Timer;

// Stand-in for the platform's local notifications: schedules a notification
// now or at a date, presents it on the main run loop when due (to the
// delivery handler the application installs) unless it expired first, and
// lists and cancels what is pending. Tests read what was scheduled and
// presented. Used on the main thread.
class LocalNotificationCenter {
 public:
  using DeliveryHandler = std::function<void(const LocalNotification&)>;

  static LocalNotificationCenter& shared();
  LocalNotificationCenter() = default;
  ~LocalNotificationCenter() { cancelAll(); }
  LocalNotificationCenter(const LocalNotificationCenter&) = delete;
  LocalNotificationCenter& operator=(const LocalNotificationCenter&) = delete;
  // Drops every pending and presented notification and the handler.
  void reset();

  // Returns the notification's identifier.
  std::string schedule(LocalNotification notification);
  void cancel(const std::string& identifier);
  void cancelAll();

  // Scheduled and not presented yet, in scheduling order.
  std::vector<LocalNotification> pending() const;
  // Presented, oldest first.
  std::vector<LocalNotification> delivered() const;
  // Every notification ever scheduled since the last reset, in order.
  std::vector<LocalNotification> scheduled() const;

  void setDeliveryHandler(DeliveryHandler handler);

 private:
  struct Entry {
    uint64_t sequence;
    LocalNotification notification;
    std::shared_ptr<Timer> timer;
  };
  void fire(const std::string& identifier);

  mutable std::mutex mutex_;
  uint64_t nextSequence_ = 0;
  std::map<std::string, Entry> pending_;
  std::vector<LocalNotification> delivered_;
  std::vector<LocalNotification> scheduled_;
  DeliveryHandler handler_;
};

}  // namespace kestrova
