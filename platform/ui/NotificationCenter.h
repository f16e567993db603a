#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kestrova {

struct Notification;

// In-process notices. Observers run on the posting thread, in the order they
// were added. An observer that names a sender gets only that sender's notices;
// one that names none gets them all. Observers are keyed by an owner so a
// screen removes all of its own at once.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // Returns a token that removeObserver(token) accepts.
  uint64_t addObserver(const void* owner, std::string name, const void* sender, Handler handler);
  void removeObserver(uint64_t token);
  // Removes the owner's observers of `name`, or all of them when `name` is empty.
  void removeObserver(const void* owner, const std::string& name = {});
  void post(const Notification& notification);
  void post(std::string name, const void* sender = nullptr);  // with empty details
  void post(std::string name, const void* sender, nlohmann::json userInfo);
  size_t observerCount() const;
  void reset();

 private:
  struct Observer {
    uint64_t token;
    const void* owner;
    std::string name;
    const void* sender;
    std::shared_ptr<Handler> handler;
  };
  mutable std::mutex mutex_;
  std::vector<Observer> observers_;
  uint64_t nextToken_ = 1;
};

}  // namespace kestrova
