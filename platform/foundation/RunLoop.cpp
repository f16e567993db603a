/*
 * Implements the run loop: tasks posted from any thread wait in a deque, and timers wait in a
 * multimap ordered by due time and then by a sequence number. runOnce swaps the queued tasks out
 * under the mutex and runs them without it, then takes the timers due and puts repeating ones
 * back. drain repeats runOnce until a pass runs nothing; run and runUntil sleep on the condition
 * variable between drains. The eventfd is written when a post finds the queue empty, another
 * thread schedules a timer, the last awaited work ends or an end is asked, so a loop polling it
 * wakes. Each Timer guards its valid flag and due time with its own mutex, and that mutex and the
 * loop's are taken one after the other.
 */
#include "platform/foundation/RunLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace kestrova {

// Non-blocking, so takeWake's read returns at once on a zero count and signalWake's write never
// blocks. If eventfd fails it gives -1, and signalWake and takeWake then do nothing.
RunLoop::RunLoop() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

RunLoop& RunLoop::main() {
  // A function-local static, built on the first call with initialisation the language makes
  // thread-safe.
  static RunLoop loop;
  return loop;
}

void RunLoop::post(Task task) {
  bool wasIdle = false;
  {
    std::lock_guard lock(mutex_);
    wasIdle = tasks_.empty();
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
  // Once per burst: a queue that was not empty has been signalled already.
  if (wasIdle) signalWake();
}

void RunLoop::signalWake() {
  if (!wakeFd_.valid()) return;
  const uint64_t one = 1;
  // Fails only when the count is full, and then the descriptor is readable anyway.
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_.get(), &one, sizeof one);
}

void RunLoop::takeWake() {
  if (!wakeFd_.valid()) return;
  uint64_t count = 0;
  // An eventfd read hands back the whole count and sets it to zero, so one read undoes any number
  // of writes.
  [[maybe_unused]] const ssize_t taken = ::read(wakeFd_.get(), &count, sizeof count);
}

void RunLoop::requestEnd() {
  // Only an atomic store and a write(2) here, both usable inside a signal handler; the mutex is
  // not touched.
  endRequested_.store(true);
  signalWake();
}

void RunLoop::beginAwaitedWork() {
  std::lock_guard lock(mutex_);
  ++awaitedWork_;
}

void RunLoop::endAwaitedWork() {
  bool last = false;
  {
    std::lock_guard lock(mutex_);
    // A reset in between has forgotten the work already.
    if (awaitedWork_ == 0) return;
    last = --awaitedWork_ == 0;
  }
  if (last) signalWake();
}

bool RunLoop::isAwaitingWork() const {
  std::lock_guard lock(mutex_);
  return awaitedWork_ > 0;
}

std::shared_ptr<Timer> RunLoop::postAfter(TimeInterval seconds, Task task) {
  // Adapts the Task to a one-shot timer action that ignores its Timer argument.
  return Timer::scheduled(seconds, false, [task = std::move(task)](Timer&) { task(); }, *this);
}

void RunLoop::claimThread() {
  std::lock_guard lock(mutex_);
  // The first thread to run or drain keeps ownership until reset().
  if (!owner_) owner_ = std::this_thread::get_id();
}

bool RunLoop::isMainThread() const {
  std::lock_guard lock(mutex_);
  // Until a thread has claimed the loop, every thread counts as the main one.
  return !owner_ || *owner_ == std::this_thread::get_id();
}

void RunLoop::schedule(const std::shared_ptr<Timer>& timer) {
  bool elsewhere = false;
  {
    std::lock_guard lock(mutex_);
    // The sequence number makes each key unique and fires timers with equal due times in the order
    // they were scheduled.
    timers_.emplace(std::make_pair(timer->due_, nextSequence_++), timer);
    elsewhere = !owner_ || *owner_ != std::this_thread::get_id();
  }
  wake_.notify_all();
  // The loop's own thread works out its next wait after it; another thread's
  // timer may be due before the wait the loop is in ends.
  if (elsewhere) signalWake();
}

void RunLoop::unschedule(const Timer* timer) {
  std::lock_guard lock(mutex_);
  // A linear search, since the caller does not know the sequence half of the key.
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.get() == timer) {
      timers_.erase(it);
      return;
    }
  }
}

