#pragma once
// A position or a size in pixels: x to the right, y downwards.

#include <cstdint>

namespace teldora {

struct Point {
  int32_t x = 0;
  int32_t y = 0;

  constexpr Point() = default;
  constexpr Point(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  constexpr bool operator==(const Point&) const = default;
  constexpr Point operator+(Point other) const { return {x + other.x, y + other.y}; }
  constexpr Point operator-(Point other) const { return {x - other.x, y - other.y}; }
};

}  // namespace teldora
