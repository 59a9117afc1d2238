#pragma once
// How the renderer turns points into pixels, known in this one place: the
// framebuffer scale (pixels per point), the rule by which a pixel belongs to
// a rectangle (its centre lies inside, as the rasteriser decides for shapes),
// and how the OpenGL back end turns a draw command's clip rectangle into its
// scissor. The kit clips through clip_for, so a clip holds exactly the pixels
// whose centres lie inside it; tests read what a frame let show through
// scissor.
#include <imgui.h>

#include "ui/rect.h"

namespace vantorel::ui::pixels {

// Whole pixels [x0, x1) x [y0, y1), y growing downwards.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  constexpr bool empty() const { return x1 <= x0 || y1 <= y0; }
  // Every pixel of `inner` is one of these (an empty one always is).
  constexpr bool holds(const PixelRect& inner) const {
    return inner.empty() || (inner.x0 >= x0 && inner.y0 >= y0 && inner.x1 <= x1 && inner.y1 <= y1);
  }
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// What the back end is given with a frame: pixels per point and the size of
// the display in points.
struct Target {
  ImVec2 scale{1, 1};
  ImVec2 display{0, 0};
};

// The current ImGui frame's target. Before a back end sets the framebuffer
// scale (headless, or the very first frame) a point is one pixel.
Target current();

// The pixels whose centres lie inside `box`: a centre on its left or top edge
// counts, one on its right or bottom edge does not.
PixelRect centres_inside(Rect box, ImVec2 scale);

// The pixels the back end shows of what is drawn under `clip`: it truncates
// the scissor's left and bottom edges and its size to whole pixels, and skips
// a command whose clip has no area.
PixelRect scissor(Rect clip, const Target& target);

// A clip rectangle whose scissor is exactly the pixels whose centres lie
// inside `box`, within the display; none at all when there are none.
Rect clip_for(Rect box, const Target& target);

// The pixels the back end shows of what the current window paints now (under
// its draw list's clip); none outside a window.
PixelRect shown_now();

// The centre of the pixel a position lies in: where the window system puts
// the pointer (on a pixel's corner) stands for that whole pixel, and its
// centre takes the click by the same rule as the fill above.
ImVec2 pixel_centre(ImVec2 at, ImVec2 scale);

// Each edge moved to the nearest pixel boundary (an image drawn crisp).
Rect snapped(Rect r, ImVec2 scale);

// The pixels as a rectangle in points.
Rect in_points(const PixelRect& p, ImVec2 scale);

}  // namespace vantorel::ui::pixels
