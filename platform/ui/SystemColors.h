#pragma once

#include "platform/ui/Color.h"

namespace kestrova {

// The system's named grays as screens ask for them. From version 13 they are
// the system's own (gray 2 and gray 3 darker in the dark style); below it the
// platform has none and the light gray stands in.
class SystemColors {
 public:
  static Color gray();
  static Color gray2();
  static Color gray3();
};

}  // namespace kestrova
