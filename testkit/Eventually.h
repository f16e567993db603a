#pragma once

#include <functional>

namespace kestrova {

// Whether `condition` holds within the test kit's patience (test::kPatience),
// polled every millisecond: for what another thread must do (start, see a
// cancel, hand back), with nothing to run on the main loop meanwhile.
bool eventually(const std::function<bool()>& condition);

}  // namespace kestrova
