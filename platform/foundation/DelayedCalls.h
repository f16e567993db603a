#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <cstddef>
#include <functional>

namespace kestrova {

// Calls scheduled on the main run loop on behalf of a target object, so that
// the target can cancel every call still pending for it at once (a delayed
// single-tap reaction that a double tap withdraws, say). The target is only a
// key: it is never dereferenced. Safe to use from any thread.
class DelayedCalls {
 public:
  // Runs `call` on the main loop `seconds` from now, unless cancelled first.
  static void perform(const void* target, TimeInterval seconds, std::function<void()> call);
  // Withdraws every call still pending for `target`.
  static void cancelAll(const void* target);
  static size_t pendingCount(const void* target);
};

}  // namespace kestrova
