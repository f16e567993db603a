#include "platform/foundation/Clock.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace kestrova {
namespace {

std::mutex& clockMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<Clock>& installedClock() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace

TimeInterval SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

Clock& Clock::shared() {
  std::lock_guard lock(clockMutex());
  return *installedClock();
}

void Clock::install(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(clockMutex());
  // A reader may still hold a reference to the old clock: keep it alive.
  static std::vector<std::shared_ptr<Clock>> retired;
  retired.push_back(installedClock());
  installedClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

}  // namespace kestrova
