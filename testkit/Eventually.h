#pragma once

#include <chrono>
#include <functional>

namespace kestrova {

// Far more than a thread takes to start, or to see a cancel, on a loaded
// machine under the sanitizers; a wait that never ends fails in seconds
// instead of at CI's time-out.
inline constexpr auto kEventualPatience = std::chrono::seconds(5);

// Whether `condition` holds within kEventualPatience, polled every millisecond.
bool eventually(const std::function<bool()>& condition);

}  // namespace kestrova
