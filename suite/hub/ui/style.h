#pragma once
// The hub's look on top of ImGui's light colour scheme.
//
// Text is #231922, the selection fill #e4dee6, widgets sit with no spacing
// between them (the screens place every widget in a rectangle of its own) and
// buttons keep 6 x 4 points of padding. ImGui draws one border colour for every
// state of a framed widget, so the 1.5-point #7e2845 outline of a hovered or
// pressed widget cannot live in the style: widgets ImGui draws itself get it
// from outline_hovered_item(), and the kit's own buttons and fields draw their
// outlines themselves.
#include <imgui.h>

namespace vantorel::ui {

inline constexpr float kStateOutlineWidth = 1.5f;

// Light scheme plus the hub's changes, in place.
void apply_style(ImGuiStyle& style);

// Outlines the last item with 1.5 points of the accent colour, drawn inside its
// rectangle, while it is hovered or held. Call right after the item.
void outline_hovered_item();

}  // namespace vantorel::ui
