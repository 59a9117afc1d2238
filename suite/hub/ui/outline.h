#pragma once
// Outlines placed exactly: ImGui strokes centred on a path that it lays half
// a point inside the rectangle it is given, so every outline of the hub goes
// through this one helper instead of guessing the offset at each call.
#include <imgui.h>

#include "ui/palette.h"
#include "ui/rect.h"

namespace vantorel::ui {

// The palette colour of a packed ImGui colour.
Colour colour_of(ImU32 packed);

// Paints the band that runs `width` points inwards from `outer`, its outer
// corners rounded by `outer_radius`, and records it as an outline of the
// frame (owned: by the node the calling routine records next).
void stroke_band(ImDrawList* draw, Rect outer, ImU32 colour, float width, float outer_radius, bool owned = true);

// An outline inside `rect`'s edge.
inline void stroke_inside(ImDrawList* draw, Rect rect, ImU32 colour, float width, float radius, bool owned = true) {
  stroke_band(draw, rect, colour, width, radius, owned);
}

// A ring `width` wide whose inner edge lies `gap` points outside `rect`;
// `radius` rounds the rect grown by the gap.
inline void stroke_ring(ImDrawList* draw, Rect rect, ImU32 colour, float gap, float width, float radius) {
  const float out = gap + width;
  stroke_band(draw, Rect{rect.x0 - out, rect.y0 - out, rect.x1 + out, rect.y1 + out}, colour, width, radius + width);
}

}  // namespace vantorel::ui
