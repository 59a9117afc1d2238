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

// The last `width` points of a row, flush with its right edge.
constexpr Rect right_part(const Rect& row, float width) { return {row.x1 - width, row.y0, row.x1, row.y1}; }

// Rows stacked down a column: each row starts where the one above ended, after
// the gap asked for, so a row added or taken away moves everything below it.
// The cursor is kept relative to the column's origin and added to it once per
// edge, so a row's top is origin + offset exactly as a table of offsets gives.
class RowStack {
 public:
  // A column from `left` to `right` whose first row starts `offset` below `origin`.
  constexpr RowStack(float left, float right, float origin, float offset = 0)
      : left_(left), right_(right), origin_(origin), offset_(offset) {}
  // The same with the column's width kept at one point or more, as span does.
  static constexpr RowStack across(float left, float right, float origin, float offset = 0) {
    return RowStack(left, left + at_least_one(right - left), origin, offset);
  }

  // The next row, across the column, `height` high.
  constexpr Rect row(float height) {
    const float top = origin_ + offset_;
    offset_ += height;
    return {left_, top, right_, top + height};
  }
  // A row at a fixed offset below the origin (for rows the design places by
  // their top); the next row follows it.
  constexpr Rect at(float offset, float height) {
    offset_ = offset;
    return row(height);
  }
  // Leaves `height` points empty before the next row.
  constexpr RowStack& gap(float height) {
    offset_ += height;
    return *this;
  }
  // Where the next row would start: below the origin, and on the page.
  constexpr float offset() const { return offset_; }
  constexpr float y() const { return origin_ + offset_; }

 private:
  float left_, right_, origin_, offset_;
};

}  // namespace vantorel::ui
