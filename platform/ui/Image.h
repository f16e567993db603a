#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

// An image by resource name, or decoded bytes, with its size in points and scale.
// A value only: nothing is decoded or drawn.
struct Image {
  std::string name;
  Size size;
  float scale = 1;
  std::vector<uint8_t> bytes;

  static Image named(std::string name, Size size = {}) { return Image{std::move(name), size, 1, {}}; }
  bool isEmpty() const { return name.empty() && bytes.empty(); }
  bool operator==(const Image&) const = default;
};

}  // namespace kestrova
