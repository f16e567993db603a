#include "platform/foundation/ObjectSerial.h"

#include <atomic>

namespace kestrova {
namespace {

// Objects are made on any thread (a cell made for a list on the main one, a
// bar item in a test's own): the count is shared.
uint64_t nextSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

ObjectSerial::ObjectSerial() : value_(nextSerial()) {}

ObjectSerial::ObjectSerial(const ObjectSerial&) : value_(nextSerial()) {}

}  // namespace kestrova
