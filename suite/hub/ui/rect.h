#pragma once
// A rectangle in the toolkit's logical points, y growing downwards. Every
// screen computes its rectangles from the window's each frame and hands them to
// the drawing kit, which draws exactly into them.
#include <algorithm>

namespace vantorel::ui {

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  static constexpr Rect from_size(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }
  constexpr float width() const { return x1 - x0; }
  constexpr float height() const { return y1 - y0; }
  constexpr bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Computed widths never drop below one point, so a degenerate window still
// gives drawable rectangles.
constexpr float at_least_one(float w) { return std::max(w, 1.0f); }

// A rectangle from its left and right edges, top and height; the width never
// drops below one point.
constexpr Rect span(float left, float right, float top, float height) {
  return Rect::from_size(left, top, at_least_one(right - left), height);
}

}  // namespace vantorel::ui
