#pragma once

#include <cstddef>

namespace kestrova {

// Stand-in for the platform's store-review prompt: the system decides whether
// to show it; here a request is only counted, for tests.
class StoreReview {
 public:
  static void requestReview();
  static size_t requestCount();
  static void reset();
};

}  // namespace kestrova
