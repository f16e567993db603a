#pragma once

#include <cstdint>

namespace kestrova {

// A number that names one object for as long as the program runs: each
// object made takes the next one, so one made where a freed one stood is
// never taken for it, as its address would be. A copy is an object of its
// own and takes a number of its own too. Never 0.
class ObjectSerial {
 public:
  ObjectSerial();
  ObjectSerial(const ObjectSerial&);
  // An object given another's values stays the object it was.
  ObjectSerial& operator=(const ObjectSerial&) { return *this; }

  uint64_t value() const { return value_; }

 private:
  uint64_t value_;
};

}  // namespace kestrova
