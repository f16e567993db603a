#pragma once

#include <atomic>
#include <memory>

namespace kestrova {

// Seconds since 1970-01-01 00:00:00 UTC, with fractions, as the phone's dates count.
using TimeInterval = double;

// Every reading of the time goes through the installed clock, so tests move
// time without sleeping. Run-loop timers are due against the same clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeInterval now() const = 0;

  // The installed clock (the system clock until another is installed).
  static Clock& shared();
  static TimeInterval current() { return shared().now(); }
  // Installs a clock; nullptr restores the system clock.
  static void install(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
 public:
  TimeInterval now() const override;
};

// A clock that moves only when told. Safe to read from any thread.
class FakeClock : public Clock {
 public:
  explicit FakeClock(TimeInterval start = 1'700'000'000.0) : now_(start) {}
  TimeInterval now() const override { return now_.load(); }
  void set(TimeInterval t) { now_.store(t); }
  void advance(TimeInterval seconds) { set(now() + seconds); }

 private:
  std::atomic<TimeInterval> now_;
};

}  // namespace kestrova
