#include "ui/pixels.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace vantorel::ui::pixels {
namespace {

// A pixel's centre lies at +0.5: the first pixel whose centre is at or after `edge`.
int first_centre_from(float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); }

int framebuffer_height(const Target& t) { return static_cast<int>(t.display.y * t.scale.y); }
int framebuffer_width(const Target& t) { return static_cast<int>(t.display.x * t.scale.x); }

}  // namespace

Target current() {
  const ImGuiIO& io = ImGui::GetIO();
  Target t;
  t.scale = ImVec2(io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1,
                   io.DisplayFramebufferScale.y > 0 ? io.DisplayFramebufferScale.y : 1);
  t.display = io.DisplaySize;
  return t;
}

PixelRect centres_inside(Rect box, ImVec2 scale) {
  return {first_centre_from(box.x0 * scale.x), first_centre_from(box.y0 * scale.y),
          first_centre_from(box.x1 * scale.x), first_centre_from(box.y1 * scale.y)};
}

PixelRect scissor(Rect clip, const Target& t) {
  // ImGui_ImplOpenGL3_RenderDrawData, with the display at (0, 0):
  //   if (max.x <= min.x || max.y <= min.y) skip the command;
  //   glScissor((int)min.x, (int)(fb_height - max.y), (int)(max.x - min.x), (int)(max.y - min.y)).
  const float x0 = clip.x0 * t.scale.x, y0 = clip.y0 * t.scale.y;
  const float x1 = clip.x1 * t.scale.x, y1 = clip.y1 * t.scale.y;
  if (x1 <= x0 || y1 <= y0) return {};
  const int fb_height = framebuffer_height(t);
  const int left = static_cast<int>(x0);
  const int width = static_cast<int>(x1 - x0);
  const int from_bottom = static_cast<int>(static_cast<float>(fb_height) - y1);
  const int height = static_cast<int>(y1 - y0);
  const int bottom = fb_height - from_bottom;
  return {left, bottom - height, left + width, bottom};
}

Rect clip_for(Rect box, const Target& t) {
  PixelRect p = centres_inside(box, t.scale);
  // Outside the framebuffer nothing shows, and the back end's truncation
  // (towards zero) is only modelled for edges on it.
  p.x0 = std::max(p.x0, 0);
  p.y0 = std::max(p.y0, 0);
  p.x1 = std::min(p.x1, framebuffer_width(t));
  p.y1 = std::min(p.y1, framebuffer_height(t));
  if (p.empty()) return Rect{box.x0, box.y0, box.x0, box.y0};  // the back end skips it
  // Edges a sixteenth of a pixel off the boundary, on the side the truncation
  // takes back, so a product that lands a hair short of a whole number after
  // the divide and the back end's multiply cannot lose a row or a column:
  // left and bottom edges and sizes are truncated, the top follows from them.
  constexpr float nudge = 1.0f / 16;
  const float x0 = static_cast<float>(p.x0) + nudge;
  const float x1 = static_cast<float>(p.x1) + 2 * nudge;
  const float y1 = static_cast<float>(p.y1) - nudge;
  const float y0 = static_cast<float>(p.y0) - 2 * nudge;
  return Rect{x0 / t.scale.x, y0 / t.scale.y, x1 / t.scale.x, y1 / t.scale.y};
}

PixelRect shown_now() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr || g->CurrentWindow == nullptr) return {};
  const ImDrawList* draw = g->CurrentWindow->DrawList;
  const ImVec2 min = draw->GetClipRectMin(), max = draw->GetClipRectMax();
  return scissor(Rect{min.x, min.y, max.x, max.y}, current());
}

ImVec2 pixel_centre(ImVec2 at, ImVec2 scale) {
  return {(std::floor(at.x * scale.x) + 0.5f) / scale.x, (std::floor(at.y * scale.y) + 0.5f) / scale.y};
}

Rect snapped(Rect r, ImVec2 scale) {
  auto snap = [](float v, float s) { return std::round(v * s) / s; };
  return {snap(r.x0, scale.x), snap(r.y0, scale.y), snap(r.x1, scale.x), snap(r.y1, scale.y)};
}

Rect in_points(const PixelRect& p, ImVec2 scale) {
  return {static_cast<float>(p.x0) / scale.x, static_cast<float>(p.y0) / scale.y, static_cast<float>(p.x1) / scale.x,
          static_cast<float>(p.y1) / scale.y};
}

}  // namespace vantorel::ui::pixels
