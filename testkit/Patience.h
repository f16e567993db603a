#pragma once

#include <chrono>

namespace kestrova::test {

// How long a test waits for something that must happen (a reply, a thread's
// work, a frame, a program's end, a run a watchdog watches) before it fails:
// far more than the slowest machine that runs the tests takes, under the
// sanitizers on two busy cores. Every such wait ends as soon as what it waits
// for holds, so a passing test never spends it. Short fixed times are only
// for checks that something does NOT happen. The build reads the number
// here for the test scripts' waits and keeps CTest's time-outs well above
// it: CTest ends a hang, never a slow test.
inline constexpr std::chrono::seconds kPatience{120};

// kPatience in seconds, for the waits that count in seconds.
inline constexpr double kPatienceSeconds = static_cast<double>(kPatience.count());

}  // namespace kestrova::test
