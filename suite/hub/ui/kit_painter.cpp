/*
 * Paints the kit's primitives (a turned program icon, a four-colour brand gradient, rectangles,
 * lines, circles and text) into the current ImGui window's draw list, each under a Clip built from
 * the caller's area so nothing spills past it. The icon and gradient record an image node in the
 * semantic tree; the line and filled circle record a drawn item; text is noted, recorded with its
 * measured box and given a label response. Filled and outlined rectangles, polylines and circle
 * outlines only paint.
 */
#include "ui/kit_painter.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>
#include <utility>

#include "assets/gui_assets.h"
#include "ui/glyphs.h"
#include "ui/kit_parts.h"
#include "ui/outline.h"
#include "ui/pixels.h"

namespace vantorel::ui {

using namespace parts;

void paint_program_icon(const Area& area, Rect rect, ImTextureID texture, std::string_view program_id,
                        float angle) {
  // A missing texture paints nothing and records no node.
  if (texture == nullptr) return;
  const Rect r = pixels::snapped(rect, pixels::current().scale);
  const ImVec2 centre((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
  // The icon's square fills the snapped rect; its transparent margin lies
  // outside it, where filtering blends a turned icon's edge into what is behind.
  constexpr float margin = static_cast<float>(assets::program_icon_margin) /
                           static_cast<float>(assets::program_icon_size - 2 * assets::program_icon_margin);
  // The snapped rect is grown by the margin's share on each side: with, say, a 72-point icon and a
  // 4-point margin, margin is 4/64, so a 32-wide rect grows by 2 on each side.
  const float grow_x = r.width() * margin, grow_y = r.height() * margin;
  const Rect q{r.x0 - grow_x, r.y0 - grow_y, r.x1 + grow_x, r.y1 + grow_y};
  // y grows downwards, so a positive angle turns clockwise on screen.
  const float c = std::cos(angle), s = std::sin(angle);
  // Turns a point about the rect's centre by the angle, so the icon spins in place.
  auto turn = [&](float x, float y) {
    const float dx = x - centre.x, dy = y - centre.y;
    return ImVec2(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
  };
  const Clip clip(area);
  // Corners go top-left, top-right, bottom-right, bottom-left so the quad keeps the texture's
  // orientation when turned.
  window()->DrawList->AddImageQuad(texture, turn(q.x0, q.y0), turn(q.x1, q.y0), turn(q.x1, q.y1), turn(q.x0, q.y1));
  SemanticNode node;
  node.role = Role::image;
  node.label = std::string(program_id);
  // The node takes the snapped rect, not the grown quad, so the margin is not counted as icon.
  node.rect = r;
  record_node(std::move(node));
}

void paint_brand_gradient(const Area& area, Rect rect) {
  const Clip clip(area);
  ImDrawList* draw = window()->DrawList;
  // The font atlas's white pixel makes the texture contribute nothing, leaving only the vertex
  // colours.
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  draw->PrimReserve(6, 4);
  // Read before any vertex is written, so it is the index of the first of the four.
  const auto base = static_cast<ImDrawIdx>(draw->_VtxCurrentIdx);
  draw->PrimWriteVtx(ImVec2(rect.x0, rect.y0), uv, BRAND_TOP_LEFT.packed());
  draw->PrimWriteVtx(ImVec2(rect.x1, rect.y0), uv, BRAND_TOP_RIGHT.packed());
  draw->PrimWriteVtx(ImVec2(rect.x0, rect.y1), uv, BRAND_BOTTOM_LEFT.packed());
  draw->PrimWriteVtx(ImVec2(rect.x1, rect.y1), uv, BRAND_BOTTOM_RIGHT.packed());
  // Two triangles sharing the top-right to bottom-left diagonal; colours blend across each.
  for (const int i : {0, 1, 2, 1, 3, 2}) draw->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
  SemanticNode node;
  node.role = Role::image;
  node.rect = rect;
  record_node(std::move(node));
}

void paint_rect(const Area& area, Rect rect, Colour fill, float radius) {
  const Clip clip(area);
  fill_rect(rect, fill.packed(), radius, false);
}

void paint_rect_outline(const Area& area, Rect rect, Colour colour, float width, float radius) {
  const Clip clip(area);
  stroke_inside(window()->DrawList, rect, colour.packed(), width, radius, false);
}

void paint_line(const Area& area, ImVec2 from, ImVec2 to, Colour colour, float width) {
  const Clip clip(area);
  window()->DrawList->AddLine(from, to, colour.packed(), width);
  DrawnItem item;
  item.kind = Paint::line;
  // The endpoints are stored as given, so x0 may exceed x1 for a line drawn leftwards.
  item.rect = Rect{from.x, from.y, to.x, to.y};
  item.colour = colour;
  item.width = width;
  record_drawn(std::move(item), false);
}

void paint_polyline(const Area& area, std::initializer_list<ImVec2> points, Colour colour, float width) {
  const Clip clip(area);
  window()->DrawList->AddPolyline(points.begin(), static_cast<int>(points.size()), colour.packed(), 0, width);
}

void paint_circle(const Area& area, ImVec2 centre, float radius, Colour colour) {
  const Clip clip(area);
  window()->DrawList->AddCircleFilled(centre, radius, colour.packed(), 0);
  DrawnItem item;
  item.kind = Paint::fill;
  item.rect = Rect{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
  item.colour = colour;
  record_drawn(std::move(item), false);
}

void paint_circle_outline(const Area& area, ImVec2 centre, float radius, Colour colour, float width) {
  const Clip clip(area);
  window()->DrawList->AddCircle(centre, radius, colour.packed(), 0, width);
}

void paint_text(const Area& area, ImVec2 top_left, std::string_view text, TextStyle style) {
  const TextSize size = style.size;
  const bool bold = style.face == Face::bold;
  const Colour colour = style.colour;
  note_drawn_text(text);
  const Clip clip(area);
  window()->DrawList->AddText(font(size, bold), size, top_left, colour.packed(), begin_of(text), end_of(text));
  // An unbounded wrap width measures the text on one line, as AddText drew it.
  const ImVec2 extent = font(size, bold)->CalcTextSizeA(size, FLT_MAX, 0, begin_of(text), end_of(text));
  const Rect box = Rect::from_size(top_left.x, top_left.y, extent.x, extent.y);
  record_text(text, Shown::whole(text), box, box, size, bold, colour.packed());
  label_response(area, box, Role::label, text);
}

void paint_text_centred(const Area& area, ImVec2 centre, std::string_view text, TextStyle style) {
  const ImVec2 extent =
      font(style.size, style.face == Face::bold)->CalcTextSizeA(style.size, FLT_MAX, 0, begin_of(text), end_of(text));
  // For a 40 by 16 extent centred at (100, 50), the text starts at (80, 42).
  paint_text(area, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), text, style);
}

}  // namespace vantorel::ui
