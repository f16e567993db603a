/*
 * Builds the named grays from 0–255 channel values. From the system major version in
 * kFirstVersionWithSystemGrays onward, each gray is a dynamic light/dark pair; below it all three
 * return lightGray.
 */
#include "platform/ui/SystemColors.h"

#include "platform/ui/Application.h"

namespace kestrova {
namespace {

constexpr int kFirstVersionWithSystemGrays = 13;

// Scales each channel into 0–1: 255 becomes 1.0, 0 stays 0.
Color rgb255(int red, int green, int blue) { return Color::rgb(red / 255.0f, green / 255.0f, blue / 255.0f); }

Color fromVersion13(const Color& light, const Color& dark) {
  return Application::shared().systemMajorVersion() >= kFirstVersionWithSystemGrays ? Color::dynamic(light, dark)
                                                                                    : Color::lightGray();
}

}  // namespace

Color SystemColors::gray() { return fromVersion13(rgb255(142, 142, 147), rgb255(142, 142, 147)); }
Color SystemColors::gray2() { return fromVersion13(rgb255(174, 174, 178), rgb255(99, 99, 102)); }
Color SystemColors::gray3() { return fromVersion13(rgb255(199, 199, 204), rgb255(72, 72, 74)); }

}  // namespace kestrova
