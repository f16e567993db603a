#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/UniqueFd.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kestrova {

class Timer;

// The main run loop and its queue. Screens, network completions, timers and
// delegate calls run here. Any thread may post; only the main thread runs.
// Timers are due against Clock::shared(), so under a FakeClock tests call
// drain() to run what is due, and move the clock to make timers due.
//
// A loop that also waits on descriptors of its own (the terminal's input)
// polls wakeFd() with them: it turns readable when a task is posted to an
// empty queue or a timer is scheduled from another thread, so such work is
// run at once rather than when the wait ends.
//
// Such a loop also ends when asked from a signal handler (requestEnd()),
// and learns whether work a key started on another thread, which the next
// key must wait for, is still under way (isAwaitingWork()).
class RunLoop {
 public:
  RunLoop();

  using Task = std::function<void()>;
  // Told, on the loop's thread, how long each task or timer action ran in
  // real time: the figures of the main thread's stalls.
  using TaskTimer = std::function<void(double seconds)>;

  // The process's main loop. The thread that first runs or drains it is the main thread.
  static RunLoop& main();

  // Queues a task to run on the loop, after the tasks already queued.
  void post(Task task);
  // Runs a task once, `seconds` from now (a one-shot timer).
  std::shared_ptr<Timer> postAfter(TimeInterval seconds, Task task);

  // Runs queued tasks and due timers until none is left. Returns how many ran.
  size_t drain();
  // Runs until stop(), sleeping until the next timer or post.
  void run();
  // Runs until `condition` holds or `timeoutSeconds` of real time pass. Returns the condition.
  bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);
  void stop();

  // Readable while posted work or another thread's timer waits (see above);
  // -1 when the system gave no descriptor.
  int wakeFd() const { return wakeFd_.get(); }
  // Makes wakeFd() unreadable again; call it before drain(), which runs the work.
  void takeWake();

  // Asks the loop that polls wakeFd() to end its run (a SIGINT, SIGTERM,
  // SIGHUP or SIGQUIT): isEndRequested() turns true and wakeFd() readable.
  // Async-signal-safe.
  void requestEnd();
  bool isEndRequested() const { return endRequested_.load(); }

  // Work on another thread whose result the next key acts on (a search as
  // you type) is counted from when it is queued until it has handed its
  // result to the loop; the last one to end makes wakeFd() readable.
  void beginAwaitedWork();
  void endAwaitedWork();
  bool isAwaitingWork() const;

  // When the earliest valid timer is due, if any.
  std::optional<TimeInterval> nextTimerDue() const;
  // Whether a task is queued or a timer is due now. A loop with neither
  // waits for a post, its next timer or its descriptors.
  bool hasWorkDue() const;
  bool isMainThread() const;
  // Drops every queued task and timer, an asked end and the count of awaited
  // work (tests reset the loop between cases).
  void reset();
  // None (the default) measures nothing. Set and cleared on the loop's thread.
  void setTaskTimer(TaskTimer timer) { taskTimer_ = std::move(timer); }

 private:
  friend class Timer;
  void schedule(const std::shared_ptr<Timer>& timer);
  void unschedule(const Timer* timer);
  size_t runOnce();
  void runTimed(const std::function<void()>& work);
  void claimThread();
  void signalWake();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::multimap<std::pair<TimeInterval, uint64_t>, std::shared_ptr<Timer>> timers_;
  uint64_t nextSequence_ = 0;
  bool stopped_ = false;
  std::optional<std::thread::id> owner_;
  TaskTimer taskTimer_;
  UniqueFd wakeFd_;
  std::atomic<bool> endRequested_{false};
  static_assert(std::atomic<bool>::is_always_lock_free, "requestEnd() runs in signal handlers");
  size_t awaitedWork_ = 0;
};

// A one-shot or repeating timer on the main run loop. The loop keeps a
// scheduled timer alive until it is invalidated or, for a one-shot, fires.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  static std::shared_ptr<Timer> scheduled(TimeInterval interval, bool repeats, std::function<void(Timer&)> action,
                                          RunLoop& loop = RunLoop::main());

  void invalidate();
  bool isValid() const;
  // Fires now; a repeating timer keeps its schedule, a one-shot is invalidated.
  void fire();
  TimeInterval interval() const { return interval_; }
  TimeInterval fireDate() const;

  Timer(TimeInterval interval, bool repeats, std::function<void(Timer&)> action, RunLoop& loop);

 private:
  friend class RunLoop;
  TimeInterval interval_;
  bool repeats_;
  std::function<void(Timer&)> action_;
  RunLoop& loop_;
  mutable std::mutex mutex_;
  bool valid_ = true;
  TimeInterval due_ = 0;
};

}  // namespace kestrova
