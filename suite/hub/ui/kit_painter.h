#pragma once
// The kit's painter: shapes, images and free-standing text painted straight
// into an area. Shapes take no input and record no semantic node.
#include <imgui.h>

#include <initializer_list>
#include <string_view>

#include "ui/kit_area.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/type_scale.h"

namespace vantorel::ui {

// A program's icon texture stretched so that its square (inside the icon's
// transparent margin) covers `rect` snapped to whole pixels, turned by `angle`
// radians about its centre, clockwise; recorded as an image named by the
// program id over the snapped rect. Nothing without a texture (a null id).
void paint_program_icon(const Area& area, Rect rect, ImTextureID texture, std::string_view program_id,
                        float angle);
// The brand gradient: one mesh of four corner colours.
void paint_brand_gradient(const Area& area, Rect rect);

// Shapes painted straight into the area (no input, no semantic node).
void paint_rect(const Area& area, Rect rect, Colour fill, float radius = 0);
// An outline drawn inside the rect's edge.
void paint_rect_outline(const Area& area, Rect rect, Colour colour, float width, float radius = 0);
void paint_line(const Area& area, ImVec2 from, ImVec2 to, Colour colour, float width = 1);
// An open line through the points.
void paint_polyline(const Area& area, std::initializer_list<ImVec2> points, Colour colour, float width);
void paint_circle(const Area& area, ImVec2 centre, float radius, Colour colour);
void paint_circle_outline(const Area& area, ImVec2 centre, float radius, Colour colour, float width);
// Text drawn in full from its top-left corner (not cut); recorded as a label.
void paint_text(const Area& area, ImVec2 top_left, std::string_view text, TextStyle style);
// Text centred on a point; recorded as a label.
void paint_text_centred(const Area& area, ImVec2 centre, std::string_view text, TextStyle style);

}  // namespace vantorel::ui
