#pragma once

#include <chrono>
#include <functional>

namespace kestrova {

// Far more than any bounded piece of work in a test takes on a loaded machine
// under the sanitizers; work still running after it is taken to never end.
inline constexpr auto kWatchdogPatience = std::chrono::seconds(30);

// Runs `work` on a thread of its own and answers whether it ended within
// `patience`, so that a test of code that could spin for ever fails instead
// of hanging the run. Work that has not ended is left running: whatever it
// uses must be owned by the work itself (e.g. through a shared_ptr), and it
// must not use gtest assertions.
bool finishesWithin(std::function<void()> work, std::chrono::seconds patience = kWatchdogPatience);

}  // namespace kestrova
