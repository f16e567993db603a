#pragma once

#include <string_view>

namespace kestrova {

// Compares two texts the way the phone's numeric string search does: runs of
// digits compare by their value ("10.0" > "9.3", "2.23" > "2.3"), everything
// else character by character. Returns -1, 0 or 1.
int compareNumeric(std::string_view a, std::string_view b);

}  // namespace kestrova
