/*
 * Keeps a registry from each target to weak references to the timers posted for it on the main run
 * loop. perform adds an entry, cancelAll removes and invalidates them, and entries of fired or
 * invalidated timers are pruned on the next perform or count for the same target.
 */
#include "platform/foundation/DelayedCalls.h"

#include <map>
#include <memory>
#include <mutex>

namespace kestrova {
namespace {

struct Registry {
  std::mutex mutex;
  // Weak, so the registry never keeps a timer alive; a timer already released is pruned like a
  // fired one.
  std::multimap<const void*, std::weak_ptr<Timer>> pending;

  // Drops the entries of timers that fired or were invalidated.
  void prune(const void* target) {
    auto [first, last] = pending.equal_range(target);
    for (auto it = first; it != last;) {
      auto timer = it->second.lock();
      it = (timer && timer->isValid()) ? std::next(it) : pending.erase(it);
    }
  }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

void DelayedCalls::perform(const void* target, TimeInterval seconds, std::function<void()> call) {
  // Posted before the registry lock is taken, so the run loop is never called with it held.
  auto timer = RunLoop::main().postAfter(seconds, std::move(call));
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.prune(target);
  r.pending.emplace(target, timer);
}

void DelayedCalls::cancelAll(const void* target) {
  std::multimap<const void*, std::weak_ptr<Timer>> cancelled;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto [first, last] = r.pending.equal_range(target);
    // Entries move out under the lock and are invalidated after it is released, so invalidate
    // never runs while the registry lock is held.
    cancelled.insert(first, last);
    r.pending.erase(first, last);
  }
  for (auto& [key, weak] : cancelled) {
    if (auto timer = weak.lock()) timer->invalidate();
  }
}

size_t DelayedCalls::pendingCount(const void* target) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.prune(target);
  // Counts only timers still valid, since pruning runs first.
  return r.pending.count(target);
}

}  // namespace kestrova
