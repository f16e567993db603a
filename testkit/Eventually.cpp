/*
 * Polls a condition every millisecond until it holds or test::kPatience has passed.
 */
#include "testkit/Eventually.h"

#include "testkit/Patience.h"

#include <chrono>
#include <thread>

namespace kestrova {

bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
  while (!condition()) {
    // The deadline is checked only after a failed poll, so the condition always gets at least one
    // try.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace kestrova
