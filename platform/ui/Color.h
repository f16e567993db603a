#pragma once

#include <array>
#include <optional>

namespace kestrova {

// The appearance colours are drawn in: the system's light or dark style.
enum class InterfaceStyle { Light, Dark };

// An RGBA colour with components from 0 to 1. A dynamic colour also carries
// the components it takes in the dark style; it is resolved against the
// style it is drawn in.
struct Color {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 1;
  // The dark style's components of a dynamic colour; none for a fixed colour.
  std::optional<std::array<float, 4>> dark = std::nullopt;

  static Color rgb(float r, float g, float b, float a = 1) { return Color{r, g, b, a}; }
  static Color white() { return Color{1, 1, 1, 1}; }
  static Color black() { return Color{0, 0, 0, 1}; }
  static Color clear() { return Color{0, 0, 0, 0}; }
  static Color lightGray() { return Color{2.0f / 3, 2.0f / 3, 2.0f / 3, 1}; }
  static Color gray() { return Color{0.5f, 0.5f, 0.5f, 1}; }
  // `light` in the light style and `dark` in the dark one; a fixed colour when the two are the same.
  static Color dynamic(const Color& light, const Color& dark) {
    Color color = light.resolved(InterfaceStyle::Light);
    const Color other = dark.resolved(InterfaceStyle::Dark);
    if (other != color) color.dark = std::array<float, 4>{other.red, other.green, other.blue, other.alpha};
    return color;
  }

  bool isDynamic() const { return dark.has_value(); }
  // The colour as drawn in the style.
  Color resolved(InterfaceStyle style) const {
    if (style == InterfaceStyle::Dark && dark) return Color{(*dark)[0], (*dark)[1], (*dark)[2], (*dark)[3]};
    return Color{red, green, blue, alpha};
  }
  bool operator==(const Color&) const = default;
};

}  // namespace kestrova
