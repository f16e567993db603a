#pragma once

#include <algorithm>
#include <cmath>

namespace kestrova {

// Points, sizes and rectangles in points, as the phone's toolkit measures them.
struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  float width = 0;
  float height = 0;
  bool operator==(const Size&) const = default;
};

struct EdgeInsets {
  float top = 0;
  float left = 0;
  float bottom = 0;
  float right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(float x, float y, float width, float height) : origin{x, y}, size{width, height} {}

  float minX() const { return origin.x; }
  float minY() const { return origin.y; }
  float maxX() const { return origin.x + size.width; }
  float maxY() const { return origin.y + size.height; }
  float width() const { return size.width; }
  float height() const { return size.height; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

  // True when the two share some area (touching edges do not count).
  bool intersects(const Rect& other) const {
    if (isEmpty() || other.isEmpty()) return false;
    return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() && other.minY() < maxY();
  }
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  Rect offsetBy(float dx, float dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
  Rect insetBy(const EdgeInsets& e) const {
    return Rect(origin.x + e.left, origin.y + e.top, std::max(0.0f, size.width - e.left - e.right),
                std::max(0.0f, size.height - e.top - e.bottom));
  }
  // This rectangle's size placed in the middle of `outer`, its origin rounded down.
  Rect centredIn(const Rect& outer) const {
    return Rect(std::floor(outer.minX() + (outer.width() - width()) / 2),
                std::floor(outer.minY() + (outer.height() - height()) / 2), width(), height());
  }
  // The smallest rectangle of whole points that holds this one.
  Rect integral() const {
    const float x = std::floor(minX());
    const float y = std::floor(minY());
    return Rect(x, y, std::ceil(maxX()) - x, std::ceil(maxY()) - y);
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace kestrova
