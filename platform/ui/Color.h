#pragma once

#include <optional>

namespace kestrova {

// An RGBA colour with components from 0 to 1. A dynamic colour carries a second
// value for the dark appearance.
struct Color {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 1;

  static Color rgb(float r, float g, float b, float a = 1) { return Color{r, g, b, a}; }
  static Color white() { return Color{1, 1, 1, 1}; }
  static Color black() { return Color{0, 0, 0, 1}; }
  static Color clear() { return Color{0, 0, 0, 0}; }
  static Color lightGray() { return Color{2.0f / 3, 2.0f / 3, 2.0f / 3, 1}; }
  static Color gray() { return Color{0.5f, 0.5f, 0.5f, 1}; }
  bool operator==(const Color&) const = default;
};

struct DynamicColor {
  Color light;
  Color dark;
  Color resolved(bool darkAppearance) const { return darkAppearance ? dark : light; }
  bool operator==(const DynamicColor&) const = default;
};

}  // namespace kestrova