size_t RunLoop::runOnce() {
  std::deque<Task> tasks;
  {
    std::lock_guard lock(mutex_);
    // Swapping the queue out lets a task post more tasks without deadlock; those run in the next
    // pass.
    tasks.swap(tasks_);
  }
  size_t ran = 0;
  for (auto& task : tasks) {
    runTimed(task);
    ++ran;
  }
  // Fire the timers that are due now, earliest first. A timer scheduled while
  // firing waits for the next pass, so a zero-interval repeat cannot spin here.
  const TimeInterval now = Clock::current();
  std::vector<std::shared_ptr<Timer>> due;
  {
    std::lock_guard lock(mutex_);
    while (!timers_.empty() && timers_.begin()->first.first <= now) {
      due.push_back(timers_.begin()->second);
      timers_.erase(timers_.begin());
    }
  }
  for (auto& timer : due) {
    // An action earlier in this pass may have invalidated a timer already taken out of the map.
    if (!timer->isValid()) continue;
    runTimed([&timer] { timer->action_(*timer); });
    ++ran;
    TimeInterval next = 0;
    {
      std::lock_guard timerLock(timer->mutex_);
      // The action may have invalidated its own timer.
      if (!timer->valid_) continue;
      if (!timer->repeats_) {
        timer->valid_ = false;
        continue;
      }
      // A repeating timer skips the fires it missed, as the phone's timers do.
      next = timer->due_ + (timer->interval_ > 0 ? timer->interval_ : 0.0001);
      while (next <= now && timer->interval_ > 0) next += timer->interval_;
      // Example: due 10, interval 3, now 17 gives 13, then 16, then 19, stored as the new due
      // time. An interval of zero or less moves the due time by 0.0001 s, so the timer is due
      // again on the next pass.
      timer->due_ = next;
    }
    std::lock_guard lock(mutex_);
    // A timer invalidated between the two locks is put back invalid; runOnce, nextTimerDue and
    // hasWorkDue all skip such entries.
    timers_.emplace(std::make_pair(next, nextSequence_++), timer);
  }
  return ran;
}

void RunLoop::runTimed(const std::function<void()>& work) {
  // Without a task timer the clock is not read at all.
  if (!taskTimer_) return work();
  const auto start = std::chrono::steady_clock::now();
  work();
  taskTimer_(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

size_t RunLoop::drain() {
  claimThread();
  size_t total = 0;
  while (size_t ran = runOnce()) total += ran;
  return total;
}

void RunLoop::run() {
  claimThread();
  {
    std::lock_guard lock(mutex_);
    // Cleared here, so a stop() made before run() is forgotten.
    stopped_ = false;
  }
  for (;;) {
    drain();
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    // Checked under the lock before sleeping, so a post made after the drain is not missed.
    if (!tasks_.empty()) continue;
    if (timers_.empty()) {
      wake_.wait(lock);
    } else {
      const TimeInterval wait = timers_.begin()->first.first - Clock::current();
      // The due time is read again after each wake, and the sleep is capped at one second. A timer
      // already due skips the wait.
      if (wait > 0) wake_.wait_for(lock, std::chrono::duration<double>(std::min(wait, 1.0)));
    }
  }
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
  claimThread();
  // Real time on the steady clock, independent of Clock, so a fake clock cannot stall the timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    drain();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock lock(mutex_);
    // A short timed wait, since the condition may turn true without any post or notify.
    if (tasks_.empty()) wake_.wait_for(lock, std::chrono::milliseconds(5));
  }
}

void RunLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  // Wakes only run's condition variable; the eventfd is not written.
  wake_.notify_all();
}

std::optional<TimeInterval> RunLoop::nextTimerDue() const {
  std::lock_guard lock(mutex_);
  for (const auto& [key, timer] : timers_) {
    // The map is ordered by due time, so the first valid entry is the earliest.
    if (timer->isValid()) return key.first;
  }
  return std::nullopt;
}

bool RunLoop::hasWorkDue() const {
  const TimeInterval now = Clock::current();
  std::lock_guard lock(mutex_);
  if (!tasks_.empty()) return true;
  for (const auto& [key, timer] : timers_) {
    // Entries are ordered, so the first one due later ends the search.
    if (key.first > now) return false;
    if (timer->isValid()) return true;
  }
  return false;
}

void RunLoop::reset() {
  std::deque<Task> tasks;
  decltype(timers_) timers;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(tasks_);
    timers.swap(timers_);
    // The next thread to run or drain becomes the owner.
    owner_.reset();
    stopped_ = false;
    awaitedWork_ = 0;
  }
  endRequested_.store(false);
  takeWake();
  // Invalidated after the lock is released, because invalidate takes mutex_ through unschedule. By
  // then the map is empty, so unschedule finds nothing.
  for (auto& [key, timer] : timers) timer->invalidate();
}

Timer::Timer(TimeInterval interval, bool repeats, std::function<void(Timer&)> action, RunLoop& loop)
    : interval_(interval), repeats_(repeats), action_(std::move(action)), loop_(loop) {}

std::shared_ptr<Timer> Timer::scheduled(TimeInterval interval, bool repeats, std::function<void(Timer&)> action,
                                        RunLoop& loop) {
  auto timer = std::make_shared<Timer>(interval, repeats, std::move(action), loop);
  // A negative interval is clamped, making the timer due at once.
  timer->due_ = Clock::current() + std::max(0.0, interval);
  loop.schedule(timer);
  return timer;
}

void Timer::invalidate() {
  {
    std::lock_guard lock(mutex_);
    // A second call returns here without touching the loop.
    if (!valid_) return;
    valid_ = false;
  }
  loop_.unschedule(this);
}

bool Timer::isValid() const {
  std::lock_guard lock(mutex_);
  return valid_;
}

TimeInterval Timer::fireDate() const {
  std::lock_guard lock(mutex_);
  return due_;
}

void Timer::fire() {
  if (!isValid()) return;
  action_(*this);
  // Runs on the caller's thread. A repeating timer keeps its due time; a one-shot is also taken
  // out of the loop.
  if (!repeats_) invalidate();
}

}  // namespace kestrova
