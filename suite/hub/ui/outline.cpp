#include "ui/outline.h"

#include <algorithm>

#include "ui/semantics.h"

namespace vantorel::ui {

Colour colour_of(ImU32 packed) {
  return {static_cast<std::uint8_t>(packed >> IM_COL32_R_SHIFT), static_cast<std::uint8_t>(packed >> IM_COL32_G_SHIFT),
          static_cast<std::uint8_t>(packed >> IM_COL32_B_SHIFT), static_cast<std::uint8_t>(packed >> IM_COL32_A_SHIFT)};
}

void stroke_band(ImDrawList* draw, Rect outer, ImU32 colour, float width, float outer_radius, bool owned) {
  // The stroke's centre line lies width/2 inside the edge; AddRect moves the
  // path half a point further in, so it is given a rect half a point larger.
  const float in = width / 2 - 0.5f;
  const ImVec2 min(outer.x0 + in, outer.y0 + in), max(outer.x1 - in, outer.y1 - in);
  draw->AddRect(min, max, colour, std::max(outer_radius - width / 2, 0.0f), 0, width);
  // Recorded from what ImGui was given, so a wrong offset shows in the record.
  const float reach = 0.5f - width / 2;  // from the rect given to the band's outer edge
  DrawnItem item;
  item.kind = Paint::outline;
  item.rect = Rect{min.x + reach, min.y + reach, max.x - reach, max.y - reach};
  item.colour = colour_of(colour);
  item.width = width;
  item.radius = outer_radius;
  record_drawn(std::move(item), owned);
}

}  // namespace vantorel::ui
