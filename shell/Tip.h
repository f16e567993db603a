#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// One usage tip. Its number identifies it in the stored list of shown tips
// and when the tips screen opens with one tip expanded.
struct Tip {
  int32_t tipNum = -1;
  std::string tipHeading;
  std::string tipDetail;

  bool operator==(const Tip&) const = default;
};

}  // namespace kestrova
