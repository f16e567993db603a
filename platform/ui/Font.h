#pragma once

#include <string>

namespace kestrova {

// A font by name and size in points. A value only: nothing is rasterised.
struct Font {
  std::string name = "System";
  float size = 17;

  static Font system(float size) { return Font{"System", size}; }
  static Font boldSystem(float size) { return Font{"System-Bold", size}; }
  bool operator==(const Font&) const = default;
};

}  // namespace kestrova
