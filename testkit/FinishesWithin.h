#pragma once

#include <functional>

namespace kestrova {

// Runs `work` on a thread of its own and answers whether it ended within the
// test kit's patience (test::kPatience), so that a test of code that could
// spin or wait for ever fails instead of hanging the run. Work that has not
// ended is left running: whatever it uses must be owned by the work itself
// (e.g. through a shared_ptr), and it must not use gtest assertions.
bool finishesWithin(std::function<void()> work);

}  // namespace kestrova
