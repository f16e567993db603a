/*
 * Counts review requests in one process-wide atomic counter, which tests can read and zero from
 * any thread.
 */
#include "platform/services/StoreReview.h"

#include <atomic>

namespace kestrova {
namespace {

std::atomic<size_t>& requests() {
  static std::atomic<size_t> count{0};
  return count;
}

}  // namespace

void StoreReview::requestReview() { ++requests(); }
size_t StoreReview::requestCount() { return requests().load(); }
void StoreReview::reset() { requests() = 0; }

}  // namespace kestrova
